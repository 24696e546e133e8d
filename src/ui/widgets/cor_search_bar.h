#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class QVariantAnimation;

// The search field in its read-only tap form: a pill with a search icon and the placeholder
// text. A click anywhere on it runs the tap action once; no text can be entered. It follows the
// application palette; Tab reaches it with a focus ring, Enter and Space tap it; hovering lightens
// the fill and tints the border.
class CorSearchBar : public QWidget {
    Q_OBJECT
public:
    CorSearchBar(QString lang, std::function<void()> onTap,
                 QString placeholderKey = QStringLiteral("ui.searchPlaceholder"),
                 QWidget* parent = nullptr);
    ~CorSearchBar() override;

    static constexpr int barHeight = 38;
    static constexpr int hoverMs = 200;

    // The placeholder as shown.
    QString placeholderText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void setHovered(bool hovered);
    QString m_lang;
    std::function<void()> m_onTap;
    QString m_placeholderKey;
    bool m_pressed = false;
    double m_hover = 0; // 0 at rest .. 1 hovered, animated
    QVariantAnimation* m_animation = nullptr;
};
