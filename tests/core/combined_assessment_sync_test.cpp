/*
 * Checks how values entered in one calculator spread to the others of a combined assessment.
 * syncCombinedAssessmentValues() takes the calculators, the values held so far, the changed
 * calculator's new values and its id, and returns the new values of all. sharesValue() tells
 * whether two calculators mean the same by a key, and the tables of pairs test both functions
 * together, in both directions where values may or may not pass. The last test walks the whole
 * registry, so that a key newly used by several calculators cannot go unnoticed. The helpers fetch
 * real calculators by id, so the tests depend on the registry's actual fields.
 */
#include "calc/calc_test_support.h"

#include "core/data/all_calculators.h"
#include "core/services/combined_assessment_sync.h"

#include <gtest/gtest.h>

#include <QMap>
#include <QStringList>

#include <initializer_list>

namespace core_combined_assessment_sync_test {

using combined_assessment_sync::sharesValue;
using combined_assessment_sync::syncCombinedAssessmentValues;
using combined_assessment_sync::ValuesByCalculator;

namespace {

QString s(const char* text) {
    return QString::fromUtf8(text);
}

// Reports an unknown id but still returns the null pointer, because ASSERT macros work only in
// functions that return void. Tests that dereference the result directly assert on it first where
// a table supplies the id.
CalculatorPtr calc(const char* id) {
    const CalculatorPtr calculator = all_calculators::findDefinedCalculatorById(s(id));
    EXPECT_TRUE(calculator) << "no calculator " << id;
    return calculator;
}

CalculatorList calcs(std::initializer_list<const char*> ids) {
    CalculatorList list;
    for (const char* id : ids) {
        list.append(calc(id));
    }
    return list;
}

// Returns a pointer into the calculator's own field list, or null when the key is missing. It
// stays valid only as long as that calculator does.
const CalculatorField* field(const Calculator& calculator, const QString& key) {
    for (const CalculatorField& f : calculator.fields) {
        if (f.key == key) {
            return &f;
        }
    }
    return nullptr;
}

// A value the field could hold after the user touched it.
CalcValue enteredValue(const CalculatorField& f) {
    switch (f.type) {
    case FieldType::checkbox:
        return true;
    case FieldType::select:
    case FieldType::select3:
        // Takes the second option, falling back to the first when there is only one.
        return f.options.value(1, f.options.value(0));
    case FieldType::date:
        return s("2024-03-01");
    case FieldType::number:
        break;
    }
    // Number fields get a fraction. The break above leads here, and so would a type the switch
    // does not list.
    return 7.5;
}

// One key and the ids of two calculators that both have a field under it. The table a pair stands
// in decides what is expected of it.
struct KeyPair {
    const char* key;
    const char* first;
    const char* second;
};

// Fields that look alike (same key, kind and options) but ask for another finding, threshold or
// unit: they must never share a value.
const KeyPair kDifferentMeaning[] = {
    {"unilateral", "perc", "geneva"},     {"htn", "cha2ds2va", "hasbled"},
    {"age50", "perc", "stop_bang"},       {"chf", "cha2ds2va", "psi"},
    {"dose", "vasoactive", "steroid"},    {"dose", "vasoactive", "opioid"},
    {"dose", "steroid", "opioid"},        {"glucose", "homa_ir", "corr_na"},
    {"glucose", "homa_ir", "osmolarity"}, {"glucose", "homa_ir", "insulin_bsa"},
    {"liver", "hasbled", "psi"},          {"renal", "hasbled", "psi"},
    {"prior_dvt", "wells_dvt", "perc"},   {"prior_dvt", "wells_dvt", "geneva"},
    {"verbal", "gcs", "gcs_ped"},         {"motor", "gcs", "gcs_ped"},
};

// Fields under one key whose kinds or options differ.
const KeyPair kDifferentShape[] = {
    {"age", "heart", "crcl"},
    {"age", "nutric", "saps2"},
    {"age", "heart", "nutric"},
    {"chronic", "apache2", "saps2"},
    {"renal", "sofa", "psi"},
    {"renal", "sofa", "hasbled"},
    {"bilirubin", "child_pugh", "meld_na"},
    {"inr", "child_pugh", "meld_na"},
    {"albumin", "child_pugh", "corr_ca"},
    {"creatinine", "lrinec", "crcl"},
    {"sodium", "lrinec", "meld_na"},
    {"glucose", "lrinec", "corr_na"},
    {"hgb", "lrinec", "gbs"},
    {"wbc", "lrinec", "saps2"},
    {"sbp", "glasgow_blatchford", "gbs"},
    {"bun", "glasgow_blatchford", "gbs"},
    {"formula", "bsa", "harris_benedict"},
    {"formula", "bsa", "qtc"},
    {"activity", "harris_benedict", "apgar"},
    {"severity", "asthma_algo", "cannabis_toxicity"},
};

// Fields that ask for the same finding in the same unit.
const KeyPair kSameMeaning[] = {
    {"weight", "bmi", "crcl"},
    {"weight", "vasoactive", "ped_resuscitation"},
    {"height", "bmi", "vanco"},
    {"sex", "ibw", "glasgow_blatchford"},
    {"age", "crcl", "saps2"},
    {"age", "ascvd", "harris_benedict"},
    {"creatinine", "crcl", "meld_na"},
    {"sodium", "corr_na", "meld_na"},
    {"glucose", "corr_na", "insulin_bsa"},
    {"bun", "osmolarity", "gbs"},
    {"bilirubin", "meld_na", "saps2"},
    {"albumin", "corr_ca", "anion_gap"},
    {"sbp", "map", "saps2"},
    {"hr", "qtc", "gbs"},
    {"age65", "timi", "geneva"},
    {"age65", "geneva", "curb65"},
    {"hemoptysis", "wells_pe", "geneva"},
    {"prior_dvt", "perc", "geneva"},
    {"diabetes", "ascvd", "abcd2"},
    {"eye", "gcs", "gcs_ped"},
    {"gcs_score", "apache2", "saps2"},
    {"iv_access", "status_epilepticus", "opioid_toxicity"},
    {"melena", "gbs", "glasgow_blatchford"},
    {"syncope", "gbs", "glasgow_blatchford"},
    {"tbsa", "parkland", "curreri"},
};

// Gives a trace such as "weight: bmi / crcl", so a failure inside a table loop names its row.
std::string pairName(const KeyPair& p) {
    return std::string(p.key) + ": " + p.first + " / " + p.second;
}

} // namespace

TEST(CombinedAssessmentSync, WeightTypedIntoBmiReachesBsaAndCrclAndClearingItPutsNoneInAll) {
    const CalculatorList list = calcs({"bmi", "bsa", "crcl"});
    // The values start empty, and the third argument is the full set of values bmi now holds, not
    // just the change. The result has an entry for bmi itself as well as for those it reached.
    const ValuesByCalculator typed =
        syncCombinedAssessmentValues(list, {}, {{s("weight"), 70.0}}, s("bmi"));
    EXPECT_EQ(typed, (ValuesByCalculator{{s("bmi"), {{s("weight"), 70.0}}},
                                         {s("bsa"), {{s("weight"), 70.0}}},
                                         {s("crcl"), {{s("weight"), 70.0}}}}));

    // Height is shared by bmi and bsa only; crcl keeps what it holds.
    const ValuesByCalculator withHeight = syncCombinedAssessmentValues(
        list, typed, {{s("weight"), 70.0}, {s("height"), 175.0}}, s("bmi"));
    EXPECT_EQ(withHeight[s("bsa")], (CalcValues{{s("weight"), 70.0}, {s("height"), 175.0}}));
    EXPECT_EQ(withHeight[s("crcl")], (CalcValues{{s("weight"), 70.0}}));

    // A cleared field is entered as a none value under its key, which is not the same as leaving
    // the key out; the latter is tested in RemovedKeysLeaveOthersOnlyWherePreviousValuesHeldThem.
    const ValuesByCalculator cleared = syncCombinedAssessmentValues(
        list, withHeight, {{s("weight"), CalcValue::none()}, {s("height"), 175.0}}, s("bmi"));
    for (const char* id : {"bmi", "bsa", "crcl"}) {
        // The key must still be there and hold none. Asking for the value alone would not prove
        // that the key was kept.
        ASSERT_TRUE(cleared[s(id)].contains(s("weight"))) << id;
        EXPECT_TRUE(cleared[s(id)].value(s("weight")).isNone()) << id;
    }
}

TEST(CombinedAssessmentSync, ValuesEnteredInCrclReachBmiAndOnlyTheKeysEachShares) {
    const CalculatorList list = calcs({"bmi", "crcl", "egfr_ckdepi", "meld_na"});
    const CalcValues entered = {
        {s("age"), 64}, {s("sex"), s("female")}, {s("weight"), 58.5}, {s("creatinine"), 1.3}};
    const ValuesByCalculator result = syncCombinedAssessmentValues(list, {}, entered, s("crcl"));
    // Of the four values entered, a calculator receives just those it has a matching field for:
    // bmi the weight, egfr_ckdepi all but the weight, meld_na the creatinine.
    EXPECT_EQ(result[s("bmi")], (CalcValues{{s("weight"), 58.5}}));
    EXPECT_EQ(result[s("egfr_ckdepi")],
              (CalcValues{{s("age"), 64}, {s("sex"), s("female")}, {s("creatinine"), 1.3}}));
    EXPECT_EQ(result[s("meld_na")], (CalcValues{{s("creatinine"), 1.3}}));
}

TEST(CombinedAssessmentSync, FieldsThatMeanDifferentThingsNeverShare) {
    for (const KeyPair& p : kDifferentMeaning) {
        SCOPED_TRACE(pairName(p));
        const CalculatorPtr a = calc(p.first);
        const CalculatorPtr b = calc(p.second);
        ASSERT_TRUE(a && b);
        const CalculatorField* fa = field(*a, s(p.key));
        const CalculatorField* fb = field(*b, s(p.key));
        // Guards the table as well as the code: if a calculator loses or renames the field, the
        // pair fails here instead of passing because there is nothing to share.
        ASSERT_TRUE(fa && fb);
        // Alike in shape: only their meaning keeps them apart.
        EXPECT_EQ(fa->type, fb->type);
        EXPECT_EQ(fa->options, fb->options);

        // Asked both ways round, since the answer must not depend on which calculator was edited.
        EXPECT_FALSE(sharesValue(*a, *b, s(p.key)));
        EXPECT_FALSE(sharesValue(*b, *a, s(p.key)));
        for (const auto& [from, to] : {std::pair{a, b}, std::pair{b, a}}) {
            // The inner field() cannot be null here, as both fields were asserted above.
            const CalcValues entered = {{s(p.key), enteredValue(*field(*from, s(p.key)))}};
            const ValuesByCalculator result =
                syncCombinedAssessmentValues({a, b}, {}, entered, from->id);
            // Expects no entry at all for the other calculator. An empty entry would fail too.
            EXPECT_FALSE(result.contains(to->id)) << "reached " << to->id.toStdString();
        }
    }
}

TEST(CombinedAssessmentSync, FieldsOfAnotherKindOrWithOtherOptionsNeverShare) {
    for (const KeyPair& p : kDifferentShape) {
        SCOPED_TRACE(pairName(p));
        const CalculatorPtr a = calc(p.first);
        const CalculatorPtr b = calc(p.second);
        ASSERT_TRUE(a && b);
        const CalculatorField* fa = field(*a, s(p.key));
        const CalculatorField* fb = field(*b, s(p.key));
        ASSERT_TRUE(fa && fb);
        // Keeps the table honest: a pair belongs here only while its kinds or its options differ.
        // If two fields become alike, the pair has to be judged by meaning and moved to another
        // table.
        EXPECT_FALSE(fa->type == fb->type && fa->options == fb->options);

        EXPECT_FALSE(sharesValue(*a, *b, s(p.key)));
        EXPECT_FALSE(sharesValue(*b, *a, s(p.key)));
        // The other calculator already holds a value under the key, so this shows that an unshared
        // key is neither overwritten nor removed. Starting from nothing would show only that it
        // was not added.
        const ValuesByCalculator result =
            syncCombinedAssessmentValues({a, b}, {{b->id, {{s(p.key), enteredValue(*fb)}}}},
                                         {{s(p.key), enteredValue(*fa)}}, a->id);
        EXPECT_EQ(result.value(b->id), (CalcValues{{s(p.key), enteredValue(*fb)}}));
    }
}

TEST(CombinedAssessmentSync, FieldsThatMeanTheSameShareBothWays) {
    for (const KeyPair& p : kSameMeaning) {
        SCOPED_TRACE(pairName(p));
        const CalculatorPtr a = calc(p.first);
        const CalculatorPtr b = calc(p.second);
        ASSERT_TRUE(a && b);
        EXPECT_TRUE(sharesValue(*a, *b, s(p.key)));
        EXPECT_TRUE(sharesValue(*b, *a, s(p.key)));
        // One value serves both calculators, because fields that share have the same kind and
        // options.
        const CalcValue value = enteredValue(*field(*a, s(p.key)));
        const ValuesByCalculator result =
            syncCombinedAssessmentValues({a, b}, {}, {{s(p.key), value}}, a->id);
        // Compares the whole entry, so a second key slipping through would fail as well.
        EXPECT_EQ(result.value(b->id), (CalcValues{{s(p.key), value}}));
    }
}

// A touched check box puts every check box of its form into the map; those another calculator
// shares arrive there as reviewed, the look-alikes do not.
TEST(CombinedAssessmentSync, CheckBoxesOfATouchedFormArriveWhereTheyMeanTheSame) {
    // These two have melena and syncope in common. An unticked box is a value too: syncope arrives
    // as false, while the two keys that are not shared stay behind.
    const CalculatorList bleeding = calcs({"gbs", "glasgow_blatchford"});
    const CalcValues gbs = {{s("melena"), true},
                            {s("syncope"), false},
                            {s("hepatic_disease"), false},
                            {s("heart_failure"), false}};
    const ValuesByCalculator result = syncCombinedAssessmentValues(bleeding, {}, gbs, s("gbs"));
    EXPECT_EQ(result.value(s("glasgow_blatchford")),
              (CalcValues{{s("melena"), true}, {s("syncope"), false}}));

    const CalculatorList pe = calcs({"wells_pe", "perc", "geneva", "map"});
    CalcValues perc;
    for (const CalculatorField& f : calc("perc")->fields) {
        // Builds the perc form as it stands after one tick: unilateral is true and every other box
        // false.
        perc.insert(f.key, f.key == QLatin1String("unilateral"));
    }
    const ValuesByCalculator fromPerc = syncCombinedAssessmentValues(pe, {}, perc, s("perc"));
    EXPECT_EQ(fromPerc.value(s("wells_pe")), (CalcValues{{s("hemoptysis"), false}}));
    // geneva has a field called unilateral as well, but with another meaning, so the one ticked
    // box must not reach it. The unticked hemoptysis and prior_dvt do.
    EXPECT_EQ(fromPerc.value(s("geneva")),
              (CalcValues{{s("hemoptysis"), false}, {s("prior_dvt"), false}}));
    // map has no key in common with perc and must be left without an entry.
    EXPECT_FALSE(fromPerc.contains(s("map")));
}

TEST(CombinedAssessmentSync, RemovedKeysLeaveOthersOnlyWherePreviousValuesHeldThem) {
    const CalculatorList list = calcs({"bmi", "bsa", "crcl"});
    // crcl deliberately holds 82.0 and not bmi's 70.0. Removal goes by key and not by equal value,
    // so its weight is expected to go as well.
    const ValuesByCalculator current = {
        {s("bmi"), {{s("weight"), 70.0}}},
        {s("bsa"), {{s("weight"), 70.0}, {s("height"), 160.0}}},
        {s("crcl"), {{s("weight"), 82.0}, {s("age"), 40}}},
    };
    // The new values are empty, so which keys were removed can be told only by comparing them with
    // bmi's entry in current.
    const ValuesByCalculator result = syncCombinedAssessmentValues(list, current, {}, s("bmi"));
    // Holds whether bmi is left with an empty entry or with none, since value() gives empty values
    // in both cases.
    EXPECT_EQ(result.value(s("bmi")), CalcValues{});
    // bmi held a weight, so the weight leaves both; bmi never held a height, so bsa keeps its.
    EXPECT_EQ(result.value(s("bsa")), (CalcValues{{s("height"), 160.0}}));
    EXPECT_EQ(result.value(s("crcl")), (CalcValues{{s("age"), 40}}));
}

TEST(CombinedAssessmentSync, EntriesChangeOnlyWhenAValueChanges) {
    const CalculatorList list = calcs({"bmi", "bsa", "crcl"});
    // An equal value of another number kind is left as it was.
    const ValuesByCalculator current = {{s("bsa"), {{s("weight"), 70}}}};
    const ValuesByCalculator result = syncCombinedAssessmentValues(
        list, current, {{s("weight"), 70.0}, {s("height"), 170.0}}, s("bmi"));
    EXPECT_TRUE(result.value(s("bsa")).value(s("height")) == CalcValue(170.0));
    // 70 and 70.0 compare equal, so equality could not show a replacement. Only the kind does: the
    // stored weight must still be the integer.
    EXPECT_TRUE(result.value(s("bsa")).value(s("weight")).isInteger());

    // A change to a key crcl does not share leaves crcl without an entry.
    const ValuesByCalculator heightOnly =
        syncCombinedAssessmentValues(list, {}, {{s("height"), 170.0}}, s("bmi"));
    EXPECT_FALSE(heightOnly.contains(s("crcl")));
    EXPECT_TRUE(heightOnly.contains(s("bsa")));
}

TEST(CombinedAssessmentSync, InputsStayUntouchedAndUnknownIdsChangeNothing) {
    // bmi, the changed calculator, and crcl are listed twice on purpose, and nihss has values in
    // current without being in the list.
    const CalculatorList list = calcs({"bmi", "bsa", "bmi", "crcl", "crcl"});
    const ValuesByCalculator current = {{s("bsa"), {{s("weight"), 90.0}}},
                                        {s("nihss"), {{s("loc"), 1}}}};
    const CalcValues entered = {{s("weight"), 70.0}};
    // Taken before the call, to show afterwards that the result was built apart from the
    // arguments.
    const ValuesByCalculator currentCopy = current;
    const CalcValues enteredCopy = entered;

    const ValuesByCalculator result =
        syncCombinedAssessmentValues(list, current, entered, s("bmi"));
    EXPECT_EQ(current, currentCopy);
    EXPECT_EQ(entered, enteredCopy);
    // Repeated ids (the changed one among them) are handled once; unrelated entries stay.
    EXPECT_EQ(result, (ValuesByCalculator{{s("bmi"), {{s("weight"), 70.0}}},
                                          {s("bsa"), {{s("weight"), 70.0}}},
                                          {s("crcl"), {{s("weight"), 70.0}}},
                                          {s("nihss"), {{s("loc"), 1}}}}));

    // A calculator that is not in the list, known to the registry or not.
    for (const char* id : {"nihss", "no_such_calculator", ""}) {
        // Expects current back as it was, so the entered values are dropped and not stored under
        // the unknown id. nihss covers an id that has an entry but is missing from the list.
        EXPECT_EQ(syncCombinedAssessmentValues(list, current, entered, s(id)), current) << id;
    }
    EXPECT_EQ(syncCombinedAssessmentValues({}, current, entered, s("bmi")), current);
}

// Every key that two or more built-in calculators use, with those calculators. Their fields were
// reviewed for meaning and unit; a calculator that joins one of these keys, or a key newly used
// twice, must be reviewed too (and, where the meaning differs, kept apart) before this passes.
TEST(CombinedAssessmentSync, EverySharedRegistryKeyHasBeenReviewed) {
    // The ids under each key stand in registry order, because the lists are compared element by
    // element; moving a calculator in the registry means moving it here. Being listed does not
    // mean sharing: heart and crcl both stand under age, yet kDifferentShape keeps them apart. The
    // longer lists are one text split at the blanks.
    const QMap<QString, QStringList> reviewed = {
        {s("activity"), {s("harris_benedict"), s("apgar")}},
        {s("age"),
         s("harris_benedict heart ascvd psi egfr_ckdepi egfr_mdrd crcl fwd saps2 nutric vanco "
           "aminoglycoside")
             .split(u' ')},
        {s("age50"), {s("perc"), s("stop_bang")}},
        {s("age65"), {s("timi"), s("geneva"), s("curb65")}},
        {s("albumin"), {s("corr_ca"), s("anion_gap"), s("child_pugh")}},
        {s("bilirubin"), {s("child_pugh"), s("meld_na"), s("saps2")}},
        {s("bun"), {s("osmolarity"), s("gbs"), s("saps2"), s("glasgow_blatchford")}},
        {s("chf"), {s("cha2ds2va"), s("psi")}},
        {s("chronic"), {s("apache2"), s("saps2")}},
        {s("creatinine"),
         s("egfr_ckdepi egfr_mdrd crcl meld_na vanco aminoglycoside lrinec").split(u' ')},
        {s("diabetes"), {s("ascvd"), s("abcd2")}},
        {s("dose"), {s("vasoactive"), s("steroid"), s("opioid")}},
        {s("eye"), {s("gcs"), s("gcs_ped")}},
        {s("formula"), {s("bsa"), s("harris_benedict"), s("qtc")}},
        {s("gcs_score"), {s("apache2"), s("saps2")}},
        {s("glucose"), s("corr_na osmolarity homa_ir insulin_bsa lrinec").split(u' ')},
        {s("height"),
         s("bmi bsa ibw abw lbw bfp harris_benedict insulin_bsa vanco aminoglycoside").split(u' ')},
        {s("hemoptysis"), {s("wells_pe"), s("perc"), s("geneva")}},
        {s("hgb"), {s("gbs"), s("lrinec")}},
        {s("hr"), {s("qtc"), s("gbs"), s("saps2")}},
        {s("htn"), {s("cha2ds2va"), s("hasbled")}},
        {s("inr"), {s("child_pugh"), s("meld_na")}},
        {s("iv_access"), {s("status_epilepticus"), s("opioid_toxicity")}},
        {s("liver"), {s("hasbled"), s("psi")}},
        {s("melena"), {s("gbs"), s("glasgow_blatchford")}},
        {s("motor"), {s("gcs"), s("gcs_ped")}},
        {s("prior_dvt"), {s("wells_dvt"), s("perc"), s("geneva")}},
        {s("renal"), {s("hasbled"), s("psi"), s("sofa")}},
        {s("sbp"), s("map ascvd gbs saps2 glasgow_blatchford").split(u' ')},
        {s("severity"), {s("asthma_algo"), s("cannabis_toxicity")}},
        {s("sex"),
         s("ibw abw lbw bfp harris_benedict ascvd psi egfr_ckdepi egfr_mdrd crcl fwd gbs vanco "
           "aminoglycoside glasgow_blatchford")
             .split(u' ')},
        {s("sodium"), s("corr_na fwd anion_gap osmolarity meld_na saps2 lrinec").split(u' ')},
        {s("syncope"), {s("gbs"), s("glasgow_blatchford")}},
        {s("tbsa"), {s("parkland"), s("curreri")}},
        {s("unilateral"), {s("perc"), s("geneva")}},
        {s("verbal"), {s("gcs"), s("gcs_ped")}},
        {s("wbc"), {s("saps2"), s("lrinec")}},
        {s("weight"),
         s("bmi bsa abw lbw harris_benedict crcl fwd fluid_holliday parkland bicarb_deficit "
           "curreri insulin_bsa vasoactive ped_resuscitation vanco aminoglycoside")
             .split(u' ')},
    };

    QMap<QString, QStringList> used;
    for (const CalculatorPtr& calculator : allCalculators()) {
        for (const CalculatorField& f : calculator->fields) {
            // A calculator counts once per key, even if several of its fields use that key.
            // Otherwise it would look like two calculators sharing.
            if (!used[f.key].contains(calculator->id)) {
                used[f.key].append(calculator->id);
            }
        }
    }
    QMap<QString, QStringList> shared;
    for (auto it = used.cbegin(); it != used.cend(); ++it) {
        // A key that a single calculator uses has nothing to share with and needs no review.
        if (it.value().size() > 1) {
            shared.insert(it.key(), it.value());
        }
    }
    for (auto it = shared.cbegin(); it != shared.cend(); ++it) {
        // value() gives an empty list for a key missing from reviewed, so a newly shared key fails
        // here with its name in the message.
        EXPECT_EQ(it.value(), reviewed.value(it.key()))
            << "key \"" << it.key().toStdString() << "\" was not reviewed for these calculators";
    }
    // Covers the other direction, which the loop cannot see: a reviewed key that is no longer
    // shared. QMap keeps its keys sorted, so the two lists line up.
    EXPECT_EQ(shared.keys(), reviewed.keys());
}

} // namespace core_combined_assessment_sync_test
