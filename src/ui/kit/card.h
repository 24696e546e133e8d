#pragma once

#include "ui/kit/tap_button.h"

#include <QColor>
#include <QWidget>

#include <functional>

class QVBoxLayout;
struct AppTheme;

// How a card looks: fill, border, corner radius, shadow and an optional accent bar along its top
// or left edge (a gradient between two colours).
struct CardLook {
    enum class Shadow { none, soft, raised };
    enum class Bar { none, top, left };

    QColor fill;
    QColor border;
    double borderWidth = 1.0;
    double radius = 12;
    Shadow shadow = Shadow::none;
    Bar bar = Bar::none;
    QColor barFrom;
    QColor barTo;
    double barThickness = 3;

    // The theme's plain card: card colour, card border.
    static CardLook surface(const AppTheme& theme);
    // A faint box: the highest surface container at half strength, a faint divider border.
    static CardLook faint(const AppTheme& theme);
    // A tinted box of an accent: the accent at a low opacity over the surface, its border at a
    // higher one.
    static CardLook tinted(const QColor& accent, const AppTheme& theme);
    // A flat box of one fill and radius, with a border only when one is given.
    static CardLook flat(const QColor& fill, double radius, const QColor& border = QColor(),
                         double borderWidth = 0);
    // The same look with another radius, border or bar.
    CardLook withRadius(double r) const;
    CardLook withTopBar(const QColor& from, const QColor& to, double thickness = 3) const;
    CardLook withLeftBar(const QColor& color, double thickness = 4) const;

    bool operator==(const CardLook&) const = default;
};

// Paints a card's look into the rectangle (the shadow, if any, falls outside it).
void paintCard(class QPainter& painter, const QRectF& box, const CardLook& look);

// A card: a box of the look holding a column of children (column()). Given the look as a
// function of the theme, the card follows the application palette by itself (the usual case);
// given a fixed look, it keeps it.
class Card : public QWidget {
    Q_OBJECT
public:
    using LookFor = std::function<CardLook(const AppTheme& theme)>;

    // A card whose look follows the theme of the palette through `lookFor`.
    explicit Card(LookFor lookFor = &CardLook::surface, QWidget* parent = nullptr);
    // A card with a fixed look.
    explicit Card(CardLook look, QWidget* parent = nullptr);

    CardLook look() const;
    void setLook(CardLook look);
    QVBoxLayout* column() const { return m_column; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    LookFor m_lookFor = nullptr;
    CardLook m_look;
    QVBoxLayout* m_column = nullptr;
};

// A card that is a real button (a TapButton): Tab reaches it (Qt::TabFocus) and shows the focus
// ring; a click, Space or Enter activates it (clicked()). Hovered and pressed, it takes a faint
// tint of the text colour. A click on its texts, icons and the boxes that hold them is a click on
// the card; a control inside it (a button, a switch, a field) takes its own clicks.
class ClickableCard : public TapButton {
    Q_OBJECT
public:
    explicit ClickableCard(Card::LookFor lookFor = &CardLook::surface, QWidget* parent = nullptr);
    explicit ClickableCard(CardLook look, QWidget* parent = nullptr);

    CardLook look() const;
    void setLook(CardLook look);
    QVBoxLayout* column() const { return m_column; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    void init();
    void passClicksFromPassiveChildren();

    Card::LookFor m_lookFor = nullptr;
    CardLook m_look;
    QVBoxLayout* m_column = nullptr;
};
