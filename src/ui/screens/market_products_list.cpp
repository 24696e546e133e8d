/*
 * Lays out and paints the rows of the market product list and builds the view that shows them. The
 * model says what kind a row is; sizeHint gives the row its height and paint draws it inside the
 * column from marketListColumn. The geometry of a product card comes from cardParts, which both
 * painting and the tooltip's hit test use, so the monograph icon answers the mouse where it is
 * drawn. makeView joins model, view and delegate and puts a new footer widget into the last row
 * each time the model has replaced its rows.
 */
#include "ui/screens/market_products_list.h"

#include "core/data/market_product_groups.h"
#include "core/text/display_text.h"
#include "ui/kit/card.h"
#include "ui/kit/card_list_view.h"
#include "ui/kit/painters.h"
#include "ui/kit/plain_text.h"
#include "ui/screens/market_products_model.h"
#include "ui/theme/app_theme.h"

#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QToolTip>

namespace {

constexpr int narrowBelow = 800;
constexpr int columnMaxWidth = 1000;
constexpr int sidePadding = 16;

// The rectangles of one product card, in the same coordinates as the row rectangle they are
// computed from. An absent pill or icon keeps its default empty rectangle, which paint tests
// before drawing.
struct CardParts {
    QRectF card;
    QRectF badge;
    QRectF chevron;
    QRectF pill;      // empty without an ATC code
    QRectF monograph; // empty without a linked drug
    QRectF texts;
};

// A text of the card cut to the length of a line before it is measured.
QString shownLine(const QString& text) {
    return display_text::cut(text, display_text::lineLength);
}

QFont brandFont() {
    return TextStyle{15, QFont::Bold}.font(AppTheme::baseFont());
}
QFont ingredientFont() {
    return TextStyle{13, QFont::Normal}.font(AppTheme::baseFont());
}
// cardParts measures the ATC code with this font and paint draws it with the same one; if they
// differed, the code would no longer fit its pill.
QFont pillFont() {
    return TextStyle{12, QFont::DemiBold}.font(AppTheme::baseFont());
}

// Works from both edges inwards: the pill and the icon, when present, each push the right limit of
// the texts further left. A row 600 wide and 72 high at 0,0 gives a card from x 16 to 584, a badge
// from 28 to 62 and a chevron from 552. Without pill and icon the texts run from 74 to 544; with
// the icon alone they end at 516.
CardParts cardParts(const QRect& row, const MarketProduct& product) {
    CardParts parts;
    const QRect column = marketListColumn(row);
    parts.card = QRectF(column).adjusted(0, 4, 0, -4);
    const double middle = parts.card.center().y();
    parts.badge = QRectF(parts.card.left() + 12, middle - MarketProductsDelegate::badgeSide / 2.0,
                         MarketProductsDelegate::badgeSide, MarketProductsDelegate::badgeSide);
    parts.chevron = QRectF(parts.card.right() - 12 - 20, middle - 10, 20, 20);
    double right = parts.chevron.left() - 8;
    if (!product.atcCode().isEmpty()) {
        const double width = QFontMetricsF(pillFont()).horizontalAdvance(product.atcCode()) + 16;
        parts.pill = QRectF(right - width, middle - 11, width, 22);
        right = parts.pill.left() - 8;
    }
    if (product.linkedDrugId()) {
        parts.monograph = QRectF(right - 20, middle - 10, 20, 20);
        right = parts.monograph.left() - 8;
    }
    const double textLeft = parts.badge.right() + 12;
    // On a row too narrow for its parts, right falls left of textLeft; the width then stays 0
    // instead of turning negative.
    parts.texts = QRectF(textLeft, parts.card.top() + 8, std::max(0.0, right - textLeft),
                         parts.card.height() - 16);
    return parts;
}

} // namespace

