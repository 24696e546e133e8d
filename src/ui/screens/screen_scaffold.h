#pragma once

#include "ui/widgets/cor_app_bar.h"

#include <QList>
#include <QPointer>
#include <QScrollArea>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

class CorBottomNav;
class LangSelector;
class LinkedText;
class QAbstractButton;
class QVBoxLayout;
class Router;
class SiteFooter;
class StateContainer;
struct AppTheme;
struct TextStyle;

// The frame every screen stands in, and the one place that reacts to the settings.
//
// From top to bottom: an app-bar slot (setAppBar, or makeAppBar for the common bar), the body
// (the standard page: a scrolling column of at most a given width, centred, pageColumn; or a
// body of the screen's own, setBody) and a bottom slot (setBottom, or makeBottomNav).
//
// A screen implements fill(), which puts its app bar, body content and bottom bar in place, and
// calls refill() once at the end of its constructor. When the language or the theme changes
// (and, for screens that watch them, the platform gate or the market-products switch),
// settingsChanged() runs; by default it fills the screen again: the frame and the page's
// scroll area stay, only their contents are built anew, and the scroll position and the
// keyboard focus come back to where they were. Screens whose contents hold live input (a
// calculator's form) override settingsChanged and relabel in place.
//
// Back: Escape, Alt+Left and the mouse's back button run goBack() while hasBackAction() holds
// (by default: the router can go back); the common app bar's back arrow does the same. What is
// open on the screen closes first, and the key does nothing more: a back key closes an open
// pop-up (a drop-down's list, a menu), and Escape also a tooltip and what closeWhatIsOpen
// closes (an expanded language pill, a panel of the screen's own). The page and everything
// typed on it stay.
//
// The shared widgets a screen builds through the helpers (makeAppBar, makeLinkedText,
// makeFooter, makeBottomNav, wireLanguageSelector, wireThemeToggle) get only data and report
// through signals; the scaffold connects them to the settings and the router.
class ScreenScaffold : public QWidget {
    Q_OBJECT
public:
    ScreenScaffold(StateContainer& container, Router& router, QWidget* parent = nullptr);
    ~ScreenScaffold() override;

    // What the screen shows now, for tests.
    QWidget* appBar() const { return m_appBar; }
    QWidget* body() const { return m_body; }
    QWidget* bottom() const { return m_bottom; }
    // The standard page's scroll area (none for a screen with a body of its own).
    QScrollArea* pageScroll() const { return m_pageScroll; }

    // What the back keys do.
    virtual bool hasBackAction() const;
    virtual void goBack();
    // Closes what stands open in the screen's own page (an expanded language pill; a screen
    // adds its panels) for Escape; whether it closed anything. Pop-ups and tooltips are closed
    // before it is asked.
    virtual bool closeWhatIsOpen();

    // Builds and polishes, out of view, what a screen that builds its content late would build
    // when it is first shown (the window's idle time before it shows the screen); by default
    // nothing.
    virtual void buildAhead() {}

protected:
    enum Watch { watchLanguageAndTheme = 0, watchGate = 1, watchMarket = 2 };

    // Puts the screen's app bar, body content and bottom bar in place.
    virtual void fill() = 0;
    // A setting the screen watches changed; by default the screen fills again.
    virtual void settingsChanged();

    // Fills the screen again, keeping the page's scroll position and the keyboard focus.
    void refill();
    // Also react to the platform gate and the market-products switch (Watch flags).
    void watch(int what);

    // The settings as every screen reads them: never waiting, defaults while loading.
    QString lang() const;
    bool isDark() const;
    const AppTheme& theme() const;
    bool gateActive() const;
    bool marketProductsEnabled() const;
    StateContainer& container() const { return m_container; }
    Router& router() const { return m_router; }

    // The slots. Each replaces what stood there (the old widget goes after the running event).
    void setAppBar(QWidget* bar);
    void setBody(QWidget* body);
    void setBottom(QWidget* bottom);

    // The standard page: a vertical column, at most columnWidth wide and centred, with the
    // margins, in a scroll area that never scrolls sideways. Its contents are emptied at every
    // fill; the scroll area stays.
    QVBoxLayout* pageColumn(int columnWidth = 1200, QMargins margins = {});

    // The common app bar: the title, the back arrow while hasBackAction() holds,
    // the extra actions and, with commonActions, the theme toggle, the settings button and the
    // language selector, all wired.
    CorAppBar* makeAppBar(QWidget* title, CorAppBarOptions options = {}, bool commonActions = true);
    CorAppBar* makeAppBar(const QString& title, CorAppBarOptions options = {},
                          bool commonActions = true);
    // Wires a language selector or a theme toggle that the screen placed itself.
    void wireLanguageSelector(LangSelector* selector);
    void wireThemeToggle(QAbstractButton* toggle);
    // An inline-link text that follows links through the router and the platform gate.
    LinkedText* makeLinkedText(const QString& text, const TextStyle& style,
                               bool openCalcWithSummary = false);
    // The page footer with the application's launcher.
    SiteFooter* makeFooter();
    // The line a content screen shows while its downloaded content is missing because the
    // download failed (nothing cached, nothing downloaded): it says so and offers the sync
    // card's Check Now (a ContentDownloadNotice, within the margins). Hidden otherwise, and
    // while another try of the first download runs; it follows the sync state.
    QWidget* makeContentDownloadNotice(QMargins margins = QMargins(16, 8, 16, 4));
    // The bottom navigation for the current path, its destinations following the platform
    // gate and the market-products switch.
    CorBottomNav* makeBottomNav(const QString& currentPath);

    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void replaceSlot(QPointer<QWidget>& slot, QWidget* widget, int index, int stretch);
    // Puts the page contents built by the last pageColumn into the page's scroll area.
    void placePage();
    QStringList focusPath() const;
    bool behindModalWindow() const;
    // A back key: closes what is open, else goes back.
    void backKey(bool escape);
    // Hides a tooltip that shows; whether one showed.
    static bool hideShownToolTip();
    void restoreFocus(const QStringList& path);

    StateContainer& m_container;
    Router& m_router;
    QVBoxLayout* m_root = nullptr;
    QPointer<QWidget> m_appBar;
    QPointer<QWidget> m_body;
    QPointer<QWidget> m_bottom;
    QPointer<QScrollArea> m_pageScroll;
    QPointer<QWidget> m_pageContent;
    QPointer<QWidget> m_pendingPage;
    QVBoxLayout* m_pageColumn = nullptr;
    int m_pageColumnWidth = 0;
    bool m_filling = false;
};
