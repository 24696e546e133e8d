/*
 * Runs hand-made reference rows through the steps that turn them into a grouped list. The gate
 * first decides which rows are visible and which filter applies, then query and filter narrow the
 * rows, and separately the grouping step turns rows into type headers, category headers and
 * entries. These functions take their input as arguments, so the tests need no catalog;
 * translations are looked up only to check the label keys.
 */
#include "core/data/l10n/i18n.h"
#include "core/data/reference_list.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace core_reference_list_test {

namespace {

using namespace reference_list;
using Kind = ReferenceListItem::Kind;

// Sets just the fields that filtering and grouping are tested on. The search text may stay empty,
// as in the Turkish rows below, which are grouped but not searched.
ReferenceEntry row(const char* id, ReferenceEntryType type, const char* title, const char* category,
                   const char* searchText = "") {
    ReferenceEntry entry;
    entry.id = QString::fromUtf8(id);
    entry.type = type;
    entry.title = QString::fromUtf8(title);
    entry.categoryLabel = QString::fromUtf8(category);
    entry.searchText = QString::fromUtf8(searchText);
    return entry;
}

QStringList ids(const QList<ReferenceEntry>& rows) {
    QStringList out;
    for (const ReferenceEntry& r : rows) {
        out.append(r.id);
    }
    return out;
}

// "T:<filter>", "C:<label>" or the row id, one per list item.
QStringList outline(const QList<ReferenceEntry>& rows) {
    QStringList out;
    for (const ReferenceListItem& item : buildListItems(rows)) {
        // The kind tells which field of an item is to be read: the filter for a type header, the
        // label for a category header and the index for an entry.
        switch (item.kind) {
        case Kind::typeHeader:
            out.append(QStringLiteral("T:") + filterLabelKey(item.filter));
            break;
        case Kind::categoryHeader:
            out.append(QStringLiteral("C:") + item.categoryLabel);
            break;
        case Kind::entry:
            // The index counts in the rows that were passed in and not in the list items, so it
            // has to be resolved against that same list.
            out.append(rows.at(item.entryIndex).id);
            break;
        }
    }
    return out;
}

// Built on first use and shared as a constant, so the reference stays valid between tests. Titles
// and labels are deliberately out of order within a type, which makes the grouping test show real
// sorting.
const QList<ReferenceEntry>& sample() {
    static const QList<ReferenceEntry> rows = {
        row("bmi", ReferenceEntryType::calculator, "BMI", "General",
            "bmi BMI general General https://doi.org/x"),
        row("heart", ReferenceEntryType::calculator, "HEART", "Cardiology",
            "heart HEART cardiology Cardiology Standard Formula"),
        row("amox", ReferenceEntryType::drug, "Amoxicillin", "Antibiotic",
            "amox Amoxicillin Augmentin antibiotic"),
        row("f1", ReferenceEntryType::flowchart, "Syncope", "Cardiovascular",
            "f1 Syncope cardiovascular collapse"),
        row("c1", ReferenceEntryType::checklist, "Lab panel", "Lab Values", "c1 labs"),
        row("w1", ReferenceEntryType::wizard, "ECG reading", "ECG", "w1 ekg"),
        row("w2", ReferenceEntryType::wizard, "Anemia work-up", "Lab Values", "w2 labs"),
    };
    return rows;
}

} // namespace