QRect marketListColumn(const QRect& viewport) {
    // The same column as the search field above: at most 1000 pixels, centred, then padded.
    QRect column = viewport;
    if (viewport.width() >= narrowBelow && column.width() > columnMaxWidth) {
        // An odd excess does not halve evenly, so the right side takes the rest: 1201 pixels have
        // 201 too many, cut as 100 and 101, which leaves 1000, and 968 after the padding.
        const int excess = column.width() - columnMaxWidth;
        column.adjust(excess / 2, 0, -(excess - excess / 2), 0);
    }
    return column.adjusted(sidePadding, 0, -sidePadding, 0);
}

MarketProductsDelegate::MarketProductsDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

QSize MarketProductsDelegate::sizeHint(const QStyleOptionViewItem& option,
                                       const QModelIndex& index) const {
    const auto* model = qobject_cast<const MarketProductsModel*>(index.model());
    const int width = option.rect.width();
    if (model == nullptr) {
        return {width, productHeight};
    }
    switch (model->kindAt(index.row())) {
    case MarketProductsModel::RowKind::headerBlock:
        return {width, headerBlockHeight};
    case MarketProductsModel::RowKind::heading:
        return {width, headingHeight};
    case MarketProductsModel::RowKind::product:
        return {width, productHeight};
    case MarketProductsModel::RowKind::footer:
        // The footer is measured at the width of the column, not of the row, because
        // updateEditorGeometry gives it that width; wrapped text would otherwise get the wrong
        // height.
        if (const auto* view = qobject_cast<const QAbstractItemView*>(option.widget)) {
            if (QWidget* footer = view->indexWidget(index)) {
                const int footerWidth = marketListColumn(view->viewport()->rect()).width();
                const int height = footer->hasHeightForWidth() ? footer->heightForWidth(footerWidth)
                                                               : footer->sizeHint().height();
                // The 24 pixels are the 12 above and 12 below that updateEditorGeometry takes off
                // again.
                return {width, height + 24};
            }
        }
        // The height until makeView has set the footer widget, or when the option carries no item
        // view.
        return {width, 160};
    }
    return {width, productHeight};
}

// Lays the card out again for rowRect, so that must be the rectangle the row is painted in. Rows
// without a product give an empty rectangle, and so does a foreign model.
QRect MarketProductsDelegate::monographIconRect(const QRect& rowRect,
                                                const QModelIndex& index) const {
    const auto* model = qobject_cast<const MarketProductsModel*>(index.model());
    const MarketProductEntry* entry = model ? model->entryAt(index.row()) : nullptr;
    if (entry == nullptr) {
        return {};
    }
    return cardParts(rowRect, entry->product()).monograph.toAlignedRect();
}

void MarketProductsDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
    const auto* model = qobject_cast<const MarketProductsModel*>(index.model());
    if (model == nullptr) {
        return;
    }
    const AppTheme& theme = AppTheme::of(option.widget);
    // Each case below leaves with break and not with return, so that restore() at the end pairs
    // with this save().
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect column = marketListColumn(option.rect);

    switch (model->kindAt(index.row())) {
    case MarketProductsModel::RowKind::headerBlock: {
        // Two lines of 22 pixels: the first from 14 to 36, the second, moved by 24, from 38 to 60,
        // which fits into headerBlockHeight.
        QRectF line(column.left(), option.rect.top() + 14, column.width(), 22);
        painter->setFont(TextStyle{14, QFont::Normal}.font(AppTheme::baseFont()));
        painter->setPen(theme.titleText);
        painter->drawText(
            line, Qt::AlignLeft | Qt::AlignVCenter,
            painter->fontMetrics().elidedText(model->subtitle(), Qt::ElideRight, column.width()));
        line.translate(0, 24);
        painter->setFont(TextStyle{12, QFont::Normal}.font(AppTheme::baseFont()));
        painter->setPen(theme.smallBodyText);
        painter->drawText(line, Qt::AlignLeft | Qt::AlignVCenter, model->countLine());
        break;
    }
    case MarketProductsModel::RowKind::heading: {
        const QString heading = model->headingAt(index.row());
        painter->setFont(TextStyle{15, QFont::Bold}.font(AppTheme::baseFont()));
        const QColor color = theme.readableOn(theme.primary, theme.pageBackground);
        painter->setPen(color);
        const QRectF text(column.left() + 4, option.rect.top() + 12, 40, 24);
        painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter, heading);
        const double advance = painter->fontMetrics().horizontalAdvance(heading);
        const double y = text.center().y();
        painter->setPen(QPen(theme.divider, 1));
        painter->drawLine(QPointF(column.left() + 4 + advance + 10, y), QPointF(column.right(), y));
        break;
    }
    case MarketProductsModel::RowKind::product: {
        // entryAt is not null here: kindAt answers product for just those rows for which entryAt
        // gives an entry.
        const MarketProduct& product = model->entryAt(index.row())->product();
        const CardParts parts = cardParts(option.rect, product);
        CardLook look = CardLook::surface(theme);
        paintCard(*painter, parts.card, look);
        if (option.state & QStyle::State_MouseOver) {
            QPainterPath path;
            path.addRoundedRect(parts.card, look.radius, look.radius);
            painter->fillPath(path, AppTheme::withOpacity(theme.onSurface, 0.04));
        }
        const bool focused =
            (option.state & QStyle::State_HasFocus) && kit::showsFocusRing(option.widget);
        if (focused) {
            kit::paintFocusRing(*painter, parts.card, look.radius, theme);
        }

        const QString group = product.atcGroup();
        // A QColor built from a QRgb ignores the alpha byte, so tint is opaque and the strength of
        // badge and pill comes from withOpacity.
        const QColor tint(QRgb(market_products_screen::groupColor(group)));
        const QColor ink = theme.readableOn(tint, theme.cardColor);
        QPainterPath badge;
        badge.addRoundedRect(parts.badge, 8, 8);
        painter->fillPath(badge, AppTheme::withOpacity(tint, theme.isDark ? 0.24 : 0.14));
        painter->setFont(TextStyle{15, QFont::Bold}.font(AppTheme::baseFont()));
        painter->setPen(ink);
        painter->drawText(parts.badge, Qt::AlignCenter, market_products_screen::groupBadge(group));

        const QFont brand = brandFont();
        const QFont ingredient = ingredientFont();
        const bool hasIngredient = !product.activeIngredient().isEmpty();
        const double brandHeight = QFontMetricsF(brand).height();
        const double ingredientHeight = QFontMetricsF(ingredient).height();
        // One or two lines are centred as a block. With line heights of 18 and 16 and the middle
        // at 36, the block starts at 18 and the ingredient at 38; without an ingredient the brand
        // starts at 27.
        double y = parts.texts.center().y() -
                   (brandHeight + (hasIngredient ? 2 + ingredientHeight : 0)) / 2;
        painter->setFont(brand);
        painter->setPen(theme.titleText);
        painter->drawText(QRectF(parts.texts.left(), y, parts.texts.width(), brandHeight),
                          Qt::AlignLeft | Qt::AlignVCenter,
                          QFontMetrics(brand).elidedText(shownLine(product.brandName()),
                                                         Qt::ElideRight, int(parts.texts.width())));
        if (hasIngredient) {
            y += brandHeight + 2;
            painter->setFont(ingredient);
            painter->setPen(theme.smallBodyText);
            painter->drawText(QRectF(parts.texts.left(), y, parts.texts.width(), ingredientHeight),
                              Qt::AlignLeft | Qt::AlignVCenter,
                              QFontMetrics(ingredient)
                                  .elidedText(shownLine(product.activeIngredient()), Qt::ElideRight,
                                              int(parts.texts.width())));
        }
        if (!parts.monograph.isEmpty()) {
            kit::paintGlyph(*painter, parts.monograph, QStringLiteral("menu_book"), 18,
                            theme.readableOn(theme.primary, theme.cardColor));
        }
        if (!parts.pill.isEmpty()) {
            QPainterPath pill;
            pill.addRoundedRect(parts.pill, 11, 11);
            painter->fillPath(pill, AppTheme::withOpacity(tint, theme.isDark ? 0.22 : 0.12));
            painter->setFont(pillFont());
            painter->setPen(ink);
            painter->drawText(parts.pill, Qt::AlignCenter, product.atcCode());
        }
        kit::paintGlyph(*painter, parts.chevron, QStringLiteral("chevron_right"), 20,
                        AppTheme::withOpacity(theme.onSurface, 0.45));
        break;
    }
    case MarketProductsModel::RowKind::footer:
        break; // the footer widget paints itself
    }
    painter->restore();
}

