#pragma once

#include <QString>

// One text in the three languages, written with named fields so that no argument order can be
// mixed up: Texts{.en = "Result", .tr = "Sonuç", .de = "Ergebnis"}.in(lang).
//
// "tr" gives the Turkish text, "de" the German one (the English one when no German is given),
// "en" the English one; any other code gives the fallback's text: English unless the caller
// asks for Turkish.
struct Texts {
    enum class Fallback { english, turkish };

    QString en;
    QString tr;
    QString de = {}; // may be left out: the English text stands in

    QString in(const QString& lang, Fallback fallback = Fallback::english) const;
};
