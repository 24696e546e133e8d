/*
 * Paints one drug per list row as a card and builds the list view that shows such cards. The paint
 * method takes the card's data from the DrugListModel by row, lays down the background, edge bar
 * and border, then the icon and chevron, and fits the text column between those two. A running y
 * moves down that column line by line, so changing one line's height shifts the ones below it.
 * makeView ties the delegate, the row animations and the model together.
 */
#include "ui/widgets/drug_card_delegate.h"

#include "core/services/drug_list_view.h"
#include "ui/kit/card_list_view.h"
#include "ui/kit/painters.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/drug_list_model.h"

#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <algorithm>

namespace {

// At most two lines of the text in the width; the second cut with "…" when the text goes on.
QStringList twoLines(const QString& text, const QFont& font, double width) {
    QStringList lines;
    if (width <= 0 || text.isEmpty()) {
        return lines;
    }
    // Line breaks in the source become spaces, so the text wraps as one paragraph.
    const QString flat = QString(text).replace(QLatin1Char('\n'), QLatin1Char(' '));
    QTextLayout layout(flat, font);
    layout.beginLayout();
    int consumed = 0;
    while (lines.size() < 2) {
        QTextLine line = layout.createLine();
        // createLine gives an invalid line once the text is used up, so a short text ends with one
        // line.
        if (!line.isValid()) {
            break;
        }
        line.setLineWidth(width);
        const QString part = flat.mid(line.textStart(), line.textLength());
        consumed = line.textStart() + line.textLength();
        lines.append(part.trimmed());
    }
    layout.endLayout();
    // If the two lines end at character 98 of 120, the last 22 are still unshown. They are joined
    // to the second line, with a space for the one trimmed at the break, and eliding then cuts the
    // whole to the width.
    if (consumed < flat.size() && !lines.isEmpty()) {
        const QFontMetricsF metrics(font);
        lines.last() = metrics.elidedText(lines.last() + QStringLiteral(" ") + flat.mid(consumed),
                                          Qt::ElideRight, width);
    }
    return lines;
}

QFont sized(const QFont& base, int pixels, QFont::Weight weight) {
    QFont font = base;
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}

} // namespace

QSize DrugCardDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    // The row takes rowPitch, while paint fills cardHeight from its top. The width is kept at 1 or
    // more even when the option has an empty rectangle.
    return {std::max(option.rect.width(), 1), rowPitch};
}

void DrugCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    const auto* model = qobject_cast<const DrugListModel*>(index.model());
    // The card is looked up by row in DrugListModel itself, so an index from another model, such
    // as a proxy, paints nothing.
    if (!model) {
        return;
    }
    const AppTheme& theme = AppTheme::of(option.widget);
    const QRectF box(option.rect.left(), option.rect.top(), option.rect.width(), cardHeight);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // Called between save and restore so that changes to the painter for this row do not reach the
    // next; the early return has to restore too.
    if (!card_list::applyMotion(*painter, option, index, box)) {
        painter->restore();
        return;
    }
    const drug_list_view::DrugCardView& card = model->card(index.row());
    const QColor color = QColor::fromRgba(card.color);
    const QColor accent = theme.textAccent(color);
    // The half-pixel inset puts a 1 px border on whole pixels: a line centred at 0.5 covers 0 to
    // 1.
    const QRectF inner = box.adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(inner, 12, 12);
    QColor fill = theme.isDark ? theme.surfaceContainerHighest : theme.surface;
    if (option.state & QStyle::State_MouseOver) {
        fill = AppTheme::mix(fill, theme.titleText, 0.03);
    }
    painter->fillPath(path, fill);
    // The coloured bar along the left edge.
    painter->save();
    // The clip rounds the bar's ends to the card's corners. It is undone before the border is
    // drawn, which would otherwise lose its outer half.
    painter->setClipPath(path);
    painter->fillRect(QRectF(inner.left(), inner.top(), 4, inner.height()), color);
    painter->restore();
    const bool focused =
        (option.state & QStyle::State_HasFocus) && kit::showsFocusRing(option.widget);
    painter->setPen(
        QPen(focused ? theme.primary : AppTheme::withOpacity(theme.divider, 0.8), focused ? 2 : 1));
    painter->drawPath(path);

    // The icon square.
    const QRectF square(inner.left() + 18, inner.top() + 16, 44, 44);
    QPainterPath squarePath;
    squarePath.addRoundedRect(square, 11, 11);
    painter->fillPath(squarePath, AppTheme::withOpacity(color, theme.isDark ? 0.22 : 0.12));
    kit::paintGlyph(*painter, square, QStringLiteral("medication"), 24, accent);

    // The chevron.
    const QRectF chevron(inner.right() - 34, inner.top(), 24, inner.height());
    kit::paintGlyph(*painter, chevron, QStringLiteral("chevron_right"), 22,
                    AppTheme::withOpacity(theme.titleText, 0.4));

    const double left = square.right() + 14;
    // With inner 359 px wide and starting at 0, left is 18 + 44 + 14 = 76 and the chevron starts
    // at 325, so the text gets 325 - 8 - 76 = 241 px.
    const double textWidth = std::max(0.0, chevron.left() - 8 - left);
    double y = inner.top() + 14;

    // First line: the name, and the first brand name as a small tag.
    const QFont nameFont = sized(option.font, 15, QFont::Bold);
    const QFont tagFont = sized(option.font, 11, QFont::DemiBold);
    const QFontMetricsF nameMetrics(nameFont);
    const QFontMetricsF tagMetrics(tagFont);
    double tagWidth = 0;
    QString tagText;
    if (!card.brandTag.isEmpty()) {
        // The tag with its 14 px of padding takes at most 45% of the column: of 241 px about 108,
        // which leaves the name at least 124 after the 8 px gap.
        tagText = tagMetrics.elidedText(card.brandTag, Qt::ElideRight,
                                        std::max(0.0, textWidth * 0.45 - 14));
        tagWidth = tagText.isEmpty() ? 0 : tagMetrics.horizontalAdvance(tagText) + 14;
    }
    const double nameRoom = std::max(0.0, textWidth - (tagWidth > 0 ? tagWidth + 8 : 0));
    const QString name = nameMetrics.elidedText(card.name, Qt::ElideRight, nameRoom);
    const double nameWidth = nameMetrics.horizontalAdvance(name);
    const double lineHeight = nameMetrics.height();
    painter->setFont(nameFont);
    painter->setPen(theme.titleText);
    painter->drawText(QRectF(left, y, nameWidth + 1, lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                      name);
    if (tagWidth > 0) {
        // The tag follows the name's real width, not the room reserved for it, so it sits right
        // after a short name.
        const QRectF tag(left + nameWidth + 8, y + (lineHeight - 18) / 2, tagWidth, 18);
        QPainterPath tagPath;
        tagPath.addRoundedRect(tag, 6, 6);
        painter->fillPath(tagPath, AppTheme::withOpacity(color, 0.12));
        painter->setFont(tagFont);
        painter->setPen(accent);
        painter->drawText(tag, Qt::AlignCenter, tagText);
    }
    y += lineHeight + 3;

    // Second line: subcategory and category.
    const QFont detailFont = sized(option.font, 12, QFont::Medium);
    const QFontMetricsF detailMetrics(detailFont);
    painter->setFont(detailFont);
    painter->setPen(accent);
    painter->drawText(QRectF(left, y, textWidth, detailMetrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      detailMetrics.elidedText(card.detailLine, Qt::ElideRight, textWidth));
    y += detailMetrics.height() + 5;

    // Third and fourth lines: the indications.
    const QFont bodyFont = sized(option.font, 13, QFont::Normal);
    const QFontMetricsF bodyMetrics(bodyFont);
    painter->setFont(bodyFont);
    painter->setPen(AppTheme::withOpacity(theme.titleText, 0.72));
    // Empty indications give no lines, and the card keeps its height.
    for (const QString& line : twoLines(card.indications, bodyFont, textWidth)) {
        painter->drawText(QRectF(left, y, textWidth, bodyMetrics.height()),
                          Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, line);
        y += bodyMetrics.height();
    }
    painter->restore();
}

CardListView* drug_list::makeView(DrugListModel* model, QWidget* parent) {
    auto* view = new CardListView(parent);
    view->setObjectName(QStringLiteral("drugRows"));
    view->setAccessibleName(QStringLiteral("drugs"));
    // The view is the delegate's parent and so deletes it; setItemDelegate alone does not take
    // ownership.
    view->setItemDelegate(new DrugCardDelegate(view));
    // Every card is as tall as the others: the view asks the delegate once, not once a row.
    view->setUniformItemSizes(true);
    view->setFitsRows(true);
    view->setRowEntrance(entranceMs, [](int row) { return drug_list_view::entranceDelayMs(row); });
    view->setPressScale(pressedScale, pressInMs, pressOutMs);
    // Set last, so that the delegate, sizing and entrance are in place when the rows arrive. The
    // view does not own the model, which has to be kept alive elsewhere.
    view->setModel(model);
    return view;
}
