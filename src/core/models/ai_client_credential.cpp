/*
 * Builds a credential from two optional texts, or gives none when either fails its check. Each
 * text is trimmed first, then tested for exact length and allowed characters, and the private
 * constructor is reached after both have passed.
 */
#include "core/models/ai_client_credential.h"

#include "core/text/text_rules.h"

#include <algorithm>

namespace {

// Compares with the ASCII ranges instead of asking Unicode, so letters such as "ç" and digits of
// other scripts are refused.
bool isLowerOrDigit(QChar c) {
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
           (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
}

bool isLetterOrDigit(QChar c) {
    return isLowerOrDigit(c) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

} // namespace

std::optional<AiClientCredential>
AiClientCredential::tryParse(const std::optional<QString>& clientId,
                             const std::optional<QString>& clientSecret) {
    QString id = text_rules::trimBlank(clientId.value_or(QString()));
    QString secret = text_rules::trimBlank(clientSecret.value_or(QString()));
    if (id.size() != clientIdLength || !std::all_of(id.cbegin(), id.cend(), isLowerOrDigit)) {
        return std::nullopt;
    }
    if (secret.size() != clientSecretLength ||
        !std::all_of(secret.cbegin(), secret.cend(), isLetterOrDigit)) {
        return std::nullopt;
    }
    return AiClientCredential(std::move(id), std::move(secret));
}
