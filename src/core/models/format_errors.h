#pragma once

#include "core/models/message_exception.h"

#include <QByteArray>
#include <QString>

#include <exception>
#include <stdexcept>

// Raised for data that does not have the form it must have: an address that is not an HTTPS
// origin, two records under one key, text that is not JSON (the JSON reader's own
// JsonFormatException derives from it). Its text form is "FormatException: <message>".
class FormatException : public MessageException {
public:
    explicit FormatException(QString message)
        : MessageException("FormatException", std::move(message)) {}

protected:
    FormatException(const char* typeName, QString message)
        : MessageException(typeName, std::move(message)) {}
};

// Raised for a setting or argument whose value breaks its rule, such as a record key that is
// not a slug. Carries the argument's name, the refused value and the rule; its text form is
// "ArgumentError (<name>): <message>".
class ArgumentError : public std::invalid_argument {
public:
    ArgumentError(QString name, QString value, QString message)
        : std::invalid_argument(message.toStdString()), m_name(std::move(name)),
          m_value(std::move(value)), m_message(std::move(message)) {}

    const QString& name() const { return m_name; }
    const QString& value() const { return m_value; }
    const QString& message() const { return m_message; }
    QString toString() const {
        return QStringLiteral("ArgumentError (") + m_name + QStringLiteral("): ") + m_message;
    }

private:
    QString m_name;
    QString m_value;
    QString m_message;
};

// The text form of a caught error, as result texts embed it ("Remote content rejected: " + it):
// every format error, the JSON reader's included, as "FormatException: <message>"; an argument
// error as "ArgumentError (<name>): <message>"; the content exceptions as "<Type>: <message>";
// any other standard exception as its own text.
QString exceptionText(const std::exception& error);
// The same for the exception being handled (inside a catch block), whatever its type.
QString currentExceptionText();
