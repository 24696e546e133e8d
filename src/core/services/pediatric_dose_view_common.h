#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

// What the three pediatric dosing panels share: their modes, colours, and the plain records of
// shown texts that the view-model functions fill and the widgets only lay out.

// The accent and note colours of the dosing tools (ARGB).
namespace dose_colors {
inline constexpr quint32 green = 0xFF38A169;  // reference mode, oral route chip
inline constexpr quint32 teal = 0xFF319795;   // liquid mode
inline constexpr quint32 orange = 0xFFE67E22; // emergency mode
inline constexpr quint32 amber = 0xFFD69E2E;  // limits, cautions, general clinical notes
inline constexpr quint32 red = 0xFFE53E3E;    // high-alert, preparation, rounding, parenteral
inline constexpr quint32 blue = 0xFF3182CE;   // basis and oral measuring notes
} // namespace dose_colors

// The modes of the dosing screen, in the order of its mode switcher.
enum class PediatricDoseMode { reference, liquid, emergency };

struct PediatricDoseModeInfo {
    PediatricDoseMode mode;
    QString labelKey; // "calcs.ped_dose.modes.<mode>"
    quint32 accentColor;
    QString elementKey; // "pedDoseReferenceModeButton", ...
};

// The three modes in switcher order; the screen starts in the first.
const QList<PediatricDoseModeInfo>& pediatricDoseModes();

namespace pediatric_dosing {
// "PediatricDoseMode.reference"
QString toString(PediatricDoseMode mode);
} // namespace pediatric_dosing

// One entry of a drop-down: the value and its label in the panel's language.
template <typename T> struct DoseChoice {
    T value;
    QString label;

    bool operator==(const DoseChoice&) const = default;
};

// A tinted note box: its element key, its text and its tint.
struct DoseNote {
    QString elementKey;
    QString text;
    quint32 color = 0;

    bool operator==(const DoseNote&) const = default;
};

// A label with its value: a metric tile (label small above the value) or a detail line.
struct DoseLabelledValue {
    QString label;
    QString value;

    // The detail-line form: "<label>: <value>".
    QString line() const { return label + QStringLiteral(": ") + value; }
    bool operator==(const DoseLabelledValue&) const = default;
};
