#include "ui/kit/suggestion_chip.h"

#include "ui/kit/painters.h"
#include "ui/kit/plain_text.h"
#include "ui/theme/app_theme.h"

#include <QPainter>

namespace {

constexpr int chipHeight = 36;
constexpr int textStart = 32; // the icon's part on the left
constexpr int endPadding = 14;

} // namespace

SuggestionChip::SuggestionChip(QString icon, const QString& text, QWidget* parent)
    : TapButton(parent), m_icon(std::move(icon)) {
    kit::setButtonText(this, text);
    setAccessibleName(text);
    QFont f = AppTheme::fontWithPixelSize(font(), 13);
    f.setWeight(QFont::Medium);
    setFont(f);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

QSize SuggestionChip::sizeHint() const {
    // A pixel to spare: the advance is rounded, and a text cut by half a pixel would elide.
    return {textStart + QFontMetrics(font()).horizontalAdvance(text()) + endPadding + 2,
            chipHeight};
}

QSize SuggestionChip::minimumSizeHint() const {
    return {60, chipHeight};
}

void SuggestionChip::paintEvent(QPaintEvent*) {
    const AppTheme& theme = AppTheme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double r = box.height() / 2;
    QColor fill = theme.isDark ? theme.surfaceContainerHighest : theme.surface;
    if (isHovered() || isDown()) {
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
