/*
 * Shows the search results as a painted list: the view tracks which row is hovered or pressed, and
 * the delegate measures and paints each row from the model. No widgets exist per row; the delegate
 * asks the view for hover and press state while it paints, so each change of that state ends in a
 * viewport update. sizeHint and paint must agree on row width and on the space above a row, which
 * is why both go through rowWidth and spaceAbove. Card heights are cached in the delegate, as
 * measuring a card means laying out its text.
 */
#include "ui/screens/search_results_view.h"

#include "ui/kit/painters.h"
#include "ui/screens/search_results_model.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/search_result_card.h"

#include <QEasingCurve>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QVariantAnimation>

#include <algorithm>

namespace {

using RowKind = SearchResultsModel::RowKind;

constexpr double headerPillHeight = 20;
constexpr double moreLineHeight = 30;
constexpr int moreGap = 4;

// Null when the index comes from another kind of model, a proxy included; the delegate then paints
// nothing and gives an invalid size.
const SearchResultsModel* modelOf(const QModelIndex& index) {
    return qobject_cast<const SearchResultsModel*>(index.model());
}

QFont headerFont(const QFont& base) {
    QFont font = AppTheme::fontWithPixelSize(base, 14);
    font.setWeight(QFont::Bold);
    return font;
}

QFont pillFont(const QFont& base) {
    QFont font = AppTheme::fontWithPixelSize(base, 11);
    font.setWeight(QFont::Bold);
    return font;
}

QFont moreFont(const QFont& base, bool underline) {
    QFont font = AppTheme::fontWithPixelSize(base, 13);
    font.setWeight(QFont::DemiBold);
    font.setItalic(true);
    font.setUnderline(underline);
    return font;
}

// The width rows are laid out for: the view's, less the side margins.
double rowWidth(const QStyleOptionViewItem& option) {
    double width = option.rect.width();
    // The viewport's width goes before the option's rectangle, so that a card is measured and
    // painted for the same width.
    if (const auto* view = qobject_cast<const QAbstractItemView*>(option.widget)) {
        width = view->viewport()->width();
    }
    // A view without a size yet still gets usable heights, from a stand-by width of 360: 360 - 2 *
    // 16 = 328 for the card.
    if (width <= 0) {
        width = 360;
    }
    return std::max(1.0, width - 2 * SearchResultsView::sideMargin);
}

// The space above a row: the list's top margin on the first row, the group gap before a later
// header, the card gap before a card or a "+n" line.
int spaceAbove(const QModelIndex& index, RowKind kind) {
    // The top margin replaces the usual gap on the first row, whatever its kind; it is not added
    // to it.
    if (index.row() == 0) {
        return SearchResultsView::topMargin;
    }
    switch (kind) {
    case RowKind::header:
        return SearchResultsDelegate::groupGap;
    case RowKind::result:
        return SearchResultsDelegate::cardGap;
    case RowKind::more:
        return moreGap;
    }
    return 0;
}

// The margin under the list is part of the last row's height, so a row's size depends on its
// position as well as on its content.
int spaceBelow(const QModelIndex& index) {
    return index.row() + 1 == index.model()->rowCount() ? SearchResultsView::bottomMargin : 0;
}

} // namespace

SearchResultsView::SearchResultsView(QWidget* parent) : CardListView(parent) {
    setObjectName(QStringLiteral("searchResultsList"));
    setItemDelegate(new SearchResultsDelegate(this));
    // A group can hold thousands of cards (every market product matching "mg"): the first rows
    // are laid out at once, the rest in slices while the event loop is idle, so a keystroke
    // never waits for the whole list.
    setLayoutMode(QListView::Batched);
    setBatchSize(layoutBatch);
    // One animation drives both fades: its value is the look of the row entered, and its
    // complement scales down the row left.
    m_hover = new QVariantAnimation(this);
    m_hover->setDuration(SearchResultCard::hoverMs);
    m_hover->setEasingCurve(QEasingCurve::OutCubic);
    m_hover->setStartValue(0.0);
    m_hover->setEndValue(1.0);
    connect(m_hover, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_hoverT = v.toDouble();
        viewport()->update();
    });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        // The row under the pointer changes as the list scrolls.
        hoverRow(indexAt(viewport()->mapFromGlobal(QCursor::pos())).row());
    });
}

