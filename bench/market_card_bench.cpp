// The market card's state when the settings open, over a cache filled with the generated content
// (sync_bench fill-cache), as in the application: the state holders and the router of the
// application, the cache in a real data folder, no back end. The clock runs from asking for the
// settings route to the market card showing its state (its size line, or the line that the
// catalogue is damaged), wall time, on the offscreen platform:
//   settings opened while the start still loads the cache (the first catalog just published)
//   settings opened once the whole catalog is published
// each against the target of 100 ms, and, for comparison, the state read by reading and verifying
// every installed market chunk (readOptionalContentState, which a cache without the record of
// its commit still gets). Each figure is the smallest and the median of the repetitions.
//
//   market_card_bench --cache DIR [--reps N] [--label TEXT]

#include "cache_bench_options.h"
#include "spread.h"
#include "system/platform/app_files.h"
#include "system/platform/preference_store.h"
#include "system/providers/content_catalog_provider.h"
#include "system/providers/market_products_provider.h"
#include "system/providers/preference_holder.h"
#include "ui/app_router.h"
#include "ui/router.h"
#include "ui/theme/app_theme.h"

#include <QApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>

namespace {

template <class Condition> bool spinUntil(Condition done, int timeoutMs = 600000) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
    }
    return true;
}

QCoro::Task<PreferenceStorePtr> opened(QString path) {
    co_return co_await openPreferenceStore(path);
}

// Runs the event loop until the task completes; its value.
template <class T> T awaited(QCoro::Task<T> task) {
    std::optional<T> out;
    auto runner = [](QCoro::Task<T> inner, std::optional<T>* result) -> QCoro::Task<> {
        result->emplace(co_await inner);
    }(std::move(task), &out);
    spinUntil([&] { return out.has_value(); });
    return std::move(*out);
}

ContentSyncService serviceOver(const QString& root) {
    ContentSyncService service; // no base address: nothing is fetched
    service.cacheFiles = [root] {
        return makeLocalAppFiles(root);
    };
    return service;
}

// The market card's state on screen: its size line or its damaged line.
bool cardShowsState(const QWidget& view) {
    for (const char* name : {"marketProductsSize", "marketProductsDamaged"}) {
        const QWidget* line = view.findChild<QWidget*>(QString::fromLatin1(name));
        if (line != nullptr) {
            return true;
        }
    }
    return false;
}

struct Opening {
    double ms = -1;
    bool damaged = false;
};

// A start of the application's state over the cache in `root`; the settings opened once the
// first catalog is published (or, with `settled`, once the whole catalog is), timed until the
// market card shows its state.
std::optional<Opening> openSettings(const QString& root, bool settled) {
    StateContainer container;
    const QString path = root + QStringLiteral("/preferences.ini");
    container.overrideProvider(sharedPreferencesProvider, [path](StateContainer&) {
        return std::make_unique<PreferenceStoreHolder>(
            [path](StateContainer&) { return opened(path); });
    });
    container.overrideProvider(contentSyncServiceProvider, [root](StateContainer&) {
        return std::make_unique<ContentSyncServiceHolder>(serviceOver(root));
    });
    auto& catalog = container.get(contentCatalogProvider);
    if (!spinUntil([&] { return catalog.state().hasValue() && !catalog.state().loading; })) {
        return std::nullopt;
    }
    if (settled && !spinUntil([&] { return !catalog.isLoadingOptionalContent(); })) {
        return std::nullopt;
    }
    const std::unique_ptr<Router> router = makeAppRouter(container);
    const std::unique_ptr<QWidget> view(router->view());
    router->go(QStringLiteral("/"));
    view->resize(1280, 900);
    view->show();
    QCoreApplication::processEvents();
    QElapsedTimer timer;
    timer.start();
    router->push(QStringLiteral("/settings"));
    if (!spinUntil([&] { return cardShowsState(*view); })) {
        std::fprintf(stderr, "market_card_bench: the card never showed its state\n");
        return std::nullopt;
    }
    Opening out;
    out.ms = double(timer.nsecsElapsed()) / 1e6;
    out.damaged = view->findChild<QWidget*>(QStringLiteral("marketProductsDamaged")) != nullptr;
    // Whatever the start still runs ends before the state goes.
    spinUntil([&] { return !catalog.state().loading && !catalog.isLoadingOptionalContent(); });
    bool syncsDone = false;
    auto waitForSyncs = [](ContentCatalogNotifier* holder, bool* done) -> QCoro::Task<> {
        co_await holder->syncsSettled();
        *done = true;
    }(&catalog, &syncsDone);
    spinUntil([&] { return syncsDone; });
    return out;
}

// The state as read by reading and verifying every installed market chunk.
double verifiedStateMs(const QString& root) {
    const PreferenceStorePtr preferences =
        awaited(opened(root + QStringLiteral("/preferences.ini")));
    QElapsedTimer timer;
    timer.start();
    const OptionalContentState state =
        awaited(serviceOver(root).readOptionalContentState(preferences));
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    return state.installed() && !state.damaged() ? ms : -1;
}

qint64 marketBytes(const QString& root) {
    qint64 total = 0;
    QDirIterator it(root + QStringLiteral("/content_chunks"),
                    {QStringLiteral("medical_content_market_products*.json")}, QDir::Files);
    while (it.hasNext()) {
        total += QFileInfo(it.next()).size();
    }
    return total;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AppTheme::applyToApplication(false);
    const CacheBenchOptions options = cacheBenchOptions(QCoreApplication::arguments());
    const QString& root = options.root;
    const QString& label = options.label;
    const int reps = options.reps;
    if (root.isEmpty() || marketBytes(root) <= 0) {
        std::fprintf(stderr, "usage: market_card_bench --cache DIR [--reps N] [--label TEXT] "
                             "(DIR holding a cache with the market catalogue installed)\n");
        return 2;
    }
    Spread duringStart, afterStart, verified;
    // A first round loads fonts and styles; it is not counted.
    for (int rep = 0; rep <= reps; ++rep) {
        const std::optional<Opening> early = openSettings(root, false);
        const std::optional<Opening> late = openSettings(root, true);
        const double check = verifiedStateMs(root);
        if (!early || !late || check < 0) {
            return 1;
        }
        if (early->damaged || late->damaged) {
            std::fprintf(stderr, "market_card_bench: the card says the catalogue is damaged\n");
            return 1;
        }
        if (rep > 0) {
            duringStart.take(early->ms);
            afterStart.take(late->ms);
            verified.take(check);
        }
    }
    std::printf("market card %s: %.1f MB of market catalogue installed; %d interleaved "
                "repetitions, wall time\n",
                qPrintable(label), double(marketBytes(root)) / 1048576.0, reps);
    const auto row = [](const char* what, const Spread& s, bool target) {
        std::printf("  %-56s min %8.1f  median %8.1f ms", what, s.min(), s.median());
        if (target) {
            std::printf("  (target <= 100 ms) %s", s.median() <= 100 ? "ok" : "OVER");
        }
        std::printf("\n");
    };
    row("settings opened during the start's load -> card state", duringStart, true);
    row("settings opened after the start -> card state", afterStart, true);
    row("(for comparison) state read by verifying every chunk", verified, false);
    return 0;
}
