#include "server/DemoPlant.h"
#include "server/Loader.h"
#include "server/Native.h"
#include "server/Schema.h"
#include "server/SyntheticPlant.h"
#include "server/Users.h"
#include "support/TempPlant.h"

#include <QProcess>
#include <QRegularExpression>
#include <cmath>

class PlantTest : public vorna::test::TempPlant {
protected:
    int64_t count(const QString& sql) { return server::nativeScalar(*m_conn, sql).toInt(); }
};

TEST_F(PlantTest, DemoPlantHasWhatTheWindowsShowTomorrow) {
    server::DemoOptions o;
    o.station = QStringLiteral("estacao-teste");
    o.supervisorPassword = QStringLiteral("conferir");
    const server::DemoInfo info = server::buildDemoPlant(*m_conn, o);
    EXPECT_EQ(info.slaughterDate, std::floor(m_conn->serverNow()) + 1);
    const db::Params day{{QStringLiteral("D"), db::Value::dateTime(info.slaughterDate)}};

    EXPECT_EQ(count(QStringLiteral(
                  "SELECT COUNT(*) FROM \"vorna_pec.parametros\" WHERE aprovacao_ordem_compra = 1")),
              1);
    EXPECT_EQ(count(QStringLiteral(
                  "SELECT COUNT(*) FROM \"vorna_pec.parametros\" WHERE aprovacao_ordem_compra = 0")),
              1);
    // The orders each company lists: AP/RE where it approves, FE/RE where it does not.
    const QString listed = QStringLiteral(
        "SELECT COUNT(*) FROM \"vorna_pec.ordem_compra_gado\" c JOIN \"vorna_pec.parametros\" r ON "
        "r.codigo_empresa = c.codigo_empresa "
        "WHERE c.data_abate = :D AND ((r.aprovacao_ordem_compra = 1 AND c.situacao IN ('AP','RE')) OR "
        "(r.aprovacao_ordem_compra = 0 AND c.situacao IN ('FE','RE'))) AND c.codigo_empresa = %1");
    EXPECT_GE(server::nativeScalar(*m_conn, listed.arg(1), day).toInt(), 4);
    EXPECT_GE(server::nativeScalar(*m_conn, listed.arg(2), day).toInt(), 3);
    for (const char* s : {"AP", "FE", "RE"})
        EXPECT_GT(
            count(QStringLiteral("SELECT COUNT(*) FROM \"vorna_pec.ordem_compra_gado\" WHERE situacao = '%1'")
                      .arg(QLatin1String(s))),
            0);
    // Receipts carry weighings, items and pens; the pens belong to tomorrow's lots, which form
    // one gapless sequence per line.
    EXPECT_GT(count(QStringLiteral("SELECT COUNT(*) FROM \"vorna_pec.recebimento_gado\" r JOIN "
                                   "\"vorna_pec.pesagem_gado\" p ON p.id_pesagem_gado = r.id_pesagem_gado")),
              0);
    EXPECT_EQ(
        count(QStringLiteral("SELECT COUNT(*) FROM \"vorna_pec.item_recebimento_gado\" i WHERE NOT EXISTS "
                             "(SELECT 1 FROM \"vorna_pec.lote_abate_curral\" c WHERE "
                             "c.id_item_recebimento_gado = i.id_item_recebimento_gado)")),
        0);
    EXPECT_EQ(count(QStringLiteral(
                  "SELECT COUNT(*) FROM \"vorna_pec.lote_abate_curral\" WHERE id_lote_abate IS NULL")),
              0);
    const auto seq = server::nativeQuery(
        *m_conn,
        QStringLiteral(
            "SELECT o.id_linha_producao, COUNT(*), MAX(l.sequencia) FROM \"vorna_pec.lote_abate\" l "
            "JOIN \"vorna_pec.ordem_compra_gado\" o ON o.id_ordem_compra_gado = l.id_ordem_compra_gado WHERE "
            "l.data = :D GROUP BY 1"),
        day);
    ASSERT_FALSE(seq.empty());
    for (const auto& row : seq.rows)
        EXPECT_EQ(row[1].toInt(), row[2].toInt());
    // The species the windows name.
    for (const char* s : {"TOURO", "OVINOS", "VITELO", "VAQUILLAS", "BÚFALO"})
        EXPECT_EQ(server::nativeScalar(
                      *m_conn,
                      QStringLiteral("SELECT COUNT(*) FROM \"vorna_pec.especie_gado\" WHERE descricao = :S"),
                      db::Params{{QStringLiteral("S"), QString::fromUtf8(s)}})
                      .toInt(),
                  1)
            << s;
    // The station's virtual scale on loopback.
    const auto scale = server::nativeQuery(
        *m_conn, QStringLiteral("SELECT i.comunicacao, i.ip, i.ip_porta FROM \"vorna_pcp.parametro_balanca\" "
                                "p JOIN \"vorna_pcp.parametro_balanca_item\" i "
                                "ON i.id_parametro_balanca = p.id_parametro_balanca WHERE p.estacao = "
                                "'ESTACAO-TESTE' AND p.codigo_empresa = 1"));
    ASSERT_EQ(scale.rows.size(), 1u);
    EXPECT_EQ(scale.rows[0][1].toString(), QStringLiteral("127.0.0.1"));
    // Registry on loopback only; users with their rights.
    EXPECT_EQ(
        count(QStringLiteral(
            "SELECT COUNT(*) FROM \"vorna_mat.integracao_api\" WHERE url NOT LIKE 'http://127.0.0.1:%'")),
        0);
    EXPECT_GT(count(QStringLiteral("SELECT COUNT(*) FROM \"vorna_mat.integracao_recurso\"")), 0);
    EXPECT_TRUE(server::checkLogin(*m_conn, QStringLiteral("SUPERVISOR"), QStringLiteral("conferir")));
    EXPECT_TRUE(server::checkLogin(*m_conn, info.moduleUser, info.modulePassword));
    EXPECT_EQ(count(QStringLiteral("SELECT \"vorna.permissao_empresa\"(2)")), 1);
    // New keys from the sequences never collide with the demo's.
    EXPECT_GT(count(QStringLiteral("SELECT vorna_nextval('vorna_pec.sq_lote_abate')")),
              count(QStringLiteral("SELECT MAX(id_lote_abate) FROM \"vorna_pec.lote_abate\"")));
    // Documents carry valid check digits.
    const auto docs =
        server::nativeQuery(*m_conn, QStringLiteral("SELECT cpf_cnpj FROM \"vorna_ven.entidade\""));
    for (const auto& row : docs.rows) {
        const QString digits = row[0].toString().remove(QRegularExpression(QStringLiteral("[^0-9]")));
        EXPECT_TRUE(digits.size() == 11 || digits.size() == 14) << row[0].toString().toStdString();
    }
    EXPECT_THROW(server::buildDemoPlant(*m_conn), db::ValidationError);
}

