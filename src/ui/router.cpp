/*
 * Resolves a location to a route, builds its page and keeps it on a stack whose last entry is
 * shown in a stacked widget. A navigation that alters the stack does so first, then calls showTop
 * and emits locationChanged last, so listeners already read the new location. The stacked widget
 * is made at the first call of view(); navigation before that builds pages without showing them.
 */
#include "ui/router.h"

#include <QStackedWidget>
#include <QUrlQuery>
#include <QWidget>

namespace {
// Up to 8 redirects are followed, so resolve makes at most 9 passes.
constexpr int maxRedirects = 8;
}

// Tells a missing parameter from an empty one: "?q=" gives an empty string for "q", and nothing
// only when "q" is absent.
std::optional<QString> RouteState::queryValue(const QString& name) const {
    const auto it = query.constFind(name);
    if (it == query.constEnd()) {
        return std::nullopt;
    }
    return it.value();
}

Router::Router(QList<Route> routes, std::function<QWidget*(const RouteState&)> notFound,
               QObject* parent)
    : QObject(parent), m_routes(std::move(routes)), m_notFound(std::move(notFound)) {}

Router::~Router() {
    // A view placed in a window goes with the window; one never placed goes with the router.
    if (m_view && !m_view->parent()) {
        delete m_view.data();
    }
    // Comes after the view's deletion: pages inside it went with it and their pointers are null by
    // now. What is left to delete are pages that were never added to a view.
    for (Entry& entry : m_stack) {
        if (entry.page && !entry.page->parent()) {
            delete entry.page.data();
        }
    }
}

QWidget* Router::view() {
    if (!m_view) {
        m_view = new QStackedWidget();
        // Without an earlier navigation the view starts at "/"; locationChanged is not emitted for
        // it.
        if (m_stack.empty()) {
            m_stack.push_back(makeEntry(QStringLiteral("/"), {}));
        }
        showTop();
    }
    return m_view;
}

std::optional<QHash<QString, QString>> Router::matchPattern(const QString& pattern,
                                                            const QString& path) {
    // Empty parts are skipped, so "/calc/" matches the pattern "/calc" and "/" has no parts at
    // all. The pattern "/calc/:id" against "/calc/7" gives "id" = "7".
    const QStringList want = pattern.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const QStringList have = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (want.size() != have.size()) {
        return std::nullopt;
    }
    QHash<QString, QString> params;
    for (qsizetype i = 0; i < want.size(); ++i) {
        if (want[i].startsWith(QLatin1Char(':'))) {
            params.insert(want[i].mid(1), have[i]);
        } else if (want[i] != have[i]) {
            return std::nullopt;
        }
    }
    return params;
}

RouteState Router::resolve(const QString& location, const QVariantMap& extra,
                           const Route** route) const {
    QString current = location;
    for (int hop = 0; hop <= maxRedirects; ++hop) {
        RouteState state;
        state.location = current;
        state.extra = extra;
        const QUrl url(current, QUrl::StrictMode);
        state.path = url.path(QUrl::FullyDecoded);
        if (state.path.isEmpty()) {
            state.path = QStringLiteral("/");
        }
        const QUrlQuery query(url);
        for (const auto& [key, value] : query.queryItems(QUrl::FullyDecoded)) {
            // The first value of a repeated key wins: "?a=1&a=2" keeps "1".
            if (!state.query.contains(key)) {
                state.query.insert(key, value);
            }
        }
        *route = nullptr;
        // The first match wins, so the order of the table matters: "/calc/new" has to stand before
        // "/calc/:id" to be reached.
        for (const Route& candidate : m_routes) {
            if (auto params = matchPattern(candidate.pattern, state.path)) {
                state.params = *params;
                *route = &candidate;
                break;
            }
        }
        if (*route && (*route)->redirect) {
            // A redirect that returns nothing lets its own route be built. Otherwise the target
            // goes through the whole matching again, with its own query but the same extra map.
            if (auto target = (*route)->redirect(state)) {
                current = *target;
                continue;
            }
        }
        return state;
    }
    // A redirect loop: show the not-found page rather than spin.
    *route = nullptr;
    RouteState state;
    state.location = location;
    state.path = location;
    return state;
}

Router::Entry Router::makeEntry(const QString& location, const QVariantMap& extra) {
    const Route* route = nullptr;
    Entry entry;
    entry.state = resolve(location, extra, &route);
    // A matched route without a builder gets the not-found page too, so m_notFound has to be set
    // before such a location is opened.
    entry.page = route && route->build ? route->build(entry.state) : m_notFound(entry.state);
    return entry;
}

void Router::showTop() {
    if (!m_view || m_stack.empty()) {
        return;
    }
    QWidget* page = m_stack.back().page;
    // A page joins the view when it is first shown, and the view becomes its parent. It stays
    // there while others cover it, so pop brings back the same widget with its state.
    if (m_view->indexOf(page) < 0) {
        m_view->addWidget(page);
    }
    m_view->setCurrentWidget(page);
}

void Router::go(const QString& location, const QVariantMap& extra) {
    for (Entry& entry : m_stack) {
        // Deleted later, not at once: the navigation may come from a handler of the very page that
        // is going away.
        entry.page->deleteLater();
    }
    m_stack.clear();
    // The stack is empty while this page is built, so a builder that asks for the current location
    // gets "/".
    m_stack.push_back(makeEntry(location, extra));
    showTop();
    Q_EMIT locationChanged(currentLocation());
}

void Router::push(const QString& location, const QVariantMap& extra) {
    // A page pushed over the one shown is built inside the view, at its size.
    const bool wasBuilding = m_building;
    m_building = m_view != nullptr;
    m_stack.push_back(makeEntry(location, extra));
    // Restored, not cleared: a push made from inside another page's builder must leave the flag
    // set for the outer one.
    m_building = wasBuilding;
    showTop();
    Q_EMIT locationChanged(currentLocation());
}

void Router::pop() {
    if (!canPop()) {
        return;
    }
    m_stack.back().page->deleteLater();
    m_stack.pop_back();
    showTop();
    Q_EMIT locationChanged(currentLocation());
}

bool Router::canPop() const {
    // The last entry can't be popped, so the view keeps a page to show.
    return m_stack.size() > 1;
}

void Router::replaceTop(const QString& location, const QVariantMap& extra) {
    if (!canPop()) {
        push(location, extra);
        return;
    }
    m_stack.back().page->deleteLater();
    m_stack.back() = makeEntry(location, extra);
    showTop();
    Q_EMIT locationChanged(currentLocation());
}

void Router::navigate(const Navigation& navigation) {
    switch (navigation.kind) {
    case Navigation::Kind::push:
        push(navigation.location, navigation.extra);
        return;
    case Navigation::Kind::go:
        go(navigation.location, navigation.extra);
        return;
    case Navigation::Kind::replace:
        replaceTop(navigation.location, navigation.extra);
        return;
    case Navigation::Kind::back:
        pop();
        return;
    }
}

QString Router::currentLocation() const {
    // The location after redirects, which can differ from the one passed to go or push.
    return m_stack.empty() ? QStringLiteral("/") : m_stack.back().state.location;
}

QString Router::currentPath() const {
    return m_stack.empty() ? QStringLiteral("/") : m_stack.back().state.path;
}

int Router::depth() const {
    return static_cast<int>(m_stack.size());
}
