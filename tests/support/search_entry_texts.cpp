/*
 * Flattens each index entry into one line, with "|" between fields and "," between brand names.
 * The lines keep the order of the index, so two lists are equal only when their entries also stand
 * in the same order.
 */
#include "support/search_entry_texts.h"

QStringList searchEntryTexts(const SearchIndex& index) {
    QStringList texts;
    for (const SearchIndexEntry& entry : index) {
        QString text = QString::number(int(entry.type())) + u'|' + entry.id() + u'|' +
                       entry.route() + u'|' + QString::fromLatin1(entry.blob()) + u'|' +
                       entry.brandNames().join(u',') + u'|' + entry.icon() + u'|' +
                       QString::number(entry.iconColor());
        for (const char* lang : {"tr", "en", "de"}) {
            const QString language = QString::fromLatin1(lang);
            text += u'|' + entry.title(language) + u'|' + entry.subtitle(language);
        }
        texts.append(text);
    }
    return texts;
}
