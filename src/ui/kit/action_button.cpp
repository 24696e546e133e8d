/*
 * Measures and paints a button made of an optional glyph and a label, centred together in a
 * rounded body. The body stands ringGap inside the widget on all four sides, which leaves room for
 * the focus ring. The label font, padding and icon width behind the size hint are used again when
 * painting, so a button given the size it asks for shows its whole label. labelLines links the two
 * paths: heightForWidth counts its lines and paintEvent draws them.
 */
#include "ui/kit/action_button.h"

#include "ui/kit/painters.h"
#include "ui/kit/plain_text.h"
#include "ui/kit/text_lines.h"
#include "ui/theme/app_theme.h"

#include <QEvent>
#include <QPainter>

namespace {

constexpr int glyphSide = 18;
constexpr int iconGap = 8;
constexpr int plainBodyHeight = 40;
constexpr int denseBodyHeight = 30;
constexpr int wrappedLines = 2;
constexpr int wrappedPadding = 6; // above and below the lines of a wrapped label

} // namespace

ActionButton::ActionButton(Look look, QString icon, const QString& text, bool danger,
                           QWidget* parent)
    : TapButton(parent), m_look(look), m_icon(std::move(icon)), m_danger(danger) {
    kit::setButtonText(this, text);
    setAccessibleName(text);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void ActionButton::setLabel(const QString& text) {
    kit::setButtonText(this, text);
    setAccessibleName(text);
    updateGeometry();
    update();
}

// An invalid colour brings back the theme's primary. The tone has no effect on a dangerous button,
// whose error colour comes first in paintEvent.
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
    setAccessibleDescription(chosen ? QStringLiteral("selected") : QString());
    update();
}

void ActionButton::setWrapsLabel(bool wraps) {
    m_wraps = wraps;
    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(wraps);
    setSizePolicy(policy);
    updateGeometry();
    update();
}

int ActionButton::bodyHeight() const {
    return m_dense ? denseBodyHeight : plainBodyHeight;
}

// Example: a plain filled button with an icon, 120 wide, has 120 - 6 - 36 - 26 = 52 pixels for its
// label. A width below the fixed parts gives 0, not a negative room.
int ActionButton::labelRoom(int width) const {
    const int iconPart = m_icon.isEmpty() ? 0 : glyphSide + iconGap;
    return std::max(0, width - 2 * ringGap - 2 * padding() - iconPart);
}

QStringList ActionButton::labelLines(int width) const {
    const QFontMetrics metrics(labelFont());
    const int room = labelRoom(width);
    if (!m_wraps) {
        return {metrics.elidedText(text(), Qt::ElideRight, room)};
    }
    if (room <= 0) {
        return {};
    }
    return text_lines::elided(text(), labelFont(), room, wrappedLines);
}

int ActionButton::heightForWidth(int width) const {
    if (!m_wraps) {
        return sizeHint().height();
    }
    // At least one line is counted, as labelLines returns an empty list when there is no room.
    // With 17-pixel lines, two make 34 + 12 = 46, more than the plain body's 40, and the button
    // becomes 52 high; one line makes 29, so the body's 40 stands, 46 in all.
    const int lines = std::max<int>(1, int(labelLines(width).size()));
    const int textHeight = lines * QFontMetrics(labelFont()).height() + 2 * wrappedPadding;
    return 2 * ringGap + std::max(bodyHeight(), textHeight);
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
            2 * ringGap + bodyHeight()};
}

QSize ActionButton::minimumSizeHint() const {
    // The label plays no part here, so a layout may squeeze the button to 54 pixels and leave the
    // text to elide.
    return {2 * ringGap + 48, 2 * ringGap + bodyHeight()};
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
        // Mixed into the surface first, so that readableOn below is given the colour painted
        // behind the label.
        const QColor tint =
            AppTheme::over(AppTheme::withOpacity(tone, pressed ? 0.2 : 0.12), ground);
        painter.setBrush(tint);
        if (m_chosen) {
            painter.setPen(QPen(tone, 1.5));
            // The inset is half the pen's 1.5, so the stroke ends at the body's edge and stays out
            // of the ring's gap.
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
    // The icon and the text, centred together; the text elides (or wraps) when the button is
    // narrow.
    const QFont font = labelFont();
    const QFontMetrics metrics(font);
    const int iconPart = m_icon.isEmpty() ? 0 : glyphSide + iconGap;
    const QStringList lines = labelLines(width());
    int textWidth = 0;
    for (const QString& line : lines) {
        textWidth = std::max(textWidth, metrics.horizontalAdvance(line));
    }
    // The widest line sets the width of the block, and the lines share its left edge. An icon part
    // of 26 and a text of 60 start 43 left of the centre.
    double x = box.center().x() - (iconPart + textWidth) / 2.0;
    if (!m_icon.isEmpty()) {
        kit::paintGlyph(painter,
                        QRectF(x, box.center().y() - glyphSide / 2.0, glyphSide, glyphSide), m_icon,
                        glyphSide, ink);
        x += iconPart;
    }
    painter.setFont(font);
    painter.setPen(ink);
    const int lineHeight = metrics.height();
    double y = box.center().y() - lineHeight * double(lines.size()) / 2;
    for (const QString& line : lines) {
        painter.drawText(QRectF(x, y, box.right() - x, lineHeight),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, line);
        y += lineHeight;
    }
    // The ring gets the whole widget; adding the gap to the radius, 8 + 3 = 11, keeps its corners
    // parallel to the body's.
    paintFocus(painter, QRectF(rect()), radius + ringGap);
}

QFont ActionButton::labelFont() const {
    // Measuring and drawing must both use this font: the widget's own font() may have another size
    // and weight, and widths taken from it would not fit the drawn text.
    QFont font = AppTheme::fontWithPixelSize(this->font(), m_dense ? 12 : 14);
    font.setWeight(QFont::DemiBold);
    return font;
}
