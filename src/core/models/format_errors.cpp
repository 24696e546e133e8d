/*
 * Turns caught exceptions into message texts by testing their dynamic type.
 */
#include "core/models/format_errors.h"

QString exceptionText(const std::exception& error) {
    // This test must precede the MessageException one: FormatException derives from it, and
    // derived types with their own names must still read "FormatException".
    if (const auto* format = dynamic_cast<const FormatException*>(&error)) {
        return QStringLiteral("FormatException: ") + format->message();
    }
    if (const auto* typed = dynamic_cast<const MessageException*>(&error)) {
        return typed->toString();
    }
    if (const auto* argument = dynamic_cast<const ArgumentError*>(&error)) {
        return argument->toString();
    }
    return QString::fromUtf8(error.what());
}

QString currentExceptionText() {
    try {
        // Rethrows the exception being handled to learn its type; with none being handled, this
        // would terminate the program.
        throw;
    } catch (const std::exception& error) {
        return exceptionText(error);
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}
