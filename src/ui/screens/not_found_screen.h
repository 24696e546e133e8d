#pragma once

#include "ui/screens/screen_scaffold.h"

#include <QString>

// The page of a location that matches no route (and of the routes whose screens are not built
// yet): the app bar with the back arrow (while there is somewhere to go back to) and a home
// button, a message in the interface language naming the location, and a button back home.
class NotFoundScreen : public ScreenScaffold {
    Q_OBJECT
public:
    NotFoundScreen(StateContainer& container, Router& router, QString location,
                   QWidget* parent = nullptr);

    QString location() const { return m_location; }

    static QString titleText(const QString& lang);
    static QString messageText(const QString& lang);

protected:
    void fill() override;

private:
    QString m_location;
};
