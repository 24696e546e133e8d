// The longest gap of the interface thread in each phase of a session, as in the application: its
// window (CorvellApp) over a cache filled with the generated content (sync_bench fill-cache),
// the state holders and router of the application, no back end, on the offscreen platform. A
// ticker of 5 ms on the interface thread runs through each phase; the longest time between two
// of its turns is given as a clock on the wall sees it and as the time the thread itself ran in
// that gap (its run time, /proc/thread-self/schedstat, the ticker's interval added). On a quiet
// machine the wall-clock figure counts; on a busy one it also counts the time the thread waited
// for a core, which the own figure leaves out. The phases, one after the other, each ending with
// a quiet moment in which what it set off runs:
//   window built   the window built, before the event loop first turns (one gap)
//   start          from its show, which exposes it and draws its first frame (at once on the
//                  offscreen platform), until the home screen has been drawn
//   after home     until the whole catalog, its syncs and the indexes are done
//   settings       the settings opened until the market card shows its state, and back home
//   search open    the global search opened until it has painted
//   typing         a word typed key by key, a key every 40 ms
//   paste          the field emptied and 200 characters pasted
//   market list    the market-product list opened until it has painted
//   back           back to the search, back home
// and, over an empty data folder (built-in content only), the start, and the settings opened
// once the start is done; then, with the application's holders and router over a published
// catalog of one checklist of 40,000 findings (the generated one of the tests):
//   checklist open   the checklist opened until the findings near the view are built
//   checklist wheel  the wheel turned 40 notches down, a notch every 30 ms
//   checklist thumb  the thumb moved to the middle, the end and the top
//   checklist Tab    Tab pressed 90 times from the first finding's first button, a key every
//                    30 ms (30 findings' three buttons)
// Each figure is the smallest and the median of the repetitions; a phase whose wall-clock
// median is over the bound of 50 ms is OVER.
//
//   interface_gaps_bench --cache DIR [--reps N] [--label TEXT]

#include "cache_bench_options.h"
#include "core/data/l10n/i18n.h"
#include "given_state.h"
#include "spread.h"
#include "support/generated_catalog.h"
#include "support/stall_ticker.h"
#include "system/platform/app_files.h"
#include "system/platform/preference_store.h"
#include "system/providers/content_catalog_provider.h"
#include "system/providers/market_products_provider.h"
#include "system/providers/preference_holder.h"
#include "system/providers/search_provider.h"
#include "ui/app_router.h"
#include "ui/corvell_app.h"
#include "ui/kit/lazy_rows.h"
#include "ui/router.h"
#include "ui/screens/assistant_checklist_screen.h"
#include "ui/screens/global_search_screen.h"
#include "ui/screens/home_screen.h"
#include "ui/screens/market_products_screen.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/cor_search_bar.h"

#include <QApplication>
#include <QClipboard>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QWheelEvent>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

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

// Waits for `done`, asked once a millisecond (asking may walk the window's widgets).
template <class Condition> bool waitFor(Condition done, int timeoutMs = 600000) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs) {
            return false;
        }
        QElapsedTimer turn;
        turn.start();
        while (turn.elapsed() < 1) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        }
    }
    return true;
}

void quiet(int ms = 300) {
    spinUntil([] { return false; }, ms);
}

// Notes a paint of a widget of type W (or inside one) after it is armed.
template <class W> class Painted : public QObject {
public:
    Painted() { qApp->installEventFilter(this); }
    ~Painted() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!seen && event->type() == QEvent::Paint) {
            for (QObject* o = watched; o; o = o->parent()) {
                if (qobject_cast<W*>(o)) {
                    seen = true;
                    break;
                }
            }
        }
        return false;
    }
    bool seen = false;
};

