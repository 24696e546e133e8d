#pragma once

#include "ui/screens/screen_scaffold.h"

class CardListView;
class ReferenceListModel;

// The screen of "/references": the sources of every calculator, drug, flowchart and assistant,
// grouped by type and category, one card per row (the list pattern: an item model over the
// catalog shown by CardListView). A card with an address opens it in an outside application.
// While the platform gate is on, only checklists and wizards are listed.
//
// The list stays across language, theme and gate changes: only its model's inputs change, and
// the scroll position and the current row are kept.
class ReferencesScreen : public ScreenScaffold {
    Q_OBJECT
public:
    ReferencesScreen(StateContainer& container, Router& router, QWidget* parent = nullptr);

    CardListView* list() const { return m_list; }
    ReferenceListModel* model() const { return m_model; }

protected:
    void fill() override;

private:
    void open(int row);

    ReferenceListModel* m_model = nullptr;
    CardListView* m_list = nullptr;
};
