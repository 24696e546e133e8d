#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Where the source of each calculator can be read, and which calculators rest on a standard
// formula rather than on one publication.
namespace calculator_references {

// The outside page holding the calculator's reference, or none.
std::optional<QString> address(const QString& calcId);

// Calculators whose description carries the standard-formula badge.
bool isStandardFormula(const QString& calcId);

// Every id that has an address, in table order (for checks over the whole table).
QStringList idsWithAddress();

} // namespace calculator_references
