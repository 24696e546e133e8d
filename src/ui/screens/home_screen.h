#pragma once

#include "core/models/calculator.h"
#include "core/models/condition.h"
#include "ui/screens/screen_scaffold.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

class CorChoiceChip;
class QScrollArea;
class QVBoxLayout;
class Router;
class StateContainer;

// The start screen at "/": the clinical conditions, the twelve featured calculators, the
// favourites and every built-in calculator filtered by category, each tile opening its
// calculator. Its form follows the window width (narrow below 800, wide below 1100, large from
// 1100). While the platform gate is active it shows the platform-gate page instead. When a
// background sync has brought new content it asks whether to reload now. Its content is built
// when it is first sized or shown (or built ahead), in the form of the width it has then (its
// window's until a layout has given it its own).
class HomeScreen : public ScreenScaffold {
    Q_OBJECT
public:
    enum class Form { narrow, wide, large };

    HomeScreen(StateContainer& container, Router& router, QWidget* parent = nullptr);
    ~HomeScreen() override;

    static Form formForWidth(int width);
    // The calculator tiles of a form: their maximum width and their height.
    static int tileMaxWidth(Form form);
    static int tileHeight(Form form);
    static int conditionTileHeight(Form form);
    static constexpr int conditionTileMaxWidth = 220;
    static constexpr int wideAppBarHeight = 60;
    static constexpr int narrowAppBarHeight = 56;

    // The twelve featured calculator ids, in order.
    static const QStringList& featuredIds();
    // The ids of the category chips, "all" first.
    static const QStringList& categoryIds();

    Form form() const { return m_form; }
    QString selectedCategory() const { return m_category; }
    // The calculator ids of the all-tools grid, in registry order.
    QStringList allToolsIds() const { return m_allToolsIds; }
    // The chip of a category id, as shown now.
    CorChoiceChip* categoryChip(const QString& categoryId) const;
    // Makes a category the selected one, as its chip does.
    void selectCategory(const QString& categoryId);
    // What the screen shows now: its app bar, body and bottom bar, or the platform-gate page.
    QWidget* content() const { return m_content; }

    void buildAhead() override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void fill() override;

private:
    class CalcCard* makeCalcCard(const CalculatorPtr& calculator, const QString& lang);
    QWidget* buildAppBar(const QString& lang, bool dark);
    QWidget* buildNarrowAppBar(const QString& lang, bool dark);
    QWidget* buildWideAppBar(const QString& lang, bool dark);
    QList<QWidget*> buildActionButtons(const QString& lang, bool dark, bool compact);
    QWidget* buildBody(const QString& lang, bool dark);
    void computeAllTools();
    void refreshAllToolsGrid();
    void openCombinedSelection();
    // The focus returns to the opener (the condition's card) when the sheet closes.
    void showConditionSheet(const ClinicalCondition& condition, const QString& lang, bool wide,
                            QWidget* opener);
    void showEvent(QShowEvent* event) override;
    void onNewContentFlag();
    void showNewContentIfDue();
    // The width the form is chosen by before a layout has given the screen its own.
    int formWidth() const;

    Form m_form;
    bool m_built = false;
    QString m_category = QStringLiteral("all");
    QStringList m_allToolsIds;
    QString m_toolsLang;

    // What the current tree was built for.
    QString m_builtLang;

    QPointer<QWidget> m_content;
    QPointer<QScrollArea> m_scroll;
    QPointer<QWidget> m_allToolsHost;
    QPointer<QWidget> m_allToolsGrid;
    QList<QPointer<CorChoiceChip>> m_chips;
};
