#pragma once

#include <QString>

#include <optional>

// The choosers that pick one of the three texts a compute writes for each language.
namespace calc_text {

// "tr" -> Turkish, "de" -> German, any other code -> English.
QString chooseEnglishFallback(const QString& lang, const QString& de, const QString& en,
                              const QString& tr);

// "de" -> German, "en" -> English, any other code -> Turkish.
QString chooseTurkishFallback(const QString& lang, const QString& de, const QString& en,
                              const QString& tr);

// "tr" -> Turkish, "de" -> the German text, or the English one when no German is given, any
// other code -> English.
QString chooseGermanOptional(const QString& lang, const QString& en, const QString& tr,
                             const std::optional<QString>& de = std::nullopt);

} // namespace calc_text
