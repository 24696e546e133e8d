#pragma once

#include "core/text/number_input.h"

#include <QPointer>
#include <QString>
#include <QValidator>

#include <optional>

class QLineEdit;
class QTimer;

// Keeps a number field's text a number as the user typed it. Attached to a QLineEdit (as its
// validator; the guard is a child of the field), it judges every change the user makes:
//   - a key whose character the field does not take does nothing;
//   - a paste, a drop or any other insertion of several characters at once is taken whole or
//     not at all: one that holds a character the field does not take ("-175", "abc1e30"), or
//     that would make the text longer than `maxLength`, is refused, the field keeps its text,
//     and the field is marked for markMs (isMarked, markChanged) so its owner shows the
//     unreadable-number mark. Blanks around a pasted number are let go;
//   - a key refused only because the text would grow beyond `maxLength` is marked the same way.
// The field's own length limit is lifted: the guard keeps `maxLength`, since the field would
// cut a paste short and so turn it into another number. Text set from code is the owner's and
// is shown as given.
class NumberInputGuard : public QValidator {
    Q_OBJECT
public:
    static constexpr int markMs = 2500;

    NumberInputGuard(QLineEdit* edit, number_input::Characters kind, int maxLength);

    State validate(QString& input, int& pos) const override;

    // A refused insertion is being marked.
    bool isMarked() const;
    // The refusal being marked came only from the length cap: the number is too long.
    bool markedTooLong() const { return isMarked() && m_markedTooLong; }

    // The mark's text, as a number field shows it for a text that does not read.
    static QString unreadableText(const QString& lang);
    // The mark's text for a number refused only for its length.
    static QString tooLongText(const QString& lang);
    // The text of the mark being shown: too long or unreadable.
    QString markText(const QString& lang) const;

signals:
    // The mark came or went.
    void markChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refused(const QString& text, bool tooLong);
    void markIfRefusedByUser();

    QPointer<QLineEdit> m_edit;
    number_input::Characters m_kind;
    int m_maxLength;
    // The field's text as it last changed.
    QString m_text;
    // A single printable key is being typed: refusing its character marks nothing.
    bool m_typing = false;
    // A text refused outside typing; text set from code that was refused shows up in
    // textChanged and marks nothing.
    std::optional<QString> m_refused;
    bool m_refusedTooLong = false;
    bool m_markedTooLong = false;
    QTimer* m_markTimer = nullptr;
};
