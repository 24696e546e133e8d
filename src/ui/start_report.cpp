/*
 * Follows a start through paint events and a coroutine, and writes what it measured to the given
 * stream. An application-wide event filter moves m_stage forward: the first home paint starts a
 * ticker and afterSyncs(), which waits for the syncs and indexes, prints the timings and opens the
 * drug list; the first paint of that list leads to drugsDrawn(), which prints the content lines
 * and quits. The stages run strictly in that order, and paints that don't fit the current stage
 * are ignored.
 */
#include "ui/start_report.h"

#include "core/models/content_sync_status.h"
#include "system/providers/content_catalog_provider.h"
#include "system/providers/market_products_provider.h"
#include "system/providers/search_provider.h"
#include "ui/corvell_app.h"
#include "ui/router.h"
#include "ui/routing/routes.h"
#include "ui/screens/drug_reference_screen.h"
#include "ui/screens/home_screen.h"
#include "ui/widgets/drug_list_model.h"

#include <QApplication>
#include <QCoro/QCoroTimer>
#include <QEvent>
#include <QFile>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <ctime>

namespace {

long long steadyNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The processor time this thread has used, in nanoseconds.
long long threadCpuNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// A report line holds no line break or tab of its own.
QString oneLine(QString text) {
    text.replace(u'\n', u' ').replace(u'\r', u' ').replace(u'\t', u' ');
    return text;
}

// A line of /proc/self/status in KiB ("VmRSS:", "VmHWM:"); -1 where there is none.
long long statusKib(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field)) {
            // For "VmRSS:", a line such as "VmRSS:   51200 kB" loses its first six characters and
            // its blanks, leaving "51200 kB"; the part before the space gives 51200.
            return line.mid(qsizetype(qstrlen(field))).trimmed().split(' ').value(0).toLongLong();
        }
    }
    return -1;
}

} // namespace

StartReport::StartReport(StateContainer& container, CorvellApp& window, std::FILE* out,
                         QObject* parent)
    : QObject(parent), m_container(container), m_window(&window), m_out(out) {
    // Installed on the application, the filter sees the events of every widget, so it needs no
    // pointer to screens that don't exist yet.
    qApp->installEventFilter(this);
}

StartReport::~StartReport() = default;

bool StartReport::eventFilter(QObject* watched, QEvent* event) {
    // Each path returns false, so the watched widgets still get their events and paint as usual.
    if (event->type() != QEvent::Paint) {
        return false;
    }
    if (m_stage == Stage::waitingForHome && qobject_cast<HomeScreen*>(watched)) {
        // The stage moves on before the timer is queued; a second paint of the home screen would
        // otherwise start a second ticker and a second afterSyncs().
        m_stage = Stage::waitingForSyncs;
        // The paint event is handled once this returns; the clock is read after it.
        QTimer::singleShot(0, this, &StartReport::homeDrawn);
    } else if (m_stage == Stage::waitingForDrugs && qobject_cast<DrugReferenceScreen*>(watched)) {
        m_stage = Stage::done;
        // The screen may be deleted before the queued call runs. The pointer is then null, and
        // drugsDrawn() reports zero rows.
        QPointer<QWidget> screen(static_cast<QWidget*>(watched));
        QTimer::singleShot(0, this, [this, screen] { drugsDrawn(screen); });
    }
    return false;
}

void StartReport::homeDrawn() {
    print(QStringLiteral("home-drawn-ns=%1").arg(steadyNanoseconds()));
    m_lastTickNs = steadyNanoseconds();
    m_lastTickCpuNs = threadCpuNanoseconds();
    m_ticker = new QTimer(this);
    m_ticker->setTimerType(Qt::PreciseTimer);
    m_ticker->setInterval(5);
    connect(m_ticker, &QTimer::timeout, this, &StartReport::tick);
    m_ticker->start();
    afterSyncs();
}

// Measures from the previous tick, so the normal interval is part of each gap: an idle thread
// reports about 5 ms, not 0. Ticks at 100 ms and 140 ms give a gap of 40 ms; if the thread
// computed for 10 ms of that and waited for the rest, its own share is 10 ms.
void StartReport::tick() {
    const long long now = steadyNanoseconds();
    const long long cpu = threadCpuNanoseconds();
    m_longestGapNs = std::max(m_longestGapNs, now - m_lastTickNs);
    m_longestOwnNs = std::max(m_longestOwnNs, cpu - m_lastTickCpuNs);
    m_lastTickNs = now;
    m_lastTickCpuNs = cpu;
}

