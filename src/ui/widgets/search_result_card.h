#pragma once

#include "core/models/search_result.h"

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>
#include <QStringList>

class QPainter;
struct AppTheme;

namespace search_result_card {

// The type badge of a kind: its label in the language and its colour. Checklists and wizards
// share the assistants badge; the market-product label falls back to the Turkish text when the
// tables lack it.
struct BadgeInfo {
    QString label;
    QColor color;
};
BadgeInfo badgeInfo(SearchResultType type, const QString& lang, const AppTheme& theme);

} // namespace search_result_card

// The card of one global-search result, laid out for a width and painted by the results list
// (one card per list row, never one widget per result).
//
// From left to right: a 40 px tile in the entry's accent with its icon; the text column (the
// title on at most two lines, the type badge after it or, in the compact form, under it, and
// the subtitle on at most two lines); for drugs, up to four brand names stacked at the end in
// accent chips; a chevron. The brand column is 0.3 of the inner width, kept within 72..132 px.
// The card is compact when its inner width is under 300 px or the text is scaled so far that a
// 10 px text grows beyond 12 px.
class SearchResultCard {
public:
    static constexpr double radius = 10;
    static constexpr double borderWidth = 1.5;
    static constexpr double sidePadding = 12;
    static constexpr double verticalPadding = 10;
    static constexpr double tileSize = 40;
    static constexpr int maxBrands = 4;
    static constexpr int compactBelow = 300;
    static constexpr int hoverMs = 120;

    // How the card is drawn now: hovered (0..1, animated), pressed, keyboard focus.
    struct Look {
        double hover = 0;
        bool pressed = false;
        bool focused = false;
    };

    // `font` is the list's font: its size against the medium body size is the text scale.
    SearchResultCard(const SearchResult& result, QString lang, const QFont& font, double width);

    bool isCompact() const { return m_compact; }
    double height() const { return m_height; }
    double brandColumnWidth() const { return m_brandWidth; }
    // What the card shows.
    QStringList titleLines() const;
    QStringList subtitleLines() const;
    const QStringList& brandNames() const { return m_brands; }
    // Where the badge stands, relative to the card's top left corner.
    const QRectF& badgeBox() const { return m_badge; }
    const QRectF& titleBox() const { return m_title; }

    void paint(QPainter& painter, QPointF topLeft, const AppTheme& theme, const Look& look) const;

    // The text scale of a font: its pixel size against the medium body size.
    static double textScale(const QFont& font);

private:
    QFont titleFont() const;
    QFont badgeFont() const;
    QFont subtitleFont() const;
    QFont brandFont() const;

    SearchResult m_result;
    QString m_lang;
    QFont m_font;
    double m_width;
    bool m_compact = false;
    double m_innerWidth = 0;
    double m_brandWidth = 0;
    double m_textLeft = 0;
    double m_textWidth = 0;
    double m_contentHeight = 0;
    double m_height = 0;
    QStringList m_brands;
    QString m_badgeLabel;
    QRectF m_title;
    QRectF m_badge;
    QRectF m_subtitle;
    QList<QRectF> m_brandBoxes;
};
