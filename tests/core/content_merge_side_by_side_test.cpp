// Merging several bundles at once, checking their links side by side and building their
// translation table side by side give exactly what the one-at-a-time forms give: the same lists
// in the same order, the same remote ids, translations and faults.

#include "content_test_support.h"

#include "core/data/l10n/text_tree_json.h"
#include "core/models/content_catalog.h"
#include "core/services/content_bundle_parser.h"
#include "core/services/content_link_validator.h"
#include "core/services/parallel_runner.h"
#include "support/backwards_threads.h"
#include "support/generated_content.h"

#include <gtest/gtest.h>

namespace core_content_merge_side_by_side_test {

using namespace content_test;

namespace {

ContentBundle parse(const Json& map) {
    return ContentBundleParser::parseMap(map, false);
}

ContentBundle withDeletions(const Json& items, const Json& deletions) {
    Json b = bundle(items);
    b["deletedIds"] = deletions;
    return parse(b);
}

// Everything a catalog holds, as text: each list in order with the items' own JSON (and the
// accent colours), the remote ids as sets, and the translations.
QStringList contentOf(const ContentCatalog& catalog) {
    QStringList out;
    const auto add = [&out](const QString& kind, const Json& item) {
        out.append(kind + u' ' + QString::fromStdString(item.dump()));
    };
    for (const CalculatorPtr& calculator : catalog.calculators()) {
        out.append(QStringLiteral("calc ") + calculator->id);
    }
    for (const Drug& drug : catalog.drugs()) {
        add(QStringLiteral("drug"), drug.toJson());
    }
    for (const ClinicalFlowchart& flowchart : catalog.flowcharts()) {
        add(QStringLiteral("flowchart"), flowchart.toJson());
        out.append(QString::number(flowchart.iconColor()));
    }
    for (const AssistantChecklist& checklist : catalog.checklists()) {
        add(QStringLiteral("checklist"), checklist.toJson());
        out.append(QString::number(checklist.iconColor()));
    }
    for (const AssistantWizard& wizard : catalog.wizards()) {
        add(QStringLiteral("wizard"), wizard.toJson());
        out.append(QString::number(wizard.iconColor()));
    }
    for (const MarketProduct& product : catalog.marketProducts()) {
        add(QStringLiteral("product"), product.toJson());
    }
    QStringList types = catalog.remoteIds().keys();
    types.sort();
    for (const QString& type : types) {
        const QSet<QString>& set = catalog.remoteIds().value(type);
        QStringList ids(set.cbegin(), set.cend());
        ids.sort();
        out.append(type + u':' + ids.join(u','));
    }
    add(QStringLiteral("localizations"), catalog.localizations());
    return out;
}

ContentCatalog mergedOneByOne(ContentCatalog catalog, const QList<ContentBundle>& bundles) {
    for (const ContentBundle& bundle : bundles) {
        catalog = catalog.mergeBundle(bundle);
    }
    return catalog;
}

ContentBundle generated(int drugFrom, int drugTo, int productFrom, int productTo) {
    return parse(generated_content::bundle(drugFrom, drugTo, productFrom, productTo, 40));
}

// Bundles that replace items of earlier ones, delete some (also what a later bundle brings
// back), carry translations or none, and bring every kind.
QList<QList<ContentBundle>> bundleSets() {
    const ContentBundle kinds =
        parse(bundle(Json{{"drugs", {drug("x"), drug("y")}},
                          {"flowcharts", {flowchart("f1"), flowchart("f2")}},
                          {"checklists", {checklist("c1")}},
                          {"wizards", {wizard("w1"), wizard("w2")}},
                          {"marketProducts", {marketProduct("mp_1"), marketProduct("mp_2")}}}));
    const ContentBundle replacing =
        parse(bundle(Json{{"drugs", {drug("y", "2 tablets"), drug("z")}},
                          {"flowcharts", {flowchart("f2", "cardiac"), flowchart("f3")}},
                          {"wizards", {wizard("w1", "other")}},
                          {"marketProducts", {marketProduct("mp_2"), marketProduct("mp_3")}}}));
    const ContentBundle deleting = withDeletions(
        Json{{"drugs", {drug("q")}}},
        json(R"(["drug:x", "flowchart:f1", {"type": "exam", "id": "w2"}, "market_product:mp_1",
                "drug:never", "checklist:c1"])"));
    const ContentBundle bringingBack =
        parse(bundle(Json{{"drugs", {drug("x", "back")}}, {"checklists", {checklist("c1")}}}));
    const ContentBundle deletingAgain = withDeletions(Json::object(), json(R"(["drug:x"])"));
    return {
        {},
        {kinds},
        {kinds, replacing, deleting, bringingBack, deletingAgain, replacing},
        {generated(0, 20, 0, 300), generated(10, 40, 200, 700), generated(0, 0, 600, 1000),
         deleting},
        {generated(0, 0, 0, 500), generated(0, 0, 500, 1000), generated(0, 0, 900, 1200)},
    };
}

TEST(ContentMergeSideBySide, MergingBundlesAtOnceGivesTheOneByOneCatalog) {
    const ContentCatalog withContent = ContentCatalog::bundled().mergeBundle(generated(0, 5, 0, 5));
    int set = 0;
    for (const QList<ContentBundle>& bundles : bundleSets()) {
        for (const ContentCatalog& base : {ContentCatalog::bundled(), withContent}) {
            const ContentCatalog atOnce = base.mergeBundles(bundles);
            const ContentCatalog sideBySide = base.mergeBundles(bundles, backwardsOnThreads);
            const ContentCatalog oneByOne = mergedOneByOne(base, bundles);
            EXPECT_EQ(contentOf(atOnce), contentOf(oneByOne)) << "set " << set;
            EXPECT_EQ(contentOf(sideBySide), contentOf(oneByOne)) << "set " << set;
            // A list no bundle brings anything to stays the base's very list.
            if (bundles.isEmpty()) {
                EXPECT_EQ(atOnce.drugs().constData(), base.drugs().constData());
            }
        }
        ++set;
    }
}

TEST(ContentMergeSideBySide, TranslationTableBuiltSideBySideIsTheSame) {
    for (const QList<ContentBundle>& bundles : bundleSets()) {
        // Over a base whose table is built already, and over one whose layers still wait.
        const ContentCatalog built = ContentCatalog::bundled().mergeBundle(generated(0, 3, 0, 0));
        built.localizationTree();
        const ContentCatalog waiting = ContentCatalog::bundled().mergeBundle(generated(0, 3, 0, 0));
        for (const ContentCatalog& base : {built, waiting}) {
            const ContentCatalog plain = base.mergeBundles(bundles);
            const ContentCatalog sideBySide = base.mergeBundles(bundles);
            const Json expected = text_tree_json::toJson(plain.localizationTree());
            EXPECT_EQ(text_tree_json::toJson(sideBySide.localizationTree(backwardsOnThreads)),
                      expected);
            // Built once: asking again gives the same table.
            EXPECT_EQ(sideBySide.localizationTree(backwardsOnThreads),
                      sideBySide.localizationTree());
            EXPECT_EQ(sideBySide.localizations(), plain.localizations());
        }
    }
}

// The faults of validateBundles, from a catalog merged before.
QString faultsOf(const std::function<void()>& check) {
    try {
        check();
    } catch (const ContentLinkValidationException& e) {
        return QString::fromUtf8(e.what());
    }
    return QString();
}

TEST(ContentMergeSideBySide, LinksCheckedSideBySideFindTheSameFaultsInOrder) {
    const auto linking = [](const std::string& id, const std::string& text) {
        Json d = drug(id);
        d["indications"] = text;
        d["dosing"] = "See [the wizard](wizard:w9) or [x](drug:" + id + ")";
        return d;
    };
    Json translated = bundle(Json{{"drugs", {linking("b", "[gone](drug:none)")}}});
    translated["localizations"]["en"]["drugs"]["b"]["mechanism"] =
        "Like [a](drug:a), not [it](flowchart:nowhere), [ ](drug:a) or [bad](drug:Bad!)";
    translated["localizations"]["de"]["drugs"]["b"]["hints"] =
        Json::array({"plain", "[list](checklist:none)"});
    const QList<ContentBundle> faulty = {
        parse(bundle(Json{{"drugs", {linking("a", "[ok](drug:b) and [no](calc:nothing)")}}})),
        parse(translated),
        parse(bundle(Json{{"wizards", {wizard("w9")}}})),
        parse(bundle(Json{{"drugs", {linking("c", "[late](drug:d)")}}})),
    };
    const QList<ContentBundle> sound = {
        parse(bundle(Json{{"drugs", {linking("a", "[ok](drug:b)")}}})),
        parse(bundle(Json{{"drugs", {linking("b", "[ok](drug:a)")}}, {"wizards", {wizard("w9")}}})),
    };
    for (const QList<ContentBundle>& bundles : {faulty, sound, QList<ContentBundle>{}}) {
        const ContentCatalog base = ContentCatalog::bundled();
        const QString expected =
            faultsOf([&] { ContentLinkValidator::validateBundles(bundles, base); });
        const ContentCatalog merged = base.mergeBundles(bundles);
        for (const ParallelRunner& runner :
             {ParallelRunner(backwardsOnThreads), ParallelRunner(parallel_runner::oneByOne)}) {
            EXPECT_EQ(faultsOf([&] {
                          ContentLinkValidator::validateMergedBundles(bundles, merged, runner);
                      }),
                      expected);
        }
    }
    // The faulty set names its faults of every bundle, in bundle order.
    const QString faults =
        faultsOf([&] { ContentLinkValidator::validateBundles(faulty, ContentCatalog::bundled()); });
    EXPECT_TRUE(faults.contains(QStringLiteral("calc:nothing"))) << faults.toStdString();
    EXPECT_LT(faults.indexOf(QStringLiteral("calc:nothing")),
              faults.indexOf(QStringLiteral("drug:none")));
    EXPECT_LT(faults.indexOf(QStringLiteral("drug:none")),
              faults.indexOf(QStringLiteral("drug:d")));
    EXPECT_TRUE(faults.contains(QStringLiteral("localizations.de.drugs.b.hints.1")))
        << faults.toStdString();
}

} // namespace

} // namespace core_content_merge_side_by_side_test
