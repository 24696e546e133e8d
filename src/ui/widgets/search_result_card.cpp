/*
 * Computes the geometry of one search result row in the constructor and draws it later wherever a
 * painter is told to. The constructor measures title, badge, subtitle and brand names into
 * rectangles relative to the card's corner, then centres each column on the tallest one. paint
 * moves the origin to the given corner and fills those rectangles, so both have to use the same
 * fonts and line heights. Fonts, metrics and badge widths come from one static cache shared by the
 * cards, which therefore have to be built and painted on one thread.
 */
#include "ui/widgets/search_result_card.h"

#include "core/data/l10n/i18n.h"
#include "ui/kit/painters.h"
#include "ui/kit/text_lines.h"
#include "ui/theme/app_theme.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace search_result_card {

// Checklists and wizards share one badge. Market products leave the switch for the return below
// it, which would also serve a type without a case of its own. The calculator colour comes from
// the theme passed in, so the result holds for that theme.
BadgeInfo badgeInfo(SearchResultType type, const QString& lang, const AppTheme& theme) {
    switch (type) {
    case SearchResultType::calculator:
        return {i18n::t(QStringLiteral("ui.typeCalcs"), lang), theme.primary};
    case SearchResultType::drug:
        return {i18n::t(QStringLiteral("ui.typeDrugs"), lang),
                AppTheme::accent(Accent::searchDrugType)};
    case SearchResultType::flowchart:
        return {i18n::t(QStringLiteral("ui.typeFlowcharts"), lang),
                AppTheme::accent(Accent::searchFlowchartType)};
    case SearchResultType::checklist:
    case SearchResultType::wizard:
        return {i18n::t(QStringLiteral("ui.typeAssistants"), lang),
                AppTheme::accent(Accent::searchAssistantType)};
    case SearchResultType::marketProduct:
        break;
    }
    return {i18n::tFallback(QStringLiteral("ui.typeMarketProducts"), QStringLiteral("Piyasa İlacı"),
                            lang),
            AppTheme::accent(Accent::searchMarketType)};
}

} // namespace search_result_card

namespace {

// These gaps and paddings are fixed pixels: a larger list font grows the text and the boxes
// measured from it, not the space between them.
constexpr double iconGap = 12;
constexpr double brandGap = 6;
constexpr double chevronGap = 4;
constexpr double chevronSize = 18;
constexpr double titleBadgeGap = 6;
constexpr double compactBadgeGap = 4;
constexpr double subtitleGap = 2;
constexpr double badgePadX = 7;
constexpr double badgePadY = 2.5;
constexpr double brandPadX = 6;
constexpr double brandPadY = 2.5;
constexpr double brandSpacing = 3;

QFont sized(const QFont& base, double pixels, QFont::Weight weight) {
    QFont font = AppTheme::fontWithPixelSize(base, pixels);
    font.setWeight(weight);
    return font;
}

// The fonts of the cards for one list font, with their metrics and the badge labels met so
// far: a long list measures every card with the same few objects.
struct CardFonts {
    QFont base;
    QFont title, badge, subtitle, brand;
    // QFontMetricsF has no default constructor, so these start from a default font until cardFonts
    // assigns the real ones.
    QFontMetricsF titleMetrics{QFont()}, badgeMetrics{QFont()}, subtitleMetrics{QFont()},
        brandMetrics{QFont()};
    // Badge label and width by kind and language.
    QHash<QString, std::pair<QString, double>> badges;
};

// The cache has a single entry, for the last base font: cards alternating between two fonts would
// rebuild it at each switch. The returned reference shows the new fonts after such a call, so use
// it before asking with another font.
const CardFonts& cardFonts(const QFont& base) {
    static CardFonts fonts;
    static bool made = false;
    if (!made || fonts.base != base) {
        made = true;
        const double scale = SearchResultCard::textScale(base);
        fonts.base = base;
        fonts.title = sized(base, AppTheme::mediumBodySize * scale, QFont::DemiBold);
        fonts.badge = sized(base, 10 * scale, QFont::DemiBold);
        // Set before badgeMetrics is made below, so that measured badge widths include the
        // spacing.
        fonts.badge.setLetterSpacing(QFont::AbsoluteSpacing, 0.2);
        fonts.subtitle = sized(base, AppTheme::smallBodySize * scale, QFont::Normal);
        fonts.brand = sized(base, 9.5 * scale, QFont::DemiBold);
        fonts.titleMetrics = QFontMetricsF(fonts.title);
        fonts.badgeMetrics = QFontMetricsF(fonts.badge);
        fonts.subtitleMetrics = QFontMetricsF(fonts.subtitle);
        fonts.brandMetrics = QFontMetricsF(fonts.brand);
        // The stored widths were measured in the previous badge font.
        fonts.badges.clear();
    }
    return fonts;
}

// Resolves and measures each badge label once per type and language; type value 2 in "en" is
// stored under "2:en". The reference points into the hash, where a later insert or clear can
// invalidate it, so callers must use or copy it at once.
const std::pair<QString, double>& badgeOf(const QFont& base, SearchResultType type,
                                          const QString& lang) {
    // The cast is valid because the object behind the reference is a non-const static.
    auto& fonts = const_cast<CardFonts&>(cardFonts(base));
    const QString key = QString::number(int(type)) + QLatin1Char(':') + lang;
    auto it = fonts.badges.constFind(key);
    if (it == fonts.badges.constEnd()) {
        // Only the label is taken, and it does not depend on the theme, so the light one serves
        // for both.
        const QString label = search_result_card::badgeInfo(type, lang, AppTheme::light()).label;
        it = fonts.badges.insert(key, {label, fonts.badgeMetrics.horizontalAdvance(label)});
    }
    return it.value();
}

} // namespace

