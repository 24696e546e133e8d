#pragma once

#include <QString>
#include <QWidget>

class QAbstractButton;
class QVariantAnimation;

// The language choices: the compact pill of the app bars and the row of the settings' language
// card. Both only report a choice (languageChosen); the owner sets the language.

// The compact language pill of the app bars: a translate icon that widens, on hover, tap or
// keyboard focus, to the buttons "TR", "EN" and "DE". Choosing one emits languageChosen; the
// owner sets the language and hands the new code back (setLang).
class LangSelector : public QWidget {
    Q_OBJECT
public:
    LangSelector(QString lang, bool compact = false, QWidget* parent = nullptr);

    QString lang() const { return m_lang; }
    void setLang(const QString& lang);
    bool isExpanded() const { return m_expanded; }
    // Closes the buttons (Escape does), the keyboard focus staying on the pill; whether they
    // were open.
    bool collapse();
    bool isCompact() const { return m_compact; }

    // The button of a language code ("tr", "en", "de").
    QAbstractButton* languageButton(const QString& code) const;

    static const QStringList& languageCodes();

    QSize sizeHint() const override;

Q_SIGNALS:
    void languageChosen(const QString& code);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void setExpanded(bool expanded);
    void collapseUnlessInside();
    void layoutChildren();
    int pillHeight() const { return m_compact ? 32 : 34; }
    int collapsedWidth() const;
    int expandedWidth() const;
    void refreshTexts();
    // A press on a language button that the pointer never moved onto: the pill widened under a
    // pointer that stood still, so the press meant the pill.
    bool pressMeantThePill(QObject* button, QEvent* event) const;
    QString m_lang;
    bool m_compact;
    bool m_expanded = false;
    // Opened by the pointer entering: the click that follows keeps it open.
    bool m_openedByPointer = false;
    // The buttons the pointer has moved over since the pill last opened.
    QList<QObject*> m_reached;
    double m_progress = 0;      // widening, 0 collapsed .. 1 expanded
    double m_buttonOpacity = 0; // the buttons' fade
    QVariantAnimation* m_widen = nullptr;
    QVariantAnimation* m_fade = nullptr;
    QList<QAbstractButton*> m_buttons;
};

// The language card's row of the settings: the three languages side by side, each its flag (or
// its code where no font draws the flag) over its name, sharing the row's width 8 pixels apart.
// The current one is tinted in the primary colour and described as "selected"; the look moves
// from the language shown before (previousLang) to the current one over animationMs. A tap
// emits languageChosen with the entry's code, also for the current language; the owner sets it.
class LanguageCardSelector : public QWidget {
    Q_OBJECT
public:
    static constexpr int animationMs = 150;

    LanguageCardSelector(const QString& lang, const QString& previousLang,
                         QWidget* parent = nullptr);

Q_SIGNALS:
    void languageChosen(const QString& code);
};
