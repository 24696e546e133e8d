#pragma once

#include "system/platform/clipboard.h"
#include "system/providers/state_container.h"

// The clipboard of the desktop session (QGuiApplication::clipboard()). It takes plain text only.
class SystemClipboard final : public Clipboard {
public:
    void setText(const QString& text) override;
};

// The clipboard screens copy to; the desktop one unless a test puts another in.
using ClipboardHolder = SettableHolder<ClipboardPtr>;
extern const ProviderDef<ClipboardHolder> clipboardProvider;
