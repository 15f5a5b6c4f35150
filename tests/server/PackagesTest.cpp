#include "server/Native.h"
#include "server/Server.h"
#include "server/Users.h"
#include "support/TempPlant.h"

class PackagesTest : public vorna::test::TempPlant {
protected:
    void SetUp() override {
        TempPlant::SetUp();
        m_conn->executeNative(
            QStringLiteral("INSERT INTO \"vorna_fis.empresa\"(codigo_empresa, razao_social) VALUES (1, "
                           "'Matriz'), (2, 'Filial'), (3, 'Outra');"));
        server::grantCompany(*m_conn, QStringLiteral("VORNA"), 1);
        server::grantCompany(*m_conn, QStringLiteral("VORNA"), 2);
    }
};

TEST_F(PackagesTest, SessionCompanyAndVisibleCompaniesNative) {
    EXPECT_TRUE(
        server::nativeScalar(*m_conn, QStringLiteral("SELECT \"vorna.pkg_vorna.get_empresa\"()")).isNull());
    db::CallArgs args({db::Value(2)}, {QString()});
    m_conn->callProcedure(QStringLiteral("VORNA.PKG_VORNA.SET_EMPRESA"), args);
    EXPECT_EQ(
        server::nativeScalar(*m_conn, QStringLiteral("SELECT \"vorna.pkg_vorna.get_empresa\"()")).toInt(), 2);
    const auto r =
        server::nativeQuery(*m_conn, QStringLiteral("SELECT codigo_empresa FROM \"vorna_fis.empresa\" WHERE "
                                                    "\"vorna.permissao_empresa\"(codigo_empresa) = 1 "
                                                    "ORDER BY codigo_empresa"));
    ASSERT_EQ(r.rows.size(), 2u);
    EXPECT_EQ(r.rows[1][0].toInt(), 2);
    // Another user sees nothing it was not granted.
    m_conn->setUser(QStringLiteral("ESTRANHO"));
    EXPECT_EQ(server::nativeScalar(*m_conn, QStringLiteral("SELECT \"vorna.permissao_empresa\"(1)")).toInt(),
              0);
}

TEST_F(PackagesTest, CallerStatementsOfTheSessionPackages) {
    db::Params p{{QStringLiteral("empresa"), 1.0}};
    m_conn->execute(QStringLiteral("BEGIN VORNA.SET_NLS_PARAMETERS; END;"));
    m_conn->execute(QStringLiteral("BEGIN VORNA.PKG_VORNA.SET_EMPRESA(:empresa); END;"), p);
    EXPECT_EQ(m_conn->query(QStringLiteral("select VORNA.PKG_VORNA.Get_Empresa EMPRESA from dual"))
                  .value(0, QStringLiteral("EMPRESA"))
                  .toInt(),
              1);
    EXPECT_EQ(m_conn->query(QStringLiteral("select vorna.pkg_vorna.get_empresa empresa from dual"))
                  .value(0, QStringLiteral("empresa"))
                  .toInt(),
              1);
    const auto lines =
        m_conn->query(QStringLiteral("SELECT codigo_empresa FROM VORNA_FIS.EMPRESA WHERE "
                                     "VORNA.PERMISSAO_EMPRESA(codigo_empresa) = 1 ORDER BY codigo_empresa"));
    EXPECT_EQ(lines.rows.size(), 2u);
    const QString rights = QStringLiteral("SELECT NVL(vorna.pkg_vorna.get_NO_INSERT,0) NO_INSERT, "
                                          "NVL(vorna.pkg_vorna.get_NO_UPDATE,0) NO_UPDATE, "
                                          "NVL(vorna.pkg_vorna.get_NO_DELETE,0) NO_DELETE from DUAL");
    auto r = m_conn->query(rights);
    EXPECT_EQ(r.value(0, QStringLiteral("NO_INSERT")).toInt(), 0);
    server::setWindowRights(*m_conn, true, false, true);
    r = m_conn->query(rights);
    EXPECT_EQ(r.value(0, QStringLiteral("NO_INSERT")).toInt(), 1);
    EXPECT_EQ(r.value(0, QStringLiteral("NO_UPDATE")).toInt(), 0);
    EXPECT_EQ(r.value(0, QStringLiteral("NO_DELETE")).toInt(), 1);
}

TEST_F(PackagesTest, RightsDefaultToAllowedAndFollowTheHost) {
    const auto flags = [&] {
        return server::nativeQuery(
                   *m_conn,
                   QStringLiteral(
                       "SELECT \"vorna.pkg_vorna.get_no_insert\"(), \"vorna.pkg_vorna.get_no_update\"(), "
                       "\"vorna.pkg_vorna.get_no_delete\"()"))
            .rows[0];
    };
    for (const auto& v : flags())
        EXPECT_EQ(v.toInt(), 0);
    db::CallArgs args({db::Value(0), db::Value(1), db::Value(0)}, {QString(), QString(), QString()});
    m_conn->callProcedure(QStringLiteral("vorna.pkg_vorna.set_direitos"), args);
    const auto f = flags();
    EXPECT_EQ(f[0].toInt(), 0);
    EXPECT_EQ(f[1].toInt(), 1);
    EXPECT_EQ(f[2].toInt(), 0);
}