QCoro::Task<> StartReport::afterSyncs() {
    // The coroutine can resume after this object or the window is gone, so both are checked after
    // each wait, before any member is used.
    QPointer<StartReport> self(this);
    // Home may be drawn from the built-in content while the start still reads the cache: the
    // start has queued what follows its read once the catalog holder no longer loads.
    try {
        // A catalog that failed to load must not end the report: the error is dropped here, and
        // drugsDrawn() prints the sync status later.
        co_await m_container.get(contentCatalogProvider).future();
    } catch (...) {
    }
    if (!self || !m_window) {
        co_return;
    }
    co_await m_container.get(contentCatalogProvider).syncsSettled();
    if (!self || !m_window) {
        co_return;
    }
    // The indexes of the last catalog are built on workers after it is published.
    const auto building = [this] {
        return m_container.get(searchIndexProvider).isBuilding() ||
               m_container.get(marketProductIndexProvider).isBuilding();
    };
    // Polls every 5 ms, so the settled time can lag the end of the last build by about that much.
    while (building()) {
        co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        if (!self || !m_window) {
            co_return;
        }
    }
    print(QStringLiteral("settled-ns=%1").arg(steadyNanoseconds()));
    // A quiet moment after settling: what the publish set off (repaints, releases) runs in it.
    co_await QCoro::sleepFor(std::chrono::milliseconds(300));
    if (!self || !m_window) {
        co_return;
    }
    // One last tick by hand counts the gap still open since the last timeout, which stopping the
    // timer would lose.
    tick();
    m_ticker->stop();
    print(QStringLiteral("longest-stall-ms=%1").arg(double(m_longestGapNs) / 1e6, 0, 'f', 1));
    print(QStringLiteral("longest-stall-own-ms=%1").arg(double(m_longestOwnNs) / 1e6, 0, 'f', 1));
    print(QStringLiteral("rss-kib=%1 peak-rss-kib=%2")
              .arg(statusKib("VmRSS:"))
              .arg(statusKib("VmHWM:")));
    // Set before the route changes, so that the first paint of the drug list finds the stage it is
    // matched against.
    m_stage = Stage::waitingForDrugs;
    m_window->router().go(routes::drugs());
}

void StartReport::drugsDrawn(QWidget* screen) {
    qApp->removeEventFilter(this);
    const auto* drugs = qobject_cast<DrugReferenceScreen*>(screen);
    const ContentSyncStatus status = m_container.get(contentSyncStatusProvider).value();
    print(QStringLiteral("content-version=") +
          oneLine(status.contentVersion().value_or(QStringLiteral("none"))));
    print(QStringLiteral("sync-error=") + (status.errorCode()
                                               ? content_sync_error::name(*status.errorCode())
                                               : QStringLiteral("none")));
    print(QStringLiteral("cache-unreadable=") +
          (status.cacheFault() ? QStringLiteral("yes") : QStringLiteral("no")));
    const auto& catalog = m_container.get(contentCatalogProvider).state().value;
    // Both the stored value and the catalog it points to may be absent; either case counts as 0
    // products.
    print(QStringLiteral("market-products=%1")
              .arg(catalog && *catalog ? (*catalog)->marketProducts().size() : 0));
    print(QStringLiteral("market-damaged=") +
          (status.optionalContentDamage() ? QStringLiteral("yes") : QStringLiteral("no")));
    const int rows = drugs ? drugs->model().rowCount() : 0;
    print(QStringLiteral("drugs=%1").arg(rows));
    for (int row = 0; row < rows; ++row) {
        const QModelIndex index = drugs->model().index(row, 0);
        // The tab is added after oneLine() has cleaned both parts, so it is the only one in the
        // line and a reader can split on it.
        print(QStringLiteral("drug=") + oneLine(drugs->model().drugId(row)) + u'\t' +
              oneLine(drugs->model().data(index, Qt::DisplayRole).toString()));
    }
    print(QStringLiteral("end"));
    QApplication::quit();
}

void StartReport::print(const QString& line) {
    const QByteArray bytes = line.toUtf8() + '\n';
    // The length is counted in UTF-8 bytes, not characters. Flushing after each line lets a
    // process reading through a pipe see it at once, even if the application ends early.
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), m_out);
    std::fflush(m_out);
}
