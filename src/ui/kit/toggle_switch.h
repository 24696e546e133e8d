#pragma once

#include "ui/kit/tap_button.h"

#include <QColor>

#include <optional>

// An on/off switch, 52 x 32: on, a filled track in the on colour with a large knob at the end;
// off, an outlined track with a small knob at the start. It is a checkable button: a click,
// Space or Enter flips it and emits toggled(); Tab reaches it and draws the focus ring. The
// compact form, 36 x 22, is the same switch drawn smaller, for rows that are the Tab stop
// themselves (give it Qt::NoFocus there).
class ToggleSwitch : public TapButton {
    Q_OBJECT
public:
    explicit ToggleSwitch(bool on, QWidget* parent = nullptr);

    // The track colour while on; the theme's primary colour when none is set. The knob is then
    // white, or the theme's on-primary colour over the primary.
    void setOnColor(QColor color);
    void setCompact(bool compact);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<QColor> m_onColor;
};
