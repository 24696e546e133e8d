#pragma once

#include "core/models/calc_value.h"
#include "core/models/calculator.h"
#include "core/models/calculator_result.h"
#include "core/models/condition.h"
#include "ui/screens/screen_scaffold.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class ActionButton;
class CalcForm;
class CorAppBar;
class QLabel;
class TextLabel;
class QVBoxLayout;
class Router;
class StateContainer;

// The combined assessment at "/combined-assessment": several calculators on one page. A value
// entered in one calculator's form is copied into every other calculator of the page that asks
// for the same finding; "Calculate All" computes every calculator at once and shows a compact
// result per calculator and the recommendations their results trigger.
//
// Inputs, results and the computed flag live as long as the page. Results change only when
// "Calculate All" is pressed: later edits and language changes leave the shown results and
// their texts as they were (headings, names and field labels follow the language at once).
class CombinedAssessmentScreen : public ScreenScaffold {
    Q_OBJECT
public:
    using ValuesByCalculator = QMap<QString, CalcValues>;

    // The calculators are the registry entries of calcIds, in that order with repeats kept;
    // unknown ids are dropped. A condition id that names no condition shows the plain page.
    CombinedAssessmentScreen(StateContainer& container, Router& router, QStringList calcIds,
                             std::optional<QString> conditionId, QWidget* parent = nullptr);
    // The same over calculators given directly (tests).
    CombinedAssessmentScreen(StateContainer& container, Router& router, CalculatorList calculators,
                             std::optional<QString> conditionId, QWidget* parent = nullptr);
    ~CombinedAssessmentScreen() override;

    // What "Calculate All" does.
    void computeAll();

    // For tests: the state and the parts as shown.
    const CalculatorList& calculators() const { return m_calculators; }
    const ValuesByCalculator& values() const { return m_values; }
    bool isComputed() const { return m_computed; }
    // The stored result of a calculator: none before a computation, after a failed one, or for
    // a calculator that is not on the page.
    std::optional<CalculatorResult> result(const QString& calcId) const;
    // One form per input card, in page order.
    QList<CalcForm*> forms() const;
    ActionButton* calcAllButton() const { return m_calcAll; }
    // Every text the page shows now in labels, in page order (app bar title excluded).
    QStringList shownTexts() const;
    QString title() const;

protected:
    void fill() override;
    void settingsChanged() override;

private:
    struct InputCard;

    void build();
    void updateCalculatorValues(const QString& calcId, const CalcValues& newValues);
    void refresh();
    void rebuildAppBar();
    void rebuildConditionHeader();
    void rebuildResults();
    void rebuildFooter();
    CalculatorList m_calculators;
    std::optional<ClinicalCondition> m_condition;

    ValuesByCalculator m_values;
    QMap<QString, std::optional<CalculatorResult>> m_results;
    bool m_computed = false;

    QVBoxLayout* m_column = nullptr;
    QString m_titleText;
    QWidget* m_conditionHeader = nullptr;
    TextLabel* m_patientInfo = nullptr;
    std::vector<std::unique_ptr<InputCard>> m_cards;
    ActionButton* m_calcAll = nullptr;
    QWidget* m_resultsBlock = nullptr;
    QWidget* m_footer = nullptr;
    QString m_appliedLang;
};
