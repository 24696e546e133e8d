#pragma once

#include "system/platform/clipboard.h"

// The clipboard of the desktop session (QGuiApplication::clipboard()).
class SystemClipboard final : public Clipboard {
public:
    void setText(const QString& text) override;
};
