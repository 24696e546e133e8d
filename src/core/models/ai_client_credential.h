#pragma once

#include <QString>

#include <optional>

// The client id and secret that the routing endpoint of the back end asks for. A credential
// exists only in the checked form that tryParse gives.
//
// The secret is a credential: never log it, show it, or write it anywhere but the request
// header it is meant for.
class AiClientCredential {
public:
    static constexpr qsizetype clientIdLength = 15;
    static constexpr qsizetype clientSecretLength = 48;

    // Both texts trimmed (a missing one counts as empty). The id must be exactly 15 characters
    // of "a"-"z" and "0"-"9", the secret exactly 48 of "A"-"Z", "a"-"z" and "0"-"9"; otherwise
    // there is no credential.
    static std::optional<AiClientCredential> tryParse(const std::optional<QString>& clientId,
                                                      const std::optional<QString>& clientSecret);

    const QString& clientId() const { return m_clientId; }
    const QString& clientSecret() const { return m_clientSecret; }

private:
    AiClientCredential(QString clientId, QString clientSecret)
        : m_clientId(std::move(clientId)), m_clientSecret(std::move(clientSecret)) {}

    QString m_clientId;
    QString m_clientSecret;
};
