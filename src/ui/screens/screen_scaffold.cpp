#include "ui/screens/screen_scaffold.h"

#include "system/providers/content_catalog_provider.h"
#include "system/providers/ios_calculator_gate_provider.h"
#include "system/providers/language_provider.h"
#include "system/providers/market_products_provider.h"
#include "system/providers/theme_provider.h"
#include "ui/kit/dialog_frame.h"
#include "ui/kit/page_max_width.h"
#include "ui/kit/transparent_scroll_area.h"
#include "ui/platform/uri_helper.h"
#include "ui/router.h"
#include "ui/routing/routes.h"
#include "ui/screens/settings_content_cards.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/accent_icon_button.h"
#include "ui/widgets/content_download_notice.h"
#include "ui/widgets/cor_app_bar_actions.h"
#include "ui/widgets/cor_bottom_nav.h"
#include "ui/widgets/lang_selector.h"
#include "ui/widgets/linked_text.h"
#include "ui/widgets/site_footer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

ScreenScaffold::ScreenScaffold(StateContainer& container, Router& router, QWidget* parent)
    : QWidget(parent), m_container(container), m_router(router) {
    if (QWidget* view = parent == nullptr ? router.viewBuildingPage() : nullptr) {
        // Made for the router's view: inside it from the start (hidden until the router shows
        // it) and at its size, its contents are styled once, not again when the view takes it.
        setParent(view);
        resize(view->size());
    }
    m_root = new QVBoxLayout(this);
    m_root->setContentsMargins(0, 0, 0, 0);
    m_root->setSpacing(0);
    connect(&container.get(languageProvider), &StateHolderBase::changed, this,
            [this] { settingsChanged(); });
    connect(&container.get(themeProvider), &StateHolderBase::changed, this,
            [this] { settingsChanged(); });
    connect(&router, &Router::locationChanged, this, [this] {
        if (auto* bar = qobject_cast<CorAppBar*>(m_appBar.data())) {
            bar->setBackVisible(hasBackAction());
        }
    });

    // Escape and Alt+Left go back where the screen has somewhere to go back to, once nothing
    // stands open.
    for (const QKeySequence& keys :
         {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::ALT | Qt::Key_Left),
          QKeySequence(Qt::Key_Back)}) {
        auto* shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        const bool escape = keys == QKeySequence(Qt::Key_Escape);
        connect(shortcut, &QShortcut::activated, this, [this, escape] { backKey(escape); });
    }
    // The mouse's back button, wherever it is pressed on the screen.
    qApp->installEventFilter(this);
}

ScreenScaffold::~ScreenScaffold() {
    delete m_pendingPage;
}

bool ScreenScaffold::hasBackAction() const {
    return m_router.canPop();
}

void ScreenScaffold::goBack() {
    m_router.pop();
}

void ScreenScaffold::backKey(bool escape) {
    // A pop-up takes the keys while it is open (a drop-down's list closes on Escape itself); a
    // back key it lets through to the screen (Alt+Left in an open list) closes it, and the page
    // stays.
    if (QWidget* popup = QApplication::activePopupWidget()) {
        if (auto* box = qobject_cast<QComboBox*>(popup->parentWidget())) {
            box->hidePopup();
        } else {
            popup->close();
        }
        return;
    }
    if (escape) {
        if (hideShownToolTip()) {
            return;
        }
        if (closeWhatIsOpen()) {
            return;
        }
    }
    if (hasBackAction() && !behindModalWindow()) {
        goBack();
    }
}

bool ScreenScaffold::hideShownToolTip() {
    if (!QToolTip::isVisible()) {
        return false;
    }
    // At once: hideText lets the tip linger a moment, in which the next Escape would meet it
    // again instead of going back.
    QToolTip::hideText();
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->isVisible() && top->inherits("QTipLabel")) {
            top->hide();
        }
    }
    return true;
}

bool ScreenScaffold::closeWhatIsOpen() {
    bool closed = false;
    for (LangSelector* selector : findChildren<LangSelector*>()) {
        if (selector->isVisible() && selector->collapse()) {
            closed = true;
        }
    }
    return closed;
}

void ScreenScaffold::settingsChanged() {
    refill();
}

void ScreenScaffold::watch(int what) {
    if (what & watchGate) {
        connect(&m_container.get(iosCalculatorGateProvider), &StateHolderBase::changed, this,
                [this] { settingsChanged(); });
    }
    if (what & watchMarket) {
        connect(&m_container.get(marketProductsEnabledProvider), &StateHolderBase::changed, this,
                [this] { settingsChanged(); });
    }
}

QString ScreenScaffold::lang() const {
    return m_container.get(languageProvider).current();
}

bool ScreenScaffold::isDark() const {
    return m_container.get(themeProvider).current() == ThemeMode::dark;
}

const AppTheme& ScreenScaffold::theme() const {
    return AppTheme::forMode(isDark());
}

