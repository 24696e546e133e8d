#pragma once

#include "core/models/ai_route_result.h"
#include "ui/screens/screen_scaffold.h"

#include <QColor>
#include <QDateTime>
#include <QPointer>
#include <QString>

class QDialog;
class QPlainTextEdit;
class QVBoxLayout;
struct AppTheme;

namespace ai_triage {

// How a match kind is shown: its icon, its label in the language and its colour.
struct TypeMeta {
    QString icon;
    QString label;
    QColor color;
};
TypeMeta typeMeta(AiMatchType type, const QString& lang, const AppTheme& theme);

// The confidence as the card shows it: a whole percentage (halves away from zero) and the
// colour of its band (green from 80, amber from 50, muted text below).
int confidencePercent(double confidence);
QColor confidenceColor(int percent, const AppTheme& theme);

} // namespace ai_triage

// The screen of "/ai": a free-text clinical question (or one of three examples) is routed to
// the matching flowcharts, decision trees and calculators, which are listed with their
// confidence; a tap on a match opens it on top of this screen.
//
// Before the first question of each visit the user is asked to consent to the question being
// sent for routing; the consent belongs to this visit only and is never stored. One consent
// dialog is shown at a time: a submit while it is open is dropped. Cancel or Escape sends
// nothing.
//
// The triage state lives in the application (the last answer shows again on the next visit);
// the question field and the consent belong to the visit. The history sheet lists earlier
// questions and asks one again. Escape closes the sheet, else goes back (home when there is
// nothing to go back to).
class AiTriageScreen : public ScreenScaffold {
    Q_OBJECT
public:
    AiTriageScreen(StateContainer& container, Router& router, QWidget* parent = nullptr);
    ~AiTriageScreen() override;

    bool hasBackAction() const override;
    void goBack() override;

    // The entry animation of the match cards: the first card takes firstMs, each later one
    // stepMs more (280 and 70 by default).
    void setCardAnimation(int firstMs, int stepMs);

    // The screen submit: the text goes into the question field; after consent it is routed.
    void submit(const QString& text);
    void openHistorySheet();
    void closeHistorySheet();

    // What the user sees, for tests.
    QString questionText() const;
    bool consentGiven() const { return m_consent; }
    QDialog* consentDialog() const { return m_dialog; }
    QWidget* historySheet() const { return m_sheet; }

protected:
    void fill() override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showAnswer();
    void askConsent(const QString& text);
    void route(const QString& text);

    QString m_question;
    bool m_consent = false;
    bool m_dialogOpen = false;
    int m_firstMs = 280;
    int m_stepMs = 70;
    QPointer<QDialog> m_dialog;
    QPointer<QPlainTextEdit> m_input;
    QPointer<QWidget> m_answer;
    QPointer<QWidget> m_sheet;
};
