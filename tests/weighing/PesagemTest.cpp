#include "weighing/Pesagem.h"

#include <QLocale>
#include <functional>
#include <gtest/gtest.h>
#include <tuple>

using namespace weighing;

namespace {

const QString S = QStringLiteral("\x02");
const QString E = QStringLiteral("\x03");

// Frames of these tests: STX, the stability mark, six weight digits, ETX.
TParametrizacaoPeriferico model(const char* name, bool gather = false) {
    TParametrizacaoPeriferico p;
    p.Parametrizado = true;
    p.Balanca = QString::fromLatin1(name);
    p.TipoRotinaBalanca = QStringLiteral("M");
    p.ArmazenaBuffer = gather;
    p.CaracterInicio = 2;
    p.CaracterFim = 3;
    p.PosicoesInicioEstab = 1;
    p.PosicoesInicioPeso = 2;
    p.TamanhoString = 6;
    p.CaracterEstab = QStringLiteral("E");
    p.QuantidadeVerificacaoPeso = 2;
    p.MascaraStringPeso = QStringLiteral("#,##0.00");
    return p;
}

QString frame(const char* mark, const char* weight) {
    return S + QString::fromLatin1(mark) + QString::fromLatin1(weight) + E;
}

} // namespace

TEST(ExtractLastFrame, TakesTheLastCompleteFrame) {
    const struct {
        const char* name;
        QString text;
        QString expected;
    } cases[] = {
        {"one frame", S + QStringLiteral("A") + E, S + QStringLiteral("A") + E},
        {"three frames",
         S + QStringLiteral("A") + E + S + QStringLiteral("B") + E + S + QStringLiteral("C") + E,
         S + QStringLiteral("C") + E},
        {"last one incomplete", S + QStringLiteral("A") + E + S + QStringLiteral("B"),
         S + QStringLiteral("A") + E},
        {"stop before start is skipped", QStringLiteral("x") + E + S + QStringLiteral("A") + E,
         S + QStringLiteral("A") + E},
        {"no stop", S + QStringLiteral("A"), QString()},
        {"no start", QStringLiteral("A") + E, QString()},
        {"empty", QString(), QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExtractLastFrame(S, E, c.text), c.expected) << c.name;
    EXPECT_EQ(ExtractLastFrame(QStringLiteral("<<"), QStringLiteral(">>"), QStringLiteral("<<1>><<2>>")),
              QStringLiteral("<<2>>"));
}

TEST(ReadScaleFrame, ToledoGatheringTakesASplitFrameWhenItCompletes) {
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    const auto p = model("toledo", true);
    TPesagem w;
    ReadScaleFrame(w, p, S + QStringLiteral("E001"));
    EXPECT_FALSE(w.LeuString);
    ReadScaleFrame(w, p, QStringLiteral("234") + E);
    EXPECT_TRUE(w.LeuString);
    EXPECT_DOUBLE_EQ(w.Peso, 1234);
    EXPECT_EQ(w.PesoTela, QStringLiteral("1.234,00"));
    EXPECT_TRUE(w.EstabilizadoModulo); // the mark of the gathered frame, not of the last piece
    EXPECT_TRUE(w.StringLida.isEmpty());
}

TEST(ReadScaleFrame, ToledoGatheringRecoversFromAPortOpenedMidFrame) {
    const auto p = model("TOLEDO", true);
    TPesagem w;
    ReadScaleFrame(w, p, QStringLiteral("45") + E); // the tail of a frame
    ReadScaleFrame(w, p, frame("E", "000700"));
    EXPECT_TRUE(w.LeuString);
    EXPECT_DOUBLE_EQ(w.Peso, 700);
}

TEST(ReadScaleFrame, ToledoWithoutGatheringNeedsTheWholeFrameInOnePacket) {
    const auto p = model("TOLEDO");
    TPesagem w;
    ReadScaleFrame(w, p, S + QStringLiteral("E001"));
    ReadScaleFrame(w, p, QStringLiteral("234") + E);
    EXPECT_FALSE(w.LeuString);
    EXPECT_DOUBLE_EQ(w.Peso, 0);
}

TEST(ReadScaleFrame, LiderUsesTheLastOfSeveralFrames) {
    const auto p = model("LIDER");
    TPesagem w;
    ReadScaleFrame(
        w, p, frame("I", "000100") + frame("I", "000200") + frame("E", "000300") + S + QStringLiteral("I0"));
    EXPECT_TRUE(w.LeuString);
    EXPECT_DOUBLE_EQ(w.Peso, 300);
    EXPECT_TRUE(w.EstabilizadoModulo);
}

TEST(ReadScaleFrame, ToleranceCountsReadingsWithinBothEnds) {
    auto p = model("LIDER");
    p.VariacaoVerificacaoPeso = 2;
    p.QuantidadeVerificacaoPeso = 2;
    TPesagem w;
    const struct {
        const char* weight;
        int count;
        bool stable;
    } steps[] = {{"000500", 0, false}, {"000501", 1, false}, {"000503", 2, true}, {"000506", 0, false},
                 {"000504", 1, false}, {"000000", 0, false}, {"000000", 0, false}};
    for (const auto& s : steps) {
        ReadScaleFrame(w, p, frame("I", s.weight));
        EXPECT_EQ(w.LeiturasIdenticas, s.count) << s.weight;
        EXPECT_EQ(w.EstabilizadoSistema, s.stable) << s.weight;
    }
}

TEST(ReadScaleFrame, FramesWithoutAWeight) {
    const auto p = model("LIDER");
    TPesagem w;
    w.Peso = 800;
    w.PesoTela = QStringLiteral("800,00");
    // No digits: the weight becomes 0 but nothing counts as read.
    ReadScaleFrame(w, p, frame("E", "  --  "));
    EXPECT_FALSE(w.LeuString);
    EXPECT_DOUBLE_EQ(w.Peso, 0);

    // An end character before the start: nothing taken, the text is kept.
    TPesagem kept;
    kept.Peso = 10;
    ReadScaleFrame(kept, model("TOLEDO"), E + S + QStringLiteral("E000100"));
    EXPECT_FALSE(kept.LeuString);
    EXPECT_DOUBLE_EQ(kept.Peso, 10);
    EXPECT_FALSE(kept.StringLida.isEmpty());

    // Another model takes nothing.
    TPesagem other;
    ReadScaleFrame(other, model("FILIZOLA"), frame("E", "000100"));
    EXPECT_FALSE(other.LeuString);
    EXPECT_DOUBLE_EQ(other.Peso, 0);
}

TEST(ReadScaleFrame, GatheredTextNeverGrowsWithoutBound) {
    auto p = model("TOLEDO", true);
    p.CaracterFim = 0; // an indicator that never closes a frame
    TPesagem w;
    for (int i = 0; i < 200; ++i)
        ReadScaleFrame(w, p, frame("E", "000100"));
    EXPECT_LE(w.StringLida.size(), kMaxStringLida);
}

TEST(ReadScaleFrame, StabilityFollowsTheStationChoice) {
    auto p = model("LIDER");
    TPesagem w;
    ReadScaleFrame(w, p, frame("I", "000500"));
    EXPECT_FALSE(w.EstabilizadoModulo);
    ReadScaleFrame(w, p, frame("E", "000500"));
    EXPECT_TRUE(w.EstabilizadoModulo);
    p.CaracterEstab.clear();
    ReadScaleFrame(w, p, frame("E", "000500"));
    EXPECT_FALSE(w.EstabilizadoModulo);
}

TEST(ReadScaleFrame, SignedOverloadAndUnreadableFramesAreNoReadingInEitherModel) {
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    // The frames of both models as the indicators send them: TOLEDO STX, three status
    // characters (the mark second), six weight and six tare characters, CR; LIDER STX, six
    // weight characters, the mark, ETX.
    auto toledo = model("TOLEDO");
    toledo.CaracterFim = 13;
    toledo.PosicoesInicioEstab = 2;
    toledo.PosicoesInicioPeso = 4;
    auto lider = model("LIDER");
    lider.PosicoesInicioPeso = 1;
    lider.PosicoesInicioEstab = 7;
    const auto toledoFrame = [](const char* weight) {
        return S + QStringLiteral("0E0") + QString::fromLatin1(weight) + QStringLiteral("000000\r");
    };
    const auto liderFrame = [](const char* weight) {
        return S + QString::fromLatin1(weight) + QStringLiteral("E") + E;
    };
    const struct {
        const char* weight;
        FrameVerdict verdict;
    } cases[] = {{"-00500", FrameVerdict::Negative},
                 {"00500-", FrameVerdict::Negative},
                 {" OL   ", FrameVerdict::Overload},
                 {"^^^^^^", FrameVerdict::Unreadable},
                 {"000500", FrameVerdict::Weight}};
    for (const auto& [p, make, name] :
         {std::tuple{toledo, std::function<QString(const char*)>(toledoFrame), "TOLEDO"},
          std::tuple{lider, std::function<QString(const char*)>(liderFrame), "LIDER"}}) {
        for (const auto& c : cases) {
            auto counted = p;
            counted.QuantidadeVerificacaoPeso = 1;
            counted.VariacaoVerificacaoPeso = 0;
            TPesagem w;
            // A stable 500 first: what follows must not ride on it.
            ReadScaleFrame(w, counted, make("000500"));
            ReadScaleFrame(w, counted, make("000500"));
            ASSERT_TRUE(w.EstabilizadoSistema && w.EstabilizadoModulo) << name;
            ReadScaleFrame(w, counted, make(c.weight));
            const bool weight = c.verdict == FrameVerdict::Weight;
            EXPECT_EQ(w.Verdict, c.verdict) << name << " " << c.weight;
            EXPECT_EQ(w.LeuString, weight) << name << " " << c.weight;
            EXPECT_EQ(w.EstabilizadoModulo, weight) << name << " " << c.weight;
            EXPECT_EQ(w.EstabilizadoSistema, weight) << name << " " << c.weight;
            EXPECT_EQ(w.PesoTela, QStringLiteral("500,00")) << name << " " << c.weight;
            EXPECT_TRUE(w.StringLida.isEmpty()) << name << " " << c.weight;
            if (!weight) {
                // After the break the count starts again: one equal reading is not enough.
                ReadScaleFrame(w, counted, make("000500"));
                EXPECT_FALSE(w.EstabilizadoSistema) << name << " " << c.weight;
                EXPECT_EQ(w.Verdict, FrameVerdict::Weight);
            }
        }
    }
}

TEST(ReadScaleFrame, AnIncompleteFrameHasNoVerdictYet) {
    TPesagem w;
    ReadScaleFrame(w, model("TOLEDO", true), S + QStringLiteral("E00"));
    EXPECT_EQ(w.Verdict, FrameVerdict::None);
    ReadScaleFrame(w, model("TOLEDO", true), QStringLiteral("0500") + E);
    EXPECT_EQ(w.Verdict, FrameVerdict::Weight);
    ReadScaleFrame(w, model("FILIZOLA"), frame("E", "000100"));
    EXPECT_EQ(w.Verdict, FrameVerdict::None);
}
