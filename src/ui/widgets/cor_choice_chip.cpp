/*
 * Paints a pill-shaped toggle whose colours slide between an unselected and a selected look. A
 * click only emits the state it asks for; once the owner answers with setSelected, the flag flips
 * at once and an animation moves the blend factor, repainting on each tick. The fill and border
 * follow that factor, while the font weight, label colour and preferred size follow the flag.
 */
#include "ui/widgets/cor_choice_chip.h"

#include "core/text/display_text.h"
#include "ui/kit/plain_text.h"
#include "ui/theme/app_theme.h"

#include <QEasingCurve>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace {
constexpr int animationMs = 250;
constexpr int squareSide = 38;

} // namespace

CorChoiceChip::CorChoiceChip(QString label, bool selected, bool square, QWidget* parent)
    : TapButton(parent), m_label(display_text::cut(label, display_text::lineLength)),
      m_selected(selected), m_square(square), m_selection(selected ? 1 : 0) {
    setObjectName(QStringLiteral("corChoiceChip"));
    kit::setButtonText(this, m_label);
    setAccessibleName(m_label);
    setAccessibleDescription(selected ? QStringLiteral("selected") : QString());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_animation = new QVariantAnimation(this);
    m_animation->setDuration(animationMs);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_selection = v.toDouble();
        update();
    });
    connect(this, &QAbstractButton::clicked, this,
            [this] { Q_EMIT selectionRequested(!m_selected); });
}

void CorChoiceChip::setSelected(bool selected) {
    if (selected == m_selected) {
        return;
    }
    m_selected = selected;
    setAccessibleDescription(selected ? QStringLiteral("selected") : QString());
    m_animation->stop();
    // Starting from the current blend avoids a jump when the state flips midway: deselected at
    // 0.6, the chip runs from 0.6 to 0.
    m_animation->setStartValue(m_selection);
    m_animation->setEndValue(selected ? 1.0 : 0.0);
    m_animation->start();
    // The selected label is set in a heavier weight, so its width can differ and the layout must
    // ask sizeHint again.
    updateGeometry();
}

QFont CorChoiceChip::labelFont(bool selected) const {
    QFont f = font();
    f.setPixelSize(14);
    f.setWeight(selected ? QFont::DemiBold : QFont::Medium);
    return f;
}

QSize CorChoiceChip::sizeHint() const {
    if (m_square) {
        return {squareSide, squareSide};
    }
    const QFontMetrics metrics(labelFont(m_selected));
    // A label 50 px wide gives 50 + 32 + 2 = 84 by 14 + 16 + 2 = 32.
    return {metrics.horizontalAdvance(m_label) + 2 * 16 + 2, 14 + 2 * 8 + 2};
}

void CorChoiceChip::paintEvent(QPaintEvent*) {
    const AppTheme& theme = AppTheme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double t = m_selection;
    const QColor fill = AppTheme::mix(theme.surface, theme.primary, t);
    const QColor border =
        AppTheme::mix(AppTheme::withOpacity(theme.divider, 0.5), theme.primary, t);
    const double borderWidth = 1.5;
    // The pen is centred on the outline, so half its width is taken off each side to keep the
    // stroke inside the widget.
    const QRectF box = QRectF(rect()).adjusted(borderWidth / 2, borderWidth / 2, -borderWidth / 2,
                                               -borderWidth / 2);
    // At 38 px high the box is 36.5 and the radius 18.25, which makes the square form a circle;
    // the cap of 24 matters only for taller boxes.
    const double r = std::min(24.0, box.height() / 2);
    painter.setPen(QPen(border, borderWidth));
    painter.setBrush(fill);
    painter.drawRoundedRect(box, r, r);
    painter.setFont(labelFont(m_selected));
    painter.setPen(m_selected ? theme.onPrimary : AppTheme::withOpacity(theme.onSurface, 0.70));
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, m_label);
    paintFocus(painter, box, r);
}
