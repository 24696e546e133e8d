// corvell_publish: checks a content folder and publishes it to a PocketBase back end.
//
//   corvell_publish --url https://127.0.0.1:8443 --ca ca.crt --admin-email E
//                   --admin-password-file F --content DIR [--collection NAME] [--unchecked]
//   corvell_publish --check --content DIR       only reads and checks the folder
//   corvell_publish --reply-cap                  prints the application's cap on one answer
//                                                (bytes): no chunk's record may exceed it
//
// Prints the published keys and checksums; exits non-zero with a message on any failure.
#include "publisher.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <stdexcept>

namespace {

// The whole file is read and whitespace at both ends is stripped, so the newline an editor leaves
// at the end does not become part of the password. A password that itself begins or ends with a
// space cannot be given this way.
QByteArray readSecret(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw std::runtime_error("Cannot read the password file " + path.toStdString());
    }
    return file.readAll().trimmed();
}

} // namespace

int main(int argc, char** argv) {
    // Must exist before publishContentFolder runs, because that call uses a QNetworkAccessManager
    // and a QEventLoop.
    QCoreApplication app(argc, argv);
    QCommandLineParser options;
    options.addHelpOption();
    const QCommandLineOption url(QStringLiteral("url"), QStringLiteral("Back-end base address."),
                                 QStringLiteral("url"));
    const QCommandLineOption ca(QStringLiteral("ca"),
                                QStringLiteral("Certificate authority of the front (PEM)."),
                                QStringLiteral("file"));
    const QCommandLineOption email(QStringLiteral("admin-email"), QStringLiteral("Admin account."),
                                   QStringLiteral("email"));
    const QCommandLineOption password(QStringLiteral("admin-password-file"),
                                      QStringLiteral("File holding the admin password."),
                                      QStringLiteral("file"));
    const QCommandLineOption content(QStringLiteral("content"), QStringLiteral("Content folder."),
                                     QStringLiteral("dir"));
    const QCommandLineOption collection(QStringLiteral("collection"),
                                        QStringLiteral("Collection (content_bundles)."),
                                        QStringLiteral("name"), QStringLiteral("content_bundles"));
    const QCommandLineOption unchecked(QStringLiteral("unchecked"),
                                       QStringLiteral("Publish even when links do not resolve."));
    const QCommandLineOption check(QStringLiteral("check"),
                                   QStringLiteral("Only read and check the folder."));
    const QCommandLineOption cap(QStringLiteral("reply-cap"),
                                 QStringLiteral("Print the application's cap on one answer of "
                                                "the back end, in bytes, and end."));
    options.addOptions({url, ca, email, password, content, collection, unchecked, check, cap});
    // Ends the process by itself on --help or an unknown option, so the code below sees only
    // options declared above.
    options.process(app);
    // Handled before --content is demanded, so the option works alone and standard output holds
    // nothing but the number.
    if (options.isSet(cap)) {
        std::printf("%lld\n", static_cast<long long>(replyCap()));
        return 0;
    }

    try {
        if (!options.isSet(content)) {
            throw std::runtime_error("--content is required");
        }
        // The folder is read and checked in full before the password file is opened or a request
        // is made; a bad folder therefore changes nothing on the back end.
        const ContentFolder folder =
            readContentFolder(options.value(content), options.isSet(unchecked));
        // Printed in both modes and before the upload, required chunks first. These lines show
        // what was read; only the closing "published" line shows that the upload went through.
        for (const auto* chunks : {&folder.required, &folder.optional}) {
            for (const PublishedChunk& chunk : *chunks) {
                std::printf("%s %s\n", qPrintable(chunk.key), qPrintable(chunk.checksum));
            }
        }
        if (options.isSet(check)) {
            return 0;
        }
        PublishTarget target;
        target.baseUrl = QUrl(options.value(url), QUrl::StrictMode);
        // Also catches a missing or malformed --url, since both leave an empty scheme. The check
        // comes first because the opening request carries the admin password in its body.
        if (target.baseUrl.scheme() != QLatin1String("https")) {
            throw std::runtime_error("--url must be an https address");
        }
        target.collection = options.value(collection);
        target.adminEmail = options.value(email);
        // Without --admin-password-file the path is empty, the open fails and the run ends here
        // with an error.
        target.adminPassword = QString::fromUtf8(readSecret(options.value(password)));
        if (options.isSet(ca)) {
            QFile file(options.value(ca));
            if (!file.open(QIODevice::ReadOnly)) {
                throw std::runtime_error("Cannot read " + options.value(ca).toStdString());
            }
            // A PEM file may hold several certificates, and all of them are taken. They are added
            // to the default authorities, not put in their place.
            target.extraCaCertificates = QSslCertificate::fromData(file.readAll(), QSsl::Pem);
        }
        publishContentFolder(target, folder);
        // Counts chunks, not records: 12 required and 3 optional chunks print 15, although the
        // manifest and the market index make 17 records.
        std::printf("published %lld chunks to %s\n",
                    static_cast<long long>(folder.required.size() + folder.optional.size()),
                    qPrintable(target.collection));
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "corvell_publish: %s\n", error.what());
        return 1;
    }
}