double SearchResultCard::textScale(const QFont& font) {
    // QFont::pixelSize() is -1 for a font set in points; QFontInfo then gives the pixels actually
    // in use.
    const double pixels = font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
    return pixels / AppTheme::mediumBodySize;
}

QFont SearchResultCard::titleFont() const {
    return cardFonts(m_font).title;
}

QFont SearchResultCard::badgeFont() const {
    return cardFonts(m_font).badge;
}

QFont SearchResultCard::subtitleFont() const {
    return cardFonts(m_font).subtitle;
}

QFont SearchResultCard::brandFont() const {
    return cardFonts(m_font).brand;
}

SearchResultCard::SearchResultCard(const SearchResult& result, QString lang, const QFont& font,
                                   double width)
    : m_result(result), m_lang(std::move(lang)), m_font(font), m_width(width) {
    const SearchIndexEntry& entry = m_result.entry;
    // A card narrower than its two paddings gets an inner width of 0 instead of a negative one.
    m_innerWidth = std::max(0.0, width - 2 * sidePadding);
    // Compact puts the badge under the title. It applies to narrow cards and to large text: the
    // badge font passes 12 px once the scale exceeds 1.2.
    m_compact = m_innerWidth < compactBelow || 10 * textScale(font) > 12;
    // An inner width of 300 gives 90 px; 200 would give 60 and is raised to 72, while 500 would
    // give 150 and is cut to 132.
    m_brandWidth = std::clamp(0.3 * m_innerWidth, 72.0, 132.0);
    m_brands = entry.brandNames().mid(0, maxBrands);

    // The brand column is charged at its full width even if its chips turn out narrower, so the
    // text column does not depend on the length of the names.
    double used = tileSize + iconGap + chevronGap + chevronSize;
    if (!m_brands.isEmpty()) {
        used += brandGap + m_brandWidth;
    }
    m_textLeft = sidePadding + tileSize + iconGap;
    // The floor keeps a positive text width even when the other columns use up the inner width.
    m_textWidth = std::max(24.0, m_innerWidth - used);

    // The badge: its label on one line, never wider than the text column.
    const CardFonts& fonts = cardFonts(font);
    const auto& [badgeLabel, badgeAdvance] = badgeOf(font, entry.type(), m_lang);
    // Copied because the binding refers to the shared cache.
    m_badgeLabel = badgeLabel;
    const double badgeHeight = std::ceil(fonts.badgeMetrics.height() + 2 * badgePadY);
    // A label advance of 40.3 gives 40.3 + 14, rounded up to 55.
    const double badgeWidth = std::min(m_textWidth, std::ceil(badgeAdvance + 2 * badgePadX));

    // The title takes two lines when it does not fit on one (and never more), the subtitle
    // likewise: measured by its advance alone, so a long list lays out quickly; the lines are
    // broken only when the card is painted.
    const QFontMetricsF& titleMetrics = fonts.titleMetrics;
    // From here heights are stacked from y = 0; the vertical position in the card is added at the
    // end, once the tallest column is known.
    const double titleLine = titleMetrics.height();
    const double titleWidth =
        m_compact ? m_textWidth : std::max(24.0, m_textWidth - titleBadgeGap - badgeWidth);
    // Beside a 55 px badge, a 200 px text column leaves the title 200 - 6 - 55 = 139 px; a longer
    // advance reserves the second line.
    const int titleLines = titleMetrics.horizontalAdvance(entry.title(m_lang)) > titleWidth ? 2 : 1;
    const double titleHeight = titleLines * titleLine;
    m_title = QRectF(m_textLeft, 0, titleWidth, titleHeight);

    double y = titleHeight;
    if (m_compact) {
        m_badge = QRectF(m_textLeft, y + compactBadgeGap, badgeWidth, badgeHeight);
        y = m_badge.bottom();
    } else {
        // Centred on the first title line, not on the whole title: a 17 px badge on a 20 px line
        // starts at 1.5. A badge taller than the line starts above 0, and its bottom can then push
        // the subtitle down.
        m_badge = QRectF(m_textLeft + titleWidth + titleBadgeGap, (titleLine - badgeHeight) / 2,
                         badgeWidth, badgeHeight);
        y = std::max(y, m_badge.bottom());
    }
    const QString subtitle = entry.subtitle(m_lang);
    // A blank subtitle leaves m_subtitle empty, which takes no height and tells subtitleLines
    // there is nothing to draw.
    if (!subtitle.trimmed().isEmpty()) {
        const QFontMetricsF& metrics = fonts.subtitleMetrics;
        // paint repeats this formula for its line step. A font height of 15 gives 19.5, rounded up
        // to 20, so two lines reserve 40.
        const double line = std::ceil(metrics.height() * 1.3);
        const int lines = metrics.horizontalAdvance(subtitle) > m_textWidth ? 2 : 1;
        m_subtitle = QRectF(m_textLeft, y + subtitleGap, m_textWidth, lines * line);
        y = m_subtitle.bottom();
    }
    const double textHeight = y;

    // The brand column: one chip per name, stacked, each at most the column's width.
    double brandHeight = 0;
    if (!m_brands.isEmpty()) {
        const QFontMetricsF& metrics = fonts.brandMetrics;
        const double chipHeight = std::ceil(metrics.height() + 2 * brandPadY);
        // The chips line up on this right edge, just before the chevron's gap, and differ in where
        // they begin.
        const double right = sidePadding + m_innerWidth - chevronSize - chevronGap;
        for (qsizetype i = 0; i < m_brands.size(); ++i) {
            const double chipWidth = std::min(
                m_brandWidth, std::ceil(metrics.horizontalAdvance(m_brands[i]) + 2 * brandPadX));
            // The chip width is measured from the full name first; from here on m_brands holds the
            // shortened text that paint draws. The extra half pixel keeps rounding from eliding a
            // name that just fits.
            m_brands[i] =
                metrics.elidedText(m_brands[i], Qt::ElideRight, chipWidth - 2 * brandPadX + 0.5);
            m_brandBoxes.append(QRectF(right - chipWidth, brandHeight, chipWidth, chipHeight));
            // Spacing goes between chips only: three chips of 17 px make 3 * 17 + 2 * 3 = 57.
            brandHeight += chipHeight + (i + 1 < m_brands.size() ? brandSpacing : 0);
        }
    }
    // With a text height of 60, brands of 37 and a tile no taller than 60, the content is 60 high
    // and the brands move down 11.5 px beyond the padding.
    m_contentHeight = std::max({tileSize, textHeight, brandHeight});
    m_height = std::ceil(2 * verticalPadding + m_contentHeight);
    // Every column is centred in the row.
    const double textTop = verticalPadding + (m_contentHeight - textHeight) / 2;
    m_title.translate(0, textTop);
    m_badge.translate(0, textTop);
    // Moving an absent subtitle is harmless: its width stays 0, so it still counts as empty.
    m_subtitle.translate(0, textTop);
    const double brandTop = verticalPadding + (m_contentHeight - brandHeight) / 2;
    for (QRectF& box : m_brandBoxes) {
        box.translate(0, brandTop);
    }
}

