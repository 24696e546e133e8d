/*
 * Runs the backend script as a child bash process and talks to it through its pipes: start() reads
 * the address and the certificate path from its standard output, and stop() ends it by closing its
 * input. Publishing is a second, short-lived run of the same script on the same work folder, so
 * start() has to come first. The certificate path that start() stores is also what trust() reads.
 */
#include "support/real_backend.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QSslCertificate>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString script() {
    return QStringLiteral(CORVELL_SOURCE_DIR "/scripts/backend");
}

} // namespace

RealBackend::~RealBackend() {
    stop();
}

QString RealBackend::sampleContentDir() {
    return QStringLiteral(CORVELL_SOURCE_DIR "/content/sample");
}

bool RealBackend::start(const QString& contentDir, int timeoutMs) {
    stop();
    static QTemporaryDir workRoot; // one per test process, removed at its end
    // The time in milliseconds names a new folder for a later start under the shared root, apart
    // from the one used before.
    m_workDir =
        workRoot.filePath(QStringLiteral("backend-%1").arg(QDateTime::currentMSecsSinceEpoch()));
    m_process = std::make_unique<QProcess>();
    m_process->setProcessChannelMode(QProcess::SeparateChannels);
    m_process->start(QStringLiteral("bash"),
                     {script(), QStringLiteral("--content"), contentDir, QStringLiteral("--work"),
                      m_workDir, QStringLiteral("--build"), QStringLiteral(CORVELL_BUILD_DIR),
                      QStringLiteral("--publisher"), QStringLiteral(CORVELL_PUBLISHER)});
    QDeadlineTimer deadline(timeoutMs);
    QByteArray out;
    while (!deadline.hasExpired()) {
        // A false result means either 200 ms without output or a child that has ended; only the
        // second ends the wait early.
        if (!m_process->waitForReadyRead(200) && m_process->state() == QProcess::NotRunning) {
            break;
        }
        // A read may stop in the middle of a line, so the output is gathered and searched again as
        // a whole.
        out += m_process->readAllStandardOutput();
        m_log += m_process->readAllStandardError();
        // Only a full line "ready" counts, not a line that merely ends with the word. The settings
        // are parsed at that moment, so the script has to print them before it.
        if (out.contains("\nready\n") || out.startsWith("ready\n")) {
            for (const QByteArray& line : out.split('\n')) {
                if (line.startsWith("base-url=")) {
                    m_baseUrl = QUrl(QString::fromUtf8(line.mid(9)));
                } else if (line.startsWith("ca-cert=")) {
                    m_caPath = QString::fromUtf8(line.mid(8));
                }
            }
            return m_baseUrl.isValid() && !m_caPath.isEmpty();
        }
    }
    // Collects what the script wrote after the last read, so that the failure message shows its
    // final errors.
    m_log += m_process->readAllStandardError();
    ADD_FAILURE() << "scripts/backend did not get ready:\n" << m_log.toStdString();
    stop();
    return false;
}

void RealBackend::stop() {
    if (!m_process) {
        return;
    }
    if (m_process->state() != QProcess::NotRunning) {
        m_process->closeWriteChannel(); // the script ends when its input closes
        // Each step is harsher than the last: 20 s to end by itself, 5 s after terminate(), 5 s
        // after kill(), about 30 s at worst.
        if (!m_process->waitForFinished(20000)) {
            m_process->terminate();
            if (!m_process->waitForFinished(5000)) {
                m_process->kill();
                m_process->waitForFinished(5000);
            }
        }
    }
    // With the pointer empty, another stop() returns at once, so the destructor may follow an
    // explicit stop.
    m_process.reset();
}

RealBackend::PublishRun RealBackend::runPublish(const QString& contentDir,
                                                const QString& collection, bool unchecked) {
    QProcess publisher;
    QStringList arguments = {script(),
                             QStringLiteral("publish"),
                             QStringLiteral("--work"),
                             m_workDir,
                             QStringLiteral("--content"),
                             contentDir,
                             QStringLiteral("--collection"),
                             collection};
    if (unchecked) {
        arguments.append(QStringLiteral("--unchecked"));
    }
    publisher.start(QStringLiteral("bash"), arguments);
    // Publishing the largest generated content through the sanitizer-built publisher takes
    // minutes on a machine whose cores are all busy.
    constexpr int limitMs = 600000;
    PublishRun run;
    if (!publisher.waitForFinished(limitMs)) {
        run.log = QStringLiteral("did not end within %1 s:\n").arg(limitMs / 1000) +
                  QString::fromUtf8(publisher.readAllStandardError());
        publisher.kill();
        publisher.waitForFinished(5000);
        return run;
    }
    run.log = QString::fromUtf8(publisher.readAllStandardError());
    // A crashed publisher has no meaningful exit code; -1 keeps it from passing for success.
    run.exitCode = publisher.exitStatus() == QProcess::NormalExit ? publisher.exitCode() : -1;
    return run;
}

bool RealBackend::publish(const QString& contentDir, const QString& collection, bool unchecked) {
    const PublishRun run = runPublish(contentDir, collection, unchecked);
    if (run.exitCode != 0) {
        ADD_FAILURE() << "publishing " << contentDir.toStdString() << " failed:\n"
                      << run.log.toStdString();
        return false;
    }
    return true;
}

HttpClientOptions RealBackend::trust() const {
    HttpClientOptions options;
    QFile file(m_caPath);
    if (file.open(QIODevice::ReadOnly)) {
        options.extraCaCertificates = QSslCertificate::fromData(file.readAll(), QSsl::Pem);
    }
    return options;
}