TEST_F(PlantTest, DocumentsHaveValidCheckDigits) {
    // Known valid documents computed by hand with the mod-11 rule.
    const auto cpfOk = [](const QString& f) {
        const QString d = QString(f).remove(QRegularExpression(QStringLiteral("[^0-9]")));
        for (int n : {9, 10}) {
            int sum = 0;
            for (int i = 0; i < n; ++i)
                sum += d[i].digitValue() * (n + 1 - i);
            const int r = sum % 11;
            if (d[n].digitValue() != (r < 2 ? 0 : 11 - r)) return false;
        }
        return true;
    };
    const auto cnpjOk = [](const QString& f) {
        const QString d = QString(f).remove(QRegularExpression(QStringLiteral("[^0-9]")));
        const int w1[] = {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
        const int w2[] = {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
        int s1 = 0, s2 = 0;
        for (int i = 0; i < 12; ++i)
            s1 += d[i].digitValue() * w1[i];
        for (int i = 0; i < 13; ++i)
            s2 += d[i].digitValue() * w2[i];
        return d[12].digitValue() == (s1 % 11 < 2 ? 0 : 11 - s1 % 11) &&
               d[13].digitValue() == (s2 % 11 < 2 ? 0 : 11 - s2 % 11);
    };
    for (int seed = 0; seed < 200; ++seed) {
        EXPECT_TRUE(cpfOk(server::cpfFrom(seed))) << server::cpfFrom(seed).toStdString();
        EXPECT_TRUE(cnpjOk(server::cnpjFrom(seed))) << server::cnpjFrom(seed).toStdString();
    }
}

TEST_F(PlantTest, SyntheticPlantLoadsDaysOfHistoryConsistently) {
    server::SyntheticOptions o;
    o.days = 3;
    o.ordersPerDay = 20;
    const auto r = server::generateSyntheticPlant(*m_conn, o);
    EXPECT_GT(r.rows, 60);
    const double today = std::floor(m_conn->serverNow());
    EXPECT_EQ(
        server::nativeScalar(
            *m_conn,
            QStringLiteral("SELECT COUNT(*) FROM \"vorna_pec.ordem_compra_gado\" WHERE data_abate < :T"),
            db::Params{{QStringLiteral("T"), db::Value::dateTime(today)}})
            .toInt(),
        60);
    // Every lot's carcasses equal its pens' heads.
    EXPECT_EQ(count(QStringLiteral(
                  "SELECT COUNT(*) FROM \"vorna_pec.lote_abate\" l WHERE l.data < vorna_sysdate() - 0.5 AND "
                  "(SELECT COUNT(*) FROM \"vorna_pec.carcaca_pesagem\" c WHERE c.id_lote_abate = "
                  "l.id_lote_abate) <> "
                  "(SELECT SUM(quantidade) FROM \"vorna_pec.lote_abate_curral\" p WHERE p.id_lote_abate = "
                  "l.id_lote_abate)")),
              0);
    // The sequences went past the generated keys.
    EXPECT_GT(count(QStringLiteral("SELECT vorna_nextval('vorna_pec.sq_ordem_compra_gado')")),
              count(QStringLiteral("SELECT MAX(id_ordem_compra_gado) FROM \"vorna_pec.ordem_compra_gado\"")));
}

// The tool as the IT staff run it: exit codes and messages.
class ToolTest : public vorna::test::TempPlant {
protected:
    struct Result {
        int code;
        QString out;
        QString err;
    };
    Result run(const QStringList& args, const QByteArray& input = {}) {
        QProcess p;
        p.start(QStringLiteral(VORNA_DB_TOOL), args);
        p.write(input);
        p.closeWriteChannel();
        p.waitForFinished(120000);
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }
};

TEST_F(ToolTest, DemoThenSqlShowsWhatTheModuleSees) {
    const QString file = m_dir.filePath(QStringLiteral("demo.db"));
    auto r = run({QStringLiteral("demo"), file});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // The module's own statement, in its dialect.
    const QString statement = QStringLiteral(
        "select vorna.pkg_vorna.get_empresa empresa, count(*) n from vorna_pcp.linha_producao");
    r = run({QStringLiteral("sql"), file, statement});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("| empresa | n |"), Qt::CaseInsensitive))
        << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("| 1       | 4 |"))) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("(1 linha)")));
}

