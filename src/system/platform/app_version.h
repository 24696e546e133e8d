#pragma once

#include <QString>

// The application's version text ("1.0.0") and build number ("1"), as set by the build.
QString appVersionText();
QString appBuildNumber();
