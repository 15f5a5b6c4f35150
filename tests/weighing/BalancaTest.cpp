#include "weighing/Balanca.h"

#include <QLocale>
#include <gtest/gtest.h>

using weighing::TBalanca;

namespace {

class LocaleScope {
public:
    explicit LocaleScope(const QLocale& l) : m_previous(QLocale()) { QLocale::setDefault(l); }
    ~LocaleScope() { QLocale::setDefault(m_previous); }

private:
    QLocale m_previous;
};

struct WeightCase {
    const char* name;
    int position;
    int length;
    int decimals;
    const char* reading;
    double expected; // kPrevious: the previous weight stands
};
constexpr double kPrevious = -999;

} // namespace

TEST(TBalancaLerPeso, ReadsTheWeightFieldOrKeepsThePreviousWeight) {
    LocaleScope brazil(QLocale(QLocale::Portuguese, QLocale::Brazil));
    const WeightCase cases[] = {
        {"blank and thousands dot", 1, 6, 0, " 1.234", 1234},
        {"minus sign is refused", 1, 5, 0, "-1234", kPrevious},
        {"implied decimals", 1, 6, 2, "001234", 12.34},
        {"first comma then first dot removed", 1, 7, 0, "1,234.5", 12345},
        {"letter inside", 1, 5, 0, "12a34", kPrevious},
        {"reading shorter than the field start", 10, 5, 0, "00500", kPrevious},
        {"only blanks", 1, 4, 0, "    ", kPrevious},
        {"blanks around", 1, 7, 0, "  500  ", 500},
        {"blank inside", 1, 4, 0, "5 00", kPrevious},
        {"second comma", 1, 5, 0, "1,2,3", kPrevious},
        {"dot left over is not the decimal comma", 1, 5, 0, "1.2.3", kPrevious},
        {"line breaks removed before positions", 1, 5, 0, "\r\n00500", 500},
        {"position 0 reads from the first character", 0, 3, 0, "123456", 123},
        {"field inside a frame", 3, 6, 1,
         "\x02"
         "E001234\r",
         123.4},
        {"negative length", 1, -2, 0, "123", kPrevious},
    };
    for (const auto& c : cases) {
        TBalanca b;
        b.FPosicaoInicioPeso = qint16(c.position);
        b.FTamanhoPeso = qint16(c.length);
        b.FCasasDecimaisPeso = qint16(c.decimals);
        b.FPesoAnterior = kPrevious;
        EXPECT_DOUBLE_EQ(b.lerPeso(QString::fromLatin1(c.reading)), c.expected) << c.name;
    }
}

TEST(TBalancaLerPeso, ADotLeftOverCountsWhenItIsTheLocaleSeparator) {
    LocaleScope c(QLocale::c());
    TBalanca b;
    b.FPosicaoInicioPeso = 1;
    b.FTamanhoPeso = 5;
    EXPECT_DOUBLE_EQ(b.lerPeso(QStringLiteral("1.2.3")), 12.3);
}

TEST(TBalancaLerCaracterEstabilizacao, TakesOneCharacterAfterRemovingLineBreaks) {
    TBalanca b;
    b.FPosicaoCaracterEstabilizacao = 2;
    EXPECT_EQ(b.lerCaracterEstabilizacao(QStringLiteral("\r\nAB")), QStringLiteral("B"));
    EXPECT_EQ(b.lerCaracterEstabilizacao(QStringLiteral("A")), QString());
    b.FPosicaoCaracterEstabilizacao = 0;
    EXPECT_EQ(b.lerCaracterEstabilizacao(QStringLiteral("AB")), QStringLiteral("A"));
}

namespace {

TBalanca counting(int checks) {
    TBalanca b;
    b.setPosicaoInicioPeso(1);
    b.setTamanhoPeso(5);
    b.setUtilizaEstabilizacaoBalanca(0);
    b.setQuantidadeVerificacoesPeso(qint16(checks));
    return b;
}

} // namespace

TEST(TBalancaProcessarString, EqualReadingsBecomeStableAtTheConfiguredCount) {
    TBalanca b = counting(3);
    const struct {
        const char* reading;
        int count;
        bool stable;
    } steps[] = {{"00500", 0, false}, {"00500", 1, false}, {"00500", 2, false}, {"00500", 3, true},
                 {"00500", 4, true},  {"00501", 0, false}, {"00501", 1, false}};
    for (const auto& s : steps) {
        b.processarString(QString::fromLatin1(s.reading));
        EXPECT_TRUE(b.StringProcessada());
        EXPECT_EQ(b.QuantidadeVezesPesoVerificado, s.count) << s.reading;
        EXPECT_EQ(b.PesoEstavel(), s.stable) << s.reading;
    }
    EXPECT_DOUBLE_EQ(b.Peso(), 501);
}

