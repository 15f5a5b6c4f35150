#include "frame/Routines.h"

#include "support/TempPlant.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

using namespace vorna;

class RoutinesTest : public vorna::test::TempPlant {
protected:
    RoutinesTest() : TempPlant({.module = true}) {}
    void SetUp() override {
        TempPlant::SetUp();
        if (!HasFatalFailure()) sync();
    }
    db::Connection& registry() { return server::integrationWriter(*m_conn); }
};

TEST_F(RoutinesTest, CompanyNameOfNoCompanyNeedsNoDatabase) {
    // Not even attached: no statement runs for these codes.
    dm().Database1.close();
    for (double code : {0.0, -1.0, -15.5})
        EXPECT_EQ(GetCompanyName(code), QStringLiteral("<Todas>"));
}

TEST_F(RoutinesTest, CompanyAndClock) {
    m_conn->executeNative(QStringLiteral("INSERT INTO \"vorna_fis.empresa\"(codigo_empresa, razao_social) "
                                         "VALUES (1, 'Frigorífico Água Boa Ltda')"));
    EXPECT_EQ(GetCompanyName(1), QStringLiteral("FRIGORÍFICO ÁGUA BOA LTDA"));
    EXPECT_EQ(GetCompanyName(99), QString());
    dm().SetEmpresa(1);
    EXPECT_EQ(GetCurrentCompany().toInt(), 1);
    EXPECT_EQ(GetDatabaseUser(), m_conn->user());

    m_conn->setClockOffsetDays(2.5);
    const double expected = db::toDayNumber(QDateTime::currentDateTime()) + 2.5;
    EXPECT_NEAR(GetServerDateTime(), expected, 1.0 / 1440);
    m_conn->setClockOffsetDays(0);
}

