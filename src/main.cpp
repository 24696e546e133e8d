#include "system/config/launch_options.h"
#include "system/platform/app_files.h"
#include "system/platform/single_instance.h"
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
#include <optional>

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

    // One application per data folder: a later start brings the running window forward.
    std::unique_ptr<SingleInstance> instance;
    if (const std::optional<QString> dataFolder = defaultAppDataDirectory()) {
        SingleInstance::Claim claim = SingleInstance::claim(*dataFolder);
        switch (claim.outcome) {
        case SingleInstance::Outcome::handedOver:
            std::fprintf(stderr,
                         "corvell: Corvell already runs on the data folder %s; its window was "
                         "brought forward.\n",
                         qPrintable(*dataFolder));
            return 0;
        case SingleInstance::Outcome::noAnswer:
            std::fprintf(stderr,
                         "corvell: Corvell already runs on the data folder %s (%s); a second one "
                         "does not start beside it.\n",
                         qPrintable(*dataFolder), qPrintable(claim.warning));
            return 1;
        case SingleInstance::Outcome::holder:
            if (!claim.warning.isEmpty()) {
                std::fprintf(stderr, "corvell: %s\n", qPrintable(claim.warning));
            }
            instance = std::move(claim.instance);
            break;
        }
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
    if (instance) {
        QObject::connect(instance.get(), &SingleInstance::showRequested, &window, [&window] {
            if (window.isMinimized()) {
                window.showNormal();
            }
            window.show();
            window.raise();
            window.activateWindow();
        });
    }
    window.show();
    const int status = QApplication::exec();
    // A load or index build still running on a worker ends before the state it reads goes.
    worker_threads::finishWorkerPool();
    QThreadPool::globalInstance()->clear();
    QThreadPool::globalInstance()->waitForDone();
    return status;
}