QStringList SearchResultCard::titleLines() const {
    // The limit of 2 matches the most lines the constructor reserves. Breaking happens on each
    // call, with the title's final width.
    return text_lines::elided(m_result.entry.title(m_lang), titleFont(), m_title.width(), 2);
}

QStringList SearchResultCard::subtitleLines() const {
    if (m_subtitle.isEmpty()) {
        return {};
    }
    return text_lines::elided(m_result.entry.subtitle(m_lang), subtitleFont(), m_subtitle.width(),
                              2);
}

void SearchResultCard::paint(QPainter& painter, QPointF topLeft, const AppTheme& theme,
                             const Look& look) const {
    const SearchIndexEntry& entry = m_result.entry;
    const bool dark = theme.isDark;
    const double hover = std::clamp(look.hover, 0.0, 1.0);
    // Pressing drops the card back to its resting shadow, while fill, border and title colour keep
    // following hover.
    const double lift = look.pressed ? 0 : hover;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(topLeft);

    const QRectF box(borderWidth / 2, borderWidth / 2, m_width - borderWidth,
                     m_height - borderWidth);
    // The shadow: resting, or lifted while hovered and not pressed.
    const double shadowAlpha =
        (dark ? 0.15 : 0.04) + lift * ((dark ? 0.25 : 0.06) - (dark ? 0.15 : 0.04));
    // In the light theme the shadow's opacity runs from 0.04 to 0.06; at half lift it is 0.05 and
    // the last two arguments are 2 and 4.
    kit::paintSoftShadow(painter, box, radius,
                         AppTheme::withOpacity(AppTheme::shadow(), shadowAlpha), 1 + 2 * lift,
                         2 + 4 * lift);
    QPainterPath frame;
    frame.addRoundedRect(box, radius, radius);
    QColor fill = theme.surface;
    // Only the dark theme changes its fill on hover. The 90 % surface is flattened over the page
    // background first, so that the shadow just painted does not show through.
    if (dark) {
        fill = AppTheme::mix(
            theme.surface,
            AppTheme::over(AppTheme::withOpacity(theme.surface, 0.9), theme.pageBackground), hover);
    }
    painter.fillPath(frame, fill);
    painter.setPen(
        QPen(AppTheme::mix(theme.divider, AppTheme::withOpacity(theme.primary, 0.6), hover),
             borderWidth));
    painter.drawPath(frame);

    // The icon tile.
    const QColor accent = QColor::fromRgba(entry.iconColor());
    const QRectF tile(sidePadding, verticalPadding + (m_contentHeight - tileSize) / 2, tileSize,
                      tileSize);
    QPainterPath tilePath;
    tilePath.addRoundedRect(tile, 8, 8);
    painter.fillPath(tilePath, AppTheme::withOpacity(accent, dark ? 0.18 : 0.12));
    kit::paintGlyph(painter, tile, entry.icon(), 20, theme.readableOn(accent, theme.surface));

    // The title.
    const QFont title = titleFont();
    // Has to equal the line height the constructor used, or the lines would not fill the slot
    // reserved for them. One 20 px line in a 40 px slot starts 10 px down.
    const double titleLine = QFontMetricsF(title).height();
    painter.setFont(title);
    const QColor titleColor =
        AppTheme::mix(theme.onSurface, theme.readableOn(theme.primary, theme.surface), hover);
    painter.setPen(titleColor);
    const QStringList titleText = titleLines();
    // A title that breaks into fewer lines than its slot stands in the slot's middle.
    double y = m_title.top() + (m_title.height() - titleText.size() * titleLine) / 2;
    for (const QString& line : titleText) {
        // The spare pixel keeps rounding at the right edge from clipping the last glyph.
        painter.drawText(QRectF(m_title.left(), y, m_title.width() + 1, titleLine),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, line);
        y += titleLine;
    }

    // The badge.
    const search_result_card::BadgeInfo badge =
        search_result_card::badgeInfo(entry.type(), m_lang, theme);
    QPainterPath pill;
    // Half the height is the smaller value up to 40 px, which rounds the ends fully: a 17 px badge
    // gets a radius of 8.5.
    pill.addRoundedRect(m_badge, std::min(20.0, m_badge.height() / 2),
                        std::min(20.0, m_badge.height() / 2));
    painter.fillPath(pill, AppTheme::withOpacity(badge.color, 0.12));
    const QFont badgeText = badgeFont();
    painter.setFont(badgeText);
    painter.setPen(theme.readableOn(badge.color, theme.surface));
    // The label is shortened here because the constructor may have limited the badge to the text
    // column; otherwise it fits and stays whole.
    painter.drawText(m_badge, Qt::AlignCenter | Qt::TextSingleLine,
                     QFontMetricsF(badgeText).elidedText(badge.label, Qt::ElideRight,
                                                         m_badge.width() - 2 * badgePadX + 0.5));

    // The subtitle.
    const QStringList subtitleText = subtitleLines();
    if (!subtitleText.isEmpty()) {
        const QFont small = subtitleFont();
        painter.setFont(small);
        painter.setPen(AppTheme::withOpacity(theme.onSurface, 0.55));
        const double line = std::ceil(QFontMetricsF(small).height() * 1.3);
        // Lines start at the top of the reserved space, unlike the title's, so a subtitle that
        // needs fewer lines than reserved leaves the rest below it.
        double sy = m_subtitle.top();
        for (const QString& text : subtitleText) {
            painter.drawText(QRectF(m_subtitle.left(), sy, m_subtitle.width() + 1, line),
                             Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
            sy += line;
        }
    }

    // The brand names.
    if (!m_brands.isEmpty()) {
        const QFont brand = brandFont();
        painter.setFont(brand);
        const QColor chipFill = AppTheme::withOpacity(accent, dark ? 0.15 : 0.10);
        const QColor chipText = theme.readableOn(accent, theme.surface);
        for (qsizetype i = 0; i < m_brands.size(); ++i) {
            const QRectF chip = m_brandBoxes[i];
            QPainterPath chipPath;
            chipPath.addRoundedRect(chip, 5, 5);
            painter.fillPath(chipPath, chipFill);
            painter.setPen(chipText);
            // The text box drops the 6 px of padding on both sides that the chip width included.
            painter.drawText(chip.adjusted(brandPadX, 0, -brandPadX, 0),
                             Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, m_brands[i]);
        }
    }

    // The chevron.
    const QRectF chevron(sidePadding + m_innerWidth - chevronSize,
                         verticalPadding + (m_contentHeight - chevronSize) / 2, chevronSize,
                         chevronSize);
    // Its left edge lies chevronGap to the right of the brand column, since both are measured back
    // from the inner right edge.
    kit::paintGlyph(painter, chevron, QStringLiteral("chevron_right"), chevronSize,
                    AppTheme::withOpacity(theme.onSurface, 0.3));

    // Drawn after the content, on the frame's box and radius, so nothing covers the ring.
    if (look.focused) {
        kit::paintFocusRing(painter, box, radius, theme);
    }
    // Undoes the translation and the pen, font and hint changes, so the caller can paint the next
    // card from its own origin.
    painter.restore();
}
