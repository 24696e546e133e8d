#pragma once

#include "ui/theme/app_theme.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <optional>

class Navigator;

// A text whose inline links "[label](type:target)" show as small coloured pills that open the
// linked item's screen through its navigator. Links that cannot be followed (and, while the
// owner says the platform gate is active, the gated kinds) show as their plain label. The text
// is laid out and painted by this view itself, wrapping at blanks, a word wider than the line
// broken where the line ends; nothing is read as rich text. Each pill is a button of its own
// ("linkPill", named by its label): Tab reaches it in reading order and rings it, Enter or
// Space opens it as a click does. It follows the application palette.
class LinkedText : public QWidget {
    Q_OBJECT
public:
    // One pill as shown now.
    struct Pill {
        QString label;
        QString type;      // the type word of the reference
        QString reference; // "type:target" as written
        QColor color;
        QString icon;
        QRectF rect; // where it is drawn, in this view's coordinates
    };

    explicit LinkedText(QString text, std::optional<TextStyle> style = std::nullopt,
                        bool openCalcWithSummary = false, QWidget* parent = nullptr);

    // Where a tap on a pill goes; none: pills show but lead nowhere.
    void setNavigator(Navigator* navigator) { m_navigator = navigator; }
    // Whether the platform gate withholds the gated link kinds now.
    void setGateActive(bool active);
    bool isGateActive() const { return m_gateActive; }

    QString text() const { return m_text; }
    void setText(const QString& text);
    bool openCalcWithSummary() const { return m_openCalcWithSummary; }

    // The pill buttons, in reading order.
    QList<QWidget*> pillButtons() const;

    // The pills of the current text and gate state, and the plain text shown around them (link
    // labels that are not pills appear in it without brackets).
    QList<Pill> pills() const;
    QString shownPlainText() const;

    // What a tap on a pill does: opens the reference's screen when it may be followed.
    void handleNavigate(const QString& reference, bool gateActive);

    // For a type word: the pill colour (the theme's primary colour for other types) and icon.
    static QColor pillColorFor(const QString& type, const AppTheme& theme);
    static QString pillIconFor(const QString& type);
    // False when the reference has no ":"; for "calc" with a valid target whether that
    // calculator is defined; true otherwise.
    static bool isTargetAvailable(const QString& reference);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Token {
        enum Kind { word, space, lineBreak, pill } kind = word;
        QString text;
        int pillIndex = -1;
    };
    struct Placed {
        int token;
        QRectF rect;
        // A piece of a word too wide for one line; empty when the whole token is placed.
        QString piece;
    };

    void rebuildTokens();
    // Gives each pill its button, placed where the layout put the pill.
    void placePillButtons();
    QList<Placed> layoutFor(int width, double* heightOut) const;
    // The width of each token in the current fonts, measured once per text and font.
    const QList<double>& tokenWidths() const;
    QFont textFont() const;
    QFont pillFont() const;
    double pillWidth(const Pill& pill) const;
    double pillHeight() const;
    Navigator* m_navigator = nullptr;
    bool m_gateActive = false;
    QString m_text;
    std::optional<TextStyle> m_style;
    bool m_openCalcWithSummary;
    QList<Token> m_tokens;
    QList<Pill> m_pills;
    QString m_plain;
    QList<Placed> m_placed;
    QList<QPointer<class LinkPillButton>> m_pillButtons;
    mutable QList<double> m_tokenWidths;
    mutable QFont m_widthsFont;
    mutable bool m_widthsValid = false;
    // The height of the text at the width last asked for.
    mutable int m_heightWidth = -1;
    mutable int m_height = 0;
};
