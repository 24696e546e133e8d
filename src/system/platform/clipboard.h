#pragma once

#include <QString>

#include <memory>

// The system clipboard, for plain text. The Qt implementation lives with the interface layer
// (ui/platform/system_clipboard.h), which links QtGui.
class Clipboard {
public:
    virtual ~Clipboard() = default;

    virtual void setText(const QString& text) = 0;
};

using ClipboardPtr = std::shared_ptr<Clipboard>;
