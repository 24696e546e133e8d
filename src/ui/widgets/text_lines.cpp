/*
 * Breaks a text into a limited number of lines with QTextLayout and shortens the last one with
 * font metrics.
 */
#include "ui/widgets/text_lines.h"

#include <QFontMetricsF>
#include <QTextLayout>
#include <QTextOption>

namespace text_lines {

QStringList elided(const QString& text, const QFont& font, double width, int maxLines) {
    QStringList lines;
    if (width <= 0 || text.isEmpty() || maxLines <= 0) {
        return lines;
    }
    // One character replaces one, and both the layout and the cuts below use this flattened copy,
    // so their positions agree.
    const QString flat = QString(text).replace(QLatin1Char('\n'), QLatin1Char(' '));
    QTextLayout layout(flat, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    while (lines.size() < maxLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) {
            break;
        }
        line.setLineWidth(width);
        if (lines.size() == maxLines - 1) {
            // Takes all the remaining text, not just what fits this line; otherwise elidedText
            // could not tell that something is cut off. With maxLines 1 the first line already
            // comes here.
            const QString rest = flat.mid(line.textStart()).trimmed();
            lines.append(QFontMetricsF(font).elidedText(rest, Qt::ElideRight, width));
            break;
        }
        lines.append(flat.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines;
}

} // namespace text_lines
