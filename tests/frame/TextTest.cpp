#include "frame/Text.h"

#include "db/Errors.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace vorna;

TEST(TextRoutines, SmallHelpers) {
    EXPECT_EQ(DigitsOnly(QStringLiteral("12.345.678/0001-90")), QStringLiteral("12345678000190"));
    EXPECT_EQ(DigitsOnly(QStringLiteral("abc")), QString());
    EXPECT_EQ(TrimSpaces(QStringLiteral("  a b \t")), QStringLiteral("a b"));
    EXPECT_EQ(RepeatChar(u'-', 3), QStringLiteral("---"));
    EXPECT_EQ(RepeatChar(u'-', 0), QString());
    EXPECT_EQ(RepeatChar(u'-', -2), QString());
    EXPECT_EQ(ReplaceAll(QStringLiteral("a.b.c"), QStringLiteral("."), QStringLiteral("..")),
              QStringLiteral("a..b..c"));
    EXPECT_EQ(ReplaceAll(QStringLiteral("aaa"), QStringLiteral("aa"), QStringLiteral("b")),
              QStringLiteral("ba"));
    EXPECT_EQ(ReplaceAll(QStringLiteral("Abc"), QStringLiteral("a"), QStringLiteral("x")),
              QStringLiteral("Abc"));
}

TEST(TextRoutines, PaddingCountsTheLengthBeforeTrimming) {
    struct Case {
        const char* text;
        int width;
        const char* zeros;
        const char* spaces;
    } cases[] = {
        {"123", 6, "000123", "   123"},
        {"123456", 4, "123456", "123456"},
        {"", 3, "000", "   "},
        // Two blanks count for the width, then go: the result is shorter than the width.
        {" 12 ", 6, "0012", "  12"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PadLeftZeros(QString::fromLatin1(c.text), c.width), QString::fromLatin1(c.zeros)) << c.text;
        EXPECT_EQ(PadLeftSpaces(QString::fromLatin1(c.text), c.width), QString::fromLatin1(c.spaces))
            << c.text;
    }
}

TEST(TextRoutines, Mod11BothModes) {
    // 261533 with weights 2..9: 3*2+3*3+5*4+1*5+6*6+2*7 = 90, 90 mod 11 = 2.
    EXPECT_EQ(Mod11CheckDigit(QStringLiteral("261533"), 9, true), QStringLiteral("2"));
    EXPECT_EQ(Mod11CheckDigit(QStringLiteral("261533"), 9, false), QStringLiteral("9"));
    // Weights restart at 2 after the highest: with highest 3, "1111" weighs 2,3,2,3 = 10.
    EXPECT_EQ(Mod11CheckDigit(QStringLiteral("1111"), 3, true), QStringLiteral("10"));
    EXPECT_EQ(Mod11CheckDigit(QStringLiteral("1111"), 3, false), QStringLiteral("1"));
    // Remainders 0 and 1 give digit 0.
    EXPECT_EQ(Mod11CheckDigit(QStringLiteral("0"), 9, false), QStringLiteral("0"));
    EXPECT_EQ(Mod11CheckDigit(QStringLiteral("6"), 9, true), QStringLiteral("1"));
    EXPECT_EQ(Mod11CheckDigit(QStringLiteral("6"), 9, false), QStringLiteral("0"));
    EXPECT_THROW(Mod11CheckDigit(QStringLiteral("12a"), 9, false), db::ConversionError);
}

