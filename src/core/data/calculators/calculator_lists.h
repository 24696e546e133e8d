#pragma once

#include "core/models/calculator.h"

// The category lists of the definition files, in display order; the registry joins them whole,
// in this order. Each entry names a function
//     const CalculatorList& <name>();
// defined in one file of this directory (general.cpp defines generalCalculators, ...). The
// lines still commented out mark where the lists of the specialties to come belong: to add a
// specialty, write its file and enable (or add) its one line here.
#define CORVELL_CALCULATOR_LISTS(LIST)                                                             \
    LIST(referenceCalculators)                                                                     \
    LIST(algorithmCalculators)                                                                     \
    LIST(generalCalculators)                                                                       \
    LIST(cardiologyCalculators)                                                                    \
    LIST(pulmonaryCalculators)                                                                     \
    LIST(neurologyCalculators)                                                                     \
    LIST(nephrologyCalculators)                                                                    \
    LIST(fluidCalculators)                                                                         \
    LIST(liverCalculators)                                                                         \
    LIST(icuCalculators)                                                                           \
    LIST(endocrineCalculators)                                                                     \
    LIST(psychiatryCalculators)                                                                    \
    LIST(obstetricsCalculators)                                                                    \
    LIST(pharmacologyCalculators)                                                                  \
    LIST(emergencyCalculators)                                                                     \
    LIST(unitConverterCalculators)

#define CORVELL_DECLARE_CALCULATOR_LIST(name) const CalculatorList& name();
CORVELL_CALCULATOR_LISTS(CORVELL_DECLARE_CALCULATOR_LIST)
#undef CORVELL_DECLARE_CALCULATOR_LIST
