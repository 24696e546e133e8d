#pragma once

#include <QColor>

// The fixed colours of the assistant screens: the state colours of findings and verdicts and the
// type badges, from the Material Design palette (shade 500 unless named otherwise).
namespace assistant_palette {

inline QColor green() { return QColor(0x4C, 0xAF, 0x50); }
inline QColor green700() { return QColor(0x38, 0x8E, 0x3C); }
inline QColor red() { return QColor(0xF4, 0x43, 0x36); }
inline QColor red700() { return QColor(0xD3, 0x2F, 0x2F); }
inline QColor grey() { return QColor(0x9E, 0x9E, 0x9E); }
inline QColor grey300() { return QColor(0xE0, 0xE0, 0xE0); }
inline QColor grey700() { return QColor(0x61, 0x61, 0x61); }
inline QColor orange() { return QColor(0xFF, 0x98, 0x00); }
inline QColor blue() { return QColor(0x21, 0x96, 0xF3); }
inline QColor blue700() { return QColor(0x19, 0x76, 0xD2); }
inline QColor purple() { return QColor(0x9C, 0x27, 0xB0); }
inline QColor purple700() { return QColor(0x7B, 0x1F, 0xA2); }
inline QColor teal() { return QColor(0x00, 0x96, 0x88); }
inline QColor teal700() { return QColor(0x00, 0x79, 0x6B); }

} // namespace assistant_palette