// The market card's state on screen: its size or damaged line, or (nothing installed) its
// download button, or its error.
bool cardShowsState(const QWidget& view) {
    for (const char* name : {"marketProductsSize", "marketProductsDamaged",
                             "marketProductsDownload", "marketProductsError"}) {
        if (view.findChild<QWidget*>(QString::fromLatin1(name)) != nullptr) {
            return true;
        }
    }
    return false;
}

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "interface_gaps_bench: %s\n", what);
    std::exit(1);
}

void key(QWidget* target, int code, Qt::KeyboardModifiers modifiers, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, code, modifiers, text);
    QCoreApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, code, modifiers, text);
    QCoreApplication::sendEvent(target, &release);
}

using Phases = std::vector<std::pair<std::string, Stalls>>;

// One session of the application over the data folder `root` (empty: built-in content only).
Phases session(const QString& root, bool full) {
    Phases out;
    StateContainer container;
    usePreferencesAt(container, root + QStringLiteral("/preferences.ini"));
    container.overrideProvider(contentSyncServiceProvider, [root](StateContainer&) {
        ContentSyncService service; // no base address: nothing is fetched
        service.cacheFiles = [root] {
            return makeLocalAppFiles(root);
        };
        return std::make_unique<ContentSyncServiceHolder>(std::move(service));
    });
    std::unique_ptr<CorvellApp> window;
    {
        Painted<HomeScreen> home;
        // The window is built before the event loop first turns: one gap, from the process's
        // point of view part of the time to the first frame.
        QElapsedTimer clock;
        clock.start();
        const long long runBefore = runTimeNs();
        window = std::make_unique<CorvellApp>(container);
        window->resize(1280, 900);
        const qint64 builtNs = clock.nsecsElapsed();
        const long long runAfter = runTimeNs();
        out.emplace_back("window built",
                         Stalls{builtNs / 1000000, runBefore >= 0 && runAfter >= 0
                                                       ? (runAfter - runBefore) / 1000000
                                                       : builtNs / 1000000});
        // The show draws the first frame before the ticker first turns: the gap it makes ends
        // when the home screen has been drawn (longestStalls counts the run's last stretch).
        out.emplace_back("start", longestStalls(5, [&] {
                             window->show();
                             if (!spinUntil([&] { return home.seen; })) {
                                 fail("the home screen was never drawn");
                             }
                         }));
    }
    auto& catalog = container.get(contentCatalogProvider);
    out.emplace_back("after home", longestStalls(5, [&] {
                         if (!spinUntil([&] {
                                 return catalog.state().hasValue() && !catalog.state().loading &&
                                        !catalog.isLoadingOptionalContent();
                             })) {
                             fail("the catalog was never published");
                         }
                         bool syncsDone = false;
                         [](ContentCatalogNotifier* holder, bool* done) -> QCoro::Task<> {
                             co_await holder->syncsSettled();
                             *done = true;
                         }(&catalog, &syncsDone);
                         spinUntil([&] {
                             return syncsDone && !container.get(searchIndexProvider).isBuilding() &&
                                    !container.get(marketProductIndexProvider).isBuilding();
                         });
                         quiet();
                     }));
    Router& router = window->router();
    out.emplace_back("settings", longestStalls(5, [&] {
                         router.push(QStringLiteral("/settings"));
                         if (!waitFor([&] { return cardShowsState(*window); }, 60000)) {
                             fail("the market card never showed its state");
                         }
                         quiet();
                         router.pop();
                         quiet();
                     }));
    if (!full) {
        return out;
    }
    QLineEdit* field = nullptr;
    {
        Painted<GlobalSearchScreen> painted;
        out.emplace_back("search open", longestStalls(5, [&] {
                             router.push(QStringLiteral("/search"));
                             spinUntil([&] { return painted.seen; });
                             quiet();
                         }));
        auto* screen = window->findChild<GlobalSearchScreen*>();
        auto* bar = screen ? screen->findChild<CorSearchBar*>() : nullptr;
        field = bar ? bar->lineEdit() : nullptr;
        if (field == nullptr) {
            fail("no search field");
        }
    }
    out.emplace_back("typing", longestStalls(5, [&] {
                         const QString word = QStringLiteral("amoxicillin");
                         for (const QChar c : word) {
                             key(field, Qt::Key_A + (c.unicode() - 'a'), Qt::NoModifier, c);
                             quiet(40);
                         }
                         if (field->text() != word) {
                             fail("the typed word did not reach the field");
                         }
                         quiet();
                     }));
    out.emplace_back("paste 200", longestStalls(5, [&] {
                         QString text;
                         while (text.size() < 200) {
                             text += QStringLiteral("paracetamol dose ");
                         }
                         text.truncate(200);
                         QGuiApplication::clipboard()->setText(text);
                         field->selectAll();
                         key(field, Qt::Key_V, Qt::ControlModifier, QString());
                         if (field->text().size() != 200) {
                             fail("the paste did not reach the field");
                         }
                         quiet();
                     }));
    {
        Painted<MarketProductsScreen> painted;
        out.emplace_back("market list", longestStalls(5, [&] {
                             router.push(QStringLiteral("/market-products"));
                             spinUntil([&] { return painted.seen; });
                             quiet();
                         }));
    }
    {
        Painted<HomeScreen> home;
        out.emplace_back("back", longestStalls(5, [&] {
                             router.pop();
                             quiet(100);
                             router.pop();
                             spinUntil([&] { return home.seen; });
                             quiet();
                         }));
    }
    window.reset();
    quiet(50);
    return out;
}

