#include "db/Value.h"

#include "db/Errors.h"

#include <cmath>

namespace db {

namespace {
// A function, not a global: values built while other files are still being initialised
// (tables of cases, constants) must see the epoch already set.
const QDate& epoch() {
    static const QDate d(1899, 12, 30);
    return d;
}
constexpr double kMsPerDay = 86400000.0;
} // namespace

double toDayNumber(const QDate& date) {
    return double(epoch().daysTo(date));
}

double toDayNumber(const QDateTime& dateTime) {
    if (!dateTime.isValid()) return 0.0;
    const QTime t = dateTime.time();
    return toDayNumber(dateTime.date()) + double(t.msecsSinceStartOfDay()) / kMsPerDay;
}

double toWholeSecond(double dayNumber) {
    // Beyond any calendar date the value is left as it is (and refused where it is used).
    if (!(std::fabs(dayNumber) < 1.0e8)) return dayNumber;
    return std::round(dayNumber * 86400.0) / 86400.0;
}

QDateTime fromDayNumber(double dayNumber) {
    // Round to the millisecond first so that 0.9999999 of a day does not fall back a day.
    const auto totalMs = static_cast<int64_t>(std::llround(dayNumber * kMsPerDay));
    int64_t days = totalMs / int64_t(kMsPerDay);
    int64_t ms = totalMs % int64_t(kMsPerDay);
    if (ms < 0) {
        ms += int64_t(kMsPerDay);
        --days;
    }
    return QDateTime(epoch().addDays(days), QTime::fromMSecsSinceStartOfDay(int(ms)));
}

Value::Value(const QDateTime& v) {
    if (v.isValid()) m_v = DateTag{db::toDayNumber(v)};
}

Value::Value(const QDate& v) {
    if (v.isValid()) m_v = DateTag{db::toDayNumber(v)};
}

Value Value::blob(const QByteArray& bytes) {
    Value r;
    r.m_v = bytes;
    return r;
}

Value Value::fromVariant(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return {};
    switch (v.typeId()) {
    case QMetaType::Bool:
        return Value(v.toBool());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return Value(int64_t(v.toLongLong()));
    case QMetaType::Double:
    case QMetaType::Float:
        return Value(v.toDouble());
    case QMetaType::QDate:
        return Value(v.toDate());
    case QMetaType::QDateTime:
        return Value(v.toDateTime());
    case QMetaType::QByteArray:
        return blob(v.toByteArray());
    default:
        return Value(v.toString());
    }
}

FieldType Value::type() const {
    switch (m_v.index()) {
    case 1:
        return FieldType::Integer;
    case 2:
        return FieldType::Float;
    case 3:
        return FieldType::Text;
    case 4:
        return FieldType::DateTime;
    case 5:
        return FieldType::Blob;
    default:
        return FieldType::Null;
    }
}

namespace {
double textToDouble(const QString& text) {
    QString t = text.trimmed();
    bool ok = false;
    double d = t.toDouble(&ok);
    if (!ok) {
        // Plant users type the decimal comma.
        QString c = t;
        c.replace(QLatin1Char(','), QLatin1Char('.'));
        d = c.toDouble(&ok);
    }
    if (!ok) throw ConversionError(QStringLiteral("'%1' não é um número válido").arg(text));
    return d;
}
} // namespace

int64_t Value::toInt() const {
    switch (m_v.index()) {
    case 0:
        return 0;
    case 1:
        return std::get<int64_t>(m_v);
    case 2:
        return std::llround(std::get<double>(m_v));
    case 3: {
        const QString& s = std::get<QString>(m_v);
        bool ok = false;
        int64_t i = s.trimmed().toLongLong(&ok);
        return ok ? i : std::llround(textToDouble(s));
    }
    case 4:
        return int64_t(std::floor(std::get<DateTag>(m_v).day));
    default:
        throw ConversionError(QStringLiteral("Valor binário não pode ser lido como número"));
    }
}

double Value::toDouble() const {
    switch (m_v.index()) {
    case 0:
        return 0.0;
    case 1:
        return double(std::get<int64_t>(m_v));
    case 2:
        return std::get<double>(m_v);
    case 3:
        return textToDouble(std::get<QString>(m_v));
    case 4:
        return std::get<DateTag>(m_v).day;
    default:
        throw ConversionError(QStringLiteral("Valor binário não pode ser lido como número"));
    }
}

QString Value::toString() const {
    switch (m_v.index()) {
    case 0:
        return {};
    case 1:
        return QString::number(std::get<int64_t>(m_v));
    case 2:
        return QString::number(std::get<double>(m_v), 'g', 15);
    case 3:
        return std::get<QString>(m_v);
    case 4: {
        const QDateTime dt = fromDayNumber(std::get<DateTag>(m_v).day);
        if (dt.time().msecsSinceStartOfDay() == 0) return dt.toString(QStringLiteral("dd/MM/yyyy"));
        return dt.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    }
    default:
        return QString::fromLatin1(std::get<QByteArray>(m_v).toHex());
    }
}

double Value::toDayNumber() const {
    switch (m_v.index()) {
    case 0:
        return 0.0;
    case 4:
        return std::get<DateTag>(m_v).day;
    case 1:
    case 2:
        return toDouble();
    case 3:
        return db::toDayNumber(toDateTime());
    default:
        throw ConversionError(QStringLiteral("Valor binário não pode ser lido como data"));
    }
}

QDateTime Value::toDateTime() const {
    switch (m_v.index()) {
    case 0:
        return {};
    case 3: {
        const QString s = std::get<QString>(m_v).trimmed();
        for (const auto* fmt : {u"dd/MM/yyyy hh:mm:ss", u"dd/MM/yyyy hh:mm", u"dd/MM/yyyy",
                                u"yyyy-MM-dd hh:mm:ss", u"yyyy-MM-ddThh:mm:ss", u"yyyy-MM-dd"}) {
            const QString f = QString::fromUtf16(fmt);
            QDateTime dt = QDateTime::fromString(s, f);
            if (dt.isValid()) return dt;
            if (f.size() <= 10) {
                const QDate d = QDate::fromString(s, f);
                if (d.isValid()) return QDateTime(d, QTime(0, 0));
            }
        }
        throw ConversionError(QStringLiteral("'%1' não é uma data válida").arg(s));
    }
    case 5:
        throw ConversionError(QStringLiteral("Valor binário não pode ser lido como data"));
    default:
        return fromDayNumber(toDayNumber());
    }
}

QByteArray Value::toBlob() const {
    switch (m_v.index()) {
    case 0:
        return {};
    case 5:
        return std::get<QByteArray>(m_v);
    default:
        return toString().toUtf8();
    }
}

QVariant Value::toVariant() const {
    switch (m_v.index()) {
    case 1:
        return QVariant::fromValue<qlonglong>(std::get<int64_t>(m_v));
    case 2:
        return std::get<double>(m_v);
    case 3:
        return std::get<QString>(m_v);
    case 4:
        return fromDayNumber(std::get<DateTag>(m_v).day);
    case 5:
        return std::get<QByteArray>(m_v);
    default:
        return {};
    }
}

} // namespace db
