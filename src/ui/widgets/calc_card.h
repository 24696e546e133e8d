#pragma once

#include "core/models/calculator.h"

#include <QWidget>

#include <functional>

class StateContainer;

// A home-screen tile for one calculator: its icon, short name and favourite star. The tile
// watches the language and the favourites itself; a tap on the tile runs onTap, a tap on the
// star toggles the favourite instead.
class CalcCard : public QWidget {
    Q_OBJECT
public:
    CalcCard(StateContainer& container, CalculatorPtr calculator, std::function<void()> onTap,
             QWidget* parent = nullptr);
    ~CalcCard() override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // For tests and screens that need to know what the tile shows.
    bool isFavoriteShown() const;
    bool isHovered() const;
    bool isPressed() const;
    QString shownName() const;
    // The area of the favourite star, in the tile's coordinates.
    QRect starRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
