#pragma once

#include "core/services/assistant_wizard_view.h"
#include "ui/screens/screen_scaffold.h"

#include <QString>

#include <optional>

// The screen of "/assistants/wizard/:id": a question wizard asked one question at a time, with
// the progress band ("Adım n", "n / ~m"), the verdict and the path taken, going back step by
// step and starting again. It reads the catalog once when it opens; an unknown id opens the
// first wizard, a catalog without wizards leaves a progress indicator. The walk lives as long as
// the screen and survives a language change. Back (the arrow, Escape, Alt+Left) first steps
// back through the walk, then leaves the screen.
class AssistantWizardScreen : public ScreenScaffold {
    Q_OBJECT
public:
    AssistantWizardScreen(StateContainer& container, Router& router, QString id,
                          QWidget* parent = nullptr);

    // The walk; null while no wizard is shown.
    const wizard_view::WizardSession* session() const { return m_session ? &*m_session : nullptr; }

    // What the answers and buttons do.
    void selectOption(qsizetype position);
    void restart();

    bool hasBackAction() const override;
    void goBack() override;

protected:
    void fill() override;

private:
    QWidget* buildBand();
    QWidget* buildTitle();
    void buildQuestion(class QVBoxLayout* column);
    void buildConclusion(class QVBoxLayout* column);
    QWidget* buildReferenceBar();

    std::optional<wizard_view::WizardSession> m_session;
};
