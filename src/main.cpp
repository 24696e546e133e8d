#include "system/config/launch_options.h"
#include "system/platform/worker_threads.h"
#include "system/providers/content_catalog_provider.h"
#include "system/providers/state_container.h"
#include "ui/corvell_app.h"
#include "ui/start_report.h"
#include "ui/widgets/cor_logo.h"

#include <QApplication>
#include <QLocale>
#include <QThreadPool>

#include <cstdio>
#include <memory>

#ifdef CORVELL_DEVELOPER_OPTIONS
constexpr bool developerBuild = true;
#else
constexpr bool developerBuild = false;
#endif

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Corvell"));
    QApplication::setOrganizationName(QStringLiteral("Corvell"));
    // The toolkit's own texts stay in US English; the application's texts (the date picker's
    // among them) follow the language setting.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QApplication::setWindowIcon(CorLogoIcon::applicationIcon());

    const LaunchOptionsResult launch = parseLaunchOptions(QApplication::arguments(), developerBuild,
                                                          RemoteConfigSettings::fromBuild());
    if (!launch.error.isEmpty()) {
        std::fprintf(stderr, "corvell: %s\n", qPrintable(launch.error));
        return 2;
    }

    StateContainer container;
    if (launch.options.contentBackend) {
        container.get(contentSyncServiceProvider)
            .set(ContentSyncService::fromSettings(*launch.options.contentBackend));
    }
    CorvellApp window(container);
    std::unique_ptr<StartReport> report;
    if (launch.options.reportStart) {
        report = std::make_unique<StartReport>(container, window, stdout);
    }
    window.show();
    const int status = QApplication::exec();
    // A load or index build still running on a worker ends before the state it reads goes.
    worker_threads::finishWorkerPool();
    QThreadPool::globalInstance()->clear();
    QThreadPool::globalInstance()->waitForDone();
    return status;
}
