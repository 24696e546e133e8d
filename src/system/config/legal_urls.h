#pragma once

#include <QString>
#include <QUrl>

// Addresses of the deployment that the interface opens.
namespace legal_urls {

// The https address of the privacy-policy page, parsed once.
const QUrl& privacyPolicyUri();

// The mail address that receives feedback, and the subject of such mails.
QString feedbackEmail();
QString feedbackSubject();
// "mailto:<feedback address>?subject=<feedback subject>", parsed once.
const QUrl& feedbackMailUri();

// The product's web site.
const QUrl& websiteUri();

} // namespace legal_urls
