#pragma once

#include "system/platform/launcher.h"
#include "system/providers/state_container.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QUrl>

class QWidget;

// The launcher that opens outside addresses; the desktop one unless a test puts another in.
using LauncherHolder = SettableHolder<LauncherPtr>;
extern const ProviderDef<LauncherHolder> launcherProvider;

// The one way the interface opens outside addresses.
namespace UriHelper {

// How the address opens: the platform's default, or explicitly in an outside application.
// Both hand the address to another program on the desktop.
enum class LaunchMode { platformDefault, externalApplication };

// True for the schemes that may be opened: exactly "http", "https" and "mailto".
bool isAllowedScheme(const QUrl& url);

// Opens the address unless its scheme is not allowed (then nothing, no message). When the
// launcher refuses or fails and the calling view is still on screen, shows the floating notice
// of "ui.error_link" in the language; a view that has gone shows nothing. Never throws.
QCoro::Task<> launchWithFallback(QPointer<QWidget> context, LauncherPtr launcher, QUrl url,
                                 QString lang, LaunchMode mode = LaunchMode::platformDefault);

// The same with the container's launcher.
QCoro::Task<> launchWithFallback(QWidget* context, StateContainer& container, const QUrl& url,
                                 const QString& lang,
                                 LaunchMode mode = LaunchMode::platformDefault);

} // namespace UriHelper
