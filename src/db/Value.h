#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <variant>

namespace db {

enum class FieldType { Null, Integer, Float, Text, DateTime, Blob };

// Dates travel as day numbers counted from 1899-12-30, the fraction being the local time of
// day: the arithmetic the plant's statements do on dates (date + 3, date + n/1440,
// date1 - date2, TRUNC) works on them directly.
double toDayNumber(const QDateTime& dateTime);
double toDayNumber(const QDate& date);
QDateTime fromDayNumber(double dayNumber);
// The day number of the nearest whole second. The server's DATE keeps no fractions of a
// second; every date the engine stores, binds or hands out as SYSDATE goes through here, so
// that the difference of two dates is an exact number of seconds.
double toWholeSecond(double dayNumber);

// One value of a column, parameter or field.
class Value {
public:
    struct DateTag {
        double day;
        bool operator==(const DateTag&) const = default;
    };

    Value() = default;
    Value(std::nullptr_t) {}
    Value(int v) : m_v(int64_t(v)) {}
    Value(int64_t v) : m_v(v) {}
    Value(long long v) : m_v(int64_t(v)) {}
    Value(double v) : m_v(v) {}
    Value(bool v) : m_v(int64_t(v ? 1 : 0)) {}
    Value(const QString& v) : m_v(v) {}
    Value(const char16_t* v) : m_v(QString::fromUtf16(v)) {}
    // A narrow literal would otherwise silently become a bool.
    Value(const char*) = delete;
    Value(const QDateTime& v);
    Value(const QDate& v);
    static Value blob(const QByteArray& bytes);
    static Value dateTime(double dayNumber) {
        Value r;
        r.m_v = DateTag{dayNumber};
        return r;
    }
    static Value fromVariant(const QVariant& v);

    FieldType type() const;
    bool isNull() const { return std::holds_alternative<std::monostate>(m_v); }

    // Conversions raise ConversionError when the value cannot be read as asked; null reads
    // as 0, 0.0, empty text, invalid date.
    int64_t toInt() const;
    double toDouble() const;
    QString toString() const; // the text form: numbers plainly, dates dd/mm/yyyy [hh:nn:ss]
    double toDayNumber() const;
    QDateTime toDateTime() const;
    QDate toDate() const { return toDateTime().date(); }
    QByteArray toBlob() const;
    QVariant toVariant() const;

    bool operator==(const Value& other) const { return m_v == other.m_v; }

private:
    std::variant<std::monostate, int64_t, double, QString, DateTag, QByteArray> m_v;
};

} // namespace db
