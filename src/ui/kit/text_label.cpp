#include "ui/kit/text_label.h"

#include "core/text/display_text.h"
#include "ui/kit/text_lines.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {

const QString ellipsis = QStringLiteral("\u2026");

// The text broken into lines no wider than `width` under the rule.
QStringList breakLines(const QString& text, const QFont& font, double width, TextLabel::Wrap wrap,
                       int maxLines) {
    if (text.isEmpty()) {
        return {};
    }
    if (wrap == TextLabel::Wrap::elide) {
        const QString flat = QString(text).replace(QLatin1Char('\n'), QLatin1Char(' '));
        return {QFontMetricsF(font).elidedText(flat, Qt::ElideRight, std::max(width, 1.0))};
    }
    return text_lines::wrapped(text, font, width, maxLines,
                               wrap == TextLabel::Wrap::wrapAnywhere
                                   ? text_lines::LongWords::breakAnywhere
                                   : text_lines::LongWords::elide);
}

} // namespace

TextLabel::TextLabel(const QString& text, QWidget* parent)
    : QWidget(parent), m_text(display_text::cut(text, display_text::proseLength)) {
    setAccessibleName(m_text);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAttribute(Qt::WA_TranslucentBackground);
    relayout();
}

void TextLabel::setText(const QString& text) {
    const QString shown = display_text::cut(text, display_text::proseLength);
    if (shown == m_text) {
        return;
    }
    m_text = shown;
    setAccessibleName(m_text);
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
    m_tone = Tone::fixed;
    m_color = color;
    update();
}

void TextLabel::setLineHeight(double factor) {
    m_lineHeight = std::max(0.0, factor);
    relayout();
}

double TextLabel::lineSpacing() const {
    const QFontMetricsF metrics(font());
    if (m_lineHeight <= 0) {
        return metrics.lineSpacing();
    }
    const double pixels = font().pixelSize() > 0 ? font().pixelSize() : metrics.height();
    return std::max(metrics.height(), pixels * m_lineHeight);
}

void TextLabel::setTone(Tone tone) {
    m_tone = tone;
    update();
}

QColor TextLabel::color() const {
    const AppTheme& theme = AppTheme::of(this);
    switch (m_tone) {
    case Tone::text:
        return theme.onSurface;
    case Tone::title:
        return theme.titleText;
    case Tone::muted:
        return theme.smallBodyText;
    case Tone::primary:
        return theme.primary;
    case Tone::fixed:
        break;
    }
    return m_color;
}

QStringList TextLabel::linesFor(double width) const {
    return breakLines(m_text, font(), width, m_wrap, m_maxLines);
}

QStringList TextLabel::shownLines() const {
    return linesFor(width());
}

bool TextLabel::isElided() const {
    for (const QString& line : shownLines()) {
        if (line.endsWith(ellipsis) && !m_text.contains(line)) {
            return true;
        }
    }
    return false;
}

int TextLabel::heightForWidth(int width) const {
    // Layouts ask again and again for the same width: the answer is kept until the text, the
    // rules or the font change (relayout).
    if (width != m_heightWidth) {
        const qsizetype lines = std::max<qsizetype>(1, linesFor(width).size());
        m_height = int(std::ceil(double(lines) * lineSpacing()));
        m_heightWidth = width;
    }
    return m_height;
}

QSize TextLabel::sizeHint() const {
    const QFontMetricsF metrics(font());
    double widest = 0;
    for (const QString& paragraph : m_text.split(QLatin1Char('\n'))) {
        widest = std::max(widest, metrics.horizontalAdvance(paragraph));
    }
    const int w = int(std::ceil(widest)) + 1;
    return {w, m_wrap == Wrap::elide ? int(std::ceil(lineSpacing())) : heightForWidth(w)};
}

QSize TextLabel::minimumSizeHint() const {
    const QFontMetricsF metrics(font());
    const int oneChar = int(std::ceil(metrics.horizontalAdvance(QStringLiteral("M"))));
    // Until a layout has given it a width, the label counts at the width it would like: its
    // default width is no width it will be shown at, and a window sized by it would keep the
    // height of many short lines.
    const int laidOutWidth = testAttribute(Qt::WA_Resized) ? width() : sizeHint().width();
    const int height = m_wrap == Wrap::elide ? int(std::ceil(lineSpacing()))
                                             : heightForWidth(std::max(laidOutWidth, oneChar));
    return {oneChar, height};
}

void TextLabel::relayout() {
    m_heightWidth = -1;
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
    painter.setPen(color());
    const double lineHeight = lineSpacing();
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

TextLabel* makeTextLabel(const QString& text, const TextStyle& style, TextLabel::Wrap wrap,
                         QWidget* parent) {
    auto* label = new TextLabel(text, parent);
    label->setWrap(wrap);
    label->setFont(style.font(AppTheme::baseFont()));
    if (style.color.isValid()) {
        label->setColor(style.color);
    }
    return label;
}

TextLabel* makeTextLabel(const QString& text, const TextStyle& style, TextLabel::Tone tone,
                         TextLabel::Wrap wrap, QWidget* parent) {
    TextLabel* label = makeTextLabel(text, style, wrap, parent);
    label->setTone(tone);
    return label;
}
