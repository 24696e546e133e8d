#pragma once

#include <QString>

// True when the piece of a shown line stands in the text between word boundaries: a blank or
// the text's end, or just after a hyphen, slash or dash (where a line may break).
inline bool standsWhole(const QString& text, const QString& piece) {
    const auto breakAfter = [](QChar c) {
        return c.isSpace() || c == u'-' || c == u'/' || c == u'–' || c == u'—';
    };
    for (qsizetype at = text.indexOf(piece); at >= 0; at = text.indexOf(piece, at + 1)) {
        const qsizetype end = at + piece.size();
        const bool startsWell = at == 0 || breakAfter(text.at(at - 1));
        const bool endsWell =
            end == text.size() || text.at(end).isSpace() || breakAfter(piece.back());
        if (startsWell && endsWell) {
            return true;
        }
    }
    return false;
}