void SearchResultsView::setModel(QAbstractItemModel* model) {
    CardListView::setModel(model);
    if (model) {
        // Row numbers mean other rows after a reset, so neither a hover nor a press may survive
        // it.
        connect(model, &QAbstractItemModel::modelReset, this,
                [this] { m_hoverIn = m_hoverOut = m_pressed = -1; });
    }
}

double SearchResultsView::hoverOf(int row) const {
    // Needed because -1 also stands for "no row" in m_hoverIn and m_hoverOut, and would match them
    // below.
    if (row < 0) {
        return 0;
    }
    if (row == m_hoverIn) {
        return m_hoverT;
    }
    if (row == m_hoverOut) {
        // The fade starts from the look the row had when the pointer left. A row left at 0.5 shows
        // 0.5 * (1 - 0.4) = 0.3 when the animation stands at 0.4.
        return m_hoverOutFrom * (1 - m_hoverT);
    }
    return 0;
}

bool SearchResultsView::isActivatable(int row) const {
    const auto* results = qobject_cast<const SearchResultsModel*>(model());
    return results && row >= 0 && row < results->rowCount() &&
           results->rowKind(row) != RowKind::header;
}

// Headers and the empty area count as no row. A change of row starts the shared animation again;
// staying on the same row leaves it running.
void SearchResultsView::hoverRow(int row) {
    if (!isActivatable(row)) {
        row = -1;
    }
    viewport()->setCursor(row >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    if (row == m_hoverIn) {
        return;
    }
    // Must be read before m_hoverIn and m_hoverT change, since hoverOf computes the old row's look
    // from both.
    m_hoverOutFrom = hoverOf(m_hoverIn);
    m_hoverOut = m_hoverIn;
    m_hoverIn = row;
    m_hover->stop();
    m_hoverT = 0;
    m_hover->start();
    viewport()->update();
}

void SearchResultsView::mouseMoveEvent(QMouseEvent* event) {
    hoverRow(indexAt(event->position().toPoint()).row());
    CardListView::mouseMoveEvent(event);
}

void SearchResultsView::mousePressEvent(QMouseEvent* event) {
    const int row = indexAt(event->position().toPoint()).row();
    // Only the left button on a card or a "+n" line gives the pressed look; any other press clears
    // it.
    m_pressed = event->button() == Qt::LeftButton && isActivatable(row) ? row : -1;
    viewport()->update();
    CardListView::mousePressEvent(event);
}

void SearchResultsView::mouseReleaseEvent(QMouseEvent* event) {
    m_pressed = -1;
    viewport()->update();
    CardListView::mouseReleaseEvent(event);
}

void SearchResultsView::leaveEvent(QEvent* event) {
    // No pressed look stays behind once the pointer is outside, and hovering row -1 lets the last
    // card fade out.
    m_pressed = -1;
    hoverRow(-1);
    CardListView::leaveEvent(event);
}

void SearchResultsDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
    const SearchResultsModel* model = modelOf(index);
    if (!model) {
        return;
    }
    const AppTheme& theme = AppTheme::of(option.widget);
    const auto* view = qobject_cast<const SearchResultsView*>(option.widget);
    const int row = index.row();
    const RowKind kind = model->rowKind(row);
    const double width = rowWidth(option);
    const double left = option.rect.left() + SearchResultsView::sideMargin;
    const double top = option.rect.top() + spaceAbove(index, kind);
    const bool focused =
        (option.state & QStyle::State_HasFocus) && kit::showsFocusRing(option.widget);
    const QColor primaryText = theme.readableOn(theme.primary, theme.pageBackground);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    switch (kind) {
    case RowKind::header: {
        const QFont font = headerFont(option.font);
        const QFontMetricsF metrics(font);
        const QString label = model->textAt(row);
        const QString total = QString::number(model->groupOf(row).total);
        const QFont digits = pillFont(option.font);
        // 16 is the room beside the digits, 8 on each side.
        const double pillWidth = QFontMetricsF(digits).horizontalAdvance(total) + 16;
        // The pill keeps its full width and the label gives way: in a width of 328 with a pill of
        // 30, the label is elided beyond 290.
        const double labelWidth = std::min(metrics.horizontalAdvance(label), width - 8 - pillWidth);
        const QRectF labelBox(left, top, std::max(0.0, labelWidth) + 1, headerPillHeight);
        painter->setFont(font);
        painter->setPen(primaryText);
        painter->drawText(labelBox, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          metrics.elidedText(label, Qt::ElideRight, labelWidth));
        const QRectF pill(left + labelWidth + 8, top, pillWidth, headerPillHeight);
        QPainterPath path;
        path.addRoundedRect(pill, headerPillHeight / 2, headerPillHeight / 2);
        painter->fillPath(path, AppTheme::withOpacity(theme.primary, 0.10));
        painter->setFont(digits);
        painter->drawText(pill, Qt::AlignCenter, total);
        break;
    }
    case RowKind::result: {
        const SearchResult* result = model->resultAt(row);
        // The row kind is result here, so resultAt is not null. The card is laid out for the width
        // cardHeight used, so it fits the row.
        const SearchResultCard card(*result, model->lang(), option.font, width);
        SearchResultCard::Look look;
        // Without a SearchResultsView as the widget, the card is painted at rest.
        look.hover = view ? view->hoverOf(row) : 0;
        look.pressed = view && view->pressedRow() == row;
        look.focused = focused;
        card.paint(*painter, QPointF(left, top), theme, look);
        break;
    }
    case RowKind::more: {
        const bool hovered = view && view->hoveredRow() == row;
        const QFont font = moreFont(option.font, hovered);
        const QFontMetricsF metrics(font);
        const QString text = model->textAt(row);
        const double textWidth = std::min(metrics.horizontalAdvance(text) + 2, width - 8);
        // The box is 8 wider than the text, 4 on each side, which gives the focus ring its room.
        const QRectF box(left, top, textWidth + 8, moreLineHeight);
        painter->setFont(font);
        painter->setPen(AppTheme::withOpacity(primaryText, 0.85));
        painter->drawText(box.adjusted(4, 0, -4, 0),
                          Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          metrics.elidedText(text, Qt::ElideRight, textWidth));
        if (focused) {
            kit::paintFocusRing(*painter, box, 6, theme);
        }
        break;
    }
    }
    painter->restore();
}

