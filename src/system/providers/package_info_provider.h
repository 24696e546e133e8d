#pragma once

#include "system/providers/state_container.h"

#include <QString>

// The application's version text and build number as the platform reports them.
struct PackageInfo {
    QString version;
    QString buildNumber;
};

// Read once, the first time it is needed, and kept for the life of the container.
using PackageInfoHolder = FutureHolder<PackageInfo>;
extern const ProviderDef<PackageInfoHolder> packageInfoProvider;

// "2.1.0 (7)", or the version alone when the build number is empty.
QString packageVersionLabel(const PackageInfo& info);
