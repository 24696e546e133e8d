/*
 * Picks a text by exact language code, so "de-AT" gets the fallback's text, not the German one.
 */
#include "core/text/texts.h"

QString Texts::in(const QString& lang, Fallback fallback) const {
    if (lang == QLatin1String("tr")) {
        return tr;
    }
    if (lang == QLatin1String("de")) {
        return de.isEmpty() ? en : de;
    }
    if (lang == QLatin1String("en")) {
        return en;
    }
    return fallback == Fallback::turkish ? tr : en;
}
