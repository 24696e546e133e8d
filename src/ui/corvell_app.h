#pragma once

#include <QLabel>
#include <QPointer>
#include <QSize>
#include <QWidget>

#include <memory>

class ContentLoadingScreen;
class QStackedLayout;
class Router;
class StateContainer;

// The root view: the window titled "Corvell" that shows the routed screens in the chosen theme,
// or the loading screen until the first content catalog exists.
class CorvellApp : public QWidget {
    Q_OBJECT
public:
    explicit CorvellApp(StateContainer& container, QWidget* parent = nullptr);
    ~CorvellApp() override;

    Router& router() { return *m_router; }

    static constexpr int themeChangeMs = 200;
    // The smallest window the user can make: the narrow form's width.
    static constexpr QSize minimumWindowSize{400, 480};

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refreshCatalog();
    void refreshTheme();
    void releaseCacheRead();

    StateContainer& m_container;
    std::unique_ptr<Router> m_router;
    QStackedLayout* m_stack = nullptr;
    ContentLoadingScreen* m_loading = nullptr;
    QWidget* m_routed = nullptr;
    int m_appliedTheme = -1;
    // The start's read of the cache waits until the routed screens have been drawn once.
    bool m_holdsCacheRead = false;
    bool m_firstShown = false;
    QPointer<QLabel> m_snapshot;
};
