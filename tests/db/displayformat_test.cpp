#include "db/DisplayFormat.h"
#include "db/Errors.h"
#include "support/PrintTo.h"

#include <gtest/gtest.h>

using namespace db;

namespace {

TEST(DisplayFormat, Numbers) {
    struct Case {
        double value;
        const char16_t* format;
        const char16_t* expected;
    };
    const Case cases[] = {
        {1234.5, u"#,##0.00", u"1.234,50"},
        {1234567.891, u"###,###,##0.00", u"1.234.567,89"},
        {0.5, u"###,###,##0.00", u"0,50"},
        {12345.6, u"#,0", u"12.346"},
        {450, u"#,0", u"450"},
        {3.14159, u"0.000", u"3,142"},
        {-1234.5, u"#,##0.00", u"-1.234,50"},
        {-0.001, u"#,##0.00", u"0,00"}, // rounds to zero: no minus sign
        {0, u"#,##", u""},              // nothing significant to show
        {1500, u"#,##", u"1.500"},
        {7, u"000", u"007"},
        {2.5, u"#.##", u"2,5"},
        {2, u"#.##", u"2"},
        {99.9, u"R$ #,##0.00", u"R$ 99,90"},
        {12.5, u"0.0 \"kg\"", u"12,5 kg"},
        {-5, u"#,##0.00;(#,##0.00)", u"(5,00)"},
        {0, u"#,##0.00;(#,##0.00);\"-\"", u"-"},
        {1e12, u"#,##0", u"1.000.000.000.000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatNumber(c.value, QString::fromUtf16(c.format)), QString::fromUtf16(c.expected))
            << c.value << " " << QString::fromUtf16(c.format).toStdString();
}

TEST(DisplayFormat, Dates) {
    const QDateTime dt(QDate(2024, 3, 5), QTime(14, 7, 9));
    struct Case {
        const char16_t* format;
        const char16_t* expected;
    };
    const Case cases[] = {
        {u"dd/mm/yyyy", u"05/03/2024"},
        {u"DD/MM/YYYY", u"05/03/2024"},
        {u"hh:nn", u"14:07"},
        {u"hh:mm", u"14:07"}, // m right after an hour is minutes
        {u"dd/mm/yyyy hh:nn:ss", u"05/03/2024 14:07:09"},
        {u"d/m/yy", u"5/3/24"},
        {u"mmmm/yyyy", u"março/2024"},
        {u"dddd", u"terça-feira"},
        {u"hh:nn am/pm", u"02:07 pm"},
        {u"c", u"05/03/2024 14:07:09"},
        {u"\"Dia\" dd", u"Dia 05"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatDateTime(dt, QString::fromUtf16(c.format)), QString::fromUtf16(c.expected))
            << QString::fromUtf16(c.format).toStdString();
    EXPECT_EQ(formatDateTime(QDateTime(), QStringLiteral("dd/mm/yyyy")), QString());
}

TEST(DisplayFormat, DefaultTexts) {
    EXPECT_EQ(defaultDisplayText(Value(2.5)), QStringLiteral("2,5"));
    EXPECT_EQ(defaultDisplayText(Value(1234567.0)), QStringLiteral("1234567"));
    EXPECT_EQ(defaultDisplayText(Value(12)), QStringLiteral("12"));
    EXPECT_EQ(defaultDisplayText(Value(QDate(2024, 1, 2))), QStringLiteral("02/01/2024"));
    EXPECT_EQ(defaultDisplayText(Value(QDateTime(QDate(2024, 1, 2), QTime(8, 0)))),
              QStringLiteral("02/01/2024 08:00:00"));
    EXPECT_EQ(defaultDisplayText(Value()), QString());
}

TEST(DisplayFormat, ParsingWhatUsersType) {
    EXPECT_DOUBLE_EQ(parseNumber(QStringLiteral("1.234,56")), 1234.56);
    EXPECT_DOUBLE_EQ(parseNumber(QStringLiteral(" 12,5 ")), 12.5);
    EXPECT_DOUBLE_EQ(parseNumber(QStringLiteral("12.5")), 12.5);
    EXPECT_DOUBLE_EQ(parseNumber(QStringLiteral("-3")), -3);
    try {
        parseNumber(QStringLiteral("12a"));
        FAIL();
    } catch (const ConversionError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("'12a' não é um número válido"));
    }
    EXPECT_EQ(parseDateTime(QStringLiteral("05/03/2024")), QDateTime(QDate(2024, 3, 5), QTime(0, 0)));
    EXPECT_EQ(parseDateTime(QStringLiteral("5/3/2024 7:05")), QDateTime(QDate(2024, 3, 5), QTime(7, 5)));
    EXPECT_EQ(parseDateTime(QStringLiteral("05/03/24")), QDateTime(QDate(2024, 3, 5), QTime(0, 0)));
    EXPECT_EQ(parseDateTime(QStringLiteral("14:30")), QDateTime(QDate(1899, 12, 30), QTime(14, 30)));
    EXPECT_THROW(parseDateTime(QStringLiteral("30/02/2024")), ConversionError);
    EXPECT_THROW(parseDateTime(QStringLiteral("amanhã")), ConversionError);
}

TEST(DisplayFormat, EditMasks) {
    const EditMask cpf(QStringLiteral("999.999.999-99;1;_"));
    EXPECT_TRUE(cpf.saveLiterals());
    EXPECT_EQ(cpf.qtInputMask(), QStringLiteral("000.000.000-00;_"));
    EXPECT_EQ(cpf.stored(QStringLiteral("123.456.789-09")), QStringLiteral("123.456.789-09"));
    EXPECT_EQ(cpf.format(QStringLiteral("123.456.789-09")), QStringLiteral("123.456.789-09"));

    const EditMask placa(QStringLiteral("LLL 0A00"));
    EXPECT_EQ(placa.qtInputMask(), QStringLiteral("AAA 9N99;_"));
    EXPECT_EQ(placa.stored(QStringLiteral("ABC 1D23")), QStringLiteral("ABC 1D23"));

    const EditMask chave(QStringLiteral("99-9999;0;_"));
    EXPECT_FALSE(chave.saveLiterals());
    EXPECT_EQ(chave.stored(QStringLiteral("12-3456")), QStringLiteral("123456"));
    EXPECT_EQ(chave.format(QStringLiteral("123456")), QStringLiteral("12-3456"));
    EXPECT_EQ(chave.format(QStringLiteral("12")), QStringLiteral("12-____"));

    const EditMask upper(QStringLiteral(">LL<ll;0; "));
    EXPECT_EQ(upper.qtInputMask(), QStringLiteral(">AA<aa; "));
    EXPECT_EQ(upper.stored(QStringLiteral("abCD")), QStringLiteral("ABcd"));
    EXPECT_EQ(EditMask(QStringLiteral("\\A00;1;_")).qtInputMask(), QStringLiteral("\\A99;_"));
    EXPECT_TRUE(EditMask(QString()).isEmpty());
}

} // namespace
