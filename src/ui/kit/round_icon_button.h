#pragma once

#include "ui/kit/tap_button.h"

#include <QColor>

// A round button with one icon and a tooltip (refresh, back, history, close): either a faint tint
// of the icon's colour under the pointer, or a disc of a fill colour that lightens under it.
// The focus ring follows the circle when Tab reaches it.
class RoundIconButton : public TapButton {
    Q_OBJECT
public:
    RoundIconButton(QString icon, const QString& tooltip, QColor iconColor,
                    QWidget* parent = nullptr);

    // A disc of this colour under the icon (none by default).
    void setFill(const QColor& fill);
    // The button's side (40 by default) and the icon's pixel size (22 by default).
    void setSide(int side, double glyphSize);
    void setIconColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_icon;
    QColor m_iconColor;
    QColor m_fill;
    double m_glyphSize = 22;
};
