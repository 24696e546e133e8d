#pragma once

#include <QCoro/QCoroTask>

#include <QObject>
#include <QPointer>

#include <cstdio>

class CorvellApp;
class QWidget;
class StateContainer;

// What a start showed, printed for the end-to-end test and the start-up benchmark
// (--report-start). Nothing on screen changes until the home screen has been drawn; then it
// waits for the syncs of the start to end, opens the drug list and, once that has been drawn,
// prints, one item a line:
//
//   home-drawn-ns=<steady clock, nanoseconds>   when the home screen had been drawn first
//   content-version=<version>|none              the content in use
//   sync-error=<code>|none                      the last sync's failure, by code name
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
    void drugsDrawn(QWidget* screen);
    void print(const QString& line);

    StateContainer& m_container;
    QPointer<CorvellApp> m_window;
    std::FILE* m_out;
    Stage m_stage = Stage::waitingForHome;
};
