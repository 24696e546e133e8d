#include "core/text/flowchart_markup.h"

#include "core/text/text_rules.h"

namespace flowchart_markup {

namespace {

bool isAsciiDigit(char16_t unit) {
    return unit >= u'0' && unit <= u'9';
}

bool isBulletSign(char16_t unit) {
    return unit == u'\u2022' || unit == u'-' || unit == u'*';
}

// The tail "\s+(.+)$" from `from` on: the text of the capture, or nothing when the tail does
// not match. The greedy blank run gives back one blank at a time until "(.+)" can take the
// rest up to the end; the rest must therefore hold no line terminator, and a line that ends
// in its blank run matches only when the run has two or more blanks and its last one is not a
// line terminator (the capture is then that one blank).
bool matchTail(QStringView line, qsizetype from, QString* captured) {
    const qsizetype size = line.size();
    qsizetype runEnd = from;
    while (runEnd < size && isPatternSpace(line.at(runEnd).unicode())) {
        ++runEnd;
    }
    const qsizetype run = runEnd - from;
    if (run == 0) {
        return false;
    }
    if (runEnd < size) {
        for (qsizetype i = runEnd; i < size; ++i) {
            if (isLineTerminator(line.at(i).unicode())) {
                return false;
            }
        }
        *captured = line.sliced(runEnd).toString();
        return true;
    }
    if (run >= 2 && !isLineTerminator(line.at(size - 1).unicode())) {
        *captured = line.sliced(size - 1).toString();
        return true;
    }
    return false;
}

qsizetype leadingSpaceEnd(QStringView line) {
    qsizetype i = 0;
    while (i < line.size() && isPatternSpace(line.at(i).unicode())) {
        ++i;
    }
    return i;
}

} // namespace

bool isPatternSpace(char16_t unit) {
    switch (unit) {
    case u'\t':
    case u'\n':
    case u'\v':
    case u'\f':
    case u'\r':
    case u' ':
    case u'\u00A0':
    case u'\u1680':
    case u'\u2028':
    case u'\u2029':
    case u'\u202F':
    case u'\u205F':
    case u'\u3000':
    case u'\uFEFF':
        return true;
    default:
        return unit >= u'\u2000' && unit <= u'\u200A';
    }
}

bool isLineTerminator(char16_t unit) {
    return unit == u'\n' || unit == u'\r' || unit == u'\u2028' || unit == u'\u2029';
}

MarkupLine classifyLine(const QString& line) {
    MarkupLine out;
    if (text_rules::isBlank(line)) {
        out.kind = LineKind::gap;
        return out;
    }
    const QStringView view(line);
    // Neither a digit nor a bullet sign is white space, so "(\s*)" is the whole leading run
    // whatever follows.
    const qsizetype lead = leadingSpaceEnd(view);

    qsizetype digitsEnd = lead;
    while (digitsEnd < view.size() && isAsciiDigit(view.at(digitsEnd).unicode())) {
        ++digitsEnd;
    }
    if (digitsEnd > lead && digitsEnd < view.size() && view.at(digitsEnd) == u'.' &&
        matchTail(view, digitsEnd + 1, &out.text)) {
        out.kind = LineKind::numbered;
        out.indented = lead > 0;
        out.number = view.sliced(lead, digitsEnd - lead).toString();
        return out;
    }

    out.text.clear();
    if (lead < view.size() && isBulletSign(view.at(lead).unicode()) &&
        matchTail(view, lead + 1, &out.text)) {
        out.kind = LineKind::bullet;
        out.indented = lead > 0;
        return out;
    }

    out.kind = LineKind::plain;
    out.text = line;
    return out;
}

QList<MarkupLine> classifyText(const QString& text) {
    QList<MarkupLine> lines;
    const QStringView view(text);
    qsizetype start = 0;
    while (true) {
        const qsizetype end = view.indexOf(u'\n', start);
        const qsizetype stop = end < 0 ? view.size() : end;
        lines.append(classifyLine(view.sliced(start, stop - start).toString()));
        if (end < 0) {
            break;
        }
        start = end + 1;
    }
    return lines;
}

} // namespace flowchart_markup
