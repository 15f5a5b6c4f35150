#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

namespace db {

// Root of the module's exceptions. The message is what the user sees (Portuguese where it
// comes from us, the server's own text where it comes from the database).
class Error : public std::exception {
public:
    explicit Error(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
    const QString& message() const noexcept { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// An error raised by the database engine or by a server procedure. `code` is the engine's
// extended result code (0 for errors raised by our own server code); `statement` is the
// statement text as the caller wrote it, when there is one.
class DatabaseError : public Error {
public:
    DatabaseError(QString message, int code = 0, QString statement = {})
        : Error(std::move(message)), m_code(code), m_statement(std::move(statement)) {}
    int code() const noexcept { return m_code; }
    const QString& statement() const noexcept { return m_statement; }

private:
    int m_code;
    QString m_statement;
};

// The dialect translator met something it cannot run faithfully. The message names the
// construct.
class TranslationError : public DatabaseError {
public:
    using DatabaseError::DatabaseError;
};

// A value could not be converted (text to number, text to date, ...).
class ConversionError : public Error {
public:
    using Error::Error;
};

// A rule of the business refused the data.
class ValidationError : public Error {
public:
    using Error::Error;
};

// Silent abort: ends the running action without a message; an event that throws it
// cancels the operation and leaves the data as it was.
class Abort : public Error {
public:
    Abort() : Error(QString()) {}
};

} // namespace db
