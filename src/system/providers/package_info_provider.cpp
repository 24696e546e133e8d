/*
 * Wraps the platform's version and build texts in a future holder, read by a coroutine that awaits
 * nothing, and joins them into one label.
 */
#include "system/providers/package_info_provider.h"

#include "system/platform/app_version.h"

namespace {
QCoro::Task<PackageInfo> readFromPlatform() {
    co_return PackageInfo{appVersionText(), appBuildNumber()};
}

QCoro::Task<PackageInfo> readPackageInfo(StateContainer&) {
    return readFromPlatform();
}
} // namespace

const ProviderDef<PackageInfoHolder> packageInfoProvider{[](StateContainer&) {
    return std::make_unique<PackageInfoHolder>(&readPackageInfo);
}};

QString packageVersionLabel(const PackageInfo& info) {
    // Without this case an empty build number would leave bare brackets, as in "2.1.0 ()".
    if (info.buildNumber.isEmpty()) {
        return info.version;
    }
    return info.version + QStringLiteral(" (") + info.buildNumber + QLatin1Char(')');
}