void MarketProductsDelegate::updateEditorGeometry(QWidget* editor,
                                                  const QStyleOptionViewItem& option,
                                                  const QModelIndex&) const {
    // The footer stands in the list's column, with 12 pixels above and below.
    const QRect column = marketListColumn(option.rect);
    editor->setGeometry(column.adjusted(0, 12, 0, -12));
}

// Handles tooltips itself and leaves other help events to the base class. The event's position and
// option.rect are both in viewport coordinates, so they can be compared directly.
bool MarketProductsDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                       const QStyleOptionViewItem& option,
                                       const QModelIndex& index) {
    if (event->type() == QEvent::ToolTip) {
        const QRect icon = monographIconRect(option.rect, index);
        if (!icon.isEmpty() && icon.contains(event->pos())) {
            kit::showToolTip(event->globalPos(), m_monographTip, view->viewport(), icon);
            return true;
        }
        // Elsewhere in the row a tip still showing is taken down; returning true keeps the base
        // class from looking for a tip of its own.
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

CardListView* market_products_list::makeView(MarketProductsModel* model, FooterFactory footer,
                                             QWidget* parent) {
    auto* view = new CardListView(parent);
    view->setObjectName(QStringLiteral("marketProductsList"));
    // A view does not take ownership of its delegate, so the delegate gets the view as its parent.
    view->setItemDelegate(new MarketProductsDelegate(view));
    // Rows are laid out a batch at a time, so the first paint costs the same for 3,000 rows
    // as for 30,000.
    view->setLayoutMode(QListView::Batched);
    view->setBatchSize(200);
    view->setModel(model);
    // The footer row holds the page footer, put back after every reset of the model.
    const auto placeFooter = [view, model, footer = std::move(footer)] {
        const int row = model->footerRow();
        if (row < 0 || !footer) {
            return;
        }
        // Asks for a new widget each time: the view owns its index widgets and discards them when
        // the model resets, so an earlier one cannot be put back.
        QWidget* widget = footer();
        widget->setObjectName(QStringLiteral("marketProductsFooter"));
        view->setIndexWidget(model->index(row), widget);
        // sizeHint answers 160 until the widget is set, so the new layout has to come after
        // setIndexWidget.
        view->relayoutRows();
    };
    QObject::connect(model, &MarketProductsModel::rowsReplaced, view, placeFooter);
    // Rows the model already held before the connection was made send no signal now, so their
    // footer is placed here.
    placeFooter();
    return view;
}

// An invalid index has no model, and headings, the header block and the footer have no entry;
// these give the empty string, which the screen takes as nothing to open.
QString market_products_list::productIdAt(const QModelIndex& index) {
    const auto* model = qobject_cast<const MarketProductsModel*>(index.model());
    const MarketProductEntry* entry = model ? model->entryAt(index.row()) : nullptr;
    return entry ? entry->product().id() : QString();
}

MarketProductsDelegate* market_products_list::delegateOf(const CardListView* view) {
    return qobject_cast<MarketProductsDelegate*>(view->itemDelegate());
}
