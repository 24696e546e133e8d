/*
 * Exercises the flowchart list (chips, filtering, count, cards) and the detail page (sections,
 * source, jump menu, collapse state). Most records are built directly from a set of default fields
 * in which a test changes what it needs, while translations go into a shared overlay that the
 * fixture empties after each test. A detail view is computed from a record and a language; the
 * expansion flags live apart from it and must be resized when a newer view gains or loses its
 * source. The catalog update test goes through the real bundle parser and merge.
 */
#include "content_test_support.h"

#include "core/data/l10n/i18n.h"
#include "core/data/l10n/text_tree_json.h"
#include "core/models/content_catalog.h"
#include "core/services/content_bundle_parser.h"
#include "core/services/flowchart_detail_view.h"
#include "core/services/flowchart_list_view.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace core_flowchart_view_test {

using namespace content_test;

namespace {

namespace list = flowchart_list_view;
namespace detail = flowchart_detail_view;

// A record as the parser builds it, with the texts a case needs (the parser insists on
// non-blank texts, but translations can still be blank).
struct Fields {
    QString id = QStringLiteral("x");
    QString category = QStringLiteral("trauma");
    QString overview = QStringLiteral("Genel bakış");
    // Exactly five texts in page order; record() reads positions 0 to 4, so a case that replaces
    // the list must supply five as well.
    QStringList sections = {"Değerlendir", "Karar", "Tedavi", "Yatış", "İpucu"};
    QString reference = QStringLiteral("Kaynak");
    // Unset by default, so whether a source is shown depends on the reference text alone unless a
    // case adds an address.
    std::optional<QString> url;
};

// The title is derived from the id, "Title x" for "x", so records can be told apart. The colour
// comes from the parser's own category mapping, which keeps these records in line with parsed
// ones.
ClinicalFlowchart record(const Fields& f) {
    return ClinicalFlowchart(f.id, f.category, ClinicalFlowchart::fixedIcon,
                             ContentBundleParser::flowchartAccentColor(f.category), {"k"},
                             QStringLiteral("Title ") + f.id, QStringLiteral("Subtitle"),
                             f.overview, f.sections.at(0), f.sections.at(1), f.sections.at(2),
                             f.sections.at(3), f.sections.at(4), f.reference, f.url);
}

// Applies the change to a fresh set of defaults, so a test states just the fields that matter to
// it and no change leaks into the next record.
template <typename Change> ClinicalFlowchart recordWith(Change change) {
    Fields f;
    change(f);
    return record(f);
}

ClinicalFlowchart chart(const char* id, const char* category) {
    return recordWith([&](Fields& f) {
        f.id = id;
        f.category = category;
    });
}

// Reduces records to their ids, so one comparison covers both selection and order.
QStringList ids(const QList<ClinicalFlowchart>& flowcharts) {
    QStringList out;
    for (const ClinicalFlowchart& f : flowcharts) {
        out.append(f.id());
    }
    return out;
}

// Installs content translations for the test's lifetime.
class FlowchartViewTest : public ::testing::Test {
protected:
    // The tree is keyed by language first, then by the path of the text, for example en,
    // flowcharts, syncope, title.
    void overlay(const Json& tree) {
        i18n::setRemoteLocalizationOverlay(text_tree_json::fromJson(tree));
    }
    void TearDown() override { i18n::setRemoteLocalizationOverlay(TextNode::emptyTable()); }
};

// ---- the list

TEST_F(FlowchartViewTest, ChipsFollowTheFirstAppearanceOfEachCategory) {
    // Two categories occur twice and are interleaved. Each gets one chip at the place of its first
    // record, behind the leading "all".
    const QList<ClinicalFlowchart> all = {chart("syncope", "cardiovascular"),
                                          chart("asthma", "respiratory"),
                                          chart("chest_pain", "cardiovascular"),
                                          chart("burns", "trauma"), chart("copd", "respiratory")};
    const QStringList chips = list::categoryChips(all);
    EXPECT_EQ(chips, (QStringList{"all", "cardiovascular", "respiratory", "trauma"}));

    QStringList labels;
    for (const QString& chip : chips) {
        labels.append(list::chipLabel(chip, "en"));
    }
    EXPECT_EQ(labels, (QStringList{"All", "Cardiovascular", "Respiratory", "Trauma"}));
}

// The "all" chip does not depend on any record, so the chip row is not empty even when the catalog
// is.
TEST_F(FlowchartViewTest, AnEmptyCatalogOffersOnlyTheAllChipAndShowsNothing) {
    const QList<ClinicalFlowchart> none;
    EXPECT_EQ(list::categoryChips(none), QStringList{"all"});
    EXPECT_TRUE(list::visibleFlowcharts(none, list::allCategories).isEmpty());
    EXPECT_EQ(list::countText(none), "0");
}

// The count is taken from the complete list and does not know the chip: it stays 3 while
// "respiratory" shows a single card.
TEST_F(FlowchartViewTest, AChipNarrowsTheCardsButNotTheCount) {
    const QList<ClinicalFlowchart> all = {chart("syncope", "cardiovascular"),
                                          chart("asthma", "respiratory"),
                                          chart("chest_pain", "cardiovascular")};
    struct Case {
        const char* chip;
        QStringList shown;
    };
    const QList<Case> cases = {
        {"all", {"syncope", "asthma", "chest_pain"}},
        {"cardiovascular", {"syncope", "chest_pain"}},
        {"respiratory", {"asthma"}},
        // A selected category that a new catalog no longer has keeps showing nothing.
        {"trauma", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ids(list::visibleFlowcharts(all, c.chip)), c.shown) << c.chip;
    }
    EXPECT_EQ(list::countText(all), "3");
}

TEST_F(FlowchartViewTest, CategoriesWithoutATranslationShowTheirKey) {
    EXPECT_EQ(list::categoryLabel("toxicology", "de"), "Toxikologie");
    EXPECT_EQ(list::categoryLabel("allergy", "en"), "Allergy / Anaphylaxis");
    // With no text in any language there is nothing to fall back on, and the lookup path itself is
    // shown.
    EXPECT_EQ(list::chipLabel("wilderness", "en"), "flowchartCategories.wilderness");
    overlay(Json{{"en", {{"flowchartCategories", {{"wilderness", "Wilderness"}}}}}});
    EXPECT_EQ(list::chipLabel("wilderness", "en"), "Wilderness");
    // The overlay added English only. That text does not serve as a fallback for German, which
    // still shows the path.
    EXPECT_EQ(list::chipLabel("wilderness", "de"), "flowchartCategories.wilderness");
}

// The delay is position times 35, so the fifteenth card, at position 14, waits 14 * 35 = 490 ms.
// From position 15 on it is 0, so cards further down a long list appear at once.
TEST_F(FlowchartViewTest, CardsWaitThirtyFiveMillisecondsPerPlaceForTheFirstFifteen) {
    const QList<std::pair<qsizetype, int>> cases = {{0, 0},  {1, 35}, {14, 490},
                                                    {15, 0}, {16, 0}, {200, 0}};
    for (const auto& [position, delay] : cases) {
        EXPECT_EQ(list::entranceDelayMs(position), delay) << position;
    }
}

TEST_F(FlowchartViewTest, CardsShowTranslatedTextsAndFallBackToTurkish) {
    const ClinicalFlowchart f = chart("syncope", "cardiovascular");
    // German translates the title but not the subtitle, so a single card mixes "Synkope" with the
    // record's own subtitle. Turkish has no overlay entry and shows the record unchanged.
    overlay(Json{
        {"en", {{"flowcharts", {{"syncope", {{"title", "Syncope"}, {"subtitle", "Fainting"}}}}}}},
        {"de", {{"flowcharts", {{"syncope", {{"title", "Synkope"}}}}}}}});
    struct Case {
        const char* lang;
        const char* title;
        const char* subtitle;
        const char* pill;
    };
    const QList<Case> cases = {
        {"tr", "Title syncope", "Subtitle", "Kardiyovasküler"},
        {"en", "Syncope", "Fainting", "Cardiovascular"},
        {"de", "Synkope", "Subtitle", "Kardiovaskulär"},
    };
    for (const Case& c : cases) {
        const list::FlowchartCardView card = list::cardView(f, c.lang);
        EXPECT_EQ(card.title, QString::fromUtf8(c.title)) << c.lang;
        EXPECT_EQ(card.subtitle, QString::fromUtf8(c.subtitle)) << c.lang;
        EXPECT_EQ(card.categoryLabel, QString::fromUtf8(c.pill)) << c.lang;
        // The colour belongs to the record and must be the same in every language.
        EXPECT_EQ(card.color, f.iconColor());
    }
    EXPECT_EQ(list::detailRoute(f.id()), "/flowcharts/syncope");
}

// ---- the detail page

QList<int> indexes(const QList<detail::SectionDef>& defs) {
    // The index is a section's fixed place from 0 to 4, not its position in the filtered list, so
    // gaps show which sections were left out.
    QList<int> out;
    for (const auto& d : defs) {
        out.append(d.index);
    }
    return out;
}

TEST_F(FlowchartViewTest, FindsTheFirstFlowchartWithTheId) {
    // The two records with id "b" differ in category, which shows that the earlier one is
    // returned.
    const QList<ClinicalFlowchart> all = {chart("a", "trauma"), chart("b", "respiratory"),
                                          chart("b", "toxicology")};
    ASSERT_NE(detail::findFlowchart(all, "b"), nullptr);
    EXPECT_EQ(detail::findFlowchart(all, "b")->category(), "respiratory");
    EXPECT_EQ(detail::findFlowchart(all, "missing"), nullptr);
    EXPECT_EQ(detail::findFlowchart(all, ""), nullptr);
}

TEST_F(FlowchartViewTest, ShowsOnlyNonBlankSectionsInPageOrder) {
    struct Case {
        const char* why;
        QStringList sections;
        QList<int> shown;
    };
    // Blank covers more than spaces: line feeds, a no-break blank and a byte-order mark alone also
    // hide a section.
    const QList<Case> cases = {
        {"all five", {"a", "b", "c", "d", "e"}, {0, 1, 2, 3, 4}},
        {"empty and blank texts are left out",
         {"1. Look", "", "  \n\t", "Admit", u"\u00A0"_qs},
         {0, 3}},
        {"all five blank", {"", " ", "\n", "\r\n", u"\uFEFF"_qs}, {}},
    };
    for (const Case& c : cases) {
        const detail::DetailView view =
            detail::detailView(recordWith([&](Fields& f) { f.sections = c.sections; }), "en");
        EXPECT_EQ(indexes(view.shownSections()), c.shown) << c.why;
        // Hidden sections stay in the full list, so an index keeps pointing to the same section
        // whatever is blank.
        EXPECT_EQ(view.sections.size(), 5) << c.why;
    }
}

// Title, icon and colour depend on the section's place, and the three lists below must stay in the
// same order. Only titles change with the language.
TEST_F(FlowchartViewTest, SectionsCarryTheirTitlesIconsAndColours) {
    const detail::DetailView view = detail::detailView(chart("x", "trauma"), "en");
    QStringList titles;
    QStringList icons;
    QList<quint32> colours;
    for (const auto& s : view.sections) {
        titles.append(s.title);
        icons.append(s.icon);
        colours.append(s.color);
    }
    EXPECT_EQ(titles, (QStringList{"Initial Assessment", "Decision Points", "Management",
                                   "Disposition", "Key Pearls"}));
    EXPECT_EQ(icons, (QStringList{"checklist", "fork_right", "medical_services_outlined",
                                  "exit_to_app", "lightbulb_outline"}));
    EXPECT_EQ(colours,
              (QList<quint32>{0xFF38A169, 0xFFD69E2E, 0xFF805AD5, 0xFFE67E22, 0xFFE53E3E}));
    // Without an overlay entry for "x" the English page shows the record's default Turkish content
    // under an English title.
    EXPECT_EQ(view.sections.at(1).content, "Karar");
    EXPECT_EQ(view.source.title, "Source");
    EXPECT_EQ(view.source.icon, "verified_outlined");
    EXPECT_EQ(detail::detailView(chart("x", "trauma"), "de").sections.at(4).title,
              "Wichtige Hinweise");
}

TEST_F(FlowchartViewTest, TheSourceSectionNeedsReferenceTextOrAnAddress) {
    struct Case {
        const char* why;
        QString reference;
        std::optional<QString> url;
        bool hasSource;
        QString text;
    };
    // Either a non-blank reference or an address is enough. Blank text is passed on as it is but
    // does not count, so " \t\n" without an address gives no source. Link markup is reduced to its
    // label before display.
    const QList<Case> cases = {
        {"text only", "AHA 2020", std::nullopt, true, "AHA 2020"},
        {"address only: the section shows just the open icon", "", "https://example.org/aha", true,
         ""},
        {"blank text, no address", " \t\n", std::nullopt, false, " \t\n"},
        {"nothing", "", std::nullopt, false, ""},
        {"links are reduced to their labels", "See [Guideline](flowchart:other) 2021", std::nullopt,
         true, "See Guideline 2021"},
    };
    for (const Case& c : cases) {
        const detail::DetailView view = detail::detailView(recordWith([&](Fields& f) {
                                                               f.reference = c.reference;
                                                               f.url = c.url;
                                                           }),
                                                           "tr");
        EXPECT_EQ(view.hasSource, c.hasSource) << c.why;
        EXPECT_EQ(view.sourceText, c.text) << c.why;
        // Compares the optionals, so an unset address must stay unset and not turn into an empty
        // string.
        EXPECT_EQ(view.sourceUrl, c.url) << c.why;
    }
}

// The record has no address, so the reference text decides alone, and it is judged after
// translation: the same record has a source in Turkish and German but none in English.
TEST_F(FlowchartViewTest, TheTranslatedReferenceDecidesWhetherTheSourceShows) {
    const ClinicalFlowchart f = recordWith([](Fields& g) { g.reference = "Kaynak"; });
    // A blank translation stands; a missing one falls back to the Turkish text.
    overlay(Json{{"en", {{"flowcharts", {{"x", {{"reference", "  "}}}}}}}});
    EXPECT_TRUE(detail::detailView(f, "tr").hasSource);
    EXPECT_FALSE(detail::detailView(f, "en").hasSource);
    EXPECT_TRUE(detail::detailView(f, "de").hasSource);
    EXPECT_EQ(detail::detailView(f, "de").sourceText, "Kaynak");
}

TEST_F(FlowchartViewTest, HeaderAndSectionsUseTheTranslations) {
    // The Turkish overview and three of the five sections are blank, so whatever English shows
    // there must come from the overlay.
    const ClinicalFlowchart f = recordWith([](Fields& g) {
        g.category = "cardiovascular";
        g.overview = "  ";
        g.sections = {"1. Bak", "", "Tedavi", "", ""};
    });
    overlay(Json{{"en",
                  {{"flowcharts",
                    {{"x",
                      {{"title", "Chest [pain](calc:heart)"},
                       {"overview", "See [HEART](calc:heart)"},
                       {"initialAssessment", "1. Look"},
                       {"decisionPoints", "- Decide"}}}}}}}});

    const detail::DetailView tr = detail::detailView(f, "tr");
    // There is no Turkish overlay entry, so the title comes from the record, and the blank
    // overview is switched off rather than shown empty.
    EXPECT_EQ(tr.appBarTitle, "Title x");
    EXPECT_FALSE(tr.showsOverview);
    EXPECT_EQ(indexes(tr.shownSections()), (QList<int>{0, 2}));
    EXPECT_EQ(tr.categoryLabel, QString::fromUtf8("Kardiyovasküler"));

    const detail::DetailView en = detail::detailView(f, "en");
    // The page title keeps its link markup while the app bar gets the plain label text.
    EXPECT_EQ(en.title, "Chest [pain](calc:heart)");
    EXPECT_EQ(en.appBarTitle, "Chest pain");
    EXPECT_TRUE(en.showsOverview);
    EXPECT_EQ(en.overview, "See [HEART](calc:heart)");
    // A translation can bring a section that is blank in Turkish.
    EXPECT_EQ(indexes(en.shownSections()), (QList<int>{0, 1, 2}));
    EXPECT_EQ(en.sections.at(0).content, "1. Look");
    // Section 2 has no English text and falls back to the record, next to translated sections.
    EXPECT_EQ(en.sections.at(2).content, "Tedavi");
}

// "index:on" or "index:off" for each jump menu item.
QStringList menu(const detail::DetailView& view, const detail::SectionFlags& flags) {
    // Writes the section's fixed index, not its row in the menu; the source appears as 5, right
    // after the five content sections.
    QStringList out;
    for (const detail::JumpMenuItem& item : detail::jumpMenuItems(view, flags)) {
        out.append(QString::number(item.section) + (item.checked ? ":on" : ":off"));
    }
    return out;
}

TEST_F(FlowchartViewTest, TheJumpMenuListsShownSectionsThenTheSourceWithTheirState) {
    // Sections 1 and 3 are blank and must be missing from the menu, while the others keep their
    // indexes 0, 2 and 4.
    const detail::DetailView view = detail::detailView(recordWith([](Fields& f) {
                                                           f.sections = {"a", "", "c", " ", "e"};
                                                       }),
                                                       "en");
    ASSERT_TRUE(view.hasSource);

    // Every flag starts as expanded, and the constructor's argument decides whether there is a
    // sixth flag for the source.
    detail::SectionFlags flags(view.hasSource);
    EXPECT_EQ(menu(view, flags), (QStringList{"0:on", "2:on", "4:on", "5:on"}));

    flags.toggle(2);
    flags.toggle(detail::sourceSection);
    EXPECT_EQ(menu(view, flags), (QStringList{"0:on", "2:off", "4:on", "5:off"}));

    // Jumping opens a collapsed section and leaves an open one open.
    flags.expand(2);
    // Section 0 is already open here. If expand() worked like toggle(), this call would close it.
    flags.expand(0);
    EXPECT_EQ(menu(view, flags), (QStringList{"0:on", "2:on", "4:on", "5:off"}));

    const QList<detail::JumpMenuItem> items = detail::jumpMenuItems(view, flags);
    // Position 1 in the menu is section 2, because the blank section 1 has no entry.
    EXPECT_EQ(items.at(1).title, "Management");
    EXPECT_EQ(items.at(1).color, 0xFF805AD5u);
    EXPECT_EQ(items.last().title, "Source");
    EXPECT_EQ(items.last().color, detail::sourceColor);

    // With five blank sections, no reference and no address, there is nothing to jump to, and the
    // menu has no source entry either.
    const detail::DetailView none = detail::detailView(recordWith([](Fields& f) {
                                                           f.sections = {"", "", "", "", ""};
                                                           f.reference = "";
                                                       }),
                                                       "en");
    EXPECT_TRUE(menu(none, detail::SectionFlags(none.hasSource)).isEmpty());
}

TEST_F(FlowchartViewTest, FlagsOutsideTheListCountAsCollapsedAndIgnoreChanges) {
    // Created without a source, so there are five flags and index 5, otherwise the source, lies
    // outside just like -1 and 6.
    detail::SectionFlags flags(false);
    EXPECT_EQ(flags.size(), 5);
    for (int index : {-1, 5, 6}) {
        flags.toggle(index);
        flags.expand(index);
        EXPECT_FALSE(flags.isExpanded(index)) << index;
    }
    // Confirms that the ignored calls did not change a neighbouring flag.
    EXPECT_EQ(flags.flags(), QList<bool>(5, true));
}

// A page opened while its flowchart had no source text (here: a blank English translation of
// the reference) and a later catalog that brings one: the new source section must open like the
// others and answer its toggle and the jump menu, while the other sections keep their state.
TEST_F(FlowchartViewTest, ASourceSectionThatALaterCatalogAddsStartsExpandedAndAnswers) {
    // Builds a one-flowchart bundle, sets its English reference and merges it into the bundled
    // catalog. The two catalogs then differ only in this text, so a changed source can have no
    // other cause.
    auto catalogWithEnglishReference = [](const std::string& reference) {
        Json items = {{"flowcharts", Json::array({flowchart("x", "trauma")})}};
        Json b = bundle(items);
        b["localizations"]["en"]["flowcharts"]["x"]["reference"] = reference;
        return ContentCatalog::bundled().mergeBundle(ContentBundleParser::parseMap(b, false));
    };
    const ContentCatalog first = catalogWithEnglishReference(" ");
    const ContentCatalog later = catalogWithEnglishReference("ATLS 10th ed.");

    // The overlay has to be installed before the view is built, because detailView() reads the
    // translations at that moment.
    i18n::setRemoteLocalizationOverlay(first.localizationTree());
    const detail::DetailView before = detail::detailView(first.flowcharts().at(0), "en");
    ASSERT_FALSE(before.hasSource);
    detail::SectionFlags flags(before.hasSource);
    // Collapses two sections, so that losing or resetting the flags during the later resize would
    // be noticed.
    flags.toggle(1);
    flags.toggle(3);

    i18n::setRemoteLocalizationOverlay(later.localizationTree());
    const detail::DetailView after = detail::detailView(later.flowcharts().at(0), "en");
    ASSERT_TRUE(after.hasSource);
    // Keeps the five existing flags and appends an expanded one: on, off, on, off, on becomes on,
    // off, on, off, on, on. Without this step index 5 would lie outside the list, and toggling the
    // source would have no effect.
    flags.resize(after.hasSource);
    EXPECT_EQ(flags.flags(), (QList<bool>{true, false, true, false, true, true}));
    EXPECT_EQ(menu(after, flags), (QStringList{"0:on", "1:off", "2:on", "3:off", "4:on", "5:on"}));

    flags.toggle(detail::sourceSection);
    EXPECT_FALSE(flags.isExpanded(detail::sourceSection));
    flags.expand(detail::sourceSection);
    EXPECT_TRUE(flags.isExpanded(detail::sourceSection));

    // The same catalog again, or a new language, keeps every flag.
    flags.toggle(detail::sourceSection);
    // The source is collapsed at this point. A resize that changes nothing must not open it again.
    flags.resize(detail::detailView(later.flowcharts().at(0), "de").hasSource);
    EXPECT_EQ(flags.flags(), (QList<bool>{true, false, true, false, true, false}));

    // When the source goes away its flag goes too; the content flags stay.
    flags.resize(false);
    // Back to five flags, with sections 1 and 3 still collapsed as the user of the page left them.
    EXPECT_EQ(flags.flags(), (QList<bool>{true, false, true, false, true}));
}

} // namespace

} // namespace core_flowchart_view_test
