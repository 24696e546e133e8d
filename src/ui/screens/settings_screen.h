#pragma once

#include <QPointer>
#include <QWidget>

class QScrollArea;
class Router;
class StateContainer;

// The screen of "/settings": language, light or dark theme, the way to the references, the
// application's version and the page footer. It rebuilds itself when the language or the
// theme changes.
class SettingsScreen : public QWidget {
    Q_OBJECT
public:
    SettingsScreen(StateContainer& container, Router& router, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();

    StateContainer& m_container;
    Router& m_router;
    QPointer<QWidget> m_appBar;
    QPointer<QWidget> m_body;
    QPointer<QScrollArea> m_scroll;
    QString m_lang;
    int m_dark = -1;
};
