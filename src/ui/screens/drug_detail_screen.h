#pragma once

#include "ui/screens/screen_scaffold.h"

#include <QString>

class Router;
class StateContainer;

// The monograph of one drug at "/drugs/:id": its name and subcategory in the app bar, then the
// pregnancy, indication, spot-note, dosing, monitoring, contraindication, side-effect,
// interaction and mechanism sections, the brand names, the drug's market products (while the
// market catalogue is on and holds any) and the source, then the footer. It fills itself again
// when the language, the theme, the catalog or the market switch changes. A drug the catalog
// does not hold shows a progress indicator for one frame and then the home screen. The back
// arrow goes back, or to the drug list when there is nothing to go back to.
class DrugDetailScreen : public ScreenScaffold {
    Q_OBJECT
public:
    DrugDetailScreen(StateContainer& container, Router& router, QString id,
                     QWidget* parent = nullptr);

    const QString& drugId() const { return m_id; }
    // True while the screen shows the progress indicator of a missing drug.
    bool showsProgress() const { return m_missing; }

    bool hasBackAction() const override { return true; }
    void goBack() override;

protected:
    void fill() override;
    void showEvent(QShowEvent* event) override;

private:
    void goHomeAfterThisFrame();
    void openSource(const QString& url);

    QString m_id;
    bool m_missing = false;
    bool m_homeScheduled = false;
};
