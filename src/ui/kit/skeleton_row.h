#pragma once

#include <QWidget>

// A placeholder bar that stands for a line of text still on its way (a card that waits for an
// answer): a rounded faint grey bar, 12 pixels high, over a share of the width it is given. It
// follows the application palette and takes no focus.
class SkeletonRow : public QWidget {
    Q_OBJECT
public:
    explicit SkeletonRow(double share, QWidget* parent = nullptr);

    double share() const { return m_share; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    double m_share;
};
