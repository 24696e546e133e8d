#pragma once

// Plain, obviously correct forms of the search's text forms, index and ranking, written the
// slow way (one replace pass per rewrite row, the installed translation lookups, no caches), for
// the differential tests that hold the shipped ones to them.

#include "core/models/content_catalog.h"
#include "core/models/search_result.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace search_reference {

QString lowerCase(const QString& text);
QString fold(const QString& text);
QString rewrite(const QString& lowered);
QString normalize(const QString& text);

struct Entry {
    QString id;
    SearchResultType type;
    QString route;
    std::array<QString, 3> titles;    // tr, en, de
    std::array<QString, 3> subtitles; // tr, en, de
    QString blob;
    QStringList brandNames;
    // The texts of the search text joined by blanks, before normalising; filled by buildIndex.
    QString rawText = {};
    // fold() of the titles and subtitles, filled by buildIndex.
    std::array<QString, 3> foldedTitles = {};
    std::array<QString, 3> foldedSubtitles = {};
};

QList<Entry> buildIndex(const ContentCatalog& catalog);

struct Hit {
    QString id;
    int score;
    bool operator==(const Hit&) const = default;
};

struct Groups {
    std::array<QList<Hit>, 5> lists; // calculators, drugs, flowcharts, assistants, products
    std::array<int, 5> totals{};
    bool operator==(const Groups&) const = default;
};

Groups runSearch(const QList<Entry>& index, const QString& query,
                 std::optional<SearchResultType> filter, const QString& lang);

// The shipped groups in the same shape.
Groups shapeOf(const SearchResultGroups& groups);

} // namespace search_reference