QSize SearchResultsDelegate::sizeHint(const QStyleOptionViewItem& option,
                                      const QModelIndex& index) const {
    const SearchResultsModel* model = modelOf(index);
    if (!model) {
        return {};
    }
    ++m_rowsMeasured;
    const RowKind kind = model->rowKind(index.row());
    const double width = rowWidth(option);
    double height = 0;
    switch (kind) {
    case RowKind::header:
        height = headerPillHeight;
        break;
    case RowKind::result:
        height = cardHeight(*model->resultAt(index.row()), model->lang(), option.font, width);
        break;
    case RowKind::more:
        height = moreLineHeight;
        break;
    }
    // Heights add up from the parts: a first header takes 8 + 20 = 28, a later one 20 + 20 = 40,
    // and a "+n" line that ends the list 4 + 30 + 32 = 66. Rounding up keeps a fractional height
    // from cutting the content.
    return {int(width) + 2 * SearchResultsView::sideMargin,
            int(std::ceil(spaceAbove(index, kind) + height + spaceBelow(index)))};
}

int SearchResultsDelegate::cardHeight(const SearchResult& result, const QString& lang,
                                      const QFont& font, double width) const {
    // Every cached height depends on these three, so a change of any one empties the whole cache.
    // New results do not empty it.
    if (width != m_heightsWidth || lang != m_heightsLang || font != m_heightsFont) {
        m_heights.clear();
        m_heightsWidth = width;
        m_heightsLang = lang;
        m_heightsFont = font;
    }
    // Results with the same route share one height, so a route has to stand for the same card
    // content as long as the cache lives.
    const QString& key = result.entry.route();
    auto it = m_heights.constFind(key);
    if (it == m_heights.constEnd()) {
        it = m_heights.insert(key,
                              int(std::ceil(SearchResultCard(result, lang, font, width).height())));
    }
    return it.value();
}
