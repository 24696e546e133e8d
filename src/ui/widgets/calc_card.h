#pragma once

#include "core/models/calculator.h"

#include "ui/kit/tap_button.h"

#include <QKeySequence>

#include <memory>

// A home-screen tile for one calculator: its icon, short name and favourite star, in the
// language and with the favourite flag its owner gives it. A tap on the tile (or Space or Enter
// while Tab has reached it) emits tapped(); a tap on the star emits favoriteToggled() instead.
// The tile is one Tab stop: on it, Ctrl+D flips the favourite as the star does, and the menu
// key, Shift+F10 or a right click open a small menu with "Add to favorites" or "Remove from
// favorites". It follows the application palette.
class CalcCard : public TapButton {
    Q_OBJECT
public:
    CalcCard(CalculatorPtr calculator, QString lang, bool favorite = false,
             QWidget* parent = nullptr);
    ~CalcCard() override;

    void setLang(const QString& lang);
    // Shows the star filled or empty; a change the user made grows the new star in.
    void setFavorite(bool favorite, bool animate = true);
    const CalculatorPtr& calculator() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // For tests and screens that need to know what the tile shows.
    bool isFavoriteShown() const;
    bool isPressed() const;
    QString shownName() const;
    // The area of the favourite star, in the tile's coordinates.
    QRect starRect() const;
    // The key that flips the favourite while the tile has focus.
    static QKeySequence favoriteKey();
    // What flipping the favourite does now, in the tile's language: "Add to favorites" or
    // "Remove from favorites".
    QString favoriteActionText() const;
    // The tile's menu while it is open.
    class QMenu* openMenu() const;

Q_SIGNALS:
    void tapped();
    void favoriteToggled();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void showMenu(const QPoint& globalPos);

    struct Private;
    std::unique_ptr<Private> d;
};
