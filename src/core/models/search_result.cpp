#include "core/models/search_result.h"

#include "core/data/drug_search.h"

namespace {

// 0 for Turkish (and every code other than "en" and "de"), 1 for English, 2 for German.
int languageSlot(const QString& lang) {
    if (lang == QLatin1String("en")) {
        return 1;
    }
    if (lang == QLatin1String("de")) {
        return 2;
    }
    return 0;
}

} // namespace

const QString& LanguageTexts::forLanguage(const QString& lang) const {
    switch (languageSlot(lang)) {
    case 1:
        return en;
    case 2:
        return de;
    default:
        return tr;
    }
}

SearchIndexEntry::SearchIndexEntry(QString id, SearchResultType type, QString route,
                                   LanguageTexts titles, LanguageTexts subtitles, QString icon,
                                   quint32 iconColor, QByteArray blob, QStringList brandNames)
    : d(std::make_shared<Body>(Body{std::move(id),
                                    type,
                                    std::move(route),
                                    std::move(titles),
                                    std::move(subtitles),
                                    std::move(icon),
                                    iconColor,
                                    std::move(blob),
                                    std::move(brandNames),
                                    {}})) {}

const QString& SearchIndexEntry::title(const QString& lang) const {
    return d->titles.forLanguage(lang);
}

const QString& SearchIndexEntry::subtitle(const QString& lang) const {
    return d->subtitles.forLanguage(lang);
}

SearchIndexEntry::Body::Folded& SearchIndexEntry::folded() const {
    if (!d->folded) {
        d->folded = std::make_unique<Body::Folded>();
    }
    return *d->folded;
}

const QByteArray& SearchIndexEntry::normalizedTitle(const QString& lang) const {
    std::optional<QByteArray>& cached = folded().titles[languageSlot(lang)];
    if (!cached) {
        cached = drug_search::normalizeDrugSearchTextLatin1(title(lang));
    }
    return *cached;
}

const QByteArray& SearchIndexEntry::normalizedSubtitle(const QString& lang) const {
    std::optional<QByteArray>& cached = folded().subtitles[languageSlot(lang)];
    if (!cached) {
        cached = drug_search::normalizeDrugSearchTextLatin1(subtitle(lang));
    }
    return *cached;
}

const SearchResultGroups& SearchResultGroups::empty() {
    static const SearchResultGroups none;
    return none;
}