bool ScreenScaffold::gateActive() const {
    return isIosCalculatorGateActive(m_container.get(iosCalculatorGateProvider).state());
}

bool ScreenScaffold::marketProductsEnabled() const {
    return m_container.get(marketProductsEnabledProvider).isEnabled();
}

void ScreenScaffold::refill() {
    if (m_filling) {
        return;
    }
    m_filling = true;
    const QStringList focus = focusPath();
    const int scrolled = m_pageScroll ? m_pageScroll->verticalScrollBar()->value() : 0;
    fill();
    m_filling = false;
    placePage();
    update();
    // Once the new contents have their sizes, the page and the focus go back to where they
    // were.
    QPointer<ScreenScaffold> self(this);
    QTimer::singleShot(0, this, [self, focus, scrolled] {
        if (!self) {
            return;
        }
        if (self->m_pageScroll && scrolled > 0) {
            self->m_pageScroll->verticalScrollBar()->setValue(scrolled);
        }
        self->restoreFocus(focus);
    });
}

void ScreenScaffold::replaceSlot(QPointer<QWidget>& slot, QWidget* widget, int index, int stretch) {
    if (slot == widget) {
        return;
    }
    if (slot) {
        // The old view may be running the handler that caused this: it goes later.
        m_root->removeWidget(slot);
        slot->hide();
        slot->deleteLater();
    }
    slot = widget;
    if (widget) {
        // The slots stand in order: app bar, body, bottom.
        int at = 0;
        for (int i = 0; i < index; ++i) {
            const QPointer<QWidget>& before = i == 0 ? m_appBar : m_body;
            if (before) {
                ++at;
            }
        }
        m_root->insertWidget(at, widget, stretch);
        if (isVisible()) {
            widget->show();
        }
    }
}

void ScreenScaffold::setAppBar(QWidget* bar) {
    replaceSlot(m_appBar, bar, 0, 0);
}

void ScreenScaffold::setBody(QWidget* body) {
    if (body != m_body) {
        delete m_pendingPage;
        m_pageScroll = nullptr;
        m_pageContent = nullptr;
        m_pageColumn = nullptr;
    }
    replaceSlot(m_body, body, 1, 1);
}

void ScreenScaffold::setBottom(QWidget* bottom) {
    replaceSlot(m_bottom, bottom, 2, 0);
}

QVBoxLayout* ScreenScaffold::pageColumn(int columnWidth, QMargins margins) {
    if (!m_pageScroll || m_pageColumnWidth != columnWidth) {
        auto* scroll = new TransparentScrollArea;
        scroll->setObjectName(QStringLiteral("screenPage"));
        scroll->setFocusPolicy(Qt::ClickFocus); // Tab goes to the controls, never the page itself
        setBody(scroll);
        m_pageScroll = scroll;
        m_pageColumnWidth = columnWidth;
    }
    // New contents each fill; the scroll area keeps its position. They go into the scroll area
    // once filled (placePage), so they show whole at once.
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("screenPageContent"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(margins);
    column->setSpacing(0);
    delete m_pendingPage;
    m_pendingPage = new PageMaxWidth(content, nullptr, columnWidth);
    m_pageColumn = column;
    if (!m_filling) {
        placePage();
    }
    return column;
}

void ScreenScaffold::placePage() {
    if (!m_pendingPage || !m_pageScroll) {
        return;
    }
    QWidget* old = m_pageScroll->takeWidget();
    QWidget* page = m_pendingPage;
    m_pendingPage = nullptr;
    m_pageScroll->setWidget(page);
    page->setAutoFillBackground(false); // setWidget turned it on; the screen paints
    if (old) {
        // It may hold the widget whose handler caused this: it goes later.
        old->hide();
        old->deleteLater();
    }
    m_pageContent = page;
}

CorAppBar* ScreenScaffold::makeAppBar(const QString& title, CorAppBarOptions options,
                                      bool commonActions) {
    return makeAppBar(CorAppBar::makeTitle(title), std::move(options), commonActions);
}

CorAppBar* ScreenScaffold::makeAppBar(QWidget* title, CorAppBarOptions options,
                                      bool commonActions) {
    if (commonActions) {
        CommonAppBarActions actions =
            buildCommonAppBarActions(lang(), isDark(), std::move(options.actions));
        wireThemeToggle(actions.themeToggle);
        Router* r = &m_router;
        connect(actions.settings, &QAbstractButton::clicked, actions.settings,
                [r] { r->push(routes::settings()); });
        wireLanguageSelector(actions.language);
        options.actions = actions.widgets;
    }
    auto* bar = new CorAppBar(title, std::move(options));
    bar->setBackVisible(hasBackAction());
    connect(bar, &CorAppBar::backRequested, this, [this] { goBack(); });
    return bar;
}

void ScreenScaffold::wireLanguageSelector(LangSelector* selector) {
    StateContainer* c = &m_container;
    connect(selector, &LangSelector::languageChosen, selector,
            [c](const QString& code) { c->get(languageProvider).setLang(code); });
}

void ScreenScaffold::wireThemeToggle(QAbstractButton* toggle) {
    StateContainer* c = &m_container;
    connect(toggle, &QAbstractButton::clicked, toggle, [c] { c->get(themeProvider).toggle(); });
}

LinkedText* ScreenScaffold::makeLinkedText(const QString& text, const TextStyle& style,
                                           bool openCalcWithSummary) {
    auto* linked = new LinkedText(text, style, openCalcWithSummary);
    linked->setNavigator(&m_router);
    linked->setGateActive(gateActive());
    return linked;
}

SiteFooter* ScreenScaffold::makeFooter() {
    return new SiteFooter(lang(), m_container.get(launcherProvider).value());
}

QWidget* ScreenScaffold::makeContentDownloadNotice(QMargins margins) {
    auto* holder = new QWidget;
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(margins);
    auto* notice = new ContentDownloadNotice(lang(), holder);
    column->addWidget(notice);
    StateContainer* c = &m_container;
    const auto follow = [c, holder] {
        // Not while another try of the download runs.
        const bool failed =
            c->get(contentSyncStatusProvider).value().downloadFailedWithoutContent() &&
            !c->get(firstDownloadRunningProvider).value();
        // Shown only once it stands in the screen: a widget without a parent would open as a
        // window of its own.
        if (!failed) {
            holder->hide();
        } else if (holder->parentWidget()) {
            holder->show();
        }
    };
    follow();
    connect(&c->get(contentSyncStatusProvider), &StateHolderBase::changed, holder, follow);
    connect(&c->get(firstDownloadRunningProvider), &StateHolderBase::changed, holder, follow);
    connect(&c->get(languageProvider), &StateHolderBase::changed, notice,
            [this, notice] { notice->setLang(lang()); });
    connect(notice, &ContentDownloadNotice::retryRequested, this,
            [this, c, notice] { settings_content::checkNow(notice, *c, lang()); });
    return holder;
}

CorBottomNav* ScreenScaffold::makeBottomNav(const QString& currentPath) {
    auto* nav = new CorBottomNav(
        shownDestinations(m_router.destinations(), gateActive(), marketProductsEnabled()),
        currentPath, lang());
    Router* r = &m_router;
    connect(nav, &CorBottomNav::destinationChosen, nav, [r](const QString& path) { r->go(path); });
    return nav;
}

void ScreenScaffold::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), theme().pageBackground);
}

