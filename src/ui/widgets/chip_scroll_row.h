#pragma once

#include <QColor>
#include <QMargins>
#include <QWidget>

#include <functional>

class QHBoxLayout;
class QScrollArea;
class QVariantAnimation;

// A horizontally scrolling row of chips with an arrow and an edge fade at each end. An arrow
// shows only while the row can scroll that way; it scrolls by 220 pixels. The arrows and fades
// paint themselves at their own opacity (no graphics effects, which a scrolling page leaves
// behind); a chip that takes keyboard focus is scrolled into view. The fade colour is the
// page's unless given; the row follows the application palette.
class ChipScrollRow : public QWidget {
    Q_OBJECT
public:
    using ItemBuilder = std::function<QWidget*(int index)>;

    ChipScrollRow(int itemCount, ItemBuilder itemBuilder, ItemBuilder separatorBuilder = {},
                  QMargins padding = {}, int height = 48, QColor fadeColor = QColor(),
                  QWidget* parent = nullptr);

    static constexpr int arrowWidth = 32;
    static constexpr int fadeWidth = 20;
    static constexpr int scrollStep = 220;

    bool canScrollLeft() const { return m_canLeft; }
    bool canScrollRight() const { return m_canRight; }
    int scrollOffset() const;
    int maxScrollOffset() const;
    void setScrollOffset(int offset);
    // What the arrows do.
    void scrollLeftStep();
    void scrollRightStep();

    QWidget* item(int index) const;
    QWidget* leftArrow() const { return m_leftArrow; }
    QWidget* rightArrow() const { return m_rightArrow; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateFlags();
    void placeOverlays();
    void animateTo(int offset);
    QColor m_fadeColor;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_strip = nullptr;
    QList<QWidget*> m_items;
    QWidget* m_leftArrow = nullptr;
    QWidget* m_rightArrow = nullptr;
    QWidget* m_leftFade = nullptr;
    QWidget* m_rightFade = nullptr;
    QVariantAnimation* m_scrollAnimation = nullptr;
    bool m_canLeft = false;
    bool m_canRight = false;
};
