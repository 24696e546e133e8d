#pragma once

#include "system/config/remote_config_settings.h"

#include <QString>
#include <QStringList>

#include <optional>

// The command-line options of the application. None is needed to use it; they serve the test
// suite, the start-up benchmark and local development:
//
//   --report-start
//       Once the home screen has been drawn, prints what the start showed on standard output
//       (see StartReport) and quits. Nothing on screen changes.
//   --developer-content-url URL   --developer-content-ca FILE
//       Developer builds only (CMake option CORVELL_DEVELOPER_OPTIONS, on in test and benchmark
//       builds): the content back end at URL (https) instead of the build's, trusting the
//       authorities of the PEM file FILE besides the system's, and nothing else: the build's
//       own extra authority is not trusted for another address.
//   --developer-no-content-backend
//       Developer builds only: no content back end at all; nothing is downloaded, the start
//       shows the cache or the built-in content (the start-up benchmark's baseline).
// A build without developer options refuses the developer options.
//
// Other arguments are left to the toolkit, as before.
struct LaunchOptions {
    bool reportStart = false;
    // The back end to use instead of the build's (a blank base address: none); absent: the
    // build's settings.
    std::optional<RemoteConfigSettings> contentBackend;
};

struct LaunchOptionsResult {
    LaunchOptions options;
    // Why the arguments cannot be used (English, for the terminal); empty when they can.
    QString error;
};

// Reads the application's options from `arguments` (the program name first, as
// QCoreApplication::arguments() gives them). `developerBuild` says whether the developer
// options are accepted; `build` is the settings the override starts from.
LaunchOptionsResult parseLaunchOptions(const QStringList& arguments, bool developerBuild,
                                       const RemoteConfigSettings& build);
