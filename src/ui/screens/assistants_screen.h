#pragma once

#include "core/services/assistants_list_view.h"
#include "ui/screens/screen_scaffold.h"

#include <QList>
#include <QPointer>
#include <QString>

class CardListView;
class CardRowsModel;
class CorChoiceChip;
class QLineEdit;
class TextLabel;
struct CardRow;

// The screen of "/assistants": every checklist and wizard of the current catalog, narrowed by a
// category chip and a typed query. With "all" and an empty query it shows a section per kind;
// otherwise one flat list with type badges, or the empty text. The rows are an item model shown
// by CardListView. It follows the catalog (a new one
// keeps the category and the query) and shows the bottom navigation below 800 pixels.
class AssistantsScreen : public ScreenScaffold {
    Q_OBJECT
public:
    static constexpr int bottomNavBelowWidth = 800;

    AssistantsScreen(StateContainer& container, Router& router, QWidget* parent = nullptr);
    ~AssistantsScreen() override;

    const QString& selectedCategory() const { return m_category; }
    void selectCategory(const QString& category);
    void setQuery(const QString& query);
    // What the list shows now, for tests.
    CardListView* cardList() const { return m_list; }
    const CardRowsModel& rows() const { return *m_model; }

    bool hasBackAction() const override { return true; }
    void goBack() override;

protected:
    void fill() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuildChips();
    void rebuildList();
    QList<CardRow> bodyRows() const;
    void placeBottomNav();

    QString m_category = assistants_list_view::allCategory;
    QString m_query;
    assistants_list_view::AssistantsFilter m_filter;
    QPointer<QLineEdit> m_search;
    QPointer<QWidget> m_chipHost;
    QPointer<QWidget> m_listHost;
    CardRowsModel* m_model = nullptr;
    QPointer<CardListView> m_list;
    QPointer<TextLabel> m_empty;
    QPointer<QWidget> m_emptyBox;
    QPointer<QWidget> m_loading;
    QPointer<QWidget> m_footer;
    QList<QPointer<CorChoiceChip>> m_chips;
    int m_bottomNavShown = -1;
};
