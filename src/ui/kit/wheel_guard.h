#pragma once

#include <QObject>

class QWidget;

// Keeps the mouse wheel from changing a value the user did not pick. Over a closed drop-down,
// and over a spin box, date edit or slider that does not have keyboard focus (by a click or
// Tab), the wheel scrolls the page instead; an open drop-down list scrolls its entries. The
// root view installs one for the whole application.
class WheelGuard : public QObject {
    Q_OBJECT
public:
    explicit WheelGuard(QObject* parent = nullptr);

    // Whether a wheel over this widget may change its value now.
    static bool takesWheel(const QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
