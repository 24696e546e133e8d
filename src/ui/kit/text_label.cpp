#include "ui/kit/text_label.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <QTextOption>

#include <cmath>

namespace {

const QString ellipsis = QStringLiteral("\u2026");

// The text broken into lines no wider than `width` under the rule.
QStringList breakLines(const QString& text, const QFont& font, double width, TextLabel::Wrap wrap,
                       int maxLines) {
    QStringList lines;
    if (text.isEmpty()) {
        return lines;
    }
    const QFontMetricsF metrics(font);
    width = std::max(width, 1.0);
    if (wrap == TextLabel::Wrap::elide) {
        const QString flat = QString(text).replace(QLatin1Char('\n'), QLatin1Char(' '));
        lines.append(metrics.elidedText(flat, Qt::ElideRight, width));
        return lines;
    }
    const QStringList paragraphs = text.split(QLatin1Char('\n'));
    for (const QString& paragraph : paragraphs) {
        QTextLayout layout(paragraph, font);
        QTextOption option;
        option.setWrapMode(wrap == TextLabel::Wrap::wrapAnywhere
                               ? QTextOption::WrapAtWordBoundaryOrAnywhere
                               : QTextOption::WordWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        bool any = false;
        while (true) {
            QTextLine line = layout.createLine();
            if (!line.isValid()) {
                break;
            }
            line.setLineWidth(width);
            any = true;
            QString piece = paragraph.mid(line.textStart(), line.textLength()).trimmed();
            // A word wider than the line: never split in two, cut with "…" instead.
            if (metrics.horizontalAdvance(piece) > width + 0.5) {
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
        QString last = lines.at(maxLines - 1);
        lines = lines.mid(0, maxLines);
        // The rest goes on: the last line ends in "…".
        QString cut = metrics.elidedText(last + ellipsis, Qt::ElideRight, width);
        if (!cut.endsWith(ellipsis)) {
            cut += ellipsis;
        }
        while (metrics.horizontalAdvance(cut) > width && cut.size() > 1) {
            cut.remove(cut.size() - 2, 1);
        }
        lines.last() = cut;
    }
    return lines;
}

} // namespace

TextLabel::TextLabel(const QString& text, QWidget* parent) : QWidget(parent), m_text(text) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAttribute(Qt::WA_TranslucentBackground);
    relayout();
}

void TextLabel::setText(const QString& text) {
    if (text == m_text) {
        return;
    }
    m_text = text;
    setAccessibleName(text);
    relayout();
}

void TextLabel::setWrap(Wrap wrap) {
    m_wrap = wrap;
    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(wrap != Wrap::elide);
    setSizePolicy(policy);
    relayout();
}

void TextLabel::setMaxLines(int lines) {
    m_maxLines = std::max(0, lines);
    relayout();
}

void TextLabel::setAlignment(Qt::Alignment alignment) {
    m_alignment = alignment;
    update();
}

void TextLabel::setColor(const QColor& color) {
    m_color = color;
    update();
}

QStringList TextLabel::linesFor(double width) const {
    return breakLines(m_text, font(), width, m_wrap, m_maxLines);
}

QStringList TextLabel::shownLines() const {
    return m_lines;
}

bool TextLabel::isElided() const {
    for (const QString& line : m_lines) {
        if (line.endsWith(ellipsis) && !m_text.contains(line)) {
            return true;
        }
    }
    return false;
}

int TextLabel::heightForWidth(int width) const {
    const qsizetype lines = std::max<qsizetype>(1, linesFor(width).size());
    const QFontMetricsF metrics(font());
    return int(std::ceil(lines * metrics.lineSpacing()));
}

QSize TextLabel::sizeHint() const {
    const QFontMetricsF metrics(font());
    double widest = 0;
    for (const QString& paragraph : m_text.split(QLatin1Char('\n'))) {
        widest = std::max(widest, metrics.horizontalAdvance(paragraph));
    }
    const int w = int(std::ceil(widest)) + 1;
    return {w, m_wrap == Wrap::elide ? int(std::ceil(metrics.lineSpacing())) : heightForWidth(w)};
}

QSize TextLabel::minimumSizeHint() const {
    const QFontMetricsF metrics(font());
    const int oneChar = int(std::ceil(metrics.horizontalAdvance(QStringLiteral("M"))));
    const int height = m_wrap == Wrap::elide ? int(std::ceil(metrics.lineSpacing()))
                                             : heightForWidth(std::max(width(), oneChar));
    return {oneChar, height};
}

void TextLabel::relayout() {
    m_lines = linesFor(width());
    updateGeometry();
    update();
}

void TextLabel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const QStringList lines = linesFor(width());
    const bool heightChanged = lines.size() != m_lines.size();
    m_lines = lines;
    if (heightChanged) {
        updateGeometry();
    }
}

void TextLabel::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) {
        relayout();
    } else if (event->type() == QEvent::PaletteChange) {
        update();
    }
    QWidget::changeEvent(event);
}

void TextLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(m_color.isValid() ? m_color : palette().color(QPalette::WindowText));
    const QFontMetricsF metrics(font());
    const double lineHeight = metrics.lineSpacing();
    double y = 0;
    if (m_alignment & Qt::AlignVCenter) {
        y = (height() - lineHeight * double(m_lines.size())) / 2;
    }
    const Qt::Alignment horizontal = m_alignment & Qt::AlignHorizontal_Mask;
    for (const QString& line : m_lines) {
        painter.drawText(QRectF(0, y, width(), lineHeight),
                         int(horizontal | Qt::AlignVCenter | Qt::TextSingleLine), line);
        y += lineHeight;
    }
}
