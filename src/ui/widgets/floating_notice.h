#pragma once

#include <QColor>

#include <QString>
#include <QWidget>

// A short message floating at the bottom of the window over its content, like a toast. It
// closes itself after a few seconds or when clicked; a newer notice replaces an older one.
class FloatingNotice : public QWidget {
    Q_OBJECT
public:
    static constexpr int visibleMs = 4000;

    // Shows the text over the window of `context` and returns the notice.
    static FloatingNotice* show(QWidget* context, const QString& text);
    // The same on another background (an error notice on the theme's error colour) with the
    // text in `foreground`.
    static FloatingNotice* show(QWidget* context, const QString& text, const QColor& background,
                                const QColor& foreground);

    QString text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    FloatingNotice(QWidget* window, QString text);
    void place();

    QString m_text;
    QColor m_background;
    QColor m_foreground;
};
