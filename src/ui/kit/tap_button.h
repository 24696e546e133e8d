#pragma once

#include <QAbstractButton>

// The base of every custom-painted button of the interface (chips, tiles, icon buttons, rows):
// Tab reaches it (Qt::TabFocus, so a click never leaves a focus ring), Space, Enter and Return
// activate it, it knows whether the pointer is over it, and it repaints when the application
// palette changes. Subclasses paint themselves and call paintFocus at the end of paintEvent.
class TapButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit TapButton(QWidget* parent = nullptr);

    bool isHovered() const { return m_hovered; }

protected:
    // Draws the keyboard focus ring around `box` while the button has focus.
    void paintFocus(class QPainter& painter, const QRectF& box, double radius) const;

    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool m_hovered = false;
};