// The sample order survives filtering, so the expected ids are listed in that order. "labs" under
// the drug filter finds nothing, although it occurs in c1 and w2, because query and filter must
// both hold.
TEST(ReferenceList, FiltersQueryAndGate) {
    struct Row {
        const char* query;
        ReferenceFilter filter;
        bool gateOn;
        QStringList ids;
    };
    const Row rows[] = {
        {"", ReferenceFilter::all, false, {"bmi", "heart", "amox", "f1", "c1", "w1", "w2"}},
        {"  \t", ReferenceFilter::all, false, {"bmi", "heart", "amox", "f1", "c1", "w1", "w2"}},
        {"", ReferenceFilter::calculator, false, {"bmi", "heart"}},
        {"", ReferenceFilter::drug, false, {"amox"}},
        {"", ReferenceFilter::flowchart, false, {"f1"}},
        {"", ReferenceFilter::assistant, false, {"c1", "w1", "w2"}},
        // Matched anywhere in the search text, case-insensitively, as a plain substring.
        {"CARDIO", ReferenceFilter::all, false, {"heart", "f1"}},
        {" augmentin ", ReferenceFilter::all, false, {"amox"}},
        {"doi.org", ReferenceFilter::all, false, {"bmi"}},
        {"standard formula", ReferenceFilter::all, false, {"heart"}},
        {"labs", ReferenceFilter::drug, false, {}},
        {"(", ReferenceFilter::all, false, {}},
        // The gate leaves assistants only, whatever the chip says.
        {"", ReferenceFilter::all, true, {"c1", "w1", "w2"}},
        {"", ReferenceFilter::calculator, true, {"c1", "w1", "w2"}},
        {"cardio", ReferenceFilter::all, true, {}},
    };
    for (const Row& r : rows) {
        // The gate has to act twice. If the rows were cut to assistants while the calculator
        // filter stayed in force, nothing would be left; replacing the filter as well gives c1, w1
        // and w2.
        const QList<ReferenceEntry> shown =
            matchingRows(visibleRows(sample(), r.gateOn), QString::fromUtf8(r.query),
                         effectiveFilter(r.filter, r.gateOn));
        EXPECT_EQ(ids(shown), r.ids) << r.query << " gate " << r.gateOn;
    }
    EXPECT_EQ(offeredFilters(true),
              QList<ReferenceFilter>({ReferenceFilter::all, ReferenceFilter::assistant}));
    EXPECT_EQ(offeredFilters(false).size(), 5);
    EXPECT_EQ(effectiveFilter(ReferenceFilter::assistant, true), ReferenceFilter::assistant);
}

TEST(ReferenceList, GroupsByTypeThenCategoryInCodeUnitOrder) {
    // Checklists and wizards share the assistants group and are mixed by title, so w2 "Anemia
    // work-up" precedes c1 "Lab panel" under "Lab Values". Among the calculators, "Cardiology"
    // before "General" reverses the input order.
    EXPECT_EQ(outline(sample()),
              QStringList({"T:ui.typeCalcs", "C:Cardiology", "heart", "C:General", "bmi",
                           "T:ui.typeDrugs", "C:Antibiotic", "amox", "T:ui.typeFlowcharts",
                           "C:Cardiovascular", "f1", "T:ui.typeAssistants", "C:ECG", "w1",
                           "C:Lab Values", "w2", "c1"}));

    // Labels beginning with Turkish letters follow "Z"; lower case decides, not the first
    // letter's case.
    const QList<ReferenceEntry> turkish = {
        row("a", ReferenceEntryType::flowchart, "b", "Şok"),
        row("b", ReferenceEntryType::flowchart, "a", "Zehirlenme"),
        row("c", ReferenceEntryType::flowchart, "c", "travma"),
        row("d", ReferenceEntryType::flowchart, "Ç", "Zehirlenme"),
        row("e", ReferenceEntryType::flowchart, "d", "Zehirlenme"),
    };
    // "travma" precedes "Zehirlenme" because both are compared in lower case; by raw code units
    // the capital "Z" would win. Within "Zehirlenme" the titles run "a", "d", "Ç", since "ç" is
    // U+00E7.
    EXPECT_EQ(outline(turkish), QStringList({"T:ui.typeFlowcharts", "C:travma", "c", "C:Zehirlenme",
                                             "b", "e", "d", "C:Şok", "a"}));
    // Without rows there are no headers either.
    EXPECT_TRUE(outline({}).isEmpty());
}

TEST(ReferenceList, EveryLabelKeyHasItsText) {
    // A text equal to its key counts as missing, so a new filter needs its label in all three
    // languages.
    for (ReferenceFilter filter : offeredFilters(false)) {
        const QString key = filterLabelKey(filter);
        for (const char* lang : {"tr", "en", "de"}) {
            EXPECT_NE(i18n::t(key, QString::fromLatin1(lang)), key) << lang;
        }
    }
    // The badge names the row's own type, unlike the filter: wizard and checklist have different
    // badges but share the "Assistants" label.
    EXPECT_EQ(i18n::t(entryBadgeKey(ReferenceEntryType::wizard), "en"),
              QStringLiteral("Algorithm"));
    EXPECT_EQ(i18n::t(entryBadgeKey(ReferenceEntryType::checklist), "en"),
              QStringLiteral("Checklist"));
    EXPECT_EQ(i18n::t(filterLabelKey(ReferenceFilter::assistant), "en"),
              QStringLiteral("Assistants"));
}

} // namespace core_reference_list_test
