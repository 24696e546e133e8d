#include "ui/kit/action_button.h"

#include "ui/kit/painters.h"
#include "ui/kit/plain_text.h"
#include "ui/theme/app_theme.h"

#include <QEvent>
#include <QPainter>

namespace {

constexpr int glyphSide = 18;
constexpr int iconGap = 8;
constexpr int bodyHeight = 40;
constexpr int denseBodyHeight = 30;

} // namespace

ActionButton::ActionButton(Look look, QString icon, const QString& text, bool danger,
                           QWidget* parent)
    : TapButton(parent), m_look(look), m_icon(std::move(icon)), m_danger(danger) {
    kit::setButtonText(this, text);
    setAccessibleName(text);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void ActionButton::setTone(const QColor& tone) {
    m_tone = tone;
    update();
}

void ActionButton::setDense(bool dense) {
    m_dense = dense;
    updateGeometry();
    update();
}

void ActionButton::setChosen(bool chosen) {
    m_chosen = chosen;
    update();
}

int ActionButton::padding() const {
    if (m_dense) {
        return m_look == Look::text ? 6 : 8;
    }
    return m_look == Look::text ? 12 : 18;
}

QSize ActionButton::sizeHint() const {
    const QFontMetrics metrics(labelFont());
    const int iconPart = m_icon.isEmpty() ? 0 : glyphSide + iconGap;
    // A pixel to spare: the advance is rounded, and a text cut by half a pixel would elide.
    return {2 * ringGap + 2 * padding() + iconPart + metrics.horizontalAdvance(text()) + 2,
            2 * ringGap + (m_dense ? denseBodyHeight : bodyHeight)};
}

QSize ActionButton::minimumSizeHint() const {
    return {2 * ringGap + 48, sizeHint().height()};
}

void ActionButton::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) {
        updateGeometry(); // the text's width changes with the font
    }
    TapButton::changeEvent(event);
}

void ActionButton::paintEvent(QPaintEvent*) {
    const AppTheme& theme = AppTheme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(ringGap, ringGap, -ringGap, -ringGap);
    const QColor tone = m_danger ? theme.error : (m_tone.isValid() ? m_tone : theme.primary);
    const bool pressed = isHovered() || isDown();
    const QColor ground = theme.surface;
    QColor ink = tone;
    switch (m_look) {
    case Look::filled:
        painter.setPen(Qt::NoPen);
        if (isEnabled()) {
            painter.setBrush(pressed ? tone.darker(112) : tone);
            ink = m_danger ? theme.onError : theme.onPrimary;
        } else {
            // A disabled action reads grey, not as a lighter version of an active one.
            painter.setBrush(AppTheme::over(AppTheme::withOpacity(theme.onSurface, 0.12), ground));
            ink = AppTheme::withOpacity(theme.onSurface, 0.38);
        }
        painter.drawRoundedRect(box, radius, radius);
        break;
    case Look::tonal: {
        const QColor tint =
            AppTheme::over(AppTheme::withOpacity(tone, pressed ? 0.2 : 0.12), ground);
        painter.setBrush(tint);
        if (m_chosen) {
            painter.setPen(QPen(tone, 1.5));
            painter.drawRoundedRect(box.adjusted(0.75, 0.75, -0.75, -0.75), radius, radius);
        } else {
            painter.setPen(Qt::NoPen);
            painter.drawRoundedRect(box, radius, radius);
        }
        ink = theme.readableOn(tone, tint);
        break;
    }
    case Look::outlined:
        painter.setPen(QPen(tone, 1.5));
        painter.setBrush(pressed ? AppTheme::withOpacity(tone, 0.08) : QColor(Qt::transparent));
        painter.drawRoundedRect(box.adjusted(0.75, 0.75, -0.75, -0.75), radius, radius);
        break;
    case Look::text:
        if (pressed) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(AppTheme::withOpacity(tone, 0.08));
            painter.drawRoundedRect(box, radius, radius);
        }
        break;
    }
    if (!isEnabled() && m_look != Look::filled) {
        ink = theme.mutedOn(ground);
    }
    // The icon and the text, centred together; the text elides when the button is narrow.
    const QFont font = labelFont();
    const QFontMetrics metrics(font);
    const int iconPart = m_icon.isEmpty() ? 0 : glyphSide + iconGap;
    const int room = std::max(0, int(box.width()) - 2 * padding() - iconPart);
    const QString shown = metrics.elidedText(text(), Qt::ElideRight, room);
    const double contentWidth = iconPart + metrics.horizontalAdvance(shown);
    double x = box.center().x() - contentWidth / 2;
    if (!m_icon.isEmpty()) {
        kit::paintGlyph(painter,
                        QRectF(x, box.center().y() - glyphSide / 2.0, glyphSide, glyphSide), m_icon,
                        glyphSide, ink);
        x += iconPart;
    }
    painter.setFont(font);
    painter.setPen(ink);
    painter.drawText(QRectF(x, box.top(), box.right() - x, box.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, shown);
    paintFocus(painter, QRectF(rect()), radius + ringGap);
}

QFont ActionButton::labelFont() const {
    QFont font = AppTheme::fontWithPixelSize(this->font(), m_dense ? 12 : 14);
    font.setWeight(QFont::DemiBold);
    return font;
}