namespace {
// Builds a 44-digit key from its parts with the right check digit.
QString makeKey(int uf, const char* yymm, const char* cnpj, int model, int series, qint64 number) {
    const QString body = QStringLiteral("%1%2%3%4%5%6%7%8")
                             .arg(uf, 2, 10, QChar(u'0'))
                             .arg(QString::fromLatin1(yymm))
                             .arg(QString::fromLatin1(cnpj))
                             .arg(model, 2, 10, QChar(u'0'))
                             .arg(series, 3, 10, QChar(u'0'))
                             .arg(number, 9, 10, QChar(u'0'))
                             .arg(1)                           // emission type
                             .arg(QStringLiteral("12345678")); // numeric code
    return body + Mod11CheckDigit(body, 9, false);
}

const QString kNl = QStringLiteral("\n");
QString divergence(const QStringList& messages) {
    QString r = QStringLiteral("Divergencia entre Chave de Acesso e Informação Digitada na Nota: ") + kNl;
    for (const QString& m : messages)
        r += m + kNl;
    return r + QStringLiteral("Por Favor Corrija a Informação e Tente Novamente!") + kNl;
}
} // namespace

TEST(CheckAccessKey, RealKeys) {
    // Check digit worked out by hand for this key.
    const QString key = QStringLiteral("50240612345678000195550010000043211123456780");
    ASSERT_EQ(makeKey(50, "2406", "12345678000195", 55, 1, 4321), key);
    const QDate issued(2024, 6, 10);
    // Everything as typed.
    EXPECT_EQ(CheckAccessKey(key, 50, QStringLiteral("12345678000195"), issued, 55, 1, 4321, QString()),
              QString());
    // The document typed with blanks and without its leading zero still matches.
    const QString cpfKey = makeKey(50, "2406", "00012345678909", 55, 1, 1);
    EXPECT_EQ(
        CheckAccessKey(cpfKey, 50, QStringLiteral(" 12345678909 "), issued, 55, 1, 1, QStringLiteral("x")),
        QString());
    // Without a document nothing past the check digit is compared.
    EXPECT_EQ(CheckAccessKey(key, 11, QString(), QDate(2000, 1, 1), 1, 2, 3, QString()), QString());
}

TEST(CheckAccessKey, LengthAndCheckDigitAloneWhenWrong) {
    const QString key = makeKey(50, "2406", "12345678000195", 55, 1, 4321);
    EXPECT_EQ(CheckAccessKey(key.left(43), 11, QStringLiteral("1"), QDate(2000, 1, 1), 1, 2, 3,
                             QStringLiteral("2")),
              QStringLiteral("Chave de Acesso deve possuir 44 dígitos") + kNl);
    QString wrong = key;
    wrong[43] = QChar(u'0' + (key[43].digitValue() + 1) % 10);
    // Every part differs too, yet only the check digit is reported.
    EXPECT_EQ(CheckAccessKey(wrong, 11, QStringLiteral("1"), QDate(2000, 1, 1), 1, 2, 3, QStringLiteral("2")),
              QStringLiteral("Chave de Acesso Inválida!") + kNl);
}

TEST(CheckAccessKey, EachDivergence) {
    const QString key = makeKey(50, "2406", "12345678000195", 55, 1, 4321);
    const QDate issued(2024, 6, 10);
    const QString doc = QStringLiteral("12345678000195");
    struct Case {
        int uf;
        QDate date;
        QString document;
        QString document2;
        int model, series;
        qint64 number;
        QStringList expected;
    } cases[] = {
        {35, issued, doc, {}, 55, 1, 4321, {QStringLiteral("   Estado inválido")}},
        {50, QDate(2024, 7, 10), doc, {}, 55, 1, 4321, {QStringLiteral("   Mês Inválido")}},
        {50, QDate(2023, 6, 10), doc, {}, 55, 1, 4321, {QStringLiteral("   Ano Inválido")}},
        {50,
         issued,
         QStringLiteral("99999999000199"),
         QStringLiteral("88888888000188"),
         55,
         1,
         4321,
         {QStringLiteral("   CNPJ/CPF inválido")}},
        // The second document matches the key: no CNPJ message.
        {50, issued, QStringLiteral("99999999000199"), doc, 55, 1, 4321, {}},
        // Without a second document the CNPJ is not reported.
        {50, issued, QStringLiteral("99999999000199"), {}, 55, 1, 4321, {}},
        {50, issued, doc, {}, 65, 1, 4321, {QStringLiteral("   Modelo inválido")}},
        {50, issued, doc, {}, 55, 2, 4321, {QStringLiteral("   Série inválida")}},
        {50, issued, doc, {}, 55, 1, 4322, {QStringLiteral("   Número inválido")}},
        {35,
         QDate(2023, 7, 1),
         doc,
         {},
         1,
         2,
         3,
         {QStringLiteral("   Estado inválido"), QStringLiteral("   Mês Inválido"),
          QStringLiteral("   Ano Inválido"), QStringLiteral("   Modelo inválido"),
          QStringLiteral("   Série inválida"), QStringLiteral("   Número inválido")}},
    };
    for (const Case& c : cases) {
        const QString got =
            CheckAccessKey(key, c.uf, c.document, c.date, c.model, c.series, c.number, c.document2);
        EXPECT_EQ(got, c.expected.isEmpty() ? QString() : divergence(c.expected))
            << c.expected.join(u',').toStdString();
    }
}

