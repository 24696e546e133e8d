#pragma once

#include <QWidget>

// The soft shadow a bar casts over the top edge of the view below it: a band across the top of
// its parent that follows the parent's width, lets every click through and follows the
// application palette (stronger in the dark theme).
class EdgeShadow : public QWidget {
    Q_OBJECT
public:
    static constexpr int bandHeight = 5;

    explicit EdgeShadow(QWidget* parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};
