#pragma once

#include "core/data/l10n/text_tree.h"

#include <QList>
#include <QString>

// Structure check of the calculator texts under "calcs" in the three built-in tables.
//
// Every calculator id has one subtree per language with the same keys in the same order:
//   "title", "short", "desc"     non-blank texts, for every calculator
//   "ext_desc", "reference"      non-blank texts, for every calculator but "unit_converter"
//   "fields"                     field key -> label; absent for "unit_converter" and
//                                "egfr_mdrd", an empty table for "ped_dose"
//   "options"   (optional)       field key -> table of option value -> label
//   "results"   (optional)       result key -> text
//   "modes", "referenceDose",    the dosing tool's tables, for "ped_dose" only, with a fixed
//   "emergency", "liquid"        number of texts each
// Every leaf is a text without the two-character sequence backslash-n; inline links are of
// the types "calc" and "drug", with valid targets and calc targets naming a built-in calculator.
namespace calc_table_check {

struct CalculatorTextProblem {
    QString id;
    QString reason; // every fault found for the id, separated by "; "

    bool operator==(const CalculatorTextProblem&) const = default;
};

// The whole tables of the three languages (their roots, holding "calcs").
struct LanguageTables {
    TextNodePtr english;
    TextNodePtr german;
    TextNodePtr turkish;
};

LanguageTables builtInTables();

// The ids among `ids` whose subtree is missing or incomplete in any language, in the order
// given (a repeated id is reported once), each with the reason.
QList<CalculatorTextProblem> missingOrIncompleteCalculatorTexts(const LanguageTables& tables,
                                                                const QList<QString>& ids);

// The same check on the built-in tables.
QList<CalculatorTextProblem> missingOrIncompleteCalculatorTexts(const QList<QString>& ids);

} // namespace calc_table_check
