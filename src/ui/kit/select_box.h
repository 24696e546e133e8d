#pragma once

#include <QComboBox>
#include <QString>

class QPainter;

// A drop-down list in the look of the text fields: the theme's input fill and border (the focus
// colour while it has focus), a chevron at the right end in place of the style's arrow box, and
// a prompt in the muted text colour while nothing is chosen. The open list is no taller than
// its entries, and at most maxPopupHeight; every select opens the same list, an entry on up to
// entryLines lines. A wheel over the closed box never changes its value:
// the page scrolls. Escape in the open list closes the list and nothing else (the page behind
// it stays, with everything typed on it). It follows the application palette.
class SelectBox : public QComboBox {
    Q_OBJECT
public:
    explicit SelectBox(QWidget* parent = nullptr);

    static constexpr int defaultMaxPopupHeight = 360;
    static constexpr int chevronSlot = 32;
    static constexpr int entryLines = 4;

    // The prompt for an empty box in the interface language ("Select…").
    static QString defaultPrompt(const QString& lang);

    int maxPopupHeight() const { return m_maxPopupHeight; }
    void setMaxPopupHeight(int height) { m_maxPopupHeight = height; }

    // The text shown in the closed box: the chosen entry, or the prompt when none is chosen.
    QString shownText() const;
    bool showsPrompt() const { return currentIndex() < 0; }
    // Whether the closed box cuts the text it shows (the chosen entry, or the prompt) at its
    // width, so that the user cannot read it whole.
    virtual bool cutsShownText() const;
    // The width at which the closed box shows each of its entries whole on one line.
    int wholeEntriesWidth() const;
    // A box whose entries must read whole (units: "mg/dL", "mmol/mol (IFCC)") asks for that
    // width at the least, so that its layout never gives it less.
    void setKeepsEntriesWhole(bool whole);
    bool keepsEntriesWhole() const { return m_keepsEntriesWhole; }
    QSize minimumSizeHint() const override;

    void showPopup() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Where the closed box draws its text.
    QRect shownTextArea() const;
    // Draws the chosen entry (or the prompt) into the text area; one line cut with "…" unless a
    // subclass lays it out otherwise.
    virtual void paintShownText(QPainter& painter, const QRect& area, const QString& text) const;

private:
    int m_maxPopupHeight = defaultMaxPopupHeight;
    bool m_keepsEntriesWhole = false;
};
