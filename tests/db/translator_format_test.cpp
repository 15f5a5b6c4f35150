// The date and number conversions behind TO_CHAR, TO_DATE, TO_NUMBER, ROUND and TRUNC, and
// the day numbers they work on.

#include "db/Errors.h"
#include "db/OracleFormat.h"
#include "db/Value.h"

#include <QDateTime>
#include <gtest/gtest.h>

namespace o = db::oracle;

namespace {

TEST(OracleFormat, DayNumbersAgreeWithValue) {
    const QDateTime dt(QDate(2024, 2, 29), QTime(23, 59, 59, 999));
    EXPECT_EQ(o::dayNumber(2024, 2, 29, 23, 59, 59, 999), db::toDayNumber(dt));
    EXPECT_EQ(o::dayNumber(1899, 12, 30), 0.0);
    EXPECT_EQ(o::dayNumber(1899, 12, 29), -1.0);
    for (int64_t d : {-600000, -1, 0, 1, 45323, 2958465}) {
        int y, m, dd;
        o::civilFromDays(d, y, m, dd);
        EXPECT_EQ(o::daysFromCivil(y, m, dd), d);
        EXPECT_EQ(QDate(1899, 12, 30).addDays(d), QDate(y, m, dd));
    }
    const o::DateParts p = o::splitDayNumber(o::dayNumber(2024, 3, 15, 10, 20, 30));
    EXPECT_EQ(p.year, 2024);
    EXPECT_EQ(p.month, 3);
    EXPECT_EQ(p.day, 15);
    EXPECT_EQ(p.hour, 10);
    EXPECT_EQ(p.minute, 20);
    EXPECT_EQ(p.second, 30);
}

TEST(OracleFormat, DateLiterals) {
    EXPECT_EQ(o::parseDateLiteral(u"01/02/2024"), o::dayNumber(2024, 2, 1));
    EXPECT_EQ(o::parseDateLiteral(u"1/2/2024"), o::dayNumber(2024, 2, 1));
    EXPECT_EQ(o::parseDateLiteral(u"01/02/2024 08:30"), o::dayNumber(2024, 2, 1, 8, 30));
    EXPECT_EQ(o::parseDateLiteral(u"01/02/2024 08:30:15"), o::dayNumber(2024, 2, 1, 8, 30, 15));
    for (const char16_t* notADate :
         {u"abc", u"01/02/24", u"01-02-2024", u"1/2/2024x", u"2024/02/01", u"", u"01/02/2024 8"})
        EXPECT_FALSE(o::parseDateLiteral(QStringView(notADate)).has_value())
            << QString::fromUtf16(notADate).toStdString();
    EXPECT_THROW(o::parseDateLiteral(u"30/02/2024"), db::ConversionError);
    EXPECT_THROW(o::parseDateLiteral(u"01/02/2024 25:00"), db::ConversionError);
}

struct DateCase {
    const char16_t* mask;
    const char16_t* text;
};

TEST(OracleFormat, DateMasks) {
    const double d = o::dayNumber(2024, 3, 5, 14, 7, 9);
    const DateCase cases[] = {
        {u"DD/MM/YYYY", u"05/03/2024"},
        {u"HH24:MI", u"14:07"},
        {u"DD/MM/YYYY HH24:MI:SS", u"05/03/2024 14:07:09"},
        {u"YYYY", u"2024"},
        {u"MM", u"03"},
        {u"FMDD/FMMM", u"5/03"},
        {u"FMDD/MM/YYYY", u"5/3/2024"},
        {u"DD \"de\" Month", u"05 de Março    "},
        {u"FMDay, DD", u"Terça-Feira, 5"}, // FM holds for the rest of the mask
        {u"DY MON YY", u"TER MAR 24"},
        {u"HH:MI AM", u"02:07 PM"},
        {u"D Q WW IW J", u"3 1 10 10 2460375"},
        {u"SSSSS", u"50829"},
    };
    for (const DateCase& c : cases)
        EXPECT_EQ(o::formatDate(d, c.mask), QString::fromUtf16(c.text))
            << QString::fromUtf16(c.mask).toStdString();
    EXPECT_EQ(o::formatDate(o::dayNumber(2024, 3, 5), {}), QStringLiteral("05/03/2024"));
    EXPECT_THROW(o::formatDate(d, u"XX"), db::ConversionError);
}

TEST(OracleFormat, ReadingDates) {
    EXPECT_EQ(o::parseDate(u"15/03/2024 10:20:30", u"DD/MM/YYYY HH24:MI:SS"),
              o::dayNumber(2024, 3, 15, 10, 20, 30));
    // Oracle ignores the rest of the mask when the text ends, and reads one-digit fields.
    EXPECT_EQ(o::parseDate(u"5/3/2024", u"DD/MM/YYYY HH24:MI"), o::dayNumber(2024, 3, 5));
    EXPECT_EQ(o::parseDate(u"20240315", u"YYYYMMDD"), o::dayNumber(2024, 3, 15));
    EXPECT_EQ(o::parseDate(u"15-MAR-24", u"DD-MON-RR"), o::dayNumber(2024, 3, 15));
    EXPECT_EQ(o::parseDate(u"15 de março de 1999", u"DD \"de\" MONTH \"de\" YYYY"),
              o::dayNumber(1999, 3, 15));
    const o::DateParts pm = o::splitDayNumber(o::parseDate(u"02:30 PM", u"HH:MI AM"));
    EXPECT_EQ(pm.hour, 14);
    EXPECT_EQ(pm.minute, 30);
    EXPECT_EQ(o::parseDate(u"01/02/2024", {}), o::dayNumber(2024, 2, 1));
    EXPECT_THROW(o::parseDate(u"31/04/2024", u"DD/MM/YYYY"), db::ConversionError);
    EXPECT_THROW(o::parseDate(u"01/13/2024", u"DD/MM/YYYY"), db::ConversionError);
    EXPECT_THROW(o::parseDate(u"01/02/2024 10", u"DD/MM/YYYY"), db::ConversionError);
    EXPECT_THROW(o::parseDate(u"xx/02/2024", u"DD/MM/YYYY"), db::ConversionError);
}

struct NumberCase {
    double value;
    const char16_t* mask;
    const char16_t* text;
};

TEST(OracleFormat, NumberMasks) {
    const NumberCase cases[] = {
        {1234.5, u"FM9999990D00", u"1234,50"},
        {0.5, u"FM9999990D00", u"0,50"},
        {-3.456, u"FM9999990D00", u"-3,46"},
        {0, u"FM9999990D00", u"0,00"},
        {5.5, u"FM999900D00", u"05,50"},
        {123.456, u"FM999900D00", u"123,46"},
        {1234567.891, u"FM999G999G990D00", u"1.234.567,89"},
        {1.5, u"FM999D99", u"1,5"},
        {5, u"0000", u" 0005"},
        {5, u"99", u"  5"},
        {-5, u"99", u" -5"},
        {0.5, u"9.99", u"  .50"},
        {12345, u"999", u"####"},
        {7, u"FM990MI", u"7"},
        {-7, u"FM990MI", u"7-"},
        {7, u"S990", u"  +7"},
        {2.675, u"FM990D00", u"2,68"},
        {1234.5, u"FML9999D00", u"R$1234,50"},
    };
    for (const NumberCase& c : cases)
        EXPECT_EQ(o::formatNumber(c.value, c.mask), QString::fromUtf16(c.text))
            << c.value << " " << QString::fromUtf16(c.mask).toStdString();
    EXPECT_THROW(o::formatNumber(1, u"9X9"), db::ConversionError);
    EXPECT_TRUE(o::isNumberMask(u"FM9999990D00"));
    EXPECT_FALSE(o::isNumberMask(u"DD/MM/YYYY"));
    EXPECT_FALSE(o::isNumberMask(u"MI"));
}

TEST(OracleFormat, NumbersAsText) {
    EXPECT_EQ(o::numberText(2.5), QStringLiteral("2.5"));
    EXPECT_EQ(o::numberText(0.5), QStringLiteral(".5"));
    EXPECT_EQ(o::numberText(-0.25), QStringLiteral("-.25"));
    EXPECT_EQ(o::numberText(3.0), QStringLiteral("3"));
    EXPECT_EQ(o::numberText(0.1 + 0.2), QStringLiteral(".3"));
    EXPECT_EQ(o::numberText(1e20), QStringLiteral("100000000000000000000"));
    EXPECT_EQ(o::numberText(0), QStringLiteral("0"));
}

TEST(OracleFormat, ReadingNumbers) {
    EXPECT_EQ(o::parseNumber(u"12,5"), 12.5);
    EXPECT_EQ(o::parseNumber(u" 12.5 "), 12.5);
    EXPECT_EQ(o::parseNumber(u"1.234,5"), 1234.5);
    EXPECT_EQ(o::parseNumber(u"-7"), -7);
    EXPECT_EQ(o::parseNumber(u"1e3"), 1000);
    EXPECT_EQ(o::parseNumber(u"1.234,50", u"9G999D99"), 1234.5);
    for (const char16_t* bad : {u"", u"abc", u"1,2,3", u"12a", u"--1", u"."})
        EXPECT_THROW(o::parseNumber(QStringView(bad)), db::ConversionError)
            << QString::fromUtf16(bad).toStdString();
}

TEST(OracleFormat, RoundAndTruncInDecimal) {
    EXPECT_EQ(o::roundNumber(2.675, 2), 2.68);
    EXPECT_EQ(o::roundNumber(1.005, 2), 1.01);
    EXPECT_EQ(o::roundNumber(-2.5, 0), -3);
    EXPECT_EQ(o::roundNumber(1250, -2), 1300);
    EXPECT_EQ(o::roundNumber(0.4, 0), 0);
    EXPECT_EQ(o::roundNumber(9.99, 1), 10);
    EXPECT_EQ(o::truncNumber(2.79, 1), 2.7);
    EXPECT_EQ(o::truncNumber(-2.5, 0), -2);
    EXPECT_EQ(o::truncNumber(1299, -2), 1200);
}

TEST(OracleFormat, TruncAndRoundOfDates) {
    const double d = o::dayNumber(2024, 3, 14, 15, 40, 31); // a Thursday
    EXPECT_EQ(o::truncDate(d, u"DD"), o::dayNumber(2024, 3, 14));
    EXPECT_EQ(o::truncDate(d, u"MM"), o::dayNumber(2024, 3, 1));
    EXPECT_EQ(o::truncDate(d, u"yyyy"), o::dayNumber(2024, 1, 1));
    EXPECT_EQ(o::truncDate(d, u"Q"), o::dayNumber(2024, 1, 1));
    EXPECT_EQ(o::truncDate(d, u"HH24"), o::dayNumber(2024, 3, 14, 15));
    EXPECT_EQ(o::truncDate(d, u"MI"), o::dayNumber(2024, 3, 14, 15, 40));
    EXPECT_EQ(o::truncDate(d, u"D"), o::dayNumber(2024, 3, 10));  // Sunday
    EXPECT_EQ(o::truncDate(d, u"IW"), o::dayNumber(2024, 3, 11)); // Monday
    EXPECT_EQ(o::roundDate(d, u"DD"), o::dayNumber(2024, 3, 15));
    EXPECT_EQ(o::roundDate(d, u"MM"), o::dayNumber(2024, 3, 1));
    EXPECT_EQ(o::roundDate(d, u"HH"), o::dayNumber(2024, 3, 14, 16));
    EXPECT_EQ(o::roundDate(o::dayNumber(2024, 12, 31, 23, 59, 59), u"MI"), o::dayNumber(2025, 1, 1));
    EXPECT_THROW(o::truncDate(d, u"XYZ"), db::ConversionError);
}

} // namespace