TEST(TBalancaProcessarString, AFieldThatIsNoWeightKeepsTheWeightShownButNeverTurnsStable) {
    // Counting: 700 twice is stable at two checks; whatever is no weight resets the count.
    TBalanca b = counting(1);
    b.processarString(QStringLiteral("00700"));
    b.processarString(QStringLiteral("00700"));
    ASSERT_TRUE(b.PesoEstavel());
    for (const char* reading : {"-0070", "xx", "^^^^^", " OL  ", "0070-"}) {
        b.processarString(QString::fromLatin1(reading));
        EXPECT_TRUE(b.StringProcessada()) << reading;
        EXPECT_DOUBLE_EQ(b.Peso(), 700) << reading; // the display keeps the previous weight
        EXPECT_FALSE(b.PesoEstavel()) << reading;
        EXPECT_EQ(b.QuantidadeVezesPesoVerificado, 0) << reading;
        EXPECT_NE(b.verdict(), weighing::FrameVerdict::Weight) << reading;
    }
    b.processarString(QStringLiteral("00700"));
    EXPECT_EQ(b.verdict(), weighing::FrameVerdict::Weight);
    EXPECT_TRUE(b.PesoEstavel()) << "one equal reading after the break, as configured";
}

TEST(TBalancaProcessarString, SignedAndOverloadFramesAreNeverAStableWeight) {
    using weighing::FrameVerdict;
    const struct {
        const char* name;
        const char* frame;
        FrameVerdict verdict;
    } cases[] = {
        {"stable mark on a negative weight",
         "\x02"
         "E-00500\r",
         FrameVerdict::Negative},
        {"sign after the digits",
         "\x02"
         "E00500-\r",
         FrameVerdict::Negative},
        {"overload text",
         "\x02"
         "E OL   \r",
         FrameVerdict::Overload},
        {"overload in words",
         "\x02"
         "EOVER  \r",
         FrameVerdict::Overload},
        {"no digits",
         "\x02"
         "E^^^^^^\r",
         FrameVerdict::Unreadable},
        {"a minus alone",
         "\x02"
         "E  -   \r",
         FrameVerdict::Unreadable},
        {"plain weight",
         "\x02"
         "E000500\r",
         FrameVerdict::Weight},
    };
    for (const auto& c : cases) {
        TBalanca b;
        b.setPosicaoCaracterEstabilizacao(2);
        b.setCaracterPesoEstavel(QStringLiteral("E"));
        b.setPosicaoInicioPeso(3);
        b.setTamanhoPeso(6);
        b.setUtilizaEstabilizacaoBalanca(1);
        b.FPesoAnterior = 321;
        b.FPesoEstavelAnterior = true;
        b.processarString(QString::fromLatin1(c.frame));
        EXPECT_EQ(b.verdict(), c.verdict) << c.name;
        EXPECT_EQ(b.PesoEstavel(), c.verdict == FrameVerdict::Weight) << c.name;
        EXPECT_DOUBLE_EQ(b.Peso(), c.verdict == FrameVerdict::Weight ? 500 : 321) << c.name;
    }
}

TEST(TBalancaProcessarString, NoCountAndNoMarkIsNeverStable) {
    TBalanca b = counting(0);
    for (int i = 0; i < 5; ++i)
        b.processarString(QStringLiteral("00500"));
    EXPECT_FALSE(b.PesoEstavel());
}

TEST(TBalancaProcessarString, IndicatorMarkDecidesStability) {
    TBalanca b;
    b.setPosicaoCaracterEstabilizacao(1);
    b.setCaracterPesoEstavel(QStringLiteral("E"));
    b.setPosicaoInicioPeso(2);
    b.setTamanhoPeso(5);
    b.setUtilizaEstabilizacaoBalanca(1);
    b.processarString(QStringLiteral("E00500"));
    EXPECT_TRUE(b.PesoEstavel());
    b.processarString(QStringLiteral("I00510"));
    EXPECT_FALSE(b.PesoEstavel());
    EXPECT_DOUBLE_EQ(b.Peso(), 510);

    // A station without a configured mark reading past the end of a short reading: empty
    // equals empty, but that is no indicator saying "stable".
    TBalanca unconfigured;
    unconfigured.setPosicaoCaracterEstabilizacao(20);
    unconfigured.setPosicaoInicioPeso(1);
    unconfigured.setTamanhoPeso(5);
    unconfigured.setUtilizaEstabilizacaoBalanca(1);
    unconfigured.processarString(QStringLiteral("00500"));
    EXPECT_FALSE(unconfigured.PesoEstavel());
}

TEST(TBalancaProcessarString, ANullReadingKeepsWeightAndVerdict) {
    TBalanca b = counting(1);
    b.processarString(QStringLiteral("00500"));
    b.processarString(QStringLiteral("00500"));
    ASSERT_TRUE(b.PesoEstavel());
    b.processarString(QVariant());
    EXPECT_FALSE(b.StringProcessada());
    EXPECT_DOUBLE_EQ(b.Peso(), 500);
    EXPECT_TRUE(b.PesoEstavel());
}
