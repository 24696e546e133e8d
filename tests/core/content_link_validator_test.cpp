/*
 * Checks that links written as [label](type:id) in content texts lead to an existing item, and
 * that a faulty one is reported with the path of its text. Each test parses bundles from JSON and
 * validates them against a catalog; most go through a helper that turns the exception into its
 * message, with one line per fault. Targets are looked up in the catalog and the whole list of
 * bundles together, in whatever order the bundles come, with deletions taken into account.
 */
#include "content_test_support.h"

#include "core/data/all_calculators.h"
#include "core/services/content_bundle_parser.h"
#include "core/services/content_link_validator.h"

#include <gtest/gtest.h>

namespace core_content_link_validator_test {

using namespace content_test;

namespace {

ContentBundle parse(const Json& map) {
    return ContentBundleParser::parseMap(map, false);
}

// The validator's report for the bundles, or "" when every link resolves.
QString report(const QList<ContentBundle>& bundles,
               const ContentCatalog& catalog = ContentCatalog::bundled()) {
    // Only the validator's own exception becomes a report; another type would escape and fail the
    // test. The default catalog holds nothing but calculators, so links to other items must be met
    // by the bundles themselves.
    try {
        ContentLinkValidator::validateBundles(bundles, catalog);
    } catch (const ContentLinkValidationException& error) {
        return error.message();
    }
    return QString();
}

// The text sits on drug d1, so a link to drug:d1 resolves to the very drug that holds it.
QString reportForDosing(const std::string& dosing) {
    return report({parse(bundle(Json{{"drugs", {drug("d1", dosing)}}}))});
}

} // namespace

TEST(ContentLinkValidator, ChecksEachInternalLinkOfADrugText) {
    struct Row {
        const char* dosing;
        const char* report;
    };
    // Blanks around the whole target are dropped, but one after the colon makes it invalid, as do
    // capitals in the id. A blank label is a fault only on an internal link. "Drug:" with a
    // capital, mailto and a target without a colon do not count as internal and pass.
    const Row rows[] = {
        {"See [self](drug:d1) and [site](https://example.org/x)", ""},
        {"See [x](drug:nope)", "drugs.d1.dosing points to missing internal target \"drug:nope\"."},
        {"[BMI](calc:BMI)", "drugs.d1.dosing contains invalid internal link target \"calc:BMI\"."},
        {"[BMI](calc: bmi)",
         "drugs.d1.dosing contains invalid internal link target \"calc: bmi\"."},
        {"[BMI]( drug:d1 )", ""},
        {"[   ](drug:d1)", "drugs.d1.dosing contains an empty internal link label."},
        {"[   ](https://example.org)", ""},
        {"[x](Drug:d1) [y](mailto:a@b.c) [z](other)", ""},
        {"[calc](calc:no_such_calc_x)",
         "drugs.d1.dosing points to missing internal target \"calc:no_such_calc_x\"."},
        {"[a](drug:gone) [b](flowchart:gone)",
         "drugs.d1.dosing points to missing internal target \"drug:gone\".\n"
         "drugs.d1.dosing points to missing internal target \"flowchart:gone\"."},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(reportForDosing(row.dosing), QString::fromUtf8(row.report)) << row.dosing;
    }
}

TEST(ContentLinkValidator, CalculatorLinksResolveAgainstTheRegistry) {
    // Without bmi in the registry the next check would fail for a reason that has nothing to do
    // with links.
    ASSERT_TRUE(all_calculators::isCalculatorDefined(QStringLiteral("bmi")));
    EXPECT_EQ(reportForDosing("Check [BMI](calc:bmi) first"), QString());
    EXPECT_EQ(reportForDosing("Check [BMI](calc:bmi_x) first"),
              QStringLiteral("drugs.d1.dosing points to missing internal target \"calc:bmi_x\"."));
}

TEST(ContentLinkValidator, ReportsEveryFaultWithItsContentPath) {
    Json d = drug("d1");
    d["reference"] = "[r](checklist:none)";
    // Some fields are not searched for links: this one, brandNames, keywords and a product's
    // activeIngredient. Their broken links must not show up in the report.
    d["spotNote"] = "[ignored](drug:none)";
    d["brandNames"] = Json::array({"[ignored](drug:none)"});
    Json f = flowchart("f1");
    f["keyPearls"] = "[k](wizard:none)";
    f["keywords"] = Json::array({"[ignored](drug:none)"});
    Json c = checklist("c1");
    // List entries are named by position, so the second hint is reported as hints.1, while items
    // and nodes appear under their ids, i1 and n1.
    c["items"][0]["hints"] = Json::array({"fine", "[h](exam:none)"});
    c["items"][0]["section"] = "[s](drug:none)";
    Json w = wizard("w1");
    w["nodes"][0]["info"] = "[i](drug:none)";
    // exam:w1 finds the wizard w1, because "exam" names wizards; only exam:none is reported.
    w["nodes"][0]["options"][1]["conclusion"] = "[c](exam:w1) [c2](exam:none)";
    Json m = marketProduct("mp_1");
    m["activeIngredient"] = "ignored [x](drug:none)";
    Json b = bundle(Json{{"drugs", {d}},
                         {"flowcharts", {f}},
                         {"checklists", {c}},
                         {"wizards", {w}},
                         {"marketProducts", {m}}});
    b["localizations"]["de"]["flowcharts"]["f1"]["management"] = "[m](drug:none)";
    // The number is passed over but still counts as a position, so the link is reported at list.1.
    b["localizations"]["en"]["ui"]["list"] = Json::array({1, "[l](calc:none_calc)"});
    // The faults come in a fixed order: drugs, flowcharts, checklists, wizards, then translations.
    // Checklists and wizards share the prefix "assistants", and section comes before hints
    // although the test sets it later.
    EXPECT_EQ(report({parse(b)}),
              QStringLiteral(
                  "drugs.d1.reference points to missing internal target \"checklist:none\".\n"
                  "flowcharts.f1.keyPearls points to missing internal target \"wizard:none\".\n"
                  "assistants.c1.items.i1.section points to missing internal target "
                  "\"drug:none\".\n"
                  "assistants.c1.items.i1.hints.1 points to missing internal target "
                  "\"exam:none\".\n"
                  "assistants.w1.nodes.n1.info points to missing internal target \"drug:none\".\n"
                  "assistants.w1.nodes.n1.options.1.conclusion points to missing internal "
                  "target \"exam:none\".\n"
                  "localizations.en.ui.list.1 points to missing internal target "
                  "\"calc:none_calc\".\n"
                  "localizations.de.flowcharts.f1.management points to missing internal target "
                  "\"drug:none\"."));
}

TEST(ContentLinkValidator, LinksResolveAcrossTheWholeSetOfBundles) {
    const ContentBundle drugs = parse(bundle(Json{{"drugs", {drug("d1")}}}));
    Json c = checklist("c1");
    c["reference"] = "Uses [d1](drug:d1)";
    const ContentBundle checklists = parse(bundle(Json{{"checklists", {c}}}));
    EXPECT_EQ(report({drugs, checklists}), QString());
    // The checklist now comes before the drug it links to, so targets have to be gathered from all
    // bundles before any link is judged.
    EXPECT_EQ(report({checklists, drugs}), QString());
    EXPECT_EQ(report({checklists}),
              QStringLiteral("assistants.c1.reference points to missing internal target "
                             "\"drug:d1\"."));
    // Items of the given catalog count too.
    const ContentCatalog withDrug = ContentCatalog::bundled().mergeBundle(drugs);
    EXPECT_EQ(report({checklists}, withDrug), QString());
    EXPECT_NO_THROW(ContentLinkValidator::validateBundle(checklists, withDrug));
}

TEST(ContentLinkValidator, LinksToDeletedItemsFail) {
    const ContentBundle drugs = parse(bundle(Json{{"drugs", {drug("d1"), drug("d2")}}}));
    Json later = bundle(Json{{"flowcharts", {flowchart("f1")}}});
    // Both drugs come from the earlier bundle, and the later one deletes d1 while linking to it.
    // Only d1 is reported; d2 still resolves.
    later["items"]["flowcharts"][0]["overview"] = "[d1](drug:d1) [d2](drug:d2)";
    later["deletedIds"] = json(R"(["drug:d1"])");
    EXPECT_EQ(report({drugs, parse(later)}),
              QStringLiteral("flowcharts.f1.overview points to missing internal target "
                             "\"drug:d1\"."));
}

TEST(ContentLinkValidator, ExceptionNamesItselfInItsTextForm) {
    try {
        ContentLinkValidator::validateBundle(
            parse(bundle(Json{{"drugs", {drug("d1", "[a](drug:x)")}}})), ContentCatalog::bundled());
        // Reached only if nothing was thrown; without it the test would pass in silence in that
        // case.
        ADD_FAILURE() << "no exception";
    } catch (const ContentLinkValidationException& error) {
        EXPECT_EQ(error.toString(),
                  QStringLiteral("ContentLinkValidationException: drugs.d1.dosing points to "
                                 "missing internal target \"drug:x\"."));
    }
}

} // namespace core_content_link_validator_test
