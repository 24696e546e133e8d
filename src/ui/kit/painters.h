#pragma once

#include <QColor>
#include <QRectF>
#include <QString>

class QPainter;
class QWidget;
struct AppTheme;

// The small painters every custom-drawn element of the kit shares.
namespace kit {

// One icon of the icon font, centred in the box at the pixel size.
void paintGlyph(QPainter& painter, const QRectF& box, const QString& iconName, double pixelSize,
                const QColor& color);

// A soft shadow under a rounded box: layers growing by the blur, each faint, adding up to the
// colour near the box, moved down by dy.
void paintSoftShadow(QPainter& painter, const QRectF& box, double radius, const QColor& color,
                     double dy, double blur);

// The shadow a bar casts downwards over the page below it: a short gradient from the top edge
// of the rectangle.
void paintDropShadow(QPainter& painter, const QRectF& band, bool dark);

// The keyboard focus ring: a 2-pixel line in the theme's focus colour just inside the box.
void paintFocusRing(QPainter& painter, const QRectF& box, double radius, const AppTheme& theme);

// True when the widget shows keyboard focus now. Tiles, cards and chips take focus by Tab only
// (Qt::TabFocus), so the ring shows for keyboard use and never after a click.
bool showsFocusRing(const QWidget* widget);

} // namespace kit