TEST_F(RoutinesTest, CompanyLogoNeverFails) {
    m_conn->executeNative(QStringLiteral(
        "INSERT INTO \"vorna_fis.empresa\"(codigo_empresa, razao_social) VALUES (1, 'A'), (2, 'B')"));
    dm().SetEmpresa(1);
    EXPECT_EQ(GetCompanyLogo(), nullptr); // null picture column
    QImage picture(4, 3, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    db::Statement s = m_conn->prepareNative(
        QStringLiteral("UPDATE \"vorna_fis.empresa\" SET logotipo = :l WHERE codigo_empresa = 1"));
    s.bind(db::Params{{QStringLiteral("l"), db::Value::blob(png)}});
    s.execute();
    const auto logo = GetCompanyLogo();
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(logo->size(), QSize(4, 3));
    dm().SetEmpresa(2);
    EXPECT_EQ(GetCompanyLogo(), nullptr); // no row for the company
    m_conn->executeNative(
        QStringLiteral("UPDATE \"vorna_fis.empresa\" SET logotipo = x'00112233' WHERE codigo_empresa = 2"));
    EXPECT_EQ(GetCompanyLogo(), nullptr); // not a picture
    m_conn->executeNative(
        QStringLiteral("DROP TABLE \"vorna_fis.filial\"; DROP TABLE \"vorna_fis.empresa\""));
    EXPECT_EQ(GetCompanyLogo(), nullptr); // the statement fails
}

TEST_F(RoutinesTest, SystemParameters) {
    // Empty table: Null, not an error.
    EXPECT_TRUE(GetSystemParameter(QStringLiteral("UTILIZA_RASTREABILIDADE")).isNull());
    m_conn->executeNative(
        QStringLiteral("INSERT INTO \"vorna.config_vorna\"(id_config, utiliza_rastreabilidade, "
                       "arquivo_balancao) VALUES (1, 1, 'C:\\balanca.txt')"));
    EXPECT_EQ(GetSystemParameter(QStringLiteral("UTILIZA_RASTREABILIDADE")).toInt(), 1);
    EXPECT_EQ(GetSystemParameter(QStringLiteral("arquivo_balancao")).toString(),
              QStringLiteral("C:\\balanca.txt"));
    EXPECT_TRUE(GetSystemParameter(QStringLiteral("LAYOUT_ESCALA_ABATE")).isNull());
    // Anything but the module's own column names is refused before a statement is built.
    for (const char* bad :
         {"ID_CONFIG", "1 FROM DUAL; --", "UTILIZA_RASTREABILIDADE FROM VORNA.CONFIG_VORNA --", ""})
        EXPECT_THROW(GetSystemParameter(QString::fromLatin1(bad)), db::ValidationError) << bad;
}

TEST_F(RoutinesTest, LookupSequenceAndEntity) {
    m_conn->executeNative(QStringLiteral("INSERT INTO \"vorna_fis.empresa\"(codigo_empresa, razao_social, "
                                         "uf) VALUES (1, 'A', 'MS'), (2, 'B', 'SP')"));
    EXPECT_EQ(LookupValue(QStringLiteral("VORNA_FIS.EMPRESA"), QStringLiteral("UF"),
                          QStringLiteral("CODIGO_EMPRESA"), {}, 2)
                  .toString(),
              QStringLiteral("SP"));
    EXPECT_TRUE(LookupValue(QStringLiteral("VORNA_FIS.EMPRESA"), QStringLiteral("UF"),
                            QStringLiteral("CODIGO_EMPRESA"), QStringLiteral("uf = 'MS'"), 2)
                    .isNull());
    EXPECT_TRUE(LookupValue(QStringLiteral("VORNA_FIS.EMPRESA"), QStringLiteral("UF"),
                            QStringLiteral("CODIGO_EMPRESA"), {}, 7)
                    .isNull());

    m_conn->createSequence(QStringLiteral("vorna_pec.sq_teste"), 10);
    EXPECT_EQ(NextSequenceValue(QStringLiteral("  VORNA_PEC.SQ_TESTE  ")), 10.0);
    EXPECT_EQ(NextSequenceValue(QStringLiteral("VORNA_PEC.SQ_TESTE")), 11.0);
    try {
        NextSequenceValue(QStringLiteral(" VORNA_PEC.SQ_NADA "));
        FAIL() << "no error";
    } catch (const db::DatabaseError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Sequence VORNA_PEC.SQ_NADA não existe!"));
    }

    EXPECT_EQ(GetEntityActive(12345), 0);
}

TEST_F(RoutinesTest, IntegrationRegistry) {
    EXPECT_FALSE(IsProtheusIntegrationActive());
    EXPECT_FALSE(
        IsIntegrationResourceActive(QStringLiteral("Quorvane"), QStringLiteral("RecebimentoAnimais")));
    registry().executeNative(
        QStringLiteral("INSERT INTO \"vorna_mat.integracao_api\"(id_integracao_api, nome, url) VALUES "
                       "(1, 'API QUORVANE', 'http://127.0.0.1:1'), (2, 'Protheus ERP', NULL);"
                       "INSERT INTO \"vorna_mat.integracao_recurso\"(id_integracao_recurso, "
                       "id_integracao_api, nome_recurso) VALUES "
                       "(1, 1, 'RecebimentoAnimais');"));
    EXPECT_TRUE(
        IsIntegrationResourceActive(QStringLiteral("quorvane"), QStringLiteral("RECEBIMENTOANIMAIS")));
    EXPECT_FALSE(IsIntegrationResourceActive(QStringLiteral("quorvane"), QStringLiteral("Abate")));
    EXPECT_FALSE(
        IsIntegrationResourceActive(QStringLiteral("ecotrace"), QStringLiteral("RecebimentoAnimais")));
    // Without a URL the Protheus entry does not count.
    EXPECT_FALSE(IsProtheusIntegrationActive());
    registry().executeNative(QStringLiteral(
        "UPDATE \"vorna_mat.integracao_api\" SET url = 'http://127.0.0.1:2' WHERE id_integracao_api = 2"));
    EXPECT_TRUE(IsProtheusIntegrationActive());
}

TEST_F(RoutinesTest, NotifyProtheusBindsItsArguments) {
    std::vector<std::vector<db::Value>> calls;
    m_conn->registerProcedure(QStringLiteral("vorna_mat.pkg_protheus.enfileira"),
                              [&calls](db::Connection&, db::CallArgs& a) {
                                  std::vector<db::Value> v;
                                  for (size_t i = 0; i < a.size(); ++i)
                                      v.push_back(a[i]);
                                  calls.push_back(v);
                              });
    m_conn->registerProcedure(
        QStringLiteral("vorna_mat.pkg_protheus.falha"), [](db::Connection&, db::CallArgs&) {
            throw db::DatabaseError(QStringLiteral("ORA-20001: fila de integração indisponível"));
        });

    // Not in the registry: the information message, false.
    EXPECT_FALSE(NotifyProtheusIntegration(riRECEBIMENTOANIMAIS, QStringLiteral("10"), 0));
    ASSERT_EQ(m_dialogs->messages().size(), 1u);
    EXPECT_EQ(
        m_dialogs->messages()[0].text,
        QStringLiteral(
            "Recurso (RECEBIMENTOANIMAIS) não lozalizado no Console de Integração. Por favor verifique."));
    EXPECT_EQ(m_dialogs->messages()[0].icon, Dialogs::Icon::Information);

    registry().executeNative(
        QStringLiteral("INSERT INTO \"vorna_mat.integracao_api\"(id_integracao_api, nome, url) VALUES (5, "
                       "'PROTHEUS', 'http://127.0.0.1:3');"
                       "INSERT INTO \"vorna_mat.integracao_recurso\"(id_integracao_recurso, "
                       "id_integracao_api, nome_recurso, stored_procedure) VALUES "
                       "(1, 5, 'RECEBIMENTOANIMAIS', 'VORNA_MAT.PKG_PROTHEUS.ENFILEIRA'),"
                       "(2, 5, 'RECLASSIFICACAO', 'vorna_mat.pkg_protheus.enfileira'),"
                       "(3, 5, 'ABATE', 'vorna_mat.pkg_protheus.falha'),"
                       "(4, 5, 'DESOSSA', 'x; DELETE FROM t');"));
    m_dialogs->clear();
    // A quote in the key reaches the procedure as it is: it is a bind, not block text.
    EXPECT_TRUE(NotifyProtheusIntegration(riRECEBIMENTOANIMAIS, QStringLiteral("10'); DROP TABLE x; --"), 1));
    EXPECT_TRUE(
        NotifyProtheusIntegration(riRECLASSIFICACAO, QStringLiteral("7"), 2, QStringLiteral("extra")));
    ASSERT_EQ(calls.size(), 2u);
    ASSERT_EQ(calls[0].size(), 2u);
    EXPECT_EQ(calls[0][0].toString(), QStringLiteral("10'); DROP TABLE x; --"));
    EXPECT_EQ(calls[0][1].toString(), QStringLiteral("U"));
    ASSERT_EQ(calls[1].size(), 3u);
    EXPECT_EQ(calls[1][1].toString(), QStringLiteral("D"));
    EXPECT_EQ(calls[1][2].toString(), QStringLiteral("extra"));
    EXPECT_TRUE(m_dialogs->shown().empty());

    // The server's failure is shown and false returned; so is a procedure name that is not one.
    EXPECT_FALSE(NotifyProtheusIntegration(riABATE, QStringLiteral("1"), 0));
    EXPECT_FALSE(NotifyProtheusIntegration(riDESOSSA, QStringLiteral("1"), 0));
    ASSERT_EQ(m_dialogs->messages().size(), 2u);
    EXPECT_TRUE(m_dialogs->messages()[0].text.contains(QStringLiteral("fila de integração indisponível")));
    EXPECT_EQ(m_dialogs->messages()[0].icon, Dialogs::Icon::Information);
    EXPECT_TRUE(m_dialogs->messages()[1].text.contains(QStringLiteral("inválido")));
}

TEST(ProtheusResources, NamesWithoutThePrefix) {
    EXPECT_EQ(protheusResourceName(riGRUPO), QStringLiteral("GRUPO"));
    EXPECT_EQ(protheusResourceName(riRECEPCAOPRODUTO), QStringLiteral("RECEPCAOPRODUTO"));
}

TEST(ControlsEditable, EditsTurnReadOnlyOthersDisabled) {
    test::ensureApplication();
    QWidget form;
    auto* edit = new QLineEdit(&form);
    auto* button = new QPushButton(&form);
    auto* label = new QLabel(&form);
    auto* panel = new QGroupBox(&form);
    auto* nestedEdit = new QLineEdit(panel);
    auto* check = new QCheckBox(panel);
    auto* radio = new QRadioButton(panel);
    auto* combo = new QComboBox(panel);
    combo->setEditable(true);
    auto* grid = new QTableView(&form);

    SetControlsEditable(&form, false);
    EXPECT_TRUE(edit->isReadOnly());
    EXPECT_TRUE(edit->isEnabled());
    EXPECT_TRUE(nestedEdit->isReadOnly());
    for (QWidget* w : std::initializer_list<QWidget*>{button, check, radio, combo, grid})
        EXPECT_FALSE(w->isEnabled());
    EXPECT_TRUE(label->isEnabled());
    EXPECT_TRUE(panel->isEnabled());
    // The combo's own line edit is switched with the combo, not made read-only.
    EXPECT_FALSE(combo->lineEdit()->isReadOnly());

    SetControlsEditable(&form, true);
    EXPECT_FALSE(edit->isReadOnly());
    EXPECT_FALSE(nestedEdit->isReadOnly());
    for (QWidget* w : std::initializer_list<QWidget*>{button, check, radio, combo, grid})
        EXPECT_TRUE(w->isEnabled());
}
