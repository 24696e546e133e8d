/*
 * Tests whether a whole text has the form of an id, an ATC code or a barcode, comparing UTF-16
 * units with ASCII ranges. runOf measures a stretch of one character class, and the callers
 * compare its length with the text's, so trailing characters are refused.
 */
#include "core/text/code_forms.h"

namespace code_forms {

namespace {

bool isDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

bool isUpper(char16_t c) {
    return c >= u'A' && c <= u'Z';
}

// The number of units from `from` on that pass `test`.
template <typename Test> qsizetype runOf(QStringView text, qsizetype from, Test test) {
    qsizetype end = from;
    while (end < text.size() && test(text[end].unicode())) {
        ++end;
    }
    return end - from;
}

} // namespace

bool isId(QStringView text, int maxLength) {
    if (text.isEmpty() || text.size() > maxLength) {
        return false;
    }
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (!((u >= u'a' && u <= u'z') || isDigit(u) || u == u'_' || u == u'-')) {
            return false;
        }
    }
    return true;
}

bool isAtcCode(QStringView text) {
    // The length test comes first, as it keeps the three index reads inside the text.
    if (text.size() < 3 || !isUpper(text[0].unicode()) || !isDigit(text[1].unicode()) ||
        !isDigit(text[2].unicode())) {
        return false;
    }
    if (text.size() == 3) {
        return true;
    }
    const qsizetype letters = runOf(text, 3, isUpper);
    if (letters < 1 || letters > 2) {
        return false;
    }
    const qsizetype digits = runOf(text, 3 + letters, isDigit);
    // "N02BE01" passes with 3 + 2 + 2 = 7 units; "N02BE1x" fails, as its runs cover 6 of 7.
    return digits <= 2 && 3 + letters + digits == text.size();
}

bool isBarcode(QStringView text) {
    return text.size() >= 8 && text.size() <= 14 && runOf(text, 0, isDigit) == text.size();
}

} // namespace code_forms
