#include "ui/kit/number_input_guard.h"

#include "core/text/texts.h"

#include <QEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QTimer>

#include <limits>

NumberInputGuard::NumberInputGuard(QLineEdit* edit, number_input::Characters kind, int maxLength)
    : QValidator(edit), m_edit(edit), m_kind(kind), m_maxLength(maxLength), m_text(edit->text()) {
    m_markTimer = new QTimer(this);
    m_markTimer->setSingleShot(true);
    m_markTimer->setInterval(markMs);
    connect(m_markTimer, &QTimer::timeout, this, &NumberInputGuard::markChanged);
    edit->setMaxLength(32767);
    edit->setValidator(this);
    edit->installEventFilter(this);
    connect(edit, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_text = text;
        if (m_refused == text) {
            m_refused.reset(); // set from code, shown as given
        }
    });
}

QValidator::State NumberInputGuard::validate(QString& input, int& pos) const {
    if (input == m_text) {
        return Acceptable;
    }
    const number_input::Change change =
        number_input::judgeChange(m_text, input, pos, m_kind, m_maxLength);
    if (change.taken) {
        input = change.text;
        pos = change.cursor;
        return Acceptable;
    }
    // A typed key the field does not take does nothing; one it would take but for the length
    // cap is marked as a refused paste is, so that the user sees why nothing came.
    // A change refused only for the cap is marked as too long, one that does not read as such.
    const bool tooLong =
        number_input::judgeChange(m_text, input, pos, m_kind, std::numeric_limits<int>::max())
            .taken;
    if (!m_typing || tooLong) {
        const_cast<NumberInputGuard*>(this)->refused(input, tooLong);
    }
    // The field undoes a refused change only from a text it took; from any other (set from
    // code) the refused change is turned back here.
    if (!number_input::acceptsAll(m_text, m_kind) || m_text.size() > m_maxLength) {
        input = m_text;
        pos = int(m_text.size());
        return Acceptable;
    }
    return Invalid;
}

bool NumberInputGuard::isMarked() const {
    return m_markTimer->isActive();
}

QString NumberInputGuard::unreadableText(const QString& lang) {
    return Texts{.en = QStringLiteral("Not a readable number"),
                 .tr = QStringLiteral("Okunabilir bir sayı değil"),
                 .de = QStringLiteral("Keine lesbare Zahl")}
        .in(lang, Texts::Fallback::turkish);
}

QString NumberInputGuard::tooLongText(const QString& lang) {
    return Texts{.en = QStringLiteral("The number is too long"),
                 .tr = QStringLiteral("Sayı çok uzun"),
                 .de = QStringLiteral("Die Zahl ist zu lang")}
        .in(lang, Texts::Fallback::turkish);
}

QString NumberInputGuard::markText(const QString& lang) const {
    return markedTooLong() ? tooLongText(lang) : unreadableText(lang);
}

bool NumberInputGuard::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_edit) {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            m_typing = !key->matches(QKeySequence::Paste) && key->text().size() == 1 &&
                       key->text().at(0).isPrint();
        } else if (event->type() == QEvent::KeyRelease) {
            m_typing = false;
        } else if (event->type() == QEvent::InputMethod) {
            m_typing = static_cast<QInputMethodEvent*>(event)->commitString().size() == 1;
        }
        if (m_typing) {
            // Ends with the key's handling also when no release follows.
            QTimer::singleShot(0, this, [this] { m_typing = false; });
        }
    }
    return QValidator::eventFilter(watched, event);
}

void NumberInputGuard::refused(const QString& text, bool tooLong) {
    // Decided once the change has ended: text set from code arrives in textChanged first.
    m_refused = text;
    m_refusedTooLong = tooLong;
    QTimer::singleShot(0, this, &NumberInputGuard::markIfRefusedByUser);
}

void NumberInputGuard::markIfRefusedByUser() {
    if (!m_refused) {
        return;
    }
    m_refused.reset();
    m_markedTooLong = m_refusedTooLong;
    m_markTimer->start();
    Q_EMIT markChanged();
}
