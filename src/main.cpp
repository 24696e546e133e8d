#include "system/config/launch_options.h"
#include "system/platform/app_files.h"
#include "system/platform/preference_store.h"
#include "system/platform/single_instance.h"
#include "system/platform/worker_threads.h"
#include "system/providers/content_catalog_provider.h"
#include "system/providers/state_container.h"
#include "ui/corvell_app.h"
#include "ui/second_start_notice.h"
#include "ui/start_report.h"
#include "ui/theme/app_theme.h"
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

namespace {

// Another Corvell holds the data folder and did not answer: a window says so, in the stored
// language, until the user quits it (status 1) or the holder answers after all (it is asked
// again while the window is open) and brings its window forward (status 0).
int showNoAnswer(const QString& dataFolder, SingleInstance::Claim& claim) {
    std::fprintf(stderr,
                 "corvell: Corvell already runs on the data folder %s (%s); a second one does "
                 "not start beside it. Said so in a window.\n",
                 qPrintable(dataFolder), qPrintable(claim.warning));
    AppTheme::applyToApplication(false);
    SecondStartNotice notice(SecondStartNotice::storedLanguage(defaultPreferenceStorePath()),
                             dataFolder);
    notice.closeWhenAnswered(claim);
    notice.exec();
    if (notice.answered()) {
        std::fprintf(stderr,
                     "corvell: Corvell already runs on the data folder %s; its window was "
                     "brought forward.\n",
                     qPrintable(dataFolder));
        return 0;
    }
    return 1;
}

} // namespace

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
        // On Wayland the raise is allowed only with the token this start was given.
        SingleInstance::Claim claim =
            SingleInstance::claim(*dataFolder, SingleInstance::defaultAnswerTimeoutMs,
                                  qEnvironmentVariable("XDG_ACTIVATION_TOKEN"));
        switch (claim.outcome) {
        case SingleInstance::Outcome::handedOver:
            std::fprintf(stderr,
                         "corvell: Corvell already runs on the data folder %s; its window was "
                         "brought forward.\n",
                         qPrintable(*dataFolder));
            return 0;
        case SingleInstance::Outcome::noAnswer:
            return showNoAnswer(*dataFolder, claim);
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
        QObject::connect(instance.get(), &SingleInstance::showRequested, &window,
                         [&window](const QString& activationToken) {
                             if (!activationToken.isEmpty()) {
                                 // Read (and cleared) by the Wayland platform when the window is
                                 // activated.
                                 qputenv("XDG_ACTIVATION_TOKEN", activationToken.toLatin1());
                             }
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
