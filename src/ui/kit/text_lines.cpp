#include "ui/kit/text_lines.h"

#include "core/text/display_text.h"

#include <QFontMetricsF>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>

namespace text_lines {

namespace {
const QString ellipsis = QStringLiteral("\u2026");
} // namespace

QStringList wrapped(const QString& whole, const QFont& font, double width, int maxLines,
                    LongWords longWords) {
    QStringList lines;
    if (whole.isEmpty()) {
        return lines;
    }
    // No line holds more than a line's length of characters: a text of any length is cut to
    // what its lines can show before it is laid out.
    const QString text = display_text::cut(whole, maxLines > 0 ? maxLines * display_text::lineLength
                                                               : display_text::proseLength);
    const QFontMetricsF metrics(font);
    width = std::max(width, 1.0);
    // With a limit, one line past it tells that the text goes on: the rest is never laid out.
    const auto enough = [&lines, maxLines] {
        return maxLines > 0 && lines.size() > maxLines;
    };
    // A line this far inside the width is narrower than it measured on its own too: only the
    // lines that come near the width are measured again.
    const double surelyInside = width - metrics.height() / 2;
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        if (enough()) {
            break;
        }
        QTextLayout layout(paragraph, font);
        QTextOption option;
        option.setWrapMode(longWords == LongWords::breakAnywhere
                               ? QTextOption::WrapAtWordBoundaryOrAnywhere
                               : QTextOption::WordWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        bool any = false;
        while (!enough()) {
            QTextLine line = layout.createLine();
            if (!line.isValid()) {
                break;
            }
            line.setLineWidth(width);
            any = true;
            QString piece = paragraph.mid(line.textStart(), line.textLength()).trimmed();
            // A word wider than the line is never split in two: it is cut with "…".
            if ((line.naturalTextWidth() > surelyInside || piece.contains(QLatin1Char('\t'))) &&
                metrics.horizontalAdvance(piece) > width + 0.5) {
                piece = metrics.elidedText(piece, Qt::ElideRight, width);
            }
            lines.append(piece);
        }
        layout.endLayout();
        if (!any) {
            lines.append(QString()); // an empty paragraph is an empty line
        }
    }
    if (maxLines > 0 && lines.size() > maxLines) {
        const QString last = lines.at(maxLines - 1);
        lines = lines.mid(0, maxLines);
        // The text goes on: the last line ends in "…", shortened until it fits.
        QString cut = last + ellipsis;
        while (metrics.horizontalAdvance(cut) > width && cut.size() > 1) {
            cut.remove(cut.size() - 2, 1);
        }
        lines.last() = cut;
    }
    return lines;
}

QStringList elided(const QString& text, const QFont& font, double width, int maxLines) {
    if (width <= 0 || text.isEmpty() || maxLines <= 0) {
        return {};
    }
    return wrapped(QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')), font, width,
                   maxLines, LongWords::elide);
}

} // namespace text_lines
