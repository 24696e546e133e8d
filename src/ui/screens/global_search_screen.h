#pragma once

#include "core/models/search_result.h"
#include "ui/screens/screen_scaffold.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <optional>

class ChipScrollRow;
class CorSearchBar;
class QStackedWidget;
class QueryNotifier;
class SearchFilterChip;
class SearchResultsModel;
class SearchResultsView;
class TextLabel;

namespace global_search_screen {

// The results as the platform gate leaves them: the flowcharts and their total only.
SearchResultGroups withoutGatedResults(const SearchResultGroups& groups);

// What the search says while a start still loads content: the line under the chips, and the
// message in place of "no results", in the language's table.
struct LoadingTexts {
    QString notice;
    QString title;
    QString subtitle;
};
LoadingTexts loadingTexts(const QString& lang);

// A centred message of the search body: a large faded icon, a line and a line under it.
class CenteredMessage : public QWidget {
    Q_OBJECT
public:
    struct Style {
        QString icon;
        int iconSize = 64;
        double titleOpacity = 0.5;
        QFont::Weight titleWeight = QFont::Medium;
        double subtitleOpacity = 0.35;
        bool italicSubtitle = false;
        int subtitleSize = 12;
    };

    explicit CenteredMessage(Style style, QWidget* parent = nullptr);

    void setTexts(const QString& title, const QString& subtitle);
    const QString& title() const { return m_title; }
    const QString& subtitle() const { return m_subtitle; }

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Style m_style;
    QString m_title;
    QString m_subtitle;
};

} // namespace global_search_screen

// The global search of "/search": the search field in the app bar (focused on opening), the
// strip of kind chips with their result counts, and the ranked results grouped by kind, each a
// card that opens the item. It searches calculators, drugs, flowcharts, checklists, wizards and
// market products at once in the interface language.
//
// The screen keeps its own query (as typed) and selected kind and mirrors them into the
// application-wide search state, whose results it shows; the results are worked out again only
// when the text changes (a cursor move changes nothing) or the kind, the catalog, the language
// or the platform gate does. They are ranked on a worker: until those of the page's own query
// and kind come, the page keeps showing the previous ones (a blank query shows the prompt at
// once), and the results of a query typed over never show. The page stays on the back stack while a
// result is open, so going back finds the field, the kind, the results and the scroll position as
// they were; should another search have changed the shared state meanwhile, the page puts its own
// back.
class GlobalSearchScreen : public ScreenScaffold {
    Q_OBJECT
public:
    enum class Body { emptyPrompt, noResults, results };

    GlobalSearchScreen(StateContainer& container, Router& router, QWidget* parent = nullptr);
    ~GlobalSearchScreen() override;

    // What the user sees, for tests.
    CorSearchBar* searchBar() const { return m_bar; }
    QString typedQuery() const;
    std::optional<SearchResultType> selectedKind() const { return m_selected; }
    QList<SearchFilterChip*> chips() const { return m_chipList; }
    Body body() const;
    const global_search_screen::CenteredMessage* emptyPrompt() const { return m_emptyPrompt; }
    const global_search_screen::CenteredMessage* noResults() const { return m_noResults; }
    SearchResultsView* resultsView() const { return m_list; }
    // The line that says content is still loading, or empty while it is hidden.
    QString loadingNotice() const;
    SearchResultsModel* resultsModel() const { return m_model; }

    // What the chips and the "+n" lines do.
    void selectKind(std::optional<SearchResultType> kind);

    // Back pops the page, or goes home when the search is the only page.
    bool hasBackAction() const override { return true; }
    void goBack() override;

protected:
    void fill() override;
    void showEvent(QShowEvent* event) override;

private:
    void queryTyped(const QString& text);
    void resultsChanged();
    void showResults();
    // The line that says content is still loading, shown while the index waits for it.
    void updateLoadingNotice();
    void contentLoadingChanged();
    void buildChips();
    void activate(int row);
    std::optional<SearchResultType> effectiveKind() const;

    QueryNotifier* m_query = nullptr;
    std::optional<SearchResultType> m_selected;
    QPointer<CorSearchBar> m_bar;
    bool m_firstFill = true;
    bool m_shownOnce = false;
    // The user changed the query or the kind: the list starts at the top when its results come.
    bool m_toTopWhenShown = false;
    // What the page shows is behind the shared state (changed while the page was covered).
    bool m_stale = false;
    bool m_restoring = false;
    QWidget* m_chipHost = nullptr;
    QPointer<ChipScrollRow> m_chipRow;
    QList<SearchFilterChip*> m_chipList;
    QList<std::optional<SearchResultType>> m_chipKinds;
    QStackedWidget* m_stack = nullptr;
    global_search_screen::CenteredMessage* m_emptyPrompt = nullptr;
    global_search_screen::CenteredMessage* m_noResults = nullptr;
    SearchResultsModel* m_model = nullptr;
    SearchResultsView* m_list = nullptr;
    QWidget* m_loadingNotice = nullptr;
    TextLabel* m_loadingText = nullptr;
};
