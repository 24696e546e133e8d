#pragma once

#include <QWidget>

class StateContainer;
class Router;

// The home screen at "/".
class HomeScreen : public QWidget {
    Q_OBJECT
public:
    HomeScreen(StateContainer& container, Router& router, QWidget* parent = nullptr);

private:
    void refresh();

    StateContainer& m_container;
    Router& m_router;
};
