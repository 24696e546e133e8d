#include "core/text/display_text.h"

#include "core/text/inline_links.h"
#include "core/text/text_rules.h"

namespace display_text {

namespace {

const QString ellipsis = QStringLiteral("\u2026");

// The length of the kept part when `text` is cut at `end`: not between the halves of a
// surrogate pair, and without the blanks before the cut.
qsizetype keptLength(const QString& text, qsizetype end) {
    if (end > 0 && end < text.size() && text.at(end - 1).isHighSurrogate()) {
        --end;
    }
    while (end > 0 && text_rules::isBlankChar(text.at(end - 1))) {
        --end;
    }
    return end;
}

} // namespace

QString cut(const QString& text, qsizetype maxLength) {
    if (text.size() <= maxLength) {
        return text;
    }
    if (maxLength <= 0) {
        return QString();
    }
    return text.left(keptLength(text, maxLength - 1)) + ellipsis;
}

QString cutLinked(const QString& text, qsizetype maxLength) {
    if (text.size() <= maxLength) {
        return text;
    }
    if (maxLength <= 0) {
        return QString();
    }
    qsizetype end = maxLength - 1;
    // A link that begins before the cut and ends after it goes whole.
    const qsizetype open = text.lastIndexOf(QLatin1Char('['), end - 1);
    if (open >= 0) {
        const qsizetype linkEnd = inline_links::linkLengthAt(text, open);
        if (linkEnd > 0 && open + linkEnd > end) {
            end = open;
        }
    }
    return text.left(keptLength(text, end)) + ellipsis;
}

} // namespace display_text
