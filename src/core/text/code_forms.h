#pragma once

#include <QStringView>

// The forms of the codes content carries, checked character by character (ASCII letters and
// digits only: a digit or letter of another script is never one of them).
namespace code_forms {

// "[a-z0-9_-]{1,maxLength}": an id of content.
bool isId(QStringView text, int maxLength);
// "[A-Z][0-9]{2}([A-Z]{1,2}[0-9]{0,2})?": an ATC code, from its anatomical group down to the
// substance.
bool isAtcCode(QStringView text);
// "[0-9]{8,14}": the digits of a barcode.
bool isBarcode(QStringView text);

} // namespace code_forms
