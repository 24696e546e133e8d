#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

class QLabel;
class QWidget;

// Icons of the Material Icons font, named as in that set ("medical_services",
// "bloodtype_outlined"). The font carries one style; "_outlined", "_rounded" and "_sharp"
// variants draw the base glyph.
namespace material_icon {

// The font family once the font is loaded; loads it at the first call.
QString fontFamily();

// The glyph's ligature name for an icon name.
QString glyphName(const QString& iconName);

// A label that draws one icon in the given size (pixels) and colour.
QLabel* makeLabel(const QString& iconName, int size, const QColor& color,
                  QWidget* parent = nullptr);

// The icon as a pixmap-based QIcon, for buttons and menus.
QIcon icon(const QString& iconName, int size, const QColor& color);

} // namespace material_icon
