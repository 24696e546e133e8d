#pragma once

#include "ui/theme/app_theme.h"

#include <QColor>
#include <QString>
#include <QTextEdit>

// A plain text the user can select and copy, with the mouse and with the keyboard: a drag or a
// double click selects, Tab reaches it (the focus ring shows), Shift with the arrow keys
// selects from the caret, Ctrl+A selects all, Ctrl+C and the context menu copy. Nothing in it
// is read as rich text. It breaks at blanks, and inside a word only where the word alone is
// wider than the line, so it never widens its page; it is as tall as its lines.
class SelectableText : public QTextEdit {
    Q_OBJECT
public:
    // Room around the text for the focus ring.
    static constexpr int ringRoom = 3;

    explicit SelectableText(const QString& text = QString(), QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);
    // The text colour (the selection takes the theme's).
    void setColor(const QColor& color);
    QColor color() const { return m_color; }
    // The selected part, as it would be copied.
    QString selectedText() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void restyle();

    QColor m_color;
    bool m_keyboardFocus = false;
    int m_laidOutHeight = -1;
};

// The one way screens make a selectable text: plain text in a text style of the theme.
SelectableText* makeSelectableText(const QString& text, const TextStyle& style,
                                   QWidget* parent = nullptr);
