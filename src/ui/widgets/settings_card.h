#pragma once

#include "ui/kit/card.h"
#include "ui/kit/icon_tile.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

class QVBoxLayout;
class TextLabel;

// The frame of every card of the settings screen: the full width, an inset of 16, corner
// radius 16, a faint divider-coloured border, children in a column aligned to the start. It
// follows the application palette. A clickable card is a button: Tab reaches it, a click,
// Enter or Space emits clicked(); a card that is not clickable takes neither focus nor clicks.
class SettingsCard : public ClickableCard {
    Q_OBJECT
public:
    static constexpr int inset = 16;
    static constexpr int radius = 16;

    // Takes ownership of the children.
    explicit SettingsCard(QList<QWidget*> children = {}, QWidget* parent = nullptr);

    void addWidget(QWidget* child);
    void addSpacing(int pixels);
    void setClickable(bool clickable);
    bool isClickable() const { return m_clickable; }

    // The card's fill: the highest surface container in the dark theme, the surface colour in
    // the light one (which has no low surface-container colour).
    static QColor fillColor(bool dark);
    // The whole look in a theme.
    static CardLook lookFor(const AppTheme& theme);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_clickable = false;
};

// A 34 x 34 tile tinted with a soft gradient of the accent, with an icon of size 17 in the
// accent colour; with a badge icon, that icon at size 13 stands out 3 pixels beyond the tile's
// top right corner (the widget then is 3 pixels wider and 6 taller, the tile centred
// vertically).
class AccentIcon : public IconTile {
    Q_OBJECT
public:
    static constexpr int tileSize = 34;
    static constexpr int badgeOverhang = 3;

    AccentIcon(QString iconName, QColor accent, QString badgeIcon = {}, QWidget* parent = nullptr);

    QString badgeIcon() const { return look().badgeIcon; }
    // The tile inside the widget.
    QRect tileRect() const;
};

// A card's heading: the accent icon, 10 pixels, then the title at 14 pixels, weight 700, in the
// accent colour (darkened or lightened until it reads on the card).
class CardHeader : public QWidget {
    Q_OBJECT
public:
    CardHeader(QString iconName, QColor accent, QString title, QWidget* parent = nullptr);

    QString title() const;
    AccentIcon* icon() const { return m_icon; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void recolor();

    QColor m_accent;
    AccentIcon* m_icon;
    TextLabel* m_title;
};
