#pragma once

#include "ui/kit/tap_button.h"

#include "ui/theme/app_theme.h"

#include <QColor>

// A round button with one icon and a tooltip (refresh, back, history, close): either a faint tint
// of the icon's colour under the pointer, or a disc of a fill colour that lightens under it.
// The focus ring follows the circle when Tab reaches it. The icon's colour is fixed (an accent),
// or a colour of the theme named by its member (`&AppTheme::appBarForeground`), read from the
// theme the button finds at paint time.
class RoundIconButton : public TapButton {
    Q_OBJECT
public:
    using ThemeRole = QColor AppTheme::*;

    RoundIconButton(QString icon, const QString& tooltip, QColor iconColor,
                    QWidget* parent = nullptr);
    RoundIconButton(QString icon, const QString& tooltip, ThemeRole iconRole,
                    QWidget* parent = nullptr);

    // A disc of this colour under the icon (none by default).
    void setFill(const QColor& fill);
    // The button's side (40 by default) and the icon's pixel size (22 by default).
    void setSide(int side, double glyphSize);
    void setIconColor(const QColor& color);
    QColor iconColor() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_icon;
    QColor m_iconColor;
    ThemeRole m_iconRole = nullptr;
    QColor m_fill;
    double m_glyphSize = 22;
};
