/*
 * Draws a selectable pill with an optional count bubble and fades its colours between the two
 * states. setSelected flips m_selected at once and lets the animation carry m_selection to 0 or 1.
 * paintEvent mixes fill and border by m_selection, but takes font weight, text colours and the
 * bubble's tint from m_selected, so those switch immediately. sizeHint and paintEvent measure with
 * the same gaps and count font, and have to stay in step for the content to fit.
 */
#include "ui/widgets/search_filter_chip.h"

#include "ui/kit/plain_text.h"
#include "ui/theme/app_theme.h"

#include <QEasingCurve>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace {

constexpr double borderWidth = 1.5;
constexpr double radius = 20;
constexpr double labelSize = 12.5;
constexpr int sidePadding = 14;
constexpr int countGap = 5;
constexpr int bubblePadding = 6;
constexpr int bubbleHeight = 16;

} // namespace

SearchFilterChip::SearchFilterChip(QString label, bool selected, QWidget* parent)
    : TapButton(parent), m_label(std::move(label)), m_selected(selected),
      m_selection(selected ? 1 : 0) {
    setObjectName(QStringLiteral("searchFilterChip"));
    // Reads m_label because the label parameter has already been moved from.
    kit::setButtonText(this, m_label);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_animation = new QVariantAnimation(this);
    m_animation->setDuration(animationMs);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_selection = v.toDouble();
        update();
    });
    connect(this, &QAbstractButton::clicked, this, &SearchFilterChip::chosen);
    updateAccessibleName();
}

void SearchFilterChip::setSelected(bool selected) {
    if (selected == m_selected) {
        return;
    }
    m_selected = selected;
    // Restarting from the current m_selection avoids a jump when the state flips midway: a chip at
    // 0.4 on its way to 1 fades from 0.4 back to 0.
    m_animation->stop();
    m_animation->setStartValue(m_selection);
    m_animation->setEndValue(selected ? 1.0 : 0.0);
    m_animation->start();
    updateAccessibleName();
    updateGeometry();
    update();
}

void SearchFilterChip::setCount(std::optional<int> count) {
    // Compares the optionals themselves, so none and 0 count as a change although both show no
    // bubble.
    if (count == m_count) {
        return;
    }
    const bool hadBubble = showsCount();
    m_count = count;
    updateAccessibleName();
    // The width changes when the bubble appears, disappears or gets other digits, as from 9 to 10.
    // Going from none to 0 leaves the geometry alone.
    if (hadBubble != showsCount() || hadBubble) {
        updateGeometry();
    }
    update();
}

void SearchFilterChip::updateAccessibleName() {
    setAccessibleName(showsCount()
                          ? m_label + QStringLiteral(" (") + countText() + QStringLiteral(")")
                          : m_label);
    setAccessibleDescription(m_selected ? QStringLiteral("selected") : QString());
}

QString SearchFilterChip::countText() const {
    return m_count ? QString::number(*m_count) : QString();
}

QFont SearchFilterChip::labelFont() const {
    // The size is fractional, and QFont::setPixelSize takes whole pixels only.
    QFont f = AppTheme::fontWithPixelSize(font(), labelSize);
    f.setWeight(m_selected ? QFont::DemiBold : QFont::Medium);
    return f;
}

QFont SearchFilterChip::countFont() const {
    QFont f = font();
    f.setPixelSize(10);
    f.setWeight(QFont::Bold);
    return f;
}

QSize SearchFilterChip::sizeHint() const {
    // Measured in the semi-bold weight, so selecting a chip never makes it wider.
    QFont widest = labelFont();
    widest.setWeight(QFont::DemiBold);
    // A label advance of 50.3 gives 51 + 28 = 79 px; a count 6 px wide adds 5 + 6 + 12 = 23, for
    // 102 in all.
    int width = int(std::ceil(QFontMetricsF(widest).horizontalAdvance(m_label))) + 2 * sidePadding;
    if (showsCount()) {
        width +=
            countGap + QFontMetrics(countFont()).horizontalAdvance(countText()) + 2 * bubblePadding;
    }
    return {width, chipHeight};
}

void SearchFilterChip::paintEvent(QPaintEvent*) {
    const AppTheme& theme = AppTheme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double t = m_selection;
    const QColor restFill = AppTheme::withOpacity(
        theme.surfaceContainerHighest.isValid() ? theme.surfaceContainerHighest : theme.surface,
        0.5);
    const QColor fill = AppTheme::mix(restFill, AppTheme::withOpacity(theme.primary, 0.12), t);
    const QColor border =
        AppTheme::mix(theme.divider, AppTheme::withOpacity(theme.primary, 0.5), t);
    // Inset by half the pen width, 0.75 px, so the whole stroke falls inside the widget.
    const QRectF box = QRectF(rect()).adjusted(borderWidth / 2, borderWidth / 2, -borderWidth / 2,
                                               -borderWidth / 2);
    // At a height of 32 the box is 30.5 high, so the radius drops from 20 to 15.25 and the ends
    // become half circles.
    const double r = std::min(radius, box.height() / 2);
    painter.setPen(QPen(border, borderWidth));
    painter.setBrush(fill);
    painter.drawRoundedRect(box, r, r);

    const QColor primaryText = theme.readableOn(theme.primary, theme.surface);
    const QColor restText = AppTheme::withOpacity(theme.onSurface, 0.7);
    const QFont label = labelFont();
    const QFontMetricsF metrics(label);
    const double labelWidth = metrics.horizontalAdvance(m_label);
    double contentWidth = labelWidth;
    const QFont digits = countFont();
    const double bubbleWidth =
        showsCount() ? QFontMetricsF(digits).horizontalAdvance(countText()) + 2 * bubblePadding : 0;
    if (showsCount()) {
        contentWidth += countGap + bubbleWidth;
    }
    // Centred by the width in the current weight: an unselected label is usually narrower than the
    // semi-bold one in sizeHint, and the spare room is split between both sides.
    double x = (width() - contentWidth) / 2;
    painter.setFont(label);
    painter.setPen(m_selected ? primaryText : restText);
    painter.drawText(QRectF(x, 0, labelWidth + 1, height()), Qt::AlignLeft | Qt::AlignVCenter,
                     m_label);
    if (showsCount()) {
        x += labelWidth + countGap;
        const QRectF bubble(x, (height() - bubbleHeight) / 2.0, bubbleWidth, bubbleHeight);
        QPainterPath pill;
        pill.addRoundedRect(bubble, bubbleHeight / 2.0, bubbleHeight / 2.0);
        painter.fillPath(pill, m_selected ? AppTheme::withOpacity(theme.primary, 0.18)
                                          : AppTheme::withOpacity(theme.onSurface, 0.08));
        painter.setFont(digits);
        painter.setPen(m_selected ? primaryText : AppTheme::withOpacity(theme.onSurface, 0.5));
        painter.drawText(bubble, Qt::AlignCenter, countText());
    }
    // Drawn last, on the pill's own box and radius, so the focus mark lies over the fill and
    // follows its outline.
    paintFocus(painter, box, r);
}
