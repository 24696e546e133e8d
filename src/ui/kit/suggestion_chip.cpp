/*
 * Measures and paints a button in one of two forms, told apart by whether m_tone is a valid
 * colour. The constructor makes the full form, and compact() starts from it and then sets the
 * tone, a smaller font and a fixed size. sizeHint() and the paint methods share the same paddings,
 * so a change to one side has to be made on the other or texts start to elide at their own hinted
 * width.
 */
#include "ui/kit/suggestion_chip.h"

#include "ui/kit/painters.h"
#include "ui/kit/plain_text.h"
#include "ui/theme/app_theme.h"

#include <QPainter>

namespace {

constexpr int chipHeight = 36;
// The icon takes 18 pixels from 10 on, which leaves 4 before the text.
constexpr int textStart = 32; // the icon's part on the left
constexpr int endPadding = 14;
constexpr int compactTextSize = 11;
constexpr int compactPadX = 10;
constexpr int compactPadY = 4;
constexpr double compactRadius = 8;

} // namespace

SuggestionChip::SuggestionChip(QString icon, const QString& text, QWidget* parent)
    : TapButton(parent), m_icon(std::move(icon)) {
    kit::setButtonText(this, text);
    setAccessibleName(text);
    QFont f = AppTheme::fontWithPixelSize(font(), 13);
    f.setWeight(QFont::Medium);
    setFont(f);
    // Maximum lets a layout narrow the chip, down to minimumSizeHint(), but not stretch it past
    // its text.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

SuggestionChip* SuggestionChip::compact(const QString& text, const QColor& tone, QWidget* parent) {
    auto* chip = new SuggestionChip(QString(), text, parent);
    // The tone must be a valid colour: it is what isCompact() tests, and without it the chip would
    // paint and measure in the full form.
    chip->m_tone = tone;
    QFont f = AppTheme::fontWithPixelSize(chip->font(), compactTextSize);
    f.setWeight(QFont::DemiBold);
    chip->setFont(f);
    chip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return chip;
}

QSize SuggestionChip::sizeHint() const {
    if (isCompact()) {
        const QFontMetrics metrics(font());
        return {metrics.horizontalAdvance(text()) + 2 * compactPadX,
                metrics.height() + 2 * compactPadY};
    }
    // A pixel to spare: the advance is rounded, and a text cut by half a pixel would elide.
    return {textStart + QFontMetrics(font()).horizontalAdvance(text()) + endPadding + 2,
            chipHeight};
}

QSize SuggestionChip::minimumSizeHint() const {
    return isCompact() ? sizeHint() : QSize(60, chipHeight);
}

void SuggestionChip::paintCompact(QPainter& painter) {
    const AppTheme& theme = AppTheme::of(this);
    // The half-pixel inset puts the 1-pixel outline on whole pixels and keeps it inside the
    // widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QColor ground = theme.surface;
    QColor fill = ground;
    if (isDown()) {
        fill = AppTheme::over(AppTheme::withOpacity(m_tone, 0.12), ground);
    } else if (isHovered()) {
        fill = AppTheme::over(AppTheme::withOpacity(m_tone, 0.06), ground);
    }
    painter.setPen(QPen(AppTheme::withOpacity(m_tone, 0.3), 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(box, compactRadius, compactRadius);
    // The text colour is matched to the ground, not to the fill, so it stays the same while the
    // chip is hovered or pressed.
    painter.setPen(theme.readableOn(m_tone, ground));
    painter.setFont(font());
    // Two pixels more than the padding leaves, so that rounding does not elide a text at its
    // hinted width.
    painter.drawText(
        QRectF(rect()), Qt::AlignCenter,
        painter.fontMetrics().elidedText(text(), Qt::ElideRight, width() - 2 * compactPadX + 2));
    paintFocus(painter, box, compactRadius);
}

void SuggestionChip::paintEvent(QPaintEvent*) {
    const AppTheme& theme = AppTheme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (isCompact()) {
        paintCompact(painter);
        return;
    }
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double r = box.height() / 2;
    QColor fill = theme.isDark ? theme.surfaceContainerHighest : theme.surface;
    if (isHovered() || isDown()) {
        // The tint is blended into the fill before the icon is drawn, because the icon's colour is
        // chosen to be readable on the final fill.
        fill = AppTheme::over(AppTheme::withOpacity(theme.primary, 0.08), fill);
    }
    painter.setBrush(fill);
    painter.setPen(QPen(AppTheme::withOpacity(theme.primary, 0.25), 1));
    painter.drawRoundedRect(box, r, r);
    if (!m_icon.isEmpty()) {
        kit::paintGlyph(painter, QRectF(box.left() + 10, box.top(), 18, box.height()), m_icon, 15,
                        theme.readableOn(theme.primary, fill));
    }
    painter.setFont(font());
    painter.setPen(theme.onSurface);
    const QRectF textBox = box.adjusted(textStart, 0, -endPadding, 0);
    painter.drawText(
        textBox, Qt::AlignVCenter | Qt::AlignLeft,
        painter.fontMetrics().elidedText(text(), Qt::ElideRight, int(textBox.width())));
    paintFocus(painter, box, r);
}
