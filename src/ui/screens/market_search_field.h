#pragma once

#include <QString>
#include <QWidget>

class QLineEdit;
class QToolButton;

// The market list's editable search field: a 38-pixel pill with a search icon, the text field
// and, while there is text, a clear button. Every edit by the user emits queryEdited with the
// whole text, unchanged; the clear button empties the text and emits "" and leaves the focus
// where it was. Text set from code emits nothing. Focused, the pill takes the primary border,
// the surface fill and a glow. It follows the application palette.
class MarketSearchField : public QWidget {
    Q_OBJECT
public:
    MarketSearchField(const QString& placeholder, const QString& text, QWidget* parent = nullptr);

    static constexpr int barHeight = 38;
    static constexpr int glowSpread = 3;

    QLineEdit* lineEdit() const { return m_edit; }
    QToolButton* clearButton() const { return m_clear; }
    QString placeholderText() const;

Q_SIGNALS:
    void queryEdited(const QString& query);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void restyle();

    QLineEdit* m_edit = nullptr;
    QToolButton* m_clear = nullptr;
};
