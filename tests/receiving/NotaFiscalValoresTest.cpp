// The access key of an electronic producer's invoice and the invoice's money, exact to the
// cent: tables of cases against the routines the invoice windows use.
#include "receiving/ChaveAcessoNFe.h"
#include "receiving/TF_OrdemCompraDetalheNFPCalculo.h"
#include "support/PrintTo.h"

#include <gtest/gtest.h>

namespace receiving::test {

namespace {

// A key built as the issuer builds it: state, year and month, issuer, model, series, number,
// issue type, code, then its modulus-11 digit (weights 2 to 9 from the right).
QString key(int state, const QString& yymm, const QString& document, int model, int series, qint64 number) {
    const QString first = QStringLiteral("%1").arg(state, 2, 10, QLatin1Char('0')) + yymm + document +
                          QStringLiteral("%1").arg(model, 2, 10, QLatin1Char('0')) +
                          QStringLiteral("%1").arg(series, 3, 10, QLatin1Char('0')) +
                          QStringLiteral("%1").arg(number, 9, 10, QLatin1Char('0')) +
                          QStringLiteral("187654321");
    int sum = 0, weight = 2;
    for (qsizetype i = first.size() - 1; i >= 0; --i) {
        sum += first[i].digitValue() * weight;
        weight = weight == 9 ? 2 : weight + 1;
    }
    const int r = sum % 11;
    return first + QString::number(r < 2 ? 0 : 11 - r);
}

const QString kDocument = QStringLiteral("12345678000195");
const QDate kIssue(2026, 12, 14);
const QString kDivergence =
    QStringLiteral("Divergencia entre Chave de Acesso e Informação Digitada na Nota: \n");
const QString kFix = QStringLiteral("Por Favor Corrija a Informação e Tente Novamente!\n");

} // namespace

TEST(ChaveAcessoNFe, EachDivergenceIsNamedAndTheIssuerComesFirst) {
    const QString valid = key(51, QStringLiteral("2612"), kDocument, 55, 1, 45871);
    QString wrongDigit = valid;
    wrongDigit[43] = QChar(u'0' + (valid[43].digitValue() + 1) % 10);
    struct Case {
        const char* name;
        QString chave;
        QString serie;
        qint64 numero;
        QString expected;
    } cases[] = {
        {"valid", valid, QStringLiteral("1"), 45871, QString()},
        {"series typed with blanks", valid, QStringLiteral(" 1 "), 45871, QString()},
        {"state", key(50, QStringLiteral("2612"), kDocument, 55, 1, 45871), QStringLiteral("1"), 45871,
         kDivergence + QStringLiteral("   Estado inválido\n") + kFix},
        {"month", key(51, QStringLiteral("2611"), kDocument, 55, 1, 45871), QStringLiteral("1"), 45871,
         kDivergence + QStringLiteral("   Mês Inválido\n") + kFix},
        {"year", key(51, QStringLiteral("2512"), kDocument, 55, 1, 45871), QStringLiteral("1"), 45871,
         kDivergence + QStringLiteral("   Ano Inválido\n") + kFix},
        {"model", key(51, QStringLiteral("2612"), kDocument, 65, 1, 45871), QStringLiteral("1"), 45871,
         kDivergence + QStringLiteral("   Modelo inválido\n") + kFix},
        {"series", valid, QStringLiteral("2"), 45871,
         kDivergence + QStringLiteral("   Série inválida\n") + kFix},
        {"series that is not a number", valid, QStringLiteral("A"), 45871,
         kDivergence + QStringLiteral("   Série inválida\n") + kFix},
        {"number", valid, QStringLiteral("1"), 45872,
         kDivergence + QStringLiteral("   Número inválido\n") + kFix},
        {"several at once", key(50, QStringLiteral("2511"), kDocument, 55, 1, 45871), QStringLiteral("3"), 1,
         kDivergence +
             QStringLiteral(
                 "   Estado inválido\n   Mês Inválido\n   Ano Inválido\n   Série inválida\n   Número "
                 "inválido\n") +
             kFix},
        // The issuer is compared before anything else: a key of another producer is named as
        // such even when the rest of it is wrong too.
        {"issuer", key(50, QStringLiteral("2512"), QStringLiteral("98765432000110"), 55, 1, 45871),
         QStringLiteral("1"), 45871,
         QStringLiteral(
             "O CNPJ 98765432000110 informado na chave de acesso diverge do CNPJ/CPF cadastrado na "
             "Propriedade rural ou Entidade 12345678000195 !")},
        {"43 digits", valid.left(43), QStringLiteral("1"), 45871,
         QStringLiteral("Chave de Acesso deve possuir 44 dígitos\n")},
        {"check digit", wrongDigit, QStringLiteral("1"), 45871,
         QStringLiteral("Chave de Acesso Inválida!\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(VerificaChaveAcessoNFe(c.chave, 51, kDocument, kIssue, c.serie, c.numero), c.expected);
    }
}

TEST(NotaFiscalValores, IcmsIsTruncatedToTheCentInDecimal) {
    struct Case {
        double base;
        double aliquota;
        qint64 icms; // cents
    } cases[] = {
        {1000.55, 12, 12006},       // 120.066: truncated, not 120.07
        {0.01, 12, 0},              // 0.0012
        {100, 7.5, 750},            // a rate with decimals
        {33.33, 17, 566},           // 5.6661
        {94500.55, 12, 1134006},    // 11340.066
        {1234567.89, 18, 22222222}, // 222222.2202
        {0.1, 70, 7},               // 0.07 exactly: binary 0.1 x 70 is 7.000000000000001
        {0.29, 100, 29},            // binary 0.29 x 100 is 28.999999999999996
        {-100.55, 12, -1206},       // toward zero, as TRUNC
        {123.45, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.base << " a " << c.aliquota);
        EXPECT_EQ(nfp::valorIcmsCentavos(nfp::centavos(c.base), nfp::centesimos(c.aliquota)), c.icms);
        EXPECT_EQ(nfp::Valor_ICMS(c.aliquota, c.base), nfp::valor(c.icms));
    }
    EXPECT_EQ(nfp::Valor_ICMS(db::Value(), 100.0), db::Value(0.0));
}

TEST(NotaFiscalValores, UnitValueHalfToEvenAndTheTextOfTotals) {
    struct Case {
        double valor;
        db::Value quantidade;
        double unitario;
    } cases[] = {
        {10.0, 3, 3.33},     {0.05, 2, 0.02}, {0.15, 2, 0.08},           {0.25, 2, 0.12},
        {9450.0, 2, 4725.0}, {100.0, 0, 0.0}, {100.0, db::Value(), 0.0}, {-0.15, 2, -0.08},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.valor << " / " << c.quantidade.toString().toStdString());
        EXPECT_EQ(nfp::unitario(c.valor, c.quantidade), db::Value(c.unitario));
    }
    // The sums are whole cents: 0.1 + 0.2 is 0.30 exactly.
    EXPECT_EQ(nfp::centavos(0.1) + nfp::centavos(0.2), nfp::centavos(0.3));
    EXPECT_EQ(nfp::formata(300055), QStringLiteral("3000,55"));
    EXPECT_EQ(nfp::formata(5), QStringLiteral("0,05"));
    EXPECT_EQ(nfp::formata(-50), QStringLiteral("-0,50"));
    EXPECT_EQ(nfp::formata(0), QStringLiteral("0,00"));
}

} // namespace receiving::test
