#pragma once

#include "core/data/reference_list.h"

#include "ui/screens/screen_scaffold.h"

#include <QList>
#include <QPointer>

class CardListView;
class ChipScrollRow;
class CorChoiceChip;
class CorSearchBar;
class QScrollArea;
class QVBoxLayout;
class QueryNotifier;
class ReferenceListModel;
class TextLabel;

// The screen of "/references": the sources of every calculator, drug, flowchart and assistant.
// One scrolling page, at most 1200 px wide: a header (a short explanation, the number of
// matching entries, the search field and the type chips), the entries grouped by type and
// category, one card per entry (the list pattern: an item model over the catalog shown by
// CardListView), or a "no references" note when nothing matches, then the footer. A card with
// an address opens it in an outside application; a card without one is no button.
// While the platform gate is on, only checklists and wizards are listed and only the "all" and
// "assistants" chips offered.
//
// Query and type filter start empty and "all" at every opening. The list stays across
// language, theme and gate changes: only its model's inputs change, and the scroll position
// and the current row are kept; the header is built again in the new language, keeping the
// query.
class ReferencesScreen : public ScreenScaffold {
    Q_OBJECT
public:
    ReferencesScreen(StateContainer& container, Router& router, QWidget* parent = nullptr);
    ~ReferencesScreen() override;

    // What the user sees, for tests.
    CardListView* list() const { return m_list; }
    ReferenceListModel* model() const { return m_model; }
    QScrollArea* page() const { return m_page; }
    CorSearchBar* searchBar() const { return m_search; }
    // The chips shown, in order.
    QList<CorChoiceChip*> chips() const;
    // "<n> reference entries" as shown.
    QString countText() const;
    // The explanation under the app bar.
    QString subtitleText() const;
    // The "no references" note (shown only while nothing matches).
    QWidget* emptyNote() const { return m_empty; }

    // What a tap on a chip does.
    void selectFilter(reference_list::ReferenceFilter filter);

protected:
    void fill() override;

private:
    void open(int row);
    void listChanged();
    QWidget* buildHeader(const QString& lang);
    QWidget* buildEmptyNote(const QString& lang);
    void replaceIn(QWidget* host, QPointer<QWidget>& slot, QWidget* widget);

    QueryNotifier* m_query = nullptr;
    ReferenceListModel* m_model = nullptr;
    CardListView* m_list = nullptr;
    QScrollArea* m_page = nullptr;
    QWidget* m_headerHost = nullptr;
    QWidget* m_emptyHost = nullptr;
    QWidget* m_footerHost = nullptr;
    QPointer<QWidget> m_header;
    QPointer<QWidget> m_empty;
    QWidget* m_loading = nullptr;
    QPointer<QWidget> m_footer;
    QPointer<CorSearchBar> m_search;
    QPointer<ChipScrollRow> m_chipRow;
    QPointer<TextLabel> m_count;
    QPointer<TextLabel> m_subtitle;
    QList<reference_list::ReferenceFilter> m_offered;
};
