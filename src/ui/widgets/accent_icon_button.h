#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QString>

class StateContainer;

// A tinted square icon button: a soft gradient of its accent colour, a thin accent border and
// the icon in the accent colour, with an optional small badge icon at the top-right corner.
// It follows the theme setting. Pressing it emits clicked().
class AccentIconButton : public QAbstractButton {
    Q_OBJECT
public:
    AccentIconButton(StateContainer& container, QString iconName, QColor color, QString tooltip,
                     bool compact = false, QWidget* parent = nullptr);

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
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    StateContainer& m_container;
    QString m_iconName;
    QColor m_color;
    QString m_badgeIcon;
    bool m_compact;
    bool m_hovered = false;
};
