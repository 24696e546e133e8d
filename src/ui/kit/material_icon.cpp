/*
 * Draws icons as text: the icon's name, less its style suffix, is set in the icon font, whose
 * ligatures turn the word into one glyph. Labels and pixmap icons share the font lookup and the
 * name conversion.
 */
#include "ui/kit/material_icon.h"

#include <QFontDatabase>
#include <QLabel>
#include <QPainter>
#include <QPixmap>

namespace material_icon {

namespace {
const char* const fontPaths[] = {
    ":/fonts/MaterialIcons-Regular.ttf",
};
} // namespace

QString fontFamily() {
    // Initialised once, so a failed load is not tried again; the application object must exist
    // before the first call.
    static const QString family = [] {
        for (const char* path : fontPaths) {
            const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(path));
            if (id >= 0) {
                const QStringList families = QFontDatabase::applicationFontFamilies(id);
                if (!families.isEmpty()) {
                    return families.first();
                }
            }
        }
        // Reached when no path gives a family: text then depends on an installed font of this
        // name.
        return QStringLiteral("Material Icons");
    }();
    return family;
}

QString glyphName(const QString& iconName) {
    for (const char* suffix : {"_outlined", "_rounded", "_sharp"}) {
        if (iconName.endsWith(QLatin1String(suffix))) {
            // "bloodtype_outlined" becomes "bloodtype"; at most one suffix is removed.
            return iconName.left(iconName.size() - qsizetype(qstrlen(suffix)));
        }
    }
    return iconName;
}

QLabel* makeLabel(const QString& iconName, int size, const QColor& color, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    QFont font(fontFamily());
    font.setPixelSize(size);
    label->setFont(font);
    label->setText(glyphName(iconName));
    label->setAlignment(Qt::AlignCenter);
    label->setFixedSize(size, size);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    label->setStyleSheet(
        QStringLiteral("color: %1; background: transparent;").arg(color.name(QColor::HexArgb)));
    return label;
}

QIcon icon(const QString& iconName, int size, const QColor& color) {
    const qreal ratio = 2.0;
    QPixmap pixmap(QSize(size, size) * ratio);
    // Set before the painter opens, so that drawing is in logical units: size 24 makes 48 by 48
    // pixels, addressed as 24 by 24.
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    QFont font(fontFamily());
    font.setPixelSize(size);
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(QRect(0, 0, size, size), Qt::AlignCenter, glyphName(iconName));
    // The painter has to release the pixmap before the icon takes it.
    painter.end();
    return QIcon(pixmap);
}

} // namespace material_icon
