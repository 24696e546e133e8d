/*
 * Draws small labels in an accent colour. The shared constructor stores the text and colour and
 * sets the small bold font, which the subclasses use both to measure themselves and to paint, so
 * the two must stay in step. Layouts read the size hints of the pill and the badge, while the step
 * number fixes its size once, when built. The theme is looked up at each paint, so a palette
 * change calls only for a repaint.
 */
#include "ui/kit/pill.h"

#include "ui/kit/painters.h"
#include "ui/kit/plain_text.h"
#include "ui/theme/app_theme.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace kit {

namespace {

QFont smallBold(const QFont& base) {
    QFont f = AppTheme::fontWithPixelSize(base, 11);
    f.setWeight(QFont::Bold);
    return f;
}

} // namespace

TextMark::TextMark(QString text, QColor color, QWidget* parent)
    : QWidget(parent), m_text(std::move(text)), m_color(std::move(color)) {
    // Must come before any measuring: the subclasses work out their widths from font(), and the
    // text might not fit a width taken from another font.
    setFont(smallBold(font()));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(m_text);
}

void TextMark::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange) {
        update();
    }
    QWidget::changeEvent(event);
}

Pill::Pill(QString text, QColor color, QString icon, QWidget* parent)
    : TextMark(std::move(text), std::move(color), parent), m_icon(std::move(icon)) {}

// Maximum lets a layout go below the size hint, down to minimumSizeHint(), while Fixed holds the
// pill at its hint. Turning it off clears the tooltip.
void Pill::setShrinkable(bool shrinkable) {
    m_shrinkable = shrinkable;
    setSizePolicy(shrinkable ? QSizePolicy::Maximum : QSizePolicy::Fixed, QSizePolicy::Fixed);
    kit::setToolTip(this, shrinkable ? m_text : QString());
    updateGeometry();
}

void Pill::setOutlined(bool outlined) {
    m_outlined = outlined;
    update();
}

// The 16 pixels cover the 8 on the left and 6 on the right that paintEvent takes, with 2 to spare
// against cutting. An advance of 40 without an icon gives a width of 56 and a text box of 42; with
// an icon, 70 and 44.
QSize Pill::sizeHint() const {
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(m_text) + 16 + (m_icon.isEmpty() ? 0 : 14), 20};
}

QSize Pill::minimumSizeHint() const {
    if (!m_shrinkable) {
        return sizeHint();
    }
    // Room for the icon and a letter or two with "…".
    return {16 + (m_icon.isEmpty() ? 0 : 14) + QFontMetrics(font()).horizontalAdvance(u'…') * 2,
            20};
}

void Pill::paintEvent(QPaintEvent*) {
    const AppTheme& theme = AppTheme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A 1-pixel line is centred on its path, so the half-pixel inset keeps the whole line inside
    // the widget.
    const QRectF box = m_outlined ? QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5) : QRectF(rect());
    const QColor ground = AppTheme::over(
        AppTheme::withOpacity(m_color, m_outlined ? (theme.isDark ? 0.22 : 0.20) : 0.12),
        theme.surface);
    if (m_outlined) {
        painter.setPen(QPen(AppTheme::withOpacity(m_color, theme.isDark ? 0.45 : 1.0), 1));
    } else {
        painter.setPen(Qt::NoPen);
    }
    painter.setBrush(ground);
    painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    const QColor ink = theme.readableOn(m_color, ground);
    double x = 8;
    if (!m_icon.isEmpty()) {
        paintGlyph(painter, QRectF(x - 2, 0, 14, box.height()), m_icon, 12, ink);
        x += 12;
    }
    painter.setFont(font());
    painter.setPen(ink);
    const QRectF textBox(x, 0, box.width() - x - 6, box.height());
    painter.drawText(
        textBox, Qt::AlignVCenter | Qt::AlignLeft,
        painter.fontMetrics().elidedText(m_text, Qt::ElideRight, int(std::ceil(textBox.width()))));
}

Badge::Badge(QString text, QColor color, QWidget* parent)
    : TextMark(std::move(text), std::move(color), parent) {}

// An advance of 5 gives the floor of 20, one of 15 gives 27.
QSize Badge::sizeHint() const {
    return {std::max(20, QFontMetrics(font()).horizontalAdvance(m_text) + 12), 18};
}

void Badge::paintEvent(QPaintEvent*) {
    const AppTheme& theme = AppTheme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ground = AppTheme::over(AppTheme::withOpacity(m_color, 0.14), theme.surface);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ground);
    painter.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    painter.setFont(font());
    painter.setPen(theme.readableOn(m_color, ground));
    painter.drawText(QRectF(rect()), Qt::AlignCenter, m_text);
}

// An advance of 7 gives 22 by 22, a full circle at the radius of 11 used in paintEvent; 14 gives
// 24 by 22.
StepNumber::StepNumber(QString number, QColor color, QWidget* parent)
    : TextMark(std::move(number), std::move(color), parent) {
    setFixedSize(std::max(22, QFontMetrics(font()).horizontalAdvance(m_text) + 10), 22);
}

void StepNumber::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 11, 11);
    painter.fillPath(path, m_color);
    painter.setFont(font());
    painter.setPen(AppTheme::of(this).onAccent);
    painter.drawText(rect(), Qt::AlignCenter, m_text);
}

} // namespace kit
