#pragma once

#include "ui/kit/tap_button.h"
#include <QColor>
#include <QString>

// A tinted square icon button: a soft gradient of its accent colour, a thin accent border and
// the icon in the accent colour, with an optional small badge icon at the top-right corner.
// It follows the application palette. Pressing it (click, Space or Enter) emits clicked().
class AccentIconButton : public TapButton {
    Q_OBJECT
public:
    AccentIconButton(QString iconName, QColor color, QString tooltip, bool compact = false,
                     QWidget* parent = nullptr);

    void setIconName(const QString& iconName);
    void setAccentColor(const QColor& color);
    void setTooltipText(const QString& tooltip);
    void setBadgeIcon(const QString& iconName); // empty for none

    QString iconName() const { return m_iconName; }
    QColor accentColor() const { return m_color; }
    QString badgeIcon() const { return m_badgeIcon; }
    bool isCompact() const { return m_compact; }

    // The side of the square: 36 pixels, 34 when compact.
    int squareSize() const { return m_compact ? 34 : 36; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_iconName;
    QColor m_color;
    QString m_badgeIcon;
    bool m_compact;
};
