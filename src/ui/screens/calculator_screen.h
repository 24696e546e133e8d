#pragma once

#include "core/models/calc_value.h"
#include "core/models/calculator.h"
#include "core/models/calculator_result.h"

#include "ui/screens/screen_scaffold.h"
#include "ui/widgets/calc_form.h"

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class QBoxLayout;
class QScrollArea;
class QVBoxLayout;
class Router;
class StateContainer;

// The screen of one calculator at "/calc/<id>": its description, input form and a result
// panel recomputed on every change, with the recommendation banners of its score rules, the
// extended information, the source and the favourite star. Narrow windows get one column;
// from 712 pixels on, the form and the result stand side by side. An id without calculator
// shows a not-found message.
class CalculatorScreen : public ScreenScaffold {
    Q_OBJECT
public:
    static constexpr int wideMinWidth = 712;
    static constexpr int bodyMaxWidth = 900;

    CalculatorScreen(StateContainer& container, Router& router, QString calcId,
                     bool showLinkedSummary, QWidget* parent = nullptr);
    ~CalculatorScreen() override;

    // For tests and the router.
    const QString& calcId() const { return m_calcId; }
    bool isFound() const { return m_calculator != nullptr; }
    bool isWide() const { return m_wide; }
    const CalcValues& values() const { return m_values; }
    const std::optional<CalculatorResult>& result() const { return m_result; }
    CalcForm* form() const { return m_form; }
    QDialog* linkedSummary() const { return m_summary; }
    bool linkedSummaryOpened() const { return m_summaryOpened; }

    // What the buttons do.
    void calculate();
    void reset();

    // The fixed hint of the empty result column.
    static QString emptyResultHint(const QString& lang);
    // The notice shown when a compute raises or turns the input away.
    static QString invalidInputText(const QString& lang);
    // The heading of the input marks in the result panel.
    static QString inputWarningTitle(const QString& lang);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void fill() override;
    void settingsChanged() override;

private:
    void buildNotFound();
    void buildScreen();
    void rebuildAppBar();
    void toggleFavorite();
    void rebuildTexts();
    void placeLayout();
    void showResult(bool animate);
    void onValuesChanged(const CalcValues& values);
    void computeNow();
    void showInvalidInputNotice();
    void maybeShowLinkedSummary();
    void openLinkedSummary();
    void openReference();

    QWidget* makeDescCard();
    QWidget* makeExtendedInfoCard();
    QWidget* makeResultPanel(const CalculatorResult& result);
    QWidget* makeSourceCard();
    QWidget* makeEmptyResultHint();

    QString m_calcId;
    CalculatorPtr m_calculator;
    QPointer<QWidget> m_star;
    bool m_showLinkedSummary;

    CalcValues m_values;
    std::optional<CalculatorResult> m_result;
    bool m_summaryOpened = false;
    bool m_wide = false;
    QString m_shownLang;
    // The form's marks the result panel shows.
    QList<CalcForm::FieldWarning> m_shownWarnings;

    // The parts that move between the two layouts.
    QPointer<QWidget> m_descSlot;
    QPointer<CalcForm> m_form;
    QPointer<QWidget> m_buttons;
    QPointer<QWidget> m_resultSlot;
    QPointer<QWidget> m_extSlot;
    QPointer<QWidget> m_footerSlot;
    QPointer<QDialog> m_summary;
};
