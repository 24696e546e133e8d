#pragma once

#include "ui/kit/dialog_frame.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class ChipScrollRow;
class CorChoiceChip;
class QCheckBox;
class QLabel;
class QAbstractButton;
class QBoxLayout;

// The picker of a combined assessment: the combinable calculators, filtered by a row of
// category chips, each with a check box. accept() (the "Start Assessment" button, enabled while
// at least one calculator is ticked) hands back the ticked ids; reject() (the close button or
// Escape) hands back nothing.
//
// Ticks are kept across category changes; selectedIds() lists them in the order they were
// ticked (unticking removes an id, ticking it again puts it at the end). Of the initially
// ticked ids only those of combinable calculators are taken, in the order given.
//
// The dialog is 540 pixels wide (less when the window is narrower) and three quarters of the
// window's height, inside its window over the dimmed page; Enter starts, Escape closes. It follows
// the theme the application palette shows.
class CombinedSelectionDialog : public DialogFrame {
    Q_OBJECT
public:
    CombinedSelectionDialog(const QString& lang, const QStringList& initiallyTicked,
                            QWidget* parent = nullptr);
    ~CombinedSelectionDialog() override;

    // The ticked ids, in tick order.
    QStringList selectedIds() const { return m_selected; }
    // The category filter: "all" or a category id.
    QString categoryFilter() const { return m_filter; }
    void setCategoryFilter(const QString& categoryId);
    // Ticks or unticks a calculator as its check box does; ignored for an id the list does not
    // offer.
    void setTicked(const QString& calcId, bool ticked);

    // The ids of the chips, in row order, and of the calculators shown under the current filter.
    static const QStringList& chipCategoryIds();
    QStringList visibleIds() const;

    // For tests: the parts as shown.
    CorChoiceChip* chip(const QString& categoryId) const { return m_chips.value(categoryId); }
    QCheckBox* checkBox(const QString& calcId) const { return m_boxes.value(calcId); }
    QLabel* countLabel() const { return m_count; }
    QAbstractButton* startButton() const { return m_start; }
    ChipScrollRow* chipRow() const { return m_chipRow; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildHeader();
    void buildChips();
    void buildList();
    void buildFooter();
    void refreshFooter();

    QString m_lang;
    bool m_dark = false;
    QStringList m_selected;
    QString m_filter;
    QStringList m_offeredIds;
    QHash<QString, QString> m_categoryOf;
    QHash<QString, CorChoiceChip*> m_chips;
    QHash<QString, QWidget*> m_rows;
    QHash<QString, QCheckBox*> m_boxes;
    ChipScrollRow* m_chipRow = nullptr;
    QLabel* m_count = nullptr;
    QAbstractButton* m_start = nullptr;
    QAbstractButton* m_close = nullptr;
    QBoxLayout* m_footerRow = nullptr;
};
