#pragma once

#include <QCoro/QCoroTask>

#include <QObject>
#include <QPointer>

#include <cstdio>

class CorvellApp;
class QTimer;
class QWidget;
class StateContainer;

// What a start showed, printed for the end-to-end test and the start-up benchmark
// (--report-start). Nothing on screen changes until the home screen has been drawn; then it
// waits for the syncs of the start to end and the search and market indexes to be built,
// watches the interface thread a moment longer, opens the drug list and, once that has been
// drawn, prints, one item a line:
//
//   home-drawn-ns=<steady clock, nanoseconds>   when the home screen had been drawn first
//   settled-ns=<steady clock, nanoseconds>      when the whole catalog (market catalogue
//                                               included), its syncs and indexes were done
//   longest-stall-ms=<ms>                       the longest the interface thread did not turn
//                                               its event loop from home drawn until a quiet
//                                               moment after settling (a 5 ms ticker), as a
//                                               clock on the wall sees it
//   longest-stall-own-ms=<ms>                   the same gap counted in the thread's own
//                                               processor time (what it worked itself)
//   rss-kib=<KiB> peak-rss-kib=<KiB>            resident memory then, and its peak so far
//   content-version=<version>|none              the content in use
//   sync-error=<code>|none                      the last sync's failure, by code name
//   cache-unreadable=yes|no                     the cache could not be read at the start
//   market-products=<count>                     the market products of the catalog in use
//   market-damaged=yes|no                       the installed market catalogue is left out,
//                                               damaged
//   drugs=<count>                               the rows of the drug list
//   drug=<id><TAB><name>                        each row, in the order shown
//   end
//
// and quits the application with status 0. The steady clock is the system's monotonic clock,
// so a parent process can subtract its own reading taken before the start.
class StartReport : public QObject {
    Q_OBJECT
public:
    StartReport(StateContainer& container, CorvellApp& window, std::FILE* out,
                QObject* parent = nullptr);
    ~StartReport() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Stage { waitingForHome, waitingForSyncs, waitingForDrugs, done };

    void homeDrawn();
    QCoro::Task<> afterSyncs();
    void tick();
    void drugsDrawn(QWidget* screen);
    void print(const QString& line);

    StateContainer& m_container;
    QPointer<CorvellApp> m_window;
    std::FILE* m_out;
    Stage m_stage = Stage::waitingForHome;
    QTimer* m_ticker = nullptr;
    long long m_lastTickNs = 0;
    long long m_longestGapNs = 0;
    long long m_lastTickCpuNs = 0;
    long long m_longestOwnNs = 0;
};
