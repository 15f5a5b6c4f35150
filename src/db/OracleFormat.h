#pragma once

#include <QString>
#include <QStringView>
#include <cstdint>
#include <optional>

// Date and number conversions of the Oracle dialect, on the engine's representation: dates
// are day numbers counted from 1899-12-30 (local time in the fraction), numbers are doubles
// or 64-bit integers. The translator uses them for literals, the SQL functions of
// OracleFunctions for TO_CHAR, TO_DATE, TO_NUMBER, TRUNC and ROUND. Failures raise
// db::ConversionError with the Oracle error code in the message.
namespace db::oracle {

struct DateParts {
    int year = 1899, month = 12, day = 30;
    int hour = 0, minute = 0, second = 0, msec = 0;
    int64_t dayIndex = 0; // whole days since 1899-12-30
};

int64_t daysFromCivil(int year, int month, int day);
void civilFromDays(int64_t days, int& year, int& month, int& day);
bool validDate(int year, int month, int day);
int daysInMonth(int year, int month);

// The day number of a local date and time; the same value toDayNumber(QDateTime) gives.
double dayNumber(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int msec = 0);
// Splits a day number, rounded to the millisecond as fromDayNumber does.
DateParts splitDayNumber(double dayNumber);
// The start of the day (TRUNC(date)).
double dayStart(double dayNumber);

// 'dd/mm/yyyy', 'dd/mm/yyyy hh24:mi' or 'dd/mm/yyyy hh24:mi:ss' (the short date format of the
// plant's sessions). nullopt when the text has another shape; ConversionError when it has the
// shape but is no date (31/02/2024).
std::optional<double> parseDateLiteral(QStringView text);

// TO_CHAR(date, mask) and TO_DATE(text, mask). An empty mask is the session's default
// (DD/MM/RRRR, with the time when there is one).
QString formatDate(double dayNumber, QStringView mask);
double parseDate(QStringView text, QStringView mask);
// True when the mask is a number mask (9, 0, D, G ...) rather than a date mask.
bool isNumberMask(QStringView mask);

// TO_CHAR(number, mask): 9 0 D G . , S MI L $ FM, with the session's decimal comma (D) and
// group point (G). Overflow gives '#' as Oracle does.
QString formatNumber(double value, QStringView mask);
// The text Oracle gives a number without a mask: 2.5 -> "2.5", 0.5 -> ".5", 3 -> "3".
QString numberText(double value);
// TO_NUMBER(text [, mask]): accepts the decimal comma or point; ConversionError (ORA-01722)
// otherwise.
double parseNumber(QStringView text, QStringView mask = {});

// ROUND and TRUNC of numbers to `places` decimal places (negative: to the left of the point),
// in decimal as Oracle's NUMBER does (ROUND(2.675, 2) = 2.68).
double roundNumber(double value, int places);
double truncNumber(double value, int places);
// FLOOR and CEIL on the same decimal reading: a product that lands a hair below a whole
// number (59.99999999999999 minutes of an hour) is that whole number, as on the server.
double floorNumber(double value);
double ceilNumber(double value);

// TRUNC(date, fmt) and ROUND(date, fmt) with the usual format units (DD, MM, YYYY, HH, MI, D,
// IW, Q). ConversionError for others.
double truncDate(double dayNumber, QStringView unit);
double roundDate(double dayNumber, QStringView unit);

} // namespace db::oracle