TEST(CheckAccessKey, ProducerSeriesSkipsTheDocument) {
    const QDate issued(2024, 6, 10);
    for (int series : {890, 895, 899}) {
        const QString key = makeKey(50, "2406", "12345678000195", 55, series, 7);
        EXPECT_EQ(CheckAccessKey(key, 50, QStringLiteral("99999999000199"), issued, 55, series, 7,
                                 QStringLiteral("88888888000188")),
                  QString())
            << series;
    }
    const QString outside = makeKey(50, "2406", "12345678000195", 55, 900, 7);
    EXPECT_EQ(CheckAccessKey(outside, 50, QStringLiteral("99999999000199"), issued, 55, 900, 7,
                             QStringLiteral("88888888000188")),
              divergence({QStringLiteral("   CNPJ/CPF inválido")}));
}

TEST(CheckAccessKey, NonNumericPartsRaise) {
    const QString key = QStringLiteral("5X240612345678000195550010000043211123456780");
    ASSERT_EQ(key.size(), 44);
    // The check digit of a key with a letter cannot be computed: conversion error.
    EXPECT_THROW(CheckAccessKey(key, 50, QStringLiteral("1"), QDate(2024, 6, 1), 55, 1, 1, {}),
                 db::ConversionError);
}

TEST(StationName, ClientNameRules) {
    struct Case {
        const char* client;
        const char* expected;
    } cases[] = {
        {"balanca-01", "BALANCA-01"},  {"  sala2  ", "SALA2"}, {"ab", "PC-ABATE"},    {"Console", "PC-ABATE"},
        {"MS Sans Serif", "PC-ABATE"}, {"", "PC-ABATE"},       {"maq?1", "PC-ABATE"}, {"abcd", "ABCD"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(stationNameFrom(QString::fromLatin1(c.client), QStringLiteral("pc-abate")),
                  QString::fromLatin1(c.expected))
            << c.client;
    EXPECT_EQ(stationNameFrom(QStringLiteral("m\u00FFquina"), QStringLiteral("pc")), QStringLiteral("PC"));
    // The computer's name is read into a 16-character buffer.
    EXPECT_EQ(stationNameFrom(QString(), QStringLiteral("estacao-de-pesagem-1")),
              QStringLiteral("ESTACAO-DE-PESA"));

    qputenv("ClientName", "Console");
    EXPECT_FALSE(GetStationName().isEmpty());
    EXPECT_EQ(GetStationName(), GetStationName().toUpper());
    qputenv("ClientName", "terminal7");
    EXPECT_EQ(GetStationName(), QStringLiteral("TERMINAL7"));
    qunsetenv("ClientName");
}

TEST(WorkFolder, UnderTheTemporaryFolderAndCreated) {
    const QString folder = GetWorkFolder();
    EXPECT_TRUE(folder.startsWith(QDir::tempPath()));
    EXPECT_TRUE(folder.endsWith(QStringLiteral("QUORVANE/")));
    EXPECT_TRUE(QFileInfo(folder).isDir());
}
