#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// Base of the content exceptions: one English message, what() gives it as UTF-8 and toString()
// prefixes the exception's type name ("ContentBundleParseException: <message>").
class MessageException : public std::exception {
public:
    const QString& message() const { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }
    QString toString() const {
        return QString::fromLatin1(m_typeName) + QStringLiteral(": ") + m_message;
    }

protected:
    MessageException(const char* typeName, QString message)
        : m_typeName(typeName), m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}

private:
    const char* m_typeName;
    QString m_message;
    QByteArray m_utf8;
};
