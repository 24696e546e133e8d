#include "ui/corvell_app.h"

#include "system/providers/content_catalog_provider.h"
#include "system/providers/market_products_provider.h"
#include "system/providers/search_provider.h"
#include "system/providers/theme_provider.h"
#include "ui/app_router.h"
#include "ui/kit/wheel_guard.h"
#include "ui/router.h"
#include "ui/screens/content_loading_screen.h"
#include "ui/screens/screen_scaffold.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/cor_logo.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPropertyAnimation>
#include <QStackedLayout>
#include <QStackedWidget>
#include <QTimer>

#include <utility>

CorvellApp::CorvellApp(StateContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container), m_router(makeAppRouter(container)) {
    setWindowTitle(QStringLiteral("Corvell"));
    setWindowIcon(CorLogoIcon::applicationIcon());
    setObjectName(QStringLiteral("corvellApp"));
    resize(1200, 800);
    // No value changes under a wheel meant to scroll the page.
    qApp->installEventFilter(new WheelGuard(this));
    // The theme goes on the application before the screens are built: applied after, it would
    // polish every widget of them a second time.
    connect(&container.get(themeProvider), &StateHolderBase::changed, this,
            &CorvellApp::refreshTheme);
    refreshTheme();
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
    // The window's size is the user's and the window manager's: what a screen needs is never
    // made the window's minimum, which would make the window grow by itself (past the bottom
    // of the screen) when a screen taller than it opens. The window has a fixed minimum of its
    // own instead; a screen lays itself out within the window, scrolling what it cannot show.
    m_stack->setSizeConstraint(QLayout::SetNoConstraint);
    setMinimumSize(minimumWindowSize);
    m_loading = new ContentLoadingScreen(container, this);
    m_stack->addWidget(m_loading);
    m_routed = m_router->view();
    m_stack->addWidget(m_routed);

    // The search and market indexes follow every published catalog from the start, built on
    // workers, so that opening either screen builds nothing.
    container.get(searchIndexProvider);
    container.get(marketProductIndexProvider);

    connect(&container.get(contentCatalogProvider), &StateHolderBase::changed, this,
            &CorvellApp::refreshCatalog);
    refreshCatalog();
    // While the loading screen shows, the first route's screen is built and polished out of
    // view, so that the switch to it only lays it out and draws it.
    QTimer::singleShot(0, this, [this] {
        auto* pages = qobject_cast<QStackedWidget*>(m_routed);
        auto* screen = pages ? qobject_cast<ScreenScaffold*>(pages->currentWidget()) : nullptr;
        if (screen && m_stack->currentWidget() != m_routed) {
            screen->buildAhead();
        }
    });
}

CorvellApp::~CorvellApp() {
    releaseCacheRead();
}

void CorvellApp::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!std::exchange(m_firstShown, true)) {
        // The first frame comes next: a cached start reads the cache once it has been drawn.
        m_holdsCacheRead = true;
        m_container.get(contentCatalogProvider).holdCacheRead();
        m_routed->installEventFilter(this);
    }
}

bool CorvellApp::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_routed && event->type() == QEvent::Paint) {
        m_routed->removeEventFilter(this);
        // The screens inside are painted after their parent, in the same pass.
        QTimer::singleShot(0, this, &CorvellApp::releaseCacheRead);
    }
    return QWidget::eventFilter(watched, event);
}

void CorvellApp::releaseCacheRead() {
    if (std::exchange(m_holdsCacheRead, false)) {
        m_container.get(contentCatalogProvider).releaseCacheRead();
    }
}

void CorvellApp::refreshCatalog() {
    // Once a catalog exists it stays: later reloads and failures keep the routed screen.
    const bool hasCatalog = m_container.get(contentCatalogProvider).state().hasValue();
    m_stack->setCurrentWidget(hasCatalog ? m_routed : static_cast<QWidget*>(m_loading));
}

void CorvellApp::refreshTheme() {
    const bool dark = m_container.get(themeProvider).current() == ThemeMode::dark;
    if (m_appliedTheme == int(dark)) {
        return;
    }
    const bool animate = m_appliedTheme >= 0 && isVisible();
    QLabel* snapshot = nullptr;
    if (animate) {
        // Cross-fade: the old look on top, fading out over the new one.
        delete m_snapshot.data();
        snapshot = new QLabel(this);
        snapshot->setObjectName(QStringLiteral("themeCrossFade"));
        snapshot->setAttribute(Qt::WA_TransparentForMouseEvents);
        snapshot->setPixmap(grab());
        snapshot->setGeometry(rect());
        snapshot->show();
        snapshot->raise();
    }
    m_appliedTheme = int(dark);
    AppTheme::applyToApplication(dark);
    m_snapshot = snapshot;
    if (snapshot) {
        auto* effect = new QGraphicsOpacityEffect(snapshot);
        snapshot->setGraphicsEffect(effect);
        auto* fade = new QPropertyAnimation(effect, "opacity", snapshot);
        fade->setDuration(themeChangeMs);
        fade->setStartValue(1.0);
        fade->setEndValue(0.0);
        connect(fade, &QPropertyAnimation::finished, snapshot, &QObject::deleteLater);
        fade->start();
    }
}

void CorvellApp::resizeEvent(QResizeEvent* event) {
    // The old look no longer matches the window: the cross-fade ends at once.
    delete m_snapshot.data();
    QWidget::resizeEvent(event);
}
