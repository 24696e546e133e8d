#pragma once

#include "ui/kit/card_list_view.h"
#include "ui/screens/market_products_list.h"
#include "ui/screens/screen_scaffold.h"

#include <QPointer>
#include <QString>

#include <optional>

class ChipScrollRow;
class CorChoiceChip;
class CorSearchBar;
class MarketProductsModel;
class QueryNotifier;
class QStackedWidget;
class TextLabel;

// The screen of "/market-products": the market catalogue as an alphabetical list under letter
// headings, with the search field, the ATC group chips and, when opened for one drug, the drug
// banner. Without products it shows the not-downloaded view (placeholder rows instead while the
// installed catalogue is still on its way); when no product matches, the empty text. A card
// opens the product's page.
class MarketProductsScreen : public ScreenScaffold {
    Q_OBJECT
public:
    // `drug`: the query value "drug" of the address, not checked.
    MarketProductsScreen(StateContainer& container, Router& router,
                         std::optional<QString> drug = std::nullopt, QWidget* parent = nullptr);
    ~MarketProductsScreen() override;

    static constexpr int narrowBelow = 800;
    static constexpr int columnWidth = 1000;

    // What the screen shows now, for tests.
    MarketProductsModel* model() const { return m_model; }
    CardListView* listView() const { return m_list; }
    MarketProductsDelegate* listDelegate() const;
    CorSearchBar* searchBar() const { return m_search; }
    QList<CorChoiceChip*> chips() const { return m_chips; }
    // The banner's line ("Parasetamol · 2"), empty while there is no drug filter.
    QString bannerText() const;
    QWidget* bannerCloseButton() const { return m_bannerClose; }
    // Which view fills the list area: "list", "empty", "notDownloaded" or, while the installed
    // catalogue is still on its way (added at start, or its index built), "catalogueLoading".
    QString listAreaState() const;

    bool hasBackAction() const override { return true; }
    void goBack() override;

protected:
    void fill() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void queryChanged(const QString& query);
    void indexChanged();
    void catalogChanged();
    void selectGroup(const QString& group);
    void closeBanner();
    void updateListArea();
    QWidget* buildTop();
    QWidget* buildNotDownloaded();
    QWidget* buildLoading();
    bool catalogueStillLoading() const;
    // The installed catalogue was left out of the catalog shown because it is damaged.
    bool catalogueDamaged() const;
    // Follows catalogueStillLoading() and catalogueDamaged(); true when that swapped the view
    // (a refill).
    bool loadingChanged();
    bool isNarrow() const { return width() < narrowBelow; }

    // The query typed so far; the search field writes it on every edit by the user.
    QueryNotifier* m_query = nullptr;
    std::optional<QString> m_drugFilter;
    MarketProductsModel* m_model = nullptr;
    QPointer<CardListView> m_list;
    QPointer<CorSearchBar> m_search;
    QPointer<QStackedWidget> m_area;
    QPointer<TextLabel> m_banner;
    QPointer<QWidget> m_bannerBox;
    QPointer<QWidget> m_bannerClose;
    QList<CorChoiceChip*> m_chips;
    bool m_wasEmpty = true;
    // The installed market catalogue was still being added to the catalog shown, or its index
    // built.
    bool m_wasLoading = false;
    bool m_wasDamaged = false;
    bool m_wasNarrow = false;
};
