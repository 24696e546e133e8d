#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <QScrollArea>

class Router;
class StateContainer;

// The monograph of one drug at "/drugs/:id": its name and subcategory in the app bar, then the
// pregnancy, indication, spot-note, dosing, monitoring, contraindication, side-effect,
// interaction and mechanism sections, the brand names, the drug's market products (while the
// market catalogue is on and holds any) and the source, then the footer. It rebuilds itself when
// the language, the theme, the catalog or the market switch changes. A drug the catalog does
// not hold shows a progress indicator for one frame and then the home screen.
class DrugDetailScreen : public QWidget {
    Q_OBJECT
public:
    DrugDetailScreen(StateContainer& container, Router& router, QString id,
                     QWidget* parent = nullptr);

    const QString& drugId() const { return m_id; }
    // True while the screen shows the progress indicator of a missing drug.
    bool showsProgress() const { return m_missing; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();
    QWidget* buildBody(const QString& lang, bool dark);
    void goHomeAfterThisFrame();
    void openSource(const QString& url, const QString& lang);

    StateContainer& m_container;
    QPointer<Router> m_router;
    QString m_id;
    QPointer<QWidget> m_appBar;
    QPointer<QWidget> m_body;
    QPointer<QScrollArea> m_scroll;
    bool m_missing = false;
    bool m_homeScheduled = false;
};
