#pragma once

#include "core/models/calculator.h"

#include <QStringList>

// The registry of built-in calculators, in display order.
//
// How the list is made: each specialty has one definition file in core/data/calculators/
// (general.cpp, cardiology.cpp, ...) that defines its category list,
//     const CalculatorList& cardiologyCalculators();
// building its records once, at the first call (a function-local static). The registry joins
// the lists named in CORVELL_CALCULATOR_LISTS (core/data/calculators/calculator_lists.h) whole,
// in that order, which is the display order. Adding a specialty therefore takes its new file
// plus its one line in that list (re-run the cmake configure step so the file is picked up).
// Ids must be unique across all lists; a repeated id is a programming fault and stops the
// registry from being built (std::logic_error).
//
// Everything is built lazily, the first time the list or a lookup is used, and never changes
// afterwards.
const CalculatorList& allCalculators();

namespace all_calculators {

bool isCalculatorDefined(const QString& id);

// The definition with this id, or null when no calculator has it. Never raises for an unknown
// id; ids compare exactly (case-sensitive).
CalculatorPtr findDefinedCalculatorById(const QString& id);

// The category ids in the order of the home screen's category chips (after "all"). A category's
// name is the text of "categories.<id>".
const QStringList& categoryIds();

} // namespace all_calculators
