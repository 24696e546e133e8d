/*
 * Turns the command line into launch options or one error message. The loop only collects the
 * developer options' values; how they combine is checked after it, so their order does not matter.
 * A back-end override starts as a copy of the build's settings, with the address and extra
 * authorities replaced. It is stored only once every check has passed, so a result with an error
 * holds no override.
 */
#include "system/config/launch_options.h"

#include <QFile>
#include <QSslCertificate>
#include <QUrl>

namespace {

const QString reportStartOption = QStringLiteral("--report-start");
const QString contentUrlOption = QStringLiteral("--developer-content-url");
const QString contentCaOption = QStringLiteral("--developer-content-ca");
const QString noBackendOption = QStringLiteral("--developer-no-content-backend");

// An https address with a host and nothing that could smuggle another one in (credentials,
// query, fragment); the same rule as the build setting's.
bool isUsableBaseUrl(const QString& text) {
    const QUrl url(text, QUrl::StrictMode);
    // QUrl reports user info only in its proper place, so the raw text is searched as well: an "@"
    // anywhere, even in the path, or a backslash refuses the address.
    return url.isValid() && url.scheme() == QStringLiteral("https") && !url.host().isEmpty() &&
           url.userInfo().isEmpty() && !url.hasQuery() && !url.hasFragment() &&
           !text.contains(u'@') && !text.contains(u'\\');
}

QString developerOnly(const QString& option) {
    return option + QStringLiteral(" is accepted only by a developer build (CMake option "
                                   "CORVELL_DEVELOPER_OPTIONS).");
}

} // namespace

LaunchOptionsResult parseLaunchOptions(const QStringList& arguments, bool developerBuild,
                                       const RemoteConfigSettings& build) {
    LaunchOptionsResult result;
    std::optional<QString> url;
    std::optional<QString> caFile;
    bool noBackend = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (argument == reportStartOption) {
            result.options.reportStart = true;
            continue;
        }
        if (argument == noBackendOption) {
            if (!developerBuild) {
                result.error = developerOnly(argument);
                return result;
            }
            noBackend = true;
            continue;
        }
        // Points at the variable the option fills, so both value options share the checks below
        // for build kind, missing value and repetition.
        std::optional<QString>* slot = nullptr;
        QString name = argument;
        QString value;
        bool hasValue = false;
        // Splits at the first "=", so a value may itself contain "=": "--name=a=b" gives the value
        // "a=b".
        const qsizetype equals = argument.indexOf(u'=');
        if (argument.startsWith(QStringLiteral("--")) && equals > 0) {
            name = argument.left(equals);
            value = argument.mid(equals + 1);
            hasValue = true;
        }
        if (name == contentUrlOption) {
            slot = &url;
        } else if (name == contentCaOption) {
            slot = &caFile;
        } else {
            continue; // the toolkit's, or none of ours
        }
        if (!developerBuild) {
            result.error = developerOnly(name);
            return result;
        }
        if (!hasValue) {
            if (i + 1 >= arguments.size()) {
                result.error = name + QStringLiteral(" needs a value.");
                return result;
            }
            // Takes the next argument whatever it looks like, and advancing `i` keeps the loop
            // from reading it again as an option.
            value = arguments.at(++i);
        }
        // Tests whether a value was stored, not whether it has content, so an empty value also
        // counts as given.
        if (slot->has_value()) {
            result.error = name + QStringLiteral(" is given twice.");
            return result;
        }
        *slot = value;
    }
    if (noBackend) {
        if (url || caFile) {
            result.error = noBackendOption + QStringLiteral(" goes with no other back-end option.");
            return result;
        }
        RemoteConfigSettings settings = build;
        // An empty address means no back end. This differs from leaving contentBackend absent,
        // which keeps the build's settings.
        settings.baseUrl.clear();
        settings.extraCaCertificates.clear();
        result.options.contentBackend = std::move(settings);
        return result;
    }
    if (caFile && !url) {
        result.error = contentCaOption + QStringLiteral(" needs ") + contentUrlOption + u'.';
        return result;
    }
    // Without an address there is nothing to override, so contentBackend stays absent.
    if (!url) {
        return result;
    }
    if (!isUsableBaseUrl(*url)) {
        result.error = contentUrlOption + QStringLiteral(" must be an https:// address with a "
                                                         "host, without credentials, query or "
                                                         "fragment.");
        return result;
    }
    RemoteConfigSettings settings = build;
    settings.baseUrl = *url;
    // Cleared even when no file is given, so that the build's extra authority does not carry over
    // to the other address.
    settings.extraCaCertificates.clear();
    if (caFile) {
        QFile file(*caFile);
        if (!file.open(QIODevice::ReadOnly)) {
            result.error = contentCaOption + QStringLiteral(": cannot read ") + *caFile + u'.';
            return result;
        }
        const QList<QSslCertificate> certificates =
            QSslCertificate::fromData(file.readAll(), QSsl::Pem);
        // Unusable content shows only as an empty list, so this is where a readable file without
        // certificates is refused.
        if (certificates.isEmpty()) {
            result.error = contentCaOption + QStringLiteral(": ") + *caFile +
                           QStringLiteral(" holds no PEM certificate.");
            return result;
        }
        settings.extraCaCertificates = certificates;
    }
    result.options.contentBackend = std::move(settings);
    return result;
}