// The checklist's phases: the catalog holder publishes the catalog it is given.
class GivenCatalog : public ContentCatalogNotifier {
public:
    void publish(ContentCatalogPtr catalog) {
        i18n::setRemoteLocalizationOverlay(catalog->localizationTree());
        setValue(std::move(catalog));
    }

protected:
    QCoro::Task<ContentCatalogPtr> build() override { co_return ContentCatalogPtr(); }
};

// Notches of the mouse wheel over a scroll area's viewport, which scrolls its area.
void turnWheel(QWidget* viewport, int notches) {
    for (int i = 0; i < std::abs(notches); ++i) {
        const QPointF at(viewport->width() / 2.0, viewport->height() / 2.0);
        QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(),
                          QPoint(0, notches < 0 ? -120 : 120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(viewport, &wheel);
    }
}

// A checklist of 40,000 findings opened, scrolled and walked in the application's router.
Phases checklistSession() {
    static const ContentCatalogPtr catalog =
        std::make_shared<const ContentCatalog>(generated_catalog::largeChecklist(40000));
    Phases out;
    QTemporaryDir dir;
    StateContainer container;
    usePreferencesAt(container, dir.filePath(QStringLiteral("preferences.ini")));
    GivenCatalog* given = useGivenCatalog<GivenCatalog>(container);
    spinUntil([&] { return !given->state().loading; });
    given->publish(catalog);
    const std::unique_ptr<Router> router = makeAppRouter(container);
    const std::unique_ptr<QWidget> view(router->view());
    router->go(QStringLiteral("/"));
    view->resize(1280, 900);
    view->show();
    QApplication::setActiveWindow(view.get());
    quiet();
    const auto screen = [&view] {
        return view->findChild<AssistantChecklistScreen*>();
    };
    const auto settled = [&screen] {
        AssistantChecklistScreen* shown = screen();
        LazyRows* rows = shown ? shown->findingRows() : nullptr;
        return rows && rows->isVisible() && rows->rowCount() > 0 && rows->isSettled();
    };
    out.emplace_back("checklist open", longestStalls(5, [&] {
                         router->push(QStringLiteral("/assistants/checklist/check_large"));
                         if (!waitFor(settled)) {
                             fail("the checklist's findings never settled");
                         }
                         quiet();
                     }));
    QScrollArea* page = screen()->pageScroll();
    QScrollBar* bar = page->verticalScrollBar();
    out.emplace_back("checklist wheel", longestStalls(5, [&] {
                         for (int i = 0; i < 40; ++i) {
                             turnWheel(page->viewport(), -1);
                             quiet(30);
                         }
                         waitFor(settled);
                         quiet();
                     }));
    out.emplace_back("checklist thumb", longestStalls(5, [&] {
                         for (const double share : {0.5, 1.0, 0.0}) {
                             bar->setValue(int(bar->maximum() * share));
                             waitFor(settled);
                             quiet(100);
                         }
                         quiet();
                     }));
    out.emplace_back("checklist Tab", longestStalls(5, [&] {
                         auto* first = screen()->findingRows()->rowWidget(1);
                         auto* button =
                             first ? first->findChild<QWidget*>(QStringLiteral("stateUnassessed"))
                                   : nullptr;
                         if (button == nullptr) {
                             fail("the first finding has no buttons");
                         }
                         button->setFocus(Qt::TabFocusReason);
                         for (int i = 0; i < 90; ++i) {
                             QWidget* focused = QApplication::focusWidget();
                             if (focused == nullptr) {
                                 fail("the focus left the window");
                             }
                             key(focused, Qt::Key_Tab, Qt::NoModifier, QString());
                             quiet(30);
                         }
                         // Three buttons a finding: the thirtieth finding's row, past a header.
                         if (screen()->findingRows()->rowOf(QApplication::focusWidget()) < 30) {
                             fail("Tab did not walk the findings");
                         }
                         waitFor(settled);
                         quiet();
                     }));
    router->pop();
    quiet(50);
    return out;
}

bool hasCache(const QString& root) {
    QDirIterator it(root + QStringLiteral("/content_chunks"), {QStringLiteral("*.json")},
                    QDir::Files);
    return it.hasNext();
}

double loadAverage() {
    double one = -1;
    if (std::FILE* file = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(file, "%lf", &one) != 1) {
            one = -1;
        }
        std::fclose(file);
    }
    return one;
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
    if (root.isEmpty() || !hasCache(root)) {
        std::fprintf(stderr, "usage: interface_gaps_bench --cache DIR [--reps N] [--label TEXT] "
                             "(DIR holding a filled cache)\n");
        return 2;
    }
    std::vector<std::string> order;
    std::map<std::string, std::pair<Spread, Spread>> figures;
    Spread load;
    const auto take = [&](const Phases& phases, const char* prefix) {
        for (const auto& [name, stalls] : phases) {
            const std::string key = prefix + name;
            if (figures.find(key) == figures.end()) {
                order.push_back(key);
            }
            figures[key].first.take(double(stalls.wallMs));
            figures[key].second.take(double(stalls.ownMs));
        }
    };
    // A first round loads fonts and styles; it is not counted.
    for (int rep = 0; rep <= reps; ++rep) {
        load.take(loadAverage());
        QTemporaryDir empty;
        const Phases cached = session(root, true);
        const Phases none = session(empty.path(), false);
        const Phases checklist = checklistSession();
        if (rep > 0) {
            take(cached, "");
            take(none, "no cache: ");
            take(checklist, "");
        }
    }
    std::printf("interface gaps %s: longest gap of the interface thread per phase, %d "
                "repetitions, load average %.1f-%.1f (median %.1f); wall / own ms\n",
                qPrintable(label), reps, load.min(),
                *std::max_element(load.values.begin(), load.values.end()), load.median());
    // The verdict is the wall-clock median's, the figure the bound is set for; where only the own
    // time keeps within it, the thread waited for a core, which is named beside the verdict.
    for (const std::string& key : order) {
        const auto& [wall, own] = figures[key];
        const bool met = wall.median() <= 50;
        std::printf("  %-22s wall min %6.1f median %6.1f   own min %6.1f median %6.1f  %s\n",
                    key.c_str(), wall.min(), wall.median(), own.min(), own.median(),
                    met ? "ok" : (own.median() <= 50 ? "OVER (own time within 50 ms)" : "OVER"));
    }
    return 0;
}
