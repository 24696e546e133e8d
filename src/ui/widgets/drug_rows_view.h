#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>

class DrugListModel;
class QScrollArea;
class QVariantAnimation;
struct AppTheme;

// The drug cards of the list, painted from the model: only the rows inside the visible part are
// drawn, so thousands of drugs scroll as smoothly as a few. It sits in a scroll area between the
// header and the footer. Each row enters once (fading in while sliding up, 340 ms; the first 15
// one after another, 35 ms apart); a pressed card shrinks to 0.965 and a release opens it at
// once. Tab gives it the focus; the arrow keys, Page Up/Down, Home and End move the current
// card (outlined by the focus ring and scrolled into view), Enter or Space opens it.
class DrugRowsView : public QWidget {
    Q_OBJECT
public:
    static constexpr int cardHeight = 108;
    static constexpr int rowGap = 10;
    static constexpr int rowPitch = cardHeight + rowGap;
    static constexpr int entranceMs = 340;
    static constexpr int pressInMs = 80;
    static constexpr int pressOutMs = 160;

    DrugRowsView(const AppTheme& theme, DrugListModel& model, std::function<void(int row)> onOpen,
                 QWidget* parent = nullptr);

    // The scroll area the view lives in, for painting only what is seen and scrolling the
    // current card into view.
    void setScrollArea(QScrollArea* scroll);

    // Call after the model's rows changed.
    void rowsChanged();

    int currentRow() const { return m_current; }
    void setCurrentRow(int row);
    QRect cardRect(int row) const;
    // The rows drawn in the last paint (for tests of the lazy painting).
    int lastPaintedRows() const { return m_lastPainted; }
    // The entrance progress of a row, 0 (not started) to 1 (done); 1 for rows never shown.
    double entranceProgress(int row) const;

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    int rowAt(const QPoint& point) const;
    void paintCard(class QPainter& painter, int row, const QRectF& box);
    void scheduleFrame();
    void ensureVisible(int row);
    void pressTo(double scale, int ms);

    const AppTheme* m_theme;
    DrugListModel& m_model;
    std::function<void(int)> m_onOpen;
    QPointer<QScrollArea> m_scroll;
    QElapsedTimer m_clock;
    // Start time of each row's entrance (ms on m_clock), set when the row is first drawn.
    mutable QHash<int, qint64> m_entranceStart;
    QTimer m_frame;
    int m_current = -1;
    int m_pressedRow = -1;
    int m_hoverRow = -1;
    double m_pressScale = 1.0;
    QVariantAnimation* m_press = nullptr;
    int m_lastPainted = 0;
};