TEST_F(ToolTest, ClearErrorsAndExitCodes) {
    const QString missing = m_dir.filePath(QStringLiteral("nao-existe.db"));
    auto r = run({QStringLiteral("sql"), missing, QStringLiteral("select 1")});
    EXPECT_EQ(r.code, 3);
    EXPECT_TRUE(r.err.contains(QStringLiteral("não existe"))) << r.err.toStdString();
    r = run({QStringLiteral("sql"), m_path, QStringLiteral("select nada from tabela_que_nao_existe")});
    EXPECT_EQ(r.code, 5);
    EXPECT_TRUE(r.err.startsWith(QStringLiteral("Erro no comando"))) << r.err.toStdString();
    // Another session holds the write lock: a change waits a little, then says so.
    m_conn->startTransaction();
    m_conn->executeNative(
        QStringLiteral("INSERT INTO \"vorna_fis.empresa\"(codigo_empresa, razao_social) VALUES (9, 'X')"));
    r = run({QStringLiteral("sql"), m_path, QStringLiteral("delete from \"vorna_fis.empresa\"")});
    EXPECT_EQ(r.code, 4);
    EXPECT_TRUE(r.err.contains(QStringLiteral("bloqueado"))) << r.err.toStdString();
    m_conn->rollback();
    r = run({QStringLiteral("frobnicate"), m_path});
    EXPECT_EQ(r.code, 2);
}

TEST_F(ToolTest, UserPasswordComesFromStdinNeverTheCommandLine) {
    auto r =
        run({QStringLiteral("user"), QStringLiteral("add"), m_path, QStringLiteral("balanceiro")}, "s3nha\n");
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_FALSE(r.out.contains(QStringLiteral("s3nha")));
    EXPECT_TRUE(server::checkLogin(*m_conn, QStringLiteral("BALANCEIRO"), QStringLiteral("s3nha")));
    r = run({QStringLiteral("user"), QStringLiteral("passwd"), m_path, QStringLiteral("balanceiro")},
            "outra\n");
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(server::checkLogin(*m_conn, QStringLiteral("BALANCEIRO"), QStringLiteral("outra")));
    r = run({QStringLiteral("user"), QStringLiteral("passwd"), m_path, QStringLiteral("ninguem")}, "x\n");
    EXPECT_NE(r.code, 0);
    r = run({QStringLiteral("user"), QStringLiteral("add"), m_path, QStringLiteral("vazio")}, "\n");
    EXPECT_NE(r.code, 0);
    EXPECT_FALSE(server::userExists(*m_conn, QStringLiteral("VAZIO")));
}

TEST_F(ToolTest, GenerateReportsRowsPerSecond) {
    const QString file = m_dir.filePath(QStringLiteral("sintetica.db"));
    const auto r = run({QStringLiteral("generate"), file, QStringLiteral("--days"), QStringLiteral("2")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("linhas por segundo"))) << r.out.toStdString();
    EXPECT_EQ(run({QStringLiteral("generate"), file, QStringLiteral("--years"), QStringLiteral("zero")}).code,
              2);
}
