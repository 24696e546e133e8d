#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

class QPainter;

// How an icon tile looks: a rounded square tinted with its accent (flat, or a soft gradient
// with a thin accent border), the icon in the accent colour, an optional small badge icon at
// the top-right corner.
struct IconTileLook {
    int side = 40;
    int iconSize = 22;
    double radius = 10;
    // The tint's opacity in the light and the dark theme.
    double lightTint = 0.12;
    double darkTint = 0.18;
    bool gradient = false;
    bool border = false;
    bool circle = false;
    QString badgeIcon;

    // A circle of this side with the icon at this size (an empty state's mark, a calculator's
    // icon in a summary).
    static IconTileLook round(int side, int iconSize) {
        IconTileLook look;
        look.side = side;
        look.iconSize = iconSize;
        look.circle = true;
        return look;
    }
};

// Paints an icon tile into the square `box`.
void paintIconTile(QPainter& painter, const QRectF& box, const QString& iconName,
                   const QColor& accent, const IconTileLook& look, bool dark);

// An icon on a tile tinted with its accent colour, of a fixed size. It follows the application
// palette and lets clicks through to whatever holds it.
class IconTile : public QWidget {
    Q_OBJECT
public:
    IconTile(QString iconName, QColor accent, IconTileLook look = {}, QWidget* parent = nullptr);

    QString iconName() const { return m_iconName; }
    QColor accentColor() const { return m_accent; }
    const IconTileLook& look() const { return m_look; }
    void setIcon(const QString& iconName, const QColor& accent);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QString m_iconName;
    QColor m_accent;
    IconTileLook m_look;
};
