#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

class QLabel;
class QVBoxLayout;
class StateContainer;

// The frame of every card of the settings screen: the full width, an inset of 16, corner
// radius 16, a faint divider-coloured border, children in a column aligned to the start. It
// repaints itself when the theme changes. A clickable card emits clicked() when pressed and
// released inside it.
class SettingsCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int inset = 16;
    static constexpr int radius = 16;

    // Takes ownership of the children.
    explicit SettingsCard(StateContainer& container, QList<QWidget*> children = {},
                          QWidget* parent = nullptr);

    // The column that holds the children; add more widgets, gaps or rows to it.
    QVBoxLayout* column() const { return m_column; }
    void addWidget(QWidget* child);
    void addSpacing(int pixels);

    void setClickable(bool clickable);
    bool isClickable() const { return m_clickable; }

    // The card's fill: the highest surface container in the dark theme, the surface colour in
    // the light one (which has no low surface-container colour).
    static QColor fillColor(bool dark);

Q_SIGNALS:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    StateContainer& m_container;
    QVBoxLayout* m_column;
    bool m_clickable = false;
    bool m_pressed = false;
    bool m_hovered = false;
};

// A 34 x 34 tinted tile with an icon of size 17 in the accent colour; with a badge icon, that
// icon at size 13 stands out 3 pixels beyond the tile's top right corner (the widget then is
// 3 pixels wider and 6 taller, the tile centred vertically).
class AccentIcon : public QWidget {
    Q_OBJECT
public:
    static constexpr int tileSize = 34;
    static constexpr int badgeOverhang = 3;

    AccentIcon(StateContainer& container, QString iconName, QColor accent, QString badgeIcon = {},
               QWidget* parent = nullptr);

    QString iconName() const { return m_iconName; }
    QColor accentColor() const { return m_accent; }
    QString badgeIcon() const { return m_badgeIcon; }
    // The tile inside the widget.
    QRect tileRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    StateContainer& m_container;
    QString m_iconName;
    QColor m_accent;
    QString m_badgeIcon;
};

// A card's heading: the accent icon, 10 pixels, then the title at 14 pixels, weight 700, in the
// accent colour.
class CardHeader : public QWidget {
    Q_OBJECT
public:
    CardHeader(StateContainer& container, QString iconName, QColor accent, QString title,
               QWidget* parent = nullptr);

    QString title() const;
    AccentIcon* icon() const { return m_icon; }

private:
    AccentIcon* m_icon;
    QLabel* m_title;
};
