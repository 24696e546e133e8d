// First open of the market-product list and of the global search, as the user opens them in the
// application: the catalog was published a moment before (the application keeps both indexes
// built from every published catalog, on workers), the router shows the home screen, and the
// clock runs from asking for the route to the end of the screen's first paint, with everything
// that costs (the screen, its model, its rows, the first results), interleaved, on the
// offscreen platform (wall time). Each figure is given as the smallest and the median of the
// repetitions:
//   market list, 30,000 products / the same with 3,000 products         (<= 1.5)
//   global search, generated catalog of every kind                     (<= 100 ms)
//   global search, generated catalog / the same on the built-in catalog alone

#include "given_state.h"
#include "spread.h"
#include "support/generated_catalog.h"
#include "system/platform/preference_store.h"
#include "system/providers/content_catalog_provider.h"
#include "system/providers/market_products_provider.h"
#include "system/providers/preference_holder.h"
#include "system/providers/search_provider.h"
#include "ui/app_router.h"
#include "ui/router.h"
#include "ui/screens/global_search_screen.h"
#include "ui/screens/market_products_screen.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/cor_search_bar.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

// The catalog holder of the benchmark: it publishes the catalogs it is given.
class GivenCatalog : public ContentCatalogNotifier {
public:
    void publish(ContentCatalogPtr catalog) { setValue(std::move(catalog)); }

protected:
    QCoro::Task<ContentCatalogPtr> build() override {
        throw std::runtime_error("no content here");
        co_return ContentCatalogPtr();
    }
};

template <class Condition> bool spinUntil(Condition done, int timeoutMs = 120000) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// Notes the first paint of a widget of type W after it is armed.
template <class W> class FirstPaint : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (armed && !painted && event->type() == QEvent::Paint) {
            for (QObject* o = watched; o; o = o->parent()) {
                if (qobject_cast<W*>(o)) {
                    painted = true;
                    break;
                }
            }
        }
        return false;
    }
    bool armed = false;
    bool painted = false;
};

// One application's state with `catalog` published and its indexes built, the home screen
// shown; then the time to open `route` until the screen of type W has painted.
template <class W> double openMs(const ContentCatalogPtr& catalog, const QString& route) {
    QTemporaryDir dir;
    StateContainer container;
    usePreferencesAt(container, dir.filePath(QStringLiteral("prefs.ini")));
    GivenCatalog* given = useGivenCatalog<GivenCatalog>(container);
    auto& market = container.get(marketProductsEnabledProvider);
    spinUntil([&] { return !market.state().loading; });
    container.get(searchIndexProvider);
    container.get(marketProductIndexProvider);
    spinUntil([&] { return !given->state().loading; });
    given->publish(catalog);
    if (!spinUntil([&] {
            return !container.get(searchIndexProvider).isBuilding() &&
                   !container.get(marketProductIndexProvider).isBuilding();
        })) {
        std::fprintf(stderr, "first_open_bench: the indexes were not built\n");
        std::exit(1);
    }
    const std::unique_ptr<Router> router = makeAppRouter(container);
    const std::unique_ptr<QWidget> view(router->view());
    router->go(QStringLiteral("/"));
    view->resize(1280, 900);
    view->show();
    spinUntil([] { return false; }, 200); // the home screen drawn and idle
    FirstPaint<W> watch;
    qApp->installEventFilter(&watch);
    QElapsedTimer timer;
    timer.start();
    watch.armed = true;
    router->push(route);
    spinUntil([&] { return watch.painted; });
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    qApp->removeEventFilter(&watch);
    return ms;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AppTheme::applyToApplication(false);
    int repetitions = 5;
    for (int i = 1; i + 1 < argc; ++i) {
        if (QByteArray(argv[i]) == "--reps") {
            repetitions = std::max(1, QByteArray(argv[i + 1]).toInt());
        }
    }
    generated_catalog::Counts marketOnly;
    marketOnly.drugs = 200;
    marketOnly.flowcharts = 0;
    marketOnly.checklists = 0;
    marketOnly.wizards = 0;
    const auto large = std::make_shared<const ContentCatalog>(generated_catalog::make(marketOnly));
    marketOnly.marketProducts = 3000;
    const auto small = std::make_shared<const ContentCatalog>(generated_catalog::make(marketOnly));
    const auto everything = std::make_shared<const ContentCatalog>(generated_catalog::make({}));
    const auto builtIn = std::make_shared<const ContentCatalog>(ContentCatalog::bundled());
    const QString marketRoute = QStringLiteral("/market-products");
    const QString searchRoute = QStringLiteral("/search");

    // Fonts and styles load once.
    openMs<MarketProductsScreen>(small, marketRoute);
    openMs<GlobalSearchScreen>(builtIn, searchRoute);
    Spread marketSmall, marketLarge, searchAll, searchBuiltIn;
    for (int r = 0; r < repetitions; ++r) {
        marketSmall.take(openMs<MarketProductsScreen>(small, marketRoute));
        marketLarge.take(openMs<MarketProductsScreen>(large, marketRoute));
        searchAll.take(openMs<GlobalSearchScreen>(everything, searchRoute));
        searchBuiltIn.take(openMs<GlobalSearchScreen>(builtIn, searchRoute));
    }
    std::printf("first open, route asked to first paint (%d interleaved repetitions, wall time):\n",
                repetitions);
    std::printf("  %-44s min %8.2f  median %8.2f ms\n", "market list, 3,000 products",
                marketSmall.min(), marketSmall.median());
    std::printf("  %-44s min %8.2f  median %8.2f ms\n", "market list, 30,000 products",
                marketLarge.min(), marketLarge.median());
    std::printf("  %-44s min %8.2f  median %8.2f ms\n", "global search, built-in catalog",
                searchBuiltIn.min(), searchBuiltIn.median());
    std::printf("  %-44s min %8.2f  median %8.2f ms\n", "global search, generated catalog",
                searchAll.min(), searchAll.median());
    const double marketRatio = marketLarge.min() / marketSmall.min();
    std::printf("  %-44s min %6.2fx  median %6.2fx  (target <= 1.5x) %s\n",
                "market list 30,000 / 3,000 products", marketRatio,
                marketLarge.median() / marketSmall.median(), marketRatio <= 1.5 ? "ok" : "OVER");
    std::printf("  %-44s min %6.1fms median %6.1fms (target <= 100 ms) %s\n",
                "global search first open, generated catalog", searchAll.min(), searchAll.median(),
                searchAll.min() <= 100 ? "ok" : "OVER");
    std::printf("  %-44s min %6.2fx  median %6.2fx\n", "global search generated / built-in",
                searchAll.min() / searchBuiltIn.min(), searchAll.median() / searchBuiltIn.median());
    return 0;
}
