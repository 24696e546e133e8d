#pragma once

#include "ui/routing/nav_destination.h"

#include <QList>
#include <QString>
#include <QWidget>

// The bar at the bottom of narrow layouts that reaches the main sections: the destinations its
// owner gives (the router's destinations shown under the platform gate and the market-products
// switch), the
// one of the current path marked. Tapping another item (or Space or Enter once Tab has reached
// it) emits destinationChosen with its path; the owner replaces the current location with it.
class CorBottomNav : public QWidget {
    Q_OBJECT
public:
    CorBottomNav(QList<NavDestination> destinations, QString currentPath, QString lang,
                 QWidget* parent = nullptr);

    static constexpr int barHeight = 66;

    void setLang(const QString& lang);
    void setDestinations(const QList<NavDestination>& destinations);

    // What the items show now, for tests and screens.
    QStringList itemPaths() const;
    QStringList itemLabels() const;   // the resolved labels, with their line breaks
    QStringList itemTooltips() const; // the labels on one line
    int selectedIndex() const;        // -1 when no item matches the current path
    QWidget* itemAt(int index) const;

Q_SIGNALS:
    void destinationChosen(const QString& path);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void rebuild();

    QString m_currentPath;
    QString m_lang;
    QList<NavDestination> m_shown;
    QList<QWidget*> m_items;
};
