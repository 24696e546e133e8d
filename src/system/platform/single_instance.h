#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;
class QLockFile;

// One application per data folder. Two processes on one folder would each download, prune and
// point the content cache at their own files, so a later start on a folder that a running
// process holds does not run beside it: it asks that process to bring its window forward and
// ends.
//
// The folder is held by a lock file in it ("instance.lock": the holder's process id, host and
// program name). A lock whose holder no longer runs on this host (a killed process) is taken
// over; one whose holder could not even write its name (killed while making it) is taken over
// once it is a few seconds old. The holder listens on a local socket named after the folder's
// real path (open to this user only), where a later start sends "show" and waits for "shown".
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Outcome {
        // This process holds the folder; it listens for later starts.
        holder,
        // Another process holds the folder and brought its window forward.
        handedOver,
        // Another process holds the folder but did not answer in time (it may hang, or run on
        // another host sharing the folder).
        noAnswer,
    };

    struct Claim {
        Outcome outcome = Outcome::holder;
        // Set for the holder only.
        std::unique_ptr<SingleInstance> instance;
        // Why the guard could not be set up fully (the lock or the socket could not be made),
        // in English for the terminal; the holder then runs without it. Empty when all went well.
        QString warning;
    };

    // Claims `dataFolder` (made when missing) for this process, or hands over to the process that
    // holds it. Waits at most `answerTimeoutMs` for a holder that is still starting or busy.
    // Call it once the application object exists and before anything reads the folder.
    static Claim claim(const QString& dataFolder, int answerTimeoutMs = 30000);

    // The socket name of a data folder: "corvell-" and 32 hexadecimal digits of the SHA-256 of
    // its real path (its clean absolute path while it does not exist).
    static QString socketName(const QString& dataFolder);
    static QString lockFileName() { return QStringLiteral("instance.lock"); }

    ~SingleInstance() override;

Q_SIGNALS:
    // A later start on the same folder asked for the window.
    void showRequested();

private:
    SingleInstance(std::unique_ptr<QLockFile> lock, QString socketName);
    bool listen(QString* error);
    void answer();

    std::unique_ptr<QLockFile> m_lock;
    QString m_socketName;
    QLocalServer* m_server = nullptr;
};