// What the engine raises for each broken rule, and what the error window shows for it.
TEST_F(PackagesTest, ReadableErrorsForEngineMessages) {
    struct Case {
        const char* statement;
        const char* expectedPart;
    };
    m_conn->executeNative(QStringLiteral(
        "INSERT INTO \"vorna_pec.especie_gado\"(id_especie_gado, descricao, sexo) VALUES (1, 'BOI', 'M')"));
    const Case cases[] = {
        {"INSERT INTO \"vorna_pec.especie_gado\"(id_especie_gado, descricao) VALUES (1, 'X')",
         "Registro duplicado"},
        {"INSERT INTO \"vorna_pec.especie_gado\"(id_especie_gado, descricao) VALUES (2, NULL)",
         "Campo obrigatório não informado: VORNA_PEC.ESPECIE_GADO.DESCRICAO"},
        {"INSERT INTO \"vorna_pec.raca\"(id_raca, descricao) VALUES (1, 'NELORE');"
         "INSERT INTO \"vorna_pec.item_ordem_compra_gado\"(id_item_ordem_compra_gado, id_ordem_compra_gado, "
         "id_especie_gado, quantidade) VALUES (1, 999, 1, 10)",
         "ligado a outros registros"},
        {"UPDATE \"vorna.schema_version\" SET id = 5", "Valor não permitido pela regra"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement);
        QString raw;
        try {
            m_conn->executeNative(QString::fromUtf8(c.statement));
            FAIL() << "no error";
        } catch (const db::DatabaseError& e) {
            raw = e.message();
        }
        const QString shown =
            server::nativeScalar(*m_conn, QStringLiteral("SELECT \"vorna.pkg_erro.mensagem_erro\"(:1)"),
                                 db::Params{{QStringLiteral("1"), raw}})
                .toString();
        EXPECT_TRUE(shown.contains(QString::fromUtf8(c.expectedPart))) << shown.toStdString();
    }
    // A message of our own server code passes through unchanged.
    const QString own = QStringLiteral("Lote já fechado: não é possível alterar a sequência.");
    EXPECT_EQ(server::nativeScalar(*m_conn, QStringLiteral("SELECT \"vorna.pkg_erro.mensagem_erro\"(:1)"),
                                   db::Params{{QStringLiteral("1"), own}})
                  .toString(),
              own);
}

TEST_F(PackagesTest, ErrorTextThroughTheErrorWindowStatement) {
    const auto r =
        m_conn->query(QStringLiteral("select vorna.pkg_erro.mensagem_erro(:1) mensagem from dual"),
                      db::Params{{QStringLiteral("1"),
                                  QStringLiteral("UNIQUE constraint failed: \"vorna_pec.raca\".id_raca")}});
    EXPECT_TRUE(
        r.value(0, QStringLiteral("mensagem")).toString().startsWith(QStringLiteral("Registro duplicado")));
}

TEST_F(PackagesTest, InconsistenciesAreStoredThenForgotten) {
    server::addPendingInconsistency(*m_conn, QStringLiteral("NF"), QStringLiteral("123"),
                                    QStringLiteral("C1"), QStringLiteral("Conta contábil não parametrizada"));
    db::CallArgs none({}, {});
    m_conn->callProcedure(QStringLiteral("VORNA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia"), none);
    EXPECT_EQ(server::nativeScalar(
                  *m_conn, QStringLiteral("SELECT COUNT(*) FROM \"vorna_fis.inconsistencia_contabilizacao\""))
                  .toInt(),
              1);
    EXPECT_EQ(
        server::nativeScalar(
            *m_conn, QStringLiteral("SELECT descricao_erro FROM \"vorna_fis.inconsistencia_contabilizacao\""))
            .toString(),
        QStringLiteral("Conta contábil não parametrizada"));
    // Storing again without a new failure adds nothing; zera forgets what is pending.
    m_conn->callProcedure(QStringLiteral("VORNA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia"), none);
    EXPECT_EQ(server::nativeScalar(
                  *m_conn, QStringLiteral("SELECT COUNT(*) FROM \"vorna_fis.inconsistencia_contabilizacao\""))
                  .toInt(),
              1);
    server::addPendingInconsistency(*m_conn, QStringLiteral("NF"), QStringLiteral("9"), QString(),
                                    QStringLiteral("x"));
    m_conn->callProcedure(QStringLiteral("vorna_fis.pkg_inconsistencia_contabil.zera_inconsistencia"), none);
    m_conn->callProcedure(QStringLiteral("VORNA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia"), none);
    EXPECT_EQ(server::nativeScalar(
                  *m_conn, QStringLiteral("SELECT COUNT(*) FROM \"vorna_fis.inconsistencia_contabilizacao\""))
                  .toInt(),
              1);
}

TEST_F(PackagesTest, InconsistencyBlocksOfTheErrorWindow) {
    server::addPendingInconsistency(*m_conn, QStringLiteral("NF"), QStringLiteral("1"), QString(),
                                    QStringLiteral("x"));
    m_conn->execute(QStringLiteral("BEGIN  VORNA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;END;"));
    EXPECT_EQ(
        m_conn
            ->query(QStringLiteral("select i.*, substr(i.descricao_erro, 1, 250) descricao from "
                                   "vorna_fis.inconsistencia_contabilizacao i order by i.data, i.especie"))
            .rows.size(),
        1u);
    m_conn->execute(QStringLiteral("BEGIN  VORNA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;  "
                                   "DELETE VORNA_FIS.INCONSISTENCIA_CONTABILIZACAO;END;"));
    EXPECT_EQ(
        m_conn->scalar(QStringLiteral("SELECT COUNT(*) FROM \"vorna_fis.inconsistencia_contabilizacao\""))
            .toInt(),
        0);
}

TEST_F(PackagesTest, ClockOffsetIsKeptInTheFile) {
    const double before = m_conn->serverNow();
    server::setClockOffsetSetting(*m_conn, 0.25);
    EXPECT_NEAR(m_conn->serverNow() - before, 0.25, 0.01);
    auto second = openSecond();
    EXPECT_NEAR(second->clockOffsetDays(), 0.25, 1e-9);
}
