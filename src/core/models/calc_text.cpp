/*
 * Picks one of three ready-made texts by comparing the language code exactly and case-sensitively,
 * so "DE" takes the fallback branch just like an unknown code.
 */
#include "core/models/calc_text.h"

namespace calc_text {

QString chooseEnglishFallback(const QString& lang, const QString& de, const QString& en,
                              const QString& tr) {
    if (lang == QLatin1String("tr")) {
        return tr;
    }
    if (lang == QLatin1String("de")) {
        return de;
    }
    return en;
}

QString chooseTurkishFallback(const QString& lang, const QString& de, const QString& en,
                              const QString& tr) {
    if (lang == QLatin1String("de")) {
        return de;
    }
    if (lang == QLatin1String("en")) {
        return en;
    }
    return tr;
}

// The argument order differs from the two choosers above: English, Turkish, then German. Swapped
// texts would still compile, since they share one type.
QString chooseGermanOptional(const QString& lang, const QString& en, const QString& tr,
                             const std::optional<QString>& de) {
    if (lang == QLatin1String("tr")) {
        return tr;
    }
    if (lang == QLatin1String("de")) {
        return de.value_or(en);
    }
    return en;
}

} // namespace calc_text
