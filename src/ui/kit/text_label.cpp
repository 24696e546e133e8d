/*
 * Breaks a plain text into lines by the label's wrap rule and paints them one by one. Height,
 * resize and paint all take their lines from linesAt(), which keeps the results for several
 * widths. Setters that change the layout go through relayout(), which empties everything measured
 * and asks the parent layout again, while colour and alignment only repaint. The measured values
 * are filled in by const methods on first use, so a new setting that affects the lines or their
 * height must call relayout() too, or stale lines stay on screen.
 */
#include "ui/kit/text_label.h"

#include "core/text/display_text.h"
#include "ui/kit/text_lines.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {

const QString ellipsis = QStringLiteral("\u2026");

// Only the two wrapping rules matter here, since breakLines() deals with Wrap::elide before it
// asks.
text_lines::LongWords longWordsOf(TextLabel::Wrap wrap) {
    return wrap == TextLabel::Wrap::wrapAnywhere ? text_lines::LongWords::breakAnywhere
                                                 : text_lines::LongWords::elide;
}

// The text on one line, cut with "…" when it is wider than `width`.
QStringList elidedLine(const QString& text, const QFont& font, double width) {
    if (text.isEmpty()) {
        return {};
    }
    // Line breaks become blanks, so a text of several paragraphs still fits the single line.
    const QString flat = QString(text).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return {QFontMetricsF(font).elidedText(flat, Qt::ElideRight, std::max(width, 1.0))};
}

} // namespace

TextLabel::TextLabel(const QString& text, QWidget* parent)
    : QWidget(parent), m_text(display_text::cut(text, display_text::proseLength)) {
    setAccessibleName(m_text);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAttribute(Qt::WA_TranslucentBackground);
}

void TextLabel::setText(const QString& text) {
    // m_text holds the cut text, so the new text is cut before the comparison; otherwise an
    // overlong text set twice would be laid out twice.
    const QString shown = display_text::cut(text, display_text::proseLength);
    if (shown == m_text) {
        return;
    }
    m_text = shown;
    setAccessibleName(m_text);
    relayout();
}

void TextLabel::setWrap(Wrap wrap) {
    QSizePolicy policy = sizePolicy();
    // Done before the early return, so the flag is right even when the size policy was replaced
    // from outside and the wrap rule is unchanged.
    policy.setHeightForWidth(wrap != Wrap::elide);
    setSizePolicy(policy);
    if (wrap == m_wrap) {
        return;
    }
    m_wrap = wrap;
    relayout();
}

void TextLabel::setMaxLines(int lines) {
    lines = std::max(0, lines);
    if (lines == m_maxLines) {
        return;
    }
    m_maxLines = lines;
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
    factor = std::max(0.0, factor);
    if (factor == m_lineHeight) {
        return;
    }
    m_lineHeight = factor;
    relayout();
}

double TextLabel::lineSpacing() const {
    if (m_lineSpacing < 0) {
        const QFontMetricsF metrics(font());
        if (m_lineHeight <= 0) {
            m_lineSpacing = metrics.lineSpacing();
        } else {
            // pixelSize() is -1 for a font sized in points, and the font's height stands in for
            // it. With a pixel size of 14 and a height of 17, a factor of 1.5 gives 21, while a
            // factor of 1 gives 14 and is raised to 17 so that lines do not overlap.
            const double pixels = font().pixelSize() > 0 ? font().pixelSize() : metrics.height();
            m_lineSpacing = std::max(metrics.height(), pixels * m_lineHeight);
        }
    }
    return m_lineSpacing;
}

void TextLabel::setTone(Tone tone) {
    // m_color is left as it is, so going back to Tone::fixed shows the last fixed colour again.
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
    // Kept lines are found by an int width, so a width such as 120.5 is laid out anew each time.
    // The range is checked before the conversion to int, which is undefined for values that do not
    // fit.
    if (width == std::floor(width) && width >= 0 && width <= QWIDGETSIZE_MAX) {
        return linesAt(int(width));
    }
    return breakLines(width);
}

QStringList TextLabel::breakLines(double width) const {
    if (m_wrap == Wrap::elide) {
        return elidedLine(m_text, font(), width);
    }
    return text_lines::wrapped(m_text, font(), width, m_maxLines, longWordsOf(m_wrap));
}

