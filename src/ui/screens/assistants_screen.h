#pragma once

#include "core/services/assistants_list_view.h"
#include "ui/screens/screen_scaffold.h"

#include <QList>
#include <QPointer>
#include <QString>

class CorChoiceChip;
class QLineEdit;
class QVBoxLayout;

// The screen of "/assistants": every checklist and wizard of the current catalog, narrowed by a
// category chip and a typed query. With "all" and an empty query it shows a section per kind;
// otherwise one flat list with type badges, or the empty text. It follows the catalog (a new one
// keeps the category and the query) and shows the bottom navigation below 800 pixels.
class AssistantsScreen : public ScreenScaffold {
    Q_OBJECT
public:
    static constexpr int bottomNavBelowWidth = 800;

    AssistantsScreen(StateContainer& container, Router& router, QWidget* parent = nullptr);

    const QString& selectedCategory() const { return m_category; }
    void selectCategory(const QString& category);
    void setQuery(const QString& query);

    bool hasBackAction() const override { return true; }
    void goBack() override;

protected:
    void fill() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuildChips();
    void rebuildList();
    QWidget* buildCard(const assistants_list_view::AssistantEntry& entry, bool badge);
    void placeBottomNav();

    QString m_category = assistants_list_view::allCategory;
    QString m_query;
    assistants_list_view::AssistantsFilter m_filter;
    QPointer<QLineEdit> m_search;
    QPointer<QWidget> m_chipHost;
    QPointer<QWidget> m_listHost;
    QList<QPointer<CorChoiceChip>> m_chips;
    int m_bottomNavShown = -1;
};
