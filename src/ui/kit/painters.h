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
// (Qt::TabFocus), so the ring shows for keyboard use and never after a click; a focus handed
// over by `focusWithoutRing` shows none until a key is pressed on the widget.
bool showsFocusRing(const QWidget* widget);

// Gives the widget (or its focus proxy) the keyboard focus without a ring: what a click did
// (opened a dialog, closed one) moves the focus, and the ring appears with the first key pressed
// there. The mark goes when the focus leaves.
void focusWithoutRing(QWidget* widget);

// The focus a panel hands over on its own (opening, closing): with a ring after keyboard use,
// without one after a click (`lastInputWasPointer`).
void moveFocus(QWidget* widget);

// True when the user's last input was the pointer (a press, a release, a touch), false after a
// key and before any input.
bool lastInputWasPointer();

} // namespace kit
