#pragma once

#include "ui/theme/app_theme.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>

// A plain-text label that never widens its page. It lays its text out itself, always as plain
// text (nothing is read as rich text or mnemonics), and asks for no more width than one
// character: whatever width the layout gives it, the text fits, by one of three rules:
//   wrapWords     breaks at blanks; a word wider than the whole line is cut with "…" on its
//                 own line (prose, names and titles: no word is ever split in two);
//   wrapAnywhere  breaks at blanks, and inside a word only when the word alone is wider than
//                 the line (numbers, units and addresses, which must be read whole);
//   elide         one line, cut with "…" at the end.
// maxLines (0 for no limit) cuts the last allowed line with "…" when the text goes on.
//
// The text is laid out only when a width is asked for (a layout's heightForWidth, the resize,
// the paint), never while the label is being set up, and the lines of the last few widths asked
// are kept: a layout asks a label's height for several widths in turn (its minimum, its hint,
// the width it then gives), and each is laid out once until the text, the rules or the font
// change.
class TextLabel : public QWidget {
    Q_OBJECT
public:
    enum class Wrap { wrapWords, wrapAnywhere, elide };
    // Where the colour comes from: a role of the theme the palette shows (so the label follows a
    // theme change by itself), or a fixed colour (setColor).
    enum class Tone { text, title, muted, primary, fixed };

    explicit TextLabel(const QString& text = QString(), QWidget* parent = nullptr);

    // The text as shown: cut with "…" to display_text::proseLength characters.
    QString text() const { return m_text; }
    void setText(const QString& text);
    Wrap wrap() const { return m_wrap; }
    void setWrap(Wrap wrap);
    int maxLines() const { return m_maxLines; }
    void setMaxLines(int lines);
    // Left, centre or right, and top or vertical centre.
    Qt::Alignment alignment() const { return m_alignment; }
    void setAlignment(Qt::Alignment alignment);
    // The height of a line as a multiple of the font's pixel size (0: the font's own line
    // spacing).
    double lineHeight() const { return m_lineHeight; }
    void setLineHeight(double factor);

    // The colour as drawn now.
    QColor color() const;
    // A fixed text colour (the tone becomes fixed).
    void setColor(const QColor& color);
    Tone tone() const { return m_tone; }
    void setTone(Tone tone);

    // The lines as shown at the current width (for tests: what the user reads).
    QStringList shownLines() const;
    // True when a line is cut with "…".
    bool isElided() const;
    // The lines the text takes at a width.
    QStringList linesFor(double width) const;
    // How many widths the label keeps the lines of.
    static constexpr int keptWidths = 8;

    bool hasHeightForWidth() const override { return m_wrap != Wrap::elide; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The lines at a whole width, from the kept ones when it was asked before.
    const QStringList& linesAt(int width) const;
    // The lines at a width, laid out now.
    QStringList breakLines(double width) const;
    void relayout();
    double lineSpacing() const;
    // The width of the widest paragraph on one line.
    double naturalWidth() const;

    QString m_text;
    Wrap m_wrap = Wrap::wrapWords;
    int m_maxLines = 0;
    Qt::Alignment m_alignment = Qt::AlignLeft | Qt::AlignTop;
    Tone m_tone = Tone::text;
    double m_lineHeight = 0;
    QColor m_color;
    struct Laid {
        int width = -1; // -1: an empty place
        QStringList lines;
    };
    // The lines of the last widths asked, the oldest replaced first.
    mutable std::array<Laid, keptWidths> m_laid;
    mutable int m_nextLaid = 0;
    mutable double m_naturalWidth = -1; // -1: not measured yet
    mutable double m_lineSpacing = -1;  // -1: not measured yet
    mutable int m_oneChar = -1;         // the width of one character; -1: not measured yet
    // The width the label was last resized to, -1 before its first.
    int m_shownWidth = -1;
};

// The one way screens and panels make a text label: plain text in a text style of the theme
// (size, weight, colour), wrapping or cut as asked. A colour of the style is fixed; a style
// without one leaves the text tone (the theme's text colour), and a tone passed instead follows
// the theme.
TextLabel* makeTextLabel(const QString& text, const TextStyle& style,
                         TextLabel::Wrap wrap = TextLabel::Wrap::wrapWords,
                         QWidget* parent = nullptr);
TextLabel* makeTextLabel(const QString& text, const TextStyle& style, TextLabel::Tone tone,
                         TextLabel::Wrap wrap = TextLabel::Wrap::wrapWords,
                         QWidget* parent = nullptr);
