#include "system/providers/state_container.h"
#include "ui/corvell_app.h"

#include <QApplication>
#include <QLocale>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Corvell"));
    QApplication::setOrganizationName(QStringLiteral("Corvell"));
    // The toolkit's own texts (date picker, standard buttons) stay in US English; the
    // application's texts follow the language setting.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));

    StateContainer container;
    CorvellApp window(container);
    window.show();
    return QApplication::exec();
}
