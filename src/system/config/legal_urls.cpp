/*
 * Builds the application's fixed web and mail addresses from Latin-1 constants. Each QUrl is a
 * function-local static, made on the first call and handed out by reference after that, while the
 * plain mail texts are made anew on each call.
 */
#include "system/config/legal_urls.h"

#include <QUrlQuery>

namespace legal_urls {

namespace {
const char* const privacyPolicyAddress = "https://corvell.app/privacy";
const char* const websiteAddress = "https://corvell.app";
const char* const feedbackAddress = "feedback@corvell.app";
const char* const feedbackMailSubject = "Corvell App Feedback";
} // namespace

const QUrl& privacyPolicyUri() {
    // StrictMode leaves the URL invalid if the constant is malformed, where the default mode would
    // try to correct it.
    static const QUrl url(QString::fromLatin1(privacyPolicyAddress), QUrl::StrictMode);
    return url;
}

QString feedbackEmail() {
    return QString::fromLatin1(feedbackAddress);
}

QString feedbackSubject() {
    return QString::fromLatin1(feedbackMailSubject);
}

const QUrl& feedbackMailUri() {
    static const QUrl url = [] {
        QUrl mail;
        mail.setScheme(QStringLiteral("mailto"));
        mail.setPath(feedbackEmail());
        QUrlQuery query;
        // Added as a query item, the subject has its spaces percent-encoded in the encoded link:
        // "Corvell%20App%20Feedback".
        query.addQueryItem(QStringLiteral("subject"), feedbackSubject());
        mail.setQuery(query);
        return mail;
    }();
    return url;
}

const QUrl& websiteUri() {
    static const QUrl url(QString::fromLatin1(websiteAddress), QUrl::StrictMode);
    return url;
}

} // namespace legal_urls
