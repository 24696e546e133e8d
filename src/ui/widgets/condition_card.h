#pragma once

#include "core/models/condition.h"

#include <QColor>
#include <QWidget>

#include <functional>

class StateContainer;

// A home-screen tile for one clinical condition: its icon and name in the condition's colour.
// A tap anywhere on the tile runs onTap.
class ConditionCard : public QWidget {
    Q_OBJECT
public:
    ConditionCard(StateContainer& container, ClinicalCondition condition,
                  std::function<void()> onTap, QWidget* parent = nullptr);
    ~ConditionCard() override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // What the tile shows, for tests.
    QString shownName() const;
    QColor nameColor() const;
    QColor backgroundColor() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
