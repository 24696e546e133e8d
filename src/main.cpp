#include "system/providers/state_container.h"
#include "ui/corvell_app.h"
#include "ui/widgets/cor_logo.h"

#include <QApplication>
#include <QLocale>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Corvell"));
    QApplication::setOrganizationName(QStringLiteral("Corvell"));
    // The toolkit's own texts stay in US English; the application's texts (the date picker's
    // among them) follow the language setting.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QApplication::setWindowIcon(CorLogoIcon::applicationIcon());

    StateContainer container;
    CorvellApp window(container);
    window.show();
    return QApplication::exec();
}
