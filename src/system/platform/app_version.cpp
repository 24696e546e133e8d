/*
 * Wraps two build macros, which must expand to string literals.
 */
#include "system/platform/app_version.h"

QString appVersionText() {
    return QStringLiteral(CORVELL_VERSION);
}

QString appBuildNumber() {
    return QStringLiteral(CORVELL_BUILD_NUMBER);
}
