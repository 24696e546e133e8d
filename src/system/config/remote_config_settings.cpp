/*
 * Turns the compiled-in UTF-8 texts into one shared settings object on first use, then derives
 * from such an object whether AI routing is on and how the HTTP client is set up.
 */
#include "system/config/remote_config_settings.h"

#include "core/text/text_rules.h"
#include "system/config/remote_config_build.h"

const RemoteConfigSettings& RemoteConfigSettings::fromBuild() {
    static const RemoteConfigSettings settings = [] {
        RemoteConfigSettings made;
        made.baseUrl = QString::fromUtf8(remote_config_build::baseUrl);
        made.aiRouteSwitch = QString::fromUtf8(remote_config_build::aiRouteSwitch);
        made.aiClientId = QString::fromUtf8(remote_config_build::aiClientId);
        made.aiClientSecret = QString::fromUtf8(remote_config_build::aiClientSecret);
        const QByteArray pem(remote_config_build::contentCaPem);
        // Without PEM text the list stays empty, and the HTTP client then adds no authorities to
        // the system's.
        if (!pem.isEmpty()) {
            made.extraCaCertificates = QSslCertificate::fromData(pem, QSsl::Pem);
        }
        return made;
    }();
    return settings;
}

bool RemoteConfigSettings::isAiRouteConfigured() const {
    // The path has a non-blank default that fromBuild keeps, so for the build's settings the base
    // address and the switch decide. The client credential is not looked at here.
    return !text_rules::isBlank(baseUrl) && !text_rules::isBlank(aiRoutePath) &&
           !text_rules::isBlank(aiRouteSwitch);
}

HttpClientOptions RemoteConfigSettings::httpClientOptions(int connectionTimeoutMs) const {
    HttpClientOptions options;
    // The client also uses this as the stall limit of requests that set none.
    options.connectionTimeoutMs = connectionTimeoutMs;
    options.extraCaCertificates = extraCaCertificates;
    return options;
}
