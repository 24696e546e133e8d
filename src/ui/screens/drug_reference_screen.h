#pragma once

#include "core/services/drug_list_view.h"

#include "ui/kit/card_list_view.h"
#include "ui/kit/text_label.h"
#include "ui/screens/screen_scaffold.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include "ui/widgets/chip_scroll_row.h"
#include "ui/widgets/cor_bottom_nav.h"
#include "ui/widgets/drug_filter_panel.h"

#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>

class DrugListModel;
class Router;
class StateContainer;

// The drug list of "/drugs": the search field (its tap opens the global search), the category
// chips, the filter bar and panel, and the list of drug cards under a header card with the
// number of drugs, then the footer. The category, the tags and the panel live as long as the
// screen stays in the history. Below 800 px the bottom navigation shows; from 800 px on the
// content stands in the centred column. The list's model and view are made once; a language or
// theme change makes again only the bar, the top, the header and the footer.
class DrugReferenceScreen : public ScreenScaffold {
    Q_OBJECT
public:
    static constexpr int wideFrom = 800;

    DrugReferenceScreen(StateContainer& container, Router& router, QWidget* parent = nullptr);
    ~DrugReferenceScreen() override;

    const drug_list_view::DrugListState& listState() const { return m_state; }

    // What the user sees, for tests.
    ChipScrollRow* chipRow() const { return m_chips; }
    QStringList chipLabels() const;
    int selectedChip() const;
    DrugFilterPanel* filterPanel() const { return m_panel; }
    CardListView* rowsView() const { return m_rows; }
    const DrugListModel& model() const { return *m_model; }
    // The empty text, empty while the list shows drugs.
    QString emptyText() const;
    // The badge's value ("" while the header is not shown).
    QString badgeValue() const;
    CorBottomNav* bottomNav() const { return m_nav; }
    QScrollArea* listScroll() const { return m_listScroll; }

    // What the screen's controls do.
    void selectCategory(const QString& key);
    void toggleTag(const QString& tag);
    void clearTags();
    void togglePanel();

    bool hasBackAction() const override { return true; }
    // Back goes to the home screen, not back in history.
    void goBack() override;
    // Escape closes an open filter panel (the selection stays) before it goes back.
    bool closeWhatIsOpen() override;

protected:
    void fill() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refreshList();
    void refreshChips();
    void updateNav();
    QWidget* buildTop(const QString& lang);
    QWidget* buildHeader(const QString& lang);
    QWidget* buildList();

    drug_list_view::DrugListState m_state;
    DrugListModel* m_model = nullptr;
    QString m_lang;
    QPointer<ChipScrollRow> m_chips;
    QWidget* m_chipHost = nullptr;
    QPointer<DrugFilterPanel> m_panel;
    QPointer<QStackedWidget> m_stack;
    QPointer<QScrollArea> m_listScroll;
    QPointer<CardListView> m_rows;
    QWidget* m_topHost = nullptr;
    QWidget* m_headerHost = nullptr;
    QWidget* m_footerHost = nullptr;
    QPointer<TextLabel> m_empty;
    QPointer<TextLabel> m_badge;
    QString m_badgeValue;
    QPointer<CorBottomNav> m_nav;
};
