#pragma once

#include "system/platform/http_client.h"

#include <QProcess>
#include <QString>
#include <QUrl>

#include <memory>

// The real back end for integration tests: scripts/backend (PocketBase behind nginx on
// 127.0.0.1, ports chosen at run time, an authority made for the run) started as a child
// process with its own temporary folder. It runs until stop() or the helper goes away; the
// script also stops everything when the test process dies, because its standard input closes.
class RealBackend {
public:
    RealBackend() = default;
    RealBackend(const RealBackend&) = delete;
    RealBackend& operator=(const RealBackend&) = delete;
    ~RealBackend();

    // Starts the back end with `contentDir` published; false (and a test failure) when it is not
    // ready within `timeoutMs`.
    bool start(const QString& contentDir, int timeoutMs = 120000);
    void stop();

    // Publishes a content folder to `collection` (made when missing); false on failure.
    bool publish(const QString& contentDir, const QString& collection, bool unchecked = false);
    // The same for a publish that may fail: its exit code (-1 when it did not end) and what it
    // wrote to standard error.
    struct PublishRun {
        int exitCode = -1;
        QString log;
    };
    PublishRun runPublish(const QString& contentDir, const QString& collection,
                          bool unchecked = false);

    const QUrl& baseUrl() const { return m_baseUrl; }
    // The PEM file of the back end's authority.
    const QString& caPath() const { return m_caPath; }
    // Client options that trust the back end's authority (and nothing else beyond the system's).
    HttpClientOptions trust() const;

    // The sample content of the repository.
    static QString sampleContentDir();

private:
    std::unique_ptr<QProcess> m_process;
    QString m_workDir;
    QUrl m_baseUrl;
    QString m_caPath;
    QByteArray m_log;
};
