#pragma once

#include "ui/screens/screen_scaffold.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include "ui/widgets/cor_search_bar.h"

class CardListView;
class CardRowsModel;
class CorChoiceChip;
class EmptyState;

// The flowchart list at "/flowcharts": the search field (a tap opens the global search), the
// category chips in the order the categories first appear in the catalog, a header with the
// number of every flowchart, then a card per flowchart of the chosen category (an item model
// shown by CardListView), each opening its flowchart. Below 800 pixels the bottom navigation stands
// under the page. A new catalog or language redraws chips, count and cards; the chosen category
// stays until another chip is chosen, even when no flowchart has it any more.
class FlowchartReferenceScreen : public ScreenScaffold {
    Q_OBJECT
public:
    FlowchartReferenceScreen(StateContainer& container, Router& router, QWidget* parent = nullptr);
    ~FlowchartReferenceScreen() override;

    static constexpr int wideFromWidth = 800;
    static constexpr int chipRowHeight = 58;

    bool hasBackAction() const override { return true; }
    // Home, replacing the back stack.
    void goBack() override;

    QString selectedCategory() const { return m_category; }
    void selectCategory(const QString& category);

    // What the screen shows now, for tests.
    CorSearchBar* searchBar() const { return m_searchBar; }
    QList<CorChoiceChip*> chips() const;
    QStringList chipValues() const { return m_chipValues; }
    CardListView* cardList() const { return m_list; }
    QStringList cardTitles() const;
    QStringList cardCategories() const;

protected:
    void fill() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void fillList();

    QString m_category = QStringLiteral("all");
    QStringList m_chipValues;
    QList<QPointer<CorChoiceChip>> m_chips;
    QPointer<CorSearchBar> m_searchBar;
    CardRowsModel* m_model = nullptr;
    QPointer<CardListView> m_list;
    QPointer<QWidget> m_listArea;
    QPointer<QWidget> m_header;
    QPointer<EmptyState> m_empty;
    QPointer<QWidget> m_loading;
    QPointer<QWidget> m_footer;
    bool m_wide = false;
};
