#pragma once

#include "core/services/assistant_checklist_view.h"
#include "ui/kit/lazy_rows.h"
#include "ui/screens/screen_scaffold.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <optional>

class ActionButton;
class ChecklistItemCard;
class SummaryChip;
class TextLabel;
class ProgressLine;

// The screen of "/assistants/checklist/:id": one assessment checklist whose findings the user
// marks normal or pathological (rewording a pathological one), with the running counts, and a
// button that copies the findings summary as plain text. It reads the catalog once when it
// opens; an unknown id opens the first checklist, a catalog without checklists leaves a
// progress indicator. Marks and typed wordings live as long as the screen and survive a
// language change.
class AssistantChecklistScreen : public ScreenScaffold {
    Q_OBJECT
public:
    AssistantChecklistScreen(StateContainer& container, Router& router, QString id,
                             QWidget* parent = nullptr);

    // The open checklist's state; null while none is shown.
    const checklist_view::ChecklistSession* session() const {
        return m_session ? &*m_session : nullptr;
    }

    // The findings and their section headers, one row each, built as they come into view.
    LazyRows* findingRows() const { return m_rows; }

    // What the buttons do.
    void reset();
    void copyFindings();
    void setItemState(const QString& itemId, checklist_view::FindingState state);

protected:
    void fill() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildSummaryBar();
    QWidget* buildReferenceBox(const AssistantChecklist& checklist, const QString& language);
    void updateSummary();
    void placeCopyButton();
    void typed(const ChecklistItemCard* from, const QString& itemId, const QString& text);
    template <class Visit> void forEachBuiltCard(Visit visit);

    // The heights a row's parts take, for its estimate before it is built.
    struct RowMetrics {
        int titleLine = 0, hintLine = 0, stateLine = 0, headerLine = 0;
        int buttons = 0;
        double titleChar = 0, hintChar = 0;
        static RowMetrics of(const QFont& base);
    };
    void setRows();
    QWidget* buildRow(int row);
    int estimateRow(const RowMetrics& metrics, int row, int width) const;

    std::optional<checklist_view::ChecklistSession> m_session;
    QPointer<LazyRows> m_rows;
    QPointer<SummaryChip> m_normalChip;
    QPointer<SummaryChip> m_pathologicalChip;
    QPointer<SummaryChip> m_unassessedChip;
    QPointer<TextLabel> m_progressText;
    QPointer<ProgressLine> m_progressBar;
    QPointer<ActionButton> m_copyButton;
    bool m_narrowSummary = false;
};
