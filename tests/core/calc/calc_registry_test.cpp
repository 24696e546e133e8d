/*
 * Guards the calculator registry as a whole: which entries it holds, in which order, under which
 * categories, and how they are found by id. The tests walk allCalculators() and compare it with
 * lists written out here, so adding, moving or recategorising an entry means changing these
 * expectations as well. Lookups must hand out the registry's shared, read-only definitions instead
 * of copies. The two entries without inputs, unit_converter and ped_dose, are checked on their own
 * because they return a constant result and cannot be combined.
 */
#include "calc_test_support.h"

#include "core/data/all_calculators.h"
#include "core/data/calculators/calculator_lists.h"
#include "core/data/calculators/unit_converter.h"

#include <gtest/gtest.h>

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <type_traits>

namespace core_calc_calc_registry_test {

using calc_test::str;

namespace {

// The complete display order of the registry.
const QStringList& displayOrder() {
    // The adjacent literals are joined before the split, so each piece but the last must end in a
    // space. Without the one after "perc", the ids would run together as "percgeneva". The list is
    // built once, and callers get a reference to it.
    static const QStringList ids =
        QStringLiteral(
            "lab_values ped_vitals acls hyperkalemia anaphylaxis status_epilepticus asthma_algo "
            "opioid_toxicity cannabis_toxicity bmi bsa ibw abw lbw bfp harris_benedict nrs_2002 "
            "cha2ds2va hasbled heart timi map qtc addrs ascvd duke sgarbossa wells_pe wells_dvt "
            "perc "
            "geneva curb65 psi gcs gcs_ped nihss abcd2 egfr_ckdepi egfr_mdrd crcl corr_ca corr_na "
            "fwd "
            "fluid_holliday parkland anion_gap osmolarity bicarb_deficit child_pugh meld_na ranson "
            "gbs "
            "qsofa sofa apache2 saps2 curreri nutric homa_ir hba1c insulin_bsa phq9 stop_bang "
            "centor "
            "edd apgar bishop ped_dose vasoactive ped_resuscitation steroid opioid vanco "
            "aminoglycoside alvarado nexus ottawa lrinec glasgow_blatchford unit_converter")
            .split(QLatin1Char(' '));
    return ids;
}

QStringList registryIds() {
    QStringList ids;
    for (const CalculatorPtr& calculator : allCalculators()) {
        ids.append(calculator->id);
    }
    return ids;
}

} // namespace

// Checked at compile time: returning a copy or a list that callers could change would stop the
// build.
static_assert(std::is_same_v<decltype(allCalculators()), const CalculatorList&>,
              "the registry list is read-only");
static_assert(std::is_same_v<CalculatorPtr, std::shared_ptr<const Calculator>>,
              "definitions are shared read-only");

TEST(CalcRegistry, HoldsTheDefinedListsInDisplayOrderWithUniqueIds) {
    const QStringList ids = registryIds();
    EXPECT_EQ(ids.size(), 80);
    // A set drops duplicates, so it is smaller than the list as soon as one id occurs twice.
    EXPECT_EQ(QSet<QString>(ids.begin(), ids.end()).size(), ids.size()) << "an id is repeated";
    // Exactly the 80 entries, in display order: nothing missing, nothing added, nothing moved.
    EXPECT_EQ(ids, displayOrder());
    // The index is zero-based, so 67 is the 68th entry.
    EXPECT_EQ(ids.indexOf(QStringLiteral("ped_dose")), 67) << "position 68";
}

TEST(CalcRegistry, EveryEntryHasAKnownCategoryAndAWellFormedId) {
    const QStringList& categories = all_calculators::categoryIds();
    // The order of the categories counts here too, not just their names.
    EXPECT_EQ(categories,
              QStringLiteral("tools general cardiology pulmonary neurology nephrology fluid liver "
                             "icu endocrine psychiatry obstetrics pharmacology emergency "
                             "algorithms reference")
                  .split(QLatin1Char(' ')));
    // The entries of each category, exactly.
    const QHash<QString, int> complete = {
        {"reference", 2},  {"algorithms", 7},   {"general", 8},    {"cardiology", 10},
        {"pulmonary", 6},  {"neurology", 4},    {"nephrology", 6}, {"fluid", 5},
        {"liver", 4},      {"icu", 6},          {"endocrine", 3},  {"psychiatry", 3},
        {"obstetrics", 3}, {"pharmacology", 7}, {"emergency", 5},  {"tools", 1}};
    QHash<QString, int> counts;
    // \A and \z tie the match to the whole id. A closing $ would also accept an id that ends in a
    // line break.
    const QRegularExpression idPattern(QStringLiteral("\\A[a-z0-9_]+\\z"));
    for (const CalculatorPtr& calculator : allCalculators()) {
        EXPECT_TRUE(categories.contains(calculator->category)) << str(calculator->id);
        EXPECT_TRUE(idPattern.match(calculator->id).hasMatch()) << str(calculator->id);
        // Indexing a QHash inserts a zero for a new key, so a category outside the table adds a
        // key and makes the comparison below fail. The expected counts add up to 80, the size of
        // the registry.
        ++counts[calculator->category];
    }
    EXPECT_EQ(counts, complete);
}

TEST(CalcRegistry, LookupsAnswerExactIdsOnly) {
    const CalculatorPtr bmi = all_calculators::findDefinedCalculatorById(QStringLiteral("bmi"));
    ASSERT_TRUE(bmi);
    EXPECT_EQ(str(bmi->id), "bmi");
    // Compares addresses, not contents: two lookups of one id must give the same object.
    EXPECT_EQ(bmi.get(), all_calculators::findDefinedCalculatorById(QStringLiteral("bmi")).get())
        << "one shared definition";

    // Near misses: wrong case, an empty id, a trailing space, a longer spelling of cha2ds2va, and
    // a prefixed id. A lookup that trimmed or ignored case would fail here.
    for (const char* unknown : {"BMI", "", "bmi ", "cha2ds2vasc", "calc:bmi"}) {
        EXPECT_EQ(all_calculators::findDefinedCalculatorById(QString::fromLatin1(unknown)), nullptr)
            << unknown;
        EXPECT_FALSE(all_calculators::isCalculatorDefined(QString::fromLatin1(unknown))) << unknown;
    }
    EXPECT_TRUE(all_calculators::isCalculatorDefined(QStringLiteral("unit_converter")));
    EXPECT_TRUE(all_calculators::isCalculatorDefined(QStringLiteral("ped_dose")));
    EXPECT_TRUE(all_calculators::isCalculatorDefined(QStringLiteral("nrs_2002")));
}

TEST(CalcRegistry, ToolEntriesHaveNoInputsAndTheConstantResult) {
    struct Row {
        const char* id;
        const char* category;
        const char* icon;
        quint32 color;
        int keywords;
    };
    const Row rows[] = {
        {"unit_converter", "tools", "swap_horiz_rounded", 0xFF3182CE, 17},
        {"ped_dose", "pharmacology", "medication_liquid_outlined", 0xFF319795, 18},
    };
    for (const auto& row : rows) {
        const CalculatorPtr tool =
            all_calculators::findDefinedCalculatorById(QString::fromLatin1(row.id));
        ASSERT_TRUE(tool) << row.id;
        EXPECT_EQ(str(tool->category), row.category);
        EXPECT_EQ(str(tool->icon), row.icon);
        EXPECT_EQ(tool->iconColor, row.color);
        EXPECT_FALSE(tool->combinable);
        EXPECT_TRUE(tool->fields.isEmpty());
        EXPECT_EQ(tool->keywords.size(), row.keywords);
        // A weight is passed although the entry has no fields, to show that input does not alter
        // the empty result.
        EXPECT_EQ(tool->compute({{"weight", 70}}, {QStringLiteral("en"), {}}),
                  calc_result::empty());
    }
    // Shared pointers compare by address, so the registry must hold the very object this function
    // returns, and hold it last.
    EXPECT_EQ(unit_converter::unitConverterCalculator(), allCalculators().last());
    EXPECT_EQ(unitConverterCalculators(),
              CalculatorList{unit_converter::unitConverterCalculator()});

    // Everything else may be combined.
    for (const CalculatorPtr& calculator : allCalculators()) {
        if (calculator->id != "unit_converter" && calculator->id != "ped_dose") {
            EXPECT_TRUE(calculator->combinable) << str(calculator->id);
        }
    }
}

} // namespace core_calc_calc_registry_test