// The reference points into m_laid and lasts only until that place is reused or relayout() runs,
// so take what you need from it before asking for another width.
const QStringList& TextLabel::linesAt(int width) const {
    width = std::max(width, 0); // below it, every width lays the text out as the narrowest
    for (const Laid& laid : m_laid) {
        if (laid.width == width) {
            return laid.lines;
        }
    }
    // The places are filled in a ring: the ninth width overwrites the first. Finding a kept width
    // does not renew it, so even one just read can be the next to go.
    Laid& laid = m_laid[std::size_t(m_nextLaid)];
    m_nextLaid = (m_nextLaid + 1) % keptWidths;
    laid.lines = breakLines(width);
    laid.width = width;
    return laid.lines;
}

QStringList TextLabel::shownLines() const {
    return linesAt(width());
}

bool TextLabel::isElided() const {
    for (const QString& line : shownLines()) {
        // A text may have an ellipsis of its own, so the line must also be absent from the text:
        // "Wait…" shown whole does not count, "Wai…" does.
        if (line.endsWith(ellipsis) && !m_text.contains(line)) {
            return true;
        }
    }
    return false;
}

int TextLabel::heightForWidth(int width) const {
    // An empty text has no lines but keeps the height of one. Rounding comes after the
    // multiplication: 3 lines of 20.4 give 62, not 63.
    const qsizetype lines = std::max<qsizetype>(1, linesAt(width).size());
    return int(std::ceil(double(lines) * lineSpacing()));
}

double TextLabel::naturalWidth() const {
    if (m_naturalWidth < 0) {
        const QFontMetricsF metrics(font());
        double widest = 0;
        for (const QString& paragraph : m_text.split(QLatin1Char('\n'))) {
            widest = std::max(widest, metrics.horizontalAdvance(paragraph));
        }
        m_naturalWidth = widest;
    }
    return m_naturalWidth;
}

QSize TextLabel::sizeHint() const {
    // One pixel to spare, so that rounding does not wrap a text at its own natural width: 100.2
    // gives 102.
    const int w = int(std::ceil(naturalWidth())) + 1;
    return {w, m_wrap == Wrap::elide ? int(std::ceil(lineSpacing())) : heightForWidth(w)};
}

QSize TextLabel::minimumSizeHint() const {
    if (m_oneChar < 0) {
        m_oneChar = int(std::ceil(QFontMetricsF(font()).horizontalAdvance(QStringLiteral("M"))));
    }
    const int oneChar = m_oneChar;
    // Until a layout has given it a width, the label counts at the width it would like: its
    // default width is no width it will be shown at, and a window sized by it would keep the
    // height of many short lines.
    const int laidOutWidth = testAttribute(Qt::WA_Resized) ? width() : sizeHint().width();
    const int height = m_wrap == Wrap::elide ? int(std::ceil(lineSpacing()))
                                             : heightForWidth(std::max(laidOutWidth, oneChar));
    return {oneChar, height};
}

void TextLabel::relayout() {
    // Nothing is laid out here: the next width asked lays the text out afresh.
    for (Laid& laid : m_laid) {
        // An empty place has width -1, which linesAt() never looks for because it raises negative
        // widths to 0.
        laid = Laid{};
    }
    m_naturalWidth = -1;
    m_lineSpacing = -1;
    m_oneChar = -1;
    updateGeometry();
    update();
}

void TextLabel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A label that takes another number of lines at its new width than at the one it had asks
    // its layout again. Before its first width, the layout counted it at the width it would like
    // (minimumSizeHint).
    const int before = m_shownWidth >= 0 ? m_shownWidth : sizeHint().width();
    // The count is copied at once, because the next linesAt() may overwrite the place these lines
    // are kept in.
    const qsizetype linesBefore = linesAt(before).size();
    m_shownWidth = width();
    // Going from 300 to 280 with three lines at both widths leaves the height as it was, and the
    // layout is not troubled.
    if (linesAt(m_shownWidth).size() != linesBefore) {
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
    // The reference holds through the loop, as nothing there asks for another width.
    const QStringList& lines = linesAt(width());
    double y = 0;
    if (m_alignment & Qt::AlignVCenter) {
        // This goes negative when the lines are taller than the label: three lines of 20 in a
        // height of 40 start at -10 and lose as much at the top as at the bottom.
        y = (height() - lineHeight * double(lines.size())) / 2;
    }
    const Qt::Alignment horizontal = m_alignment & Qt::AlignHorizontal_Mask;
    for (const QString& line : lines) {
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
    // The tone comes last, because a colour in the style has already made it fixed through
    // setColor().
    label->setTone(tone);
    return label;
}
