#pragma once

#include <QLocalSocket>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QLocalServer;
class QLockFile;

// One application per data folder. Two processes on one folder would each download, prune and
// point the content cache at their own files, so a later start on a folder that a running
// process holds does not run beside it: it asks that process to bring its window forward and
// ends.
//
// The folder is held by a lock file in it ("instance.lock": the holder's process id, host and
// program name), which the holder keeps open and locked by the system while it runs. The holder
// listens on a local socket named after the folder's real path (open to this user only), where a
// later start sends "show" (with the starter's activation token, where it has one) and waits for
// "shown". It listens in the user's runtime folder where there is one (XDG_RUNTIME_DIR, which a
// cleaner of the temporary folder does not touch), and in the temporary folder as well, where
// every later start asks, whatever runtime folder its own environment names (none, in a su shell
// or from cron). A start asks only at a socket of this user's (never through a link) in a folder
// no other user can change. A holder whose socket path no longer holds its own socket (removed,
// or a file, a link or another socket put in its place) listens there again at once. When
// nothing listens, the lock is taken over whatever host or process it names (a home restored
// from a backup, a host renamed after a crash, a copied data folder), unless a running process
// still holds its system lock (it is starting, or hangs before it listens); a lock file whose
// holder could not even write its name is left alone for a few seconds, as its maker may still
// be writing it.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Outcome {
        // This process holds the folder; it listens for later starts.
        holder,
        // Another process holds the folder and brought its window forward.
        handedOver,
        // Another process holds the folder but did not answer in time (it may be stopped, hang,
        // or still be building its window).
        noAnswer,
    };

    struct Claim {
        Outcome outcome = Outcome::holder;
        // Set for the holder only.
        std::unique_ptr<SingleInstance> instance;
        // Why the guard could not be set up fully (the lock or the socket could not be made),
        // in English for the terminal; the holder then runs without it. Empty when all went well.
        // For noAnswer: who holds the folder, in English for the terminal.
        QString warning;
        // For noAnswer: the connection to the holder, its request sent, when one was made; the
        // holder may still answer on it (see whenShown).
        std::unique_ptr<QLocalSocket> pending;
        // For noAnswer: the folder and token the claim was made with, for whenShown to ask again.
        QString dataFolder;
        QString activationToken;
    };

    // How long a later start waits for the holder's answer: a few seconds, for a holder that
    // is busy a moment; one that does not answer by then is stopped, hangs or is slow to start.
    static constexpr int defaultAnswerTimeoutMs = 4000;

    // Claims `dataFolder` (made when missing) for this process, or hands over to the process that
    // holds it. Waits at most `answerTimeoutMs` for a holder that is still starting or busy.
    // `activationToken` (the starter's XDG_ACTIVATION_TOKEN, where it has one) goes to the
    // holder, which needs it on Wayland to bring its window forward.
    // Call it once the application object exists and before anything reads the folder.
    static Claim claim(const QString& dataFolder, int answerTimeoutMs = defaultAnswerTimeoutMs,
                       const QString& activationToken = {});

    // Keeps asking the holder of a claim that ended in noAnswer to show its window, without
    // blocking `context`'s thread, and calls `shown` there once it answered "shown": on the
    // connection the claim left pending, and over a new connection whenever there is none (the
    // holder was still starting, its socket was gone, or it closed without an answer), one at a
    // time, a little later each time up to a try every two seconds. Ends when `context` goes.
    static void whenShown(Claim& claim, QObject* context, std::function<void()> shown);

    // The socket of a data folder: "corvell-" and 32 hexadecimal digits of the SHA-256 of its
    // real path (its clean absolute path while it does not exist), in the user's runtime folder
    // when XDG_RUNTIME_DIR names one that is this user's alone and the path fits a socket's;
    // else the bare name, which the toolkit places in the temporary folder.
    static QString socketName(const QString& dataFolder);
    // Every socket path the holder of a data folder listens on and a later start asks at, in the
    // order asked: the one in the runtime folder (as socketName), then the one in the temporary
    // folder (when no other user can change that folder).
    static QStringList socketPaths(const QString& dataFolder);
    static QString lockFileName() { return QStringLiteral("instance.lock"); }

    ~SingleInstance() override;

Q_SIGNALS:
    // A later start on the same folder asked for the window; `activationToken` is the one it
    // sent (empty when it had none): set as XDG_ACTIVATION_TOKEN before the window is activated,
    // it allows the raise on Wayland.
    void showRequested(const QString& activationToken);

private:
    class Listener;

    SingleInstance(std::unique_ptr<QLockFile> lock, const QStringList& socketPaths);
    // Listens on every socket path; why one cannot be listened on, or empty.
    QString listen();
    void answer(QLocalServer* server);

    std::unique_ptr<QLockFile> m_lock;
    // After the lock: the sockets close before the lock is given up.
    std::vector<std::unique_ptr<Listener>> m_listeners;
};
