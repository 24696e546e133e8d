#include "core/services/combined_assessment_sync.h"

#include <QSet>
#include <QStringList>

namespace combined_assessment_sync {

namespace {

// Two calculators whose fields under one key look alike (same kind, same options) but ask for
// different findings, thresholds or units, so a value entered in one would give the other a
// wrong score. The order of the two ids does not matter.
//
// Keys whose fields already differ in kind or options need no entry here: the structural test
// keeps them apart (a typed age and the age bands of heart and nutric; the Child-Pugh point
// selects and the laboratory values of meld_na, saps2, corr_ca and anion_gap; the banded inputs
// of lrinec and glasgow_blatchford and the numbers of the other scores; the renal select of sofa
// and the renal check boxes; the chronic-disease points of apache2 and saps2; the three
// "formula" selects; the "activity" of harris_benedict and apgar; the two "severity" scales).
struct UnsharedPair {
    const char* key;
    const char* first;
    const char* second;
};

constexpr UnsharedPair kUnsharedPairs[] = {
    // "Age ≥50" is a PERC criterion; STOP-BANG scores "Age >50": a patient of exactly 50
    // meets one and not the other.
    {"age50", "perc", "stop_bang"},
    // CHA₂DS₂-VA counts heart failure or LV dysfunction alone; the PSI comorbidity is congestive
    // heart failure.
    {"chf", "cha2ds2va", "psi"},
    // Vasopressor rate in mcg/kg/min, a steroid dose in mg of the chosen steroid and an opioid
    // dose (mg, or mcg/h for a fentanyl patch) are different quantities of different drugs.
    {"dose", "vasoactive", "steroid"},
    {"dose", "vasoactive", "opioid"},
    {"dose", "steroid", "opioid"},
    // HOMA-IR needs a fasting glucose; the others take the glucose measured now.
    {"glucose", "homa_ir", "corr_na"},
    {"glucose", "homa_ir", "osmolarity"},
    {"glucose", "homa_ir", "insulin_bsa"},
    // Any hypertension (CHA₂DS₂-VA) is not uncontrolled hypertension with systolic >160 mmHg
    // (HAS-BLED).
    {"htn", "cha2ds2va", "hasbled"},
    // HAS-BLED counts abnormal liver function (cirrhosis or marked enzyme and bilirubin rise);
    // PSI counts any chronic liver disease.
    {"liver", "hasbled", "psi"},
    // The adult and the paediatric GCS grade motor 5 and 6 on different responses (localizes
    // pain / obeys commands against withdraws to touch / spontaneous movement).
    {"motor", "gcs", "gcs_ped"},
    // Wells DVT counts a previous DVT only; PERC and Geneva count a previous DVT or PE.
    {"prior_dvt", "wells_dvt", "perc"},
    {"prior_dvt", "wells_dvt", "geneva"},
    // HAS-BLED counts abnormal renal function (dialysis, transplant or creatinine >2.26 mg/dL);
    // PSI counts any chronic renal disease.
    {"renal", "hasbled", "psi"},
    // PERC asks for unilateral leg swelling, Geneva for unilateral lower-limb pain.
    {"unilateral", "perc", "geneva"},
    // The adult GCS grades speech (oriented, confused, inappropriate words ...), the paediatric
    // one an infant's cry and interaction: grade 4 "confused" is not "cries but consolable".
    {"verbal", "gcs", "gcs_ped"},
};

bool isUnsharedPair(const QString& key, const QString& a, const QString& b) {
    for (const UnsharedPair& pair : kUnsharedPairs) {
        if (key != QLatin1String(pair.key)) {
            continue;
        }
        const QLatin1String first(pair.first);
        const QLatin1String second(pair.second);
        if ((a == first && b == second) || (a == second && b == first)) {
            return true;
        }
    }
    return false;
}

const CalculatorField* fieldWithKey(const Calculator& calculator, const QString& key) {
    for (const CalculatorField& field : calculator.fields) {
        if (field.key == key) {
            return &field;
        }
    }
    return nullptr;
}

bool containsAll(const QList<CalcValue>& values, const QList<CalcValue>& wanted) {
    for (const CalcValue& value : wanted) {
        if (!values.contains(value)) {
            return false;
        }
    }
    return true;
}

bool sameOptions(const QList<CalcValue>& a, const QList<CalcValue>& b) {
    return a.size() == b.size() && containsAll(a, b) && containsAll(b, a);
}

} // namespace

bool sharesValue(const Calculator& a, const Calculator& b, const QString& key) {
    const CalculatorField* fieldA = fieldWithKey(a, key);
    const CalculatorField* fieldB = fieldWithKey(b, key);
    if (fieldA == nullptr || fieldB == nullptr || fieldA->type != fieldB->type) {
        return false;
    }
    if ((fieldA->type == FieldType::select || fieldA->type == FieldType::select3) &&
        !sameOptions(fieldA->options, fieldB->options)) {
        return false;
    }
    return !isUnsharedPair(key, a.id, b.id);
}

ValuesByCalculator syncCombinedAssessmentValues(const CalculatorList& calculators,
                                                const ValuesByCalculator& current,
                                                const CalcValues& newValues,
                                                const QString& changedId) {
    const Calculator* changed = nullptr;
    for (const CalculatorPtr& calculator : calculators) {
        if (calculator && calculator->id == changedId) {
            changed = calculator.get();
            break;
        }
    }
    if (changed == nullptr) {
        return current;
    }

    const CalcValues previous = current.value(changedId);
    QSet<QString> changedKeys;
    for (const CalculatorField& field : changed->fields) {
        changedKeys.insert(field.key);
    }

    // The maps are values: the copy shares nothing the caller could see changing.
    ValuesByCalculator result = current;
    result.insert(changedId, newValues);

    for (const CalculatorPtr& other : calculators) {
        if (!other || other->id == changedId) {
            continue;
        }
        QStringList sharedKeys;
        for (const CalculatorField& field : other->fields) {
            if (changedKeys.contains(field.key) && !sharedKeys.contains(field.key) &&
                sharesValue(*changed, *other, field.key)) {
                sharedKeys.append(field.key);
            }
        }
        if (sharedKeys.isEmpty()) {
            continue;
        }

        CalcValues values = result.value(other->id);
        bool anyChange = false;
        for (const QString& key : sharedKeys) {
            const auto entered = newValues.constFind(key);
            if (entered != newValues.constEnd()) {
                const auto held = values.constFind(key);
                if (held != values.constEnd() && *held == *entered) {
                    continue;
                }
                values.insert(key, *entered);
                anyChange = true;
            } else if (previous.contains(key) && values.contains(key)) {
                values.remove(key);
                anyChange = true;
            }
        }
        if (anyChange) {
            result.insert(other->id, values);
        }
    }
    return result;
}

} // namespace combined_assessment_sync
