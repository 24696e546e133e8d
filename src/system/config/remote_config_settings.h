#pragma once

#include "system/platform/http_client.h"

#include <QList>
#include <QSslCertificate>
#include <QString>

// The back end's settings. The application's own values are settings of the build (CMake
// options, see the README), read through fromBuild(); there is no configuration file and no
// environment variable. Tests make their own values (a local server's address and authority, a
// test credential).
//
// The client secret is a credential: never log it, show it, or write it anywhere.
struct RemoteConfigSettings {
    static inline const QString defaultAiRoutePath = QStringLiteral("/api/ai/route");

    // The back end's https origin or base path (CORVELL_CONTENT_BASE_URL), for the content
    // records and the AI routing endpoint alike.
    QString baseUrl;
    // The path of the AI routing endpoint under the base address.
    QString aiRoutePath = defaultAiRoutePath;
    // Remote AI routing is switched on only when this is not blank (CORVELL_AI_ROUTE_SWITCH,
    // empty by default).
    QString aiRouteSwitch;
    // The AI client credential (CORVELL_AI_CLIENT_ID, CORVELL_AI_CLIENT_SECRET), empty by
    // default; checked by AiClientCredential::tryParse before any use.
    QString aiClientId;
    QString aiClientSecret;
    // Certificate authorities trusted for the back end besides the system's
    // (CORVELL_CONTENT_CA_FILE, for a private back end): the only way the application trusts
    // anything more.
    QList<QSslCertificate> extraCaCertificates;

    // The values compiled into this build, read once.
    static const RemoteConfigSettings& fromBuild();

    // True only when the base address, the routing path and the switch are all non-blank after
    // trimming. False with the default build settings: every triage answer is then local and
    // nothing is sent.
    bool isAiRouteConfigured() const;

    // Options for an HTTP client of the back end: the extra authorities and the given
    // connection time-out.
    HttpClientOptions httpClientOptions(int connectionTimeoutMs = 15000) const;
};