// A dialog or sheet of its own window above the screen takes the back keys: until the window
// system activates it, a key can still reach the screen, which must not navigate behind it.
bool ScreenScaffold::behindModalWindow() const {
    const QWidget* modal = QApplication::activeModalWidget();
    return (modal && modal != window()) || DialogFrame::shownOver(window()) != nullptr;
}

bool ScreenScaffold::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease && watched->isWidgetType() && isVisible()) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        auto* widget = static_cast<QWidget*>(watched);
        if (mouse->button() == Qt::BackButton && (widget == this || isAncestorOf(widget)) &&
            hasBackAction() && !behindModalWindow()) {
            goBack();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QStringList ScreenScaffold::focusPath() const {
    // Each step: object name, class and place among the same-named siblings.
    QStringList path;
    QWidget* focused = QApplication::focusWidget();
    if (!focused || !isAncestorOf(focused)) {
        return path;
    }
    for (QWidget* w = focused; w && w != this; w = w->parentWidget()) {
        QWidget* parent = w->parentWidget();
        int index = 0;
        if (parent) {
            for (QObject* sibling : parent->children()) {
                if (sibling == w) {
                    break;
                }
                if (sibling->isWidgetType() && sibling->objectName() == w->objectName() &&
                    qstrcmp(sibling->metaObject()->className(), w->metaObject()->className()) ==
                        0) {
                    ++index;
                }
            }
        }
        path.prepend(w->objectName() + QLatin1Char('|') +
                     QString::fromLatin1(w->metaObject()->className()) + QLatin1Char('|') +
                     QString::number(index));
    }
    return path;
}

void ScreenScaffold::restoreFocus(const QStringList& path) {
    if (path.isEmpty()) {
        return;
    }
    QWidget* at = this;
    for (const QString& step : path) {
        const QStringList parts = step.split(QLatin1Char('|'));
        if (parts.size() != 3) {
            return;
        }
        int wanted = parts[2].toInt();
        QWidget* next = nullptr;
        for (QObject* child : at->children()) {
            auto* w = qobject_cast<QWidget*>(child);
            if (!w || w->objectName() != parts[0] ||
                QString::fromLatin1(w->metaObject()->className()) != parts[1] || w->isHidden()) {
                continue;
            }
            if (wanted-- == 0) {
                next = w;
                break;
            }
        }
        if (!next) {
            return;
        }
        at = next;
    }
    if (at != this && at->focusPolicy() != Qt::NoFocus) {
        at->setFocus(Qt::OtherFocusReason);
    }
}
