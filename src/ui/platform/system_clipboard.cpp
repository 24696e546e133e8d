/*
 * Puts text on the desktop clipboard and makes that the provider's starting clipboard.
 */
#include "ui/platform/system_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

void SystemClipboard::setText(const QString& text) {
    if (QClipboard* clipboard = QGuiApplication::clipboard()) {
        // The mode names the copy-and-paste clipboard, not the mouse selection of X11.
        clipboard->setText(text, QClipboard::Clipboard);
    }
}

const ProviderDef<ClipboardHolder> clipboardProvider{[](StateContainer&) {
    return std::make_unique<ClipboardHolder>(std::make_shared<SystemClipboard>());
}};
