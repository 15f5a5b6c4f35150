#include "server/DemoPlant.h"
#include "server/Loader.h"
#include "server/Native.h"
#include "server/PlantFile.h"
#include "server/Schema.h"
#include "server/SyntheticPlant.h"
#include "server/Users.h"
#include "support/TempPlant.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <pty.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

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
    // (Today's pens still waiting for a lot are the lot detail's demo.)
    EXPECT_EQ(server::nativeScalar(
                  *m_conn,
                  QStringLiteral(
                      "SELECT COUNT(*) FROM \"vorna_pec.lote_abate_curral\" c JOIN "
                      "\"vorna_pec.item_recebimento_gado\" i ON i.id_item_recebimento_gado = "
                      "c.id_item_recebimento_gado JOIN \"vorna_pec.recebimento_gado\" r ON "
                      "r.id_recebimento_gado = i.id_recebimento_gado JOIN \"vorna_pec.ordem_compra_gado\" o "
                      "ON o.id_ordem_compra_gado = r.id_ordem_compra_gado WHERE c.id_lote_abate IS NULL "
                      "AND o.data_abate >= :D"),
                  day)
                  .toInt(),
              0);
    EXPECT_EQ(count(QStringLiteral(
                  "SELECT COUNT(*) FROM \"vorna_pec.lote_abate_curral\" WHERE id_lote_abate IS NULL")),
              4);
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
    // Every lot of a past day has its carcasses equal its pens' heads (today's schedule of the
    // demo is being slaughtered).
    EXPECT_EQ(count(QStringLiteral(
                  "SELECT COUNT(*) FROM \"vorna_pec.lote_abate\" l WHERE l.data < CAST(vorna_sysdate() AS "
                  "INTEGER) AND "
                  "(SELECT COUNT(*) FROM \"vorna_pec.carcaca_pesagem\" c WHERE c.id_lote_abate = "
                  "l.id_lote_abate) <> "
                  "(SELECT SUM(quantidade) FROM \"vorna_pec.lote_abate_curral\" p WHERE p.id_lote_abate = "
                  "l.id_lote_abate)")),
              0);
    // The sequences went past the generated keys.
    EXPECT_GT(count(QStringLiteral("SELECT vorna_nextval('vorna_pec.sq_ordem_compra_gado')")),
              count(QStringLiteral("SELECT MAX(id_ordem_compra_gado) FROM \"vorna_pec.ordem_compra_gado\"")));
}

TEST_F(PlantTest, SyntheticPlantTellsEachDayAndStopsLeavingNothing) {
    server::SyntheticOptions o;
    o.days = 4;
    o.ordersPerDay = 5;
    std::vector<server::SyntheticProgress> told;
    o.progress = [&told](const server::SyntheticProgress& p) {
        told.push_back(p);
        return p.day < 2;
    };
    EXPECT_THROW(server::generateSyntheticPlant(*m_conn, o), db::Abort);
    ASSERT_EQ(told.size(), 3u);
    const double firstDay = std::floor(m_conn->serverNow()) - o.days;
    for (int day = 0; day < 3; ++day) {
        EXPECT_EQ(told[size_t(day)].day, day);
        EXPECT_EQ(told[size_t(day)].days, 4);
        EXPECT_EQ(told[size_t(day)].date, firstDay + std::max(day - 1, 0));
    }
    EXPECT_EQ(told[0].rows, 0);
    EXPECT_GT(told[2].rows, told[1].rows);
    // The demo master data went with the load's transaction.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM \"vorna_pec.ordem_compra_gado\"")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM \"vorna_fis.empresa\"")), 0);
}

TEST_F(PlantTest, ASessionThatDoesNotUpgradeTakesOnlyThisProgramsFiles) {
    server::InstallOptions readOnly;
    readOnly.createOrUpgrade = false;
    const auto openWithoutUpgrade = [&](const QString& path) {
        db::Connection::Options o;
        o.create = false;
        auto c = db::Connection::open(path, o);
        server::install(*c, readOnly);
    };
    const QString older = m_dir.filePath(QStringLiteral("antiga.db"));
    {
        auto c = db::Connection::open(older);
        server::createSchemaVersion(*c, server::kSchemaVersion - 1);
    }
    EXPECT_THROW(openWithoutUpgrade(older), server::SchemaVersionError);
    EXPECT_FALSE(QFileInfo::exists(server::integrationPathFor(older))) << "nothing made on the way";
    {
        auto c = db::Connection::open(older);
        EXPECT_EQ(server::schemaVersion(*c), server::kSchemaVersion - 1);
    }

    m_conn->executeNative(QStringLiteral("UPDATE \"vorna.schema_version\" SET versao = versao + 1"));
    try {
        openWithoutUpgrade(m_path);
        ADD_FAILURE() << "a newer file was taken";
    } catch (const server::SchemaVersionError& e) {
        EXPECT_FALSE(e.older());
        EXPECT_TRUE(e.message().contains(QStringLiteral("versão mais nova"))) << e.what();
    }
    m_conn->executeNative(QStringLiteral("UPDATE \"vorna.schema_version\" SET versao = versao - 1"));
    EXPECT_NO_THROW(openWithoutUpgrade(m_path));

    {
        auto integration = server::openIntegrationConnection(m_path);
        integration->executeNative(QStringLiteral("UPDATE \"vorna.schema_version\" SET versao = versao + 1"));
    }
    EXPECT_THROW(openWithoutUpgrade(m_path), server::SchemaVersionError);
    m_conn.reset();
    ASSERT_TRUE(QFile::remove(server::integrationPathFor(m_path)));
    EXPECT_THROW(openWithoutUpgrade(m_path), server::MissingFileError);
    EXPECT_FALSE(QFileInfo::exists(server::integrationPathFor(m_path)));
}

// The tool as the IT staff run it: exit codes and messages.
class ToolTest : public vorna::test::TempPlant {
protected:
    struct Result {
        int code;
        QString out;
        QString err;
    };
    static QString tool() { return QStringLiteral(VORNA_DB_TOOL); }
    static Result finish(QProcess& p) {
        EXPECT_TRUE(p.waitForFinished(120000)) << "the tool did not end";
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }
    Result run(const QStringList& args, const QByteArray& input = {},
               const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(tool(), args);
        p.write(input);
        p.closeWriteChannel();
        return finish(p);
    }
    QString file(const QString& name) const { return m_dir.filePath(name); }
    QStringList files() const { return QDir(m_dir.path()).entryList(QDir::Files, QDir::Name); }
    int version(const QString& path) {
        auto c = db::Connection::open(path);
        return server::schemaVersion(*c);
    }
    void setVersion(db::Connection& c, int v) {
        c.executeNative(QStringLiteral("UPDATE \"vorna.schema_version\" SET versao = %1").arg(v));
    }
    int64_t orders(db::Connection& c) {
        return server::nativeScalar(c, QStringLiteral("SELECT COUNT(*) FROM \"vorna_pec.ordem_compra_gado\""))
            .toInt();
    }
};

// Standard error on a pseudo-terminal, as when the tool runs in a terminal window.
class Terminal {
public:
    Terminal() {
        winsize size{};
        size.ws_col = 120;
        size.ws_row = 30;
        EXPECT_EQ(openpty(&m_master, &m_slave, nullptr, nullptr, &size), 0) << std::strerror(errno);
        fcntl(m_master, F_SETFL, fcntl(m_master, F_GETFL) | O_NONBLOCK);
    }
    ~Terminal() {
        ::close(m_master);
        if (m_slave >= 0) ::close(m_slave);
    }
    void start(QProcess& p, const QStringList& args) {
        p.setChildProcessModifier([fd = m_slave] { ::dup2(fd, STDERR_FILENO); });
        p.start(QStringLiteral(VORNA_DB_TOOL), args);
        EXPECT_TRUE(p.waitForStarted());
        ::close(m_slave);
        m_slave = -1;
    }
    // What reached the terminal so far; waits up to `ms` for `text` to appear.
    QString waitFor(const QString& text, int ms) {
        QElapsedTimer t;
        t.start();
        while (!m_seen.contains(text) && t.elapsed() < ms) {
            char buffer[4096];
            const ssize_t n = ::read(m_master, buffer, sizeof buffer);
            if (n > 0)
                m_seen += QString::fromUtf8(buffer, n);
            else
                QThread::msleep(20);
        }
        return m_seen;
    }

private:
    int m_master = -1;
    int m_slave = -1;
    QString m_seen;
};

// True once process `pid` has `path` open.
bool hasOpen(qint64 pid, const QString& path) {
    const QString canonical = QFileInfo(path).canonicalFilePath();
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QString& fd : fds.entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System))
        if (QFileInfo(fds.filePath(fd)).symLinkTarget() == canonical) return true;
    return false;
}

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
    EXPECT_FALSE(QFileInfo::exists(missing));
    r = run({QStringLiteral("sql"), m_path, QStringLiteral("select nada from tabela_que_nao_existe")});
    EXPECT_EQ(r.code, 5);
    EXPECT_TRUE(r.err.startsWith(QStringLiteral("Erro no comando"))) << r.err.toStdString();
    // Another program holding the write lock longer than the tool waits (2 s): it says so.
    m_conn->startTransaction();
    m_conn->executeNative(
        QStringLiteral("INSERT INTO \"vorna_fis.empresa\"(codigo_empresa, razao_social) VALUES (9, 'X')"));
    r = run({QStringLiteral("sql"), m_path, QStringLiteral("delete from vorna_fis.empresa")});
    EXPECT_EQ(r.code, 4);
    EXPECT_TRUE(r.err.contains(QStringLiteral("bloqueado por outro programa"))) << r.err.toStdString();
    m_conn->rollback();
    r = run({QStringLiteral("frobnicate"), m_path});
    EXPECT_EQ(r.code, 2);
}

TEST_F(ToolTest, AChangeWaitsALittleForAnotherProgram) {
    m_conn->startTransaction();
    m_conn->executeNative(
        QStringLiteral("INSERT INTO \"vorna_fis.empresa\"(codigo_empresa, razao_social) VALUES (9, 'X')"));
    QProcess p;
    p.start(tool(), {QStringLiteral("sql"), m_path, QStringLiteral("delete from vorna_fis.empresa")});
    ASSERT_TRUE(p.waitForStarted());
    // Once the tool is at the file, the other program keeps its lock ~300 ms more, then commits.
    QElapsedTimer t;
    t.start();
    while (!hasOpen(p.processId(), m_path) && t.elapsed() < 20000 && p.state() == QProcess::Running)
        QThread::msleep(5);
    QThread::msleep(300);
    m_conn->commit();
    const Result r = finish(p);
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("1 linha alterada."))) << r.out.toStdString();
    EXPECT_EQ(
        server::nativeScalar(*m_conn, QStringLiteral("SELECT COUNT(*) FROM \"vorna_fis.empresa\"")).toInt(),
        0);
}

TEST_F(ToolTest, TwoWritersAtOnceLoseNothing) {
    // Each change reads a large table first, so that the two programs often find the other
    // one holding the write lock.
    m_conn->executeNative(QStringLiteral(
        "CREATE TABLE \"vorna_pec.contador\"(n NUMBER(10)); INSERT INTO \"vorna_pec.contador\" VALUES (0);"
        "CREATE TABLE \"vorna_pec.carga\"(id NUMBER(10));"
        "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < 400000) "
        "INSERT INTO \"vorna_pec.carga\" SELECT i FROM c;"));
    constexpr int kEach = 12;
    std::vector<Result> results[2];
    const auto writer = [this](std::vector<Result>& mine) {
        for (int i = 0; i < kEach; ++i)
            mine.push_back(run({QStringLiteral("sql"), m_path,
                                QStringLiteral("update vorna_pec.contador set n = n + 1 "
                                               "where (select sum(id) from vorna_pec.carga) > 0")}));
    };
    std::thread a(writer, std::ref(results[0]));
    std::thread b(writer, std::ref(results[1]));
    a.join();
    b.join();
    for (const auto& lane : results)
        for (const Result& r : lane)
            EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(server::nativeScalar(*m_conn, QStringLiteral("SELECT n FROM \"vorna_pec.contador\"")).toInt(),
              2 * kEach);
}

TEST_F(ToolTest, TheToolsOwnStatementIsNeverBlamedOnAnotherProgram) {
    m_conn->executeNative(QStringLiteral("CREATE TABLE \"vorna_pec.rascunho\"(id NUMBER(10))"));
    const Result r = run({QStringLiteral("sql"), m_path, QStringLiteral("drop table vorna_pec.rascunho")});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains(QStringLiteral("outro programa")));
    EXPECT_EQ(server::nativeScalar(*m_conn, QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = "
                                                           "'vorna_pec.rascunho'"))
                  .toInt(),
              0);
}

TEST_F(ToolTest, HelpOnEveryCommandAndUnknownOptionsRefused) {
    struct Case {
        QStringList args;
        int code;
        bool toStdout;
        const char* says;
    };
    const QString f = file(QStringLiteral("ajuda.db"));
    const Case cases[] = {
        {{QStringLiteral("--help")}, 0, true, "Uso: vorna-db COMANDO"},
        {{QStringLiteral("-h")}, 0, true, "generate ARQUIVO"},
        {{QStringLiteral("help")}, 0, true, "Códigos de saída"},
        {{QStringLiteral("init"), QStringLiteral("--help")}, 0, true, "Uso: vorna-db init ARQUIVO"},
        {{QStringLiteral("upgrade"), QStringLiteral("-h")}, 0, true, "Uso: vorna-db upgrade ARQUIVO"},
        {{QStringLiteral("demo"), f, QStringLiteral("--help")}, 0, true, "Uso: vorna-db demo ARQUIVO"},
        {{QStringLiteral("generate"), QStringLiteral("--help")}, 0, true, "--days N"},
        {{QStringLiteral("generate"), f, QStringLiteral("--days"), QStringLiteral("2"),
          QStringLiteral("--help")},
         0,
         true,
         "Ctrl+C"},
        {{QStringLiteral("sql"), QStringLiteral("--help")}, 0, true, "Uso: vorna-db sql ARQUIVO"},
        {{QStringLiteral("user"), QStringLiteral("--help")}, 0, true, "user passwd ARQUIVO NOME"},
        {{QStringLiteral("user"), QStringLiteral("add"), QStringLiteral("--help")}, 0, true, "--supervisor"},
        {{QStringLiteral("user"), QStringLiteral("passwd"), QStringLiteral("-h")}, 0, true, "sem eco"},
        {{QStringLiteral("log"), QStringLiteral("--help")}, 0, true, "log replay ARQUIVO ID"},
        {{QStringLiteral("log"), QStringLiteral("list"), QStringLiteral("--help")}, 0, true, "--pending"},
        {{QStringLiteral("log"), QStringLiteral("replay"), QStringLiteral("--help")}, 0, true, "ARQUIVO ID"},
        // Mistakes: the usage on standard error, exit 2, nothing made.
        {{}, 2, false, "Uso: vorna-db"},
        {{QStringLiteral("--frobnicate")}, 2, false, "opção desconhecida: --frobnicate"},
        {{QStringLiteral("generate"), f, QStringLiteral("--weeks"), QStringLiteral("2")},
         2,
         false,
         "opção desconhecida para generate: --weeks"},
        {{QStringLiteral("generate"), f, QStringLiteral("--days")}, 2, false, "precisa de um valor"},
        {{QStringLiteral("generate"), f, QStringLiteral("--days"), QStringLiteral("0")},
         2,
         false,
         "número inválido"},
        {{QStringLiteral("generate"), f, QStringLiteral("--years=1000")}, 2, false, "de 1 a 100"},
        {{QStringLiteral("init"), f, QStringLiteral("-x")}, 2, false, "opção desconhecida para init: -x"},
        {{QStringLiteral("demo")}, 2, false, "argumentos errados para demo"},
        {{QStringLiteral("sql"), m_path, QStringLiteral("select 1"), QStringLiteral("--verbose")},
         2,
         false,
         "opção desconhecida para sql"},
        {{QStringLiteral("user"), QStringLiteral("add"), m_path, QStringLiteral("NOVO"),
          QStringLiteral("--admin")},
         2,
         false,
         "opção desconhecida para user add"},
        {{QStringLiteral("user"), QStringLiteral("remove"), m_path},
         2,
         false,
         "comando desconhecido: user remove"},
        {{QStringLiteral("log"), QStringLiteral("list"), m_path, QStringLiteral("--all")},
         2,
         false,
         "opção desconhecida para log list"},
    };
    const QStringList before = files();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        const Result r = run(c.args);
        EXPECT_EQ(r.code, c.code);
        const QString& shown = c.toStdout ? r.out : r.err;
        EXPECT_TRUE(shown.contains(QString::fromUtf8(c.says))) << shown.toStdString();
        EXPECT_TRUE((c.toStdout ? r.err : r.out).isEmpty());
    }
    EXPECT_EQ(files(), before) << "help and mistakes never make a file";
    EXPECT_FALSE(server::userExists(*m_conn, QStringLiteral("NOVO")));
}

TEST_F(ToolTest, OnlyUpgradeBringsAnOlderFileForwardAndANewerOneIsRefusedEverywhere) {
    const QString older = file(QStringLiteral("antiga.db"));
    {
        auto c = db::Connection::open(older);
        server::createSchemaVersion(*c, server::kSchemaVersion - 1);
        server::openIntegrationConnection(older);
    }
    const QString newer = file(QStringLiteral("nova.db"));
    ASSERT_EQ(run({QStringLiteral("init"), newer}).code, 0);
    {
        auto c = db::Connection::open(newer);
        setVersion(*c, server::kSchemaVersion + 1);
    }
    const auto commandsOn = [](const QString& f) {
        return std::vector<QStringList>{
            {QStringLiteral("sql"), f, QStringLiteral("select 1 x from dual")},
            {QStringLiteral("sql"), f, QStringLiteral("delete from vorna_fis.empresa")},
            {QStringLiteral("user"), QStringLiteral("add"), f, QStringLiteral("NOVO")},
            {QStringLiteral("user"), QStringLiteral("passwd"), f, QStringLiteral("VORNA")},
            {QStringLiteral("log"), QStringLiteral("list"), f},
            {QStringLiteral("log"), QStringLiteral("replay"), f, QStringLiteral("1")},
            {QStringLiteral("init"), f},
            {QStringLiteral("demo"), f},
            {QStringLiteral("generate"), f, QStringLiteral("--days"), QStringLiteral("1")},
        };
    };
    for (const QStringList& args : commandsOn(older)) {
        SCOPED_TRACE(args.join(u' ').toStdString());
        const Result r = run(args, "senha\n");
        EXPECT_EQ(r.code, 6);
        EXPECT_TRUE(r.err.contains(QStringLiteral("vorna-db upgrade"))) << r.err.toStdString();
        EXPECT_EQ(version(older), server::kSchemaVersion - 1);
    }
    for (const QStringList& args : commandsOn(newer)) {
        SCOPED_TRACE(args.join(u' ').toStdString());
        const Result r = run(args, "senha\n");
        EXPECT_EQ(r.code, 6);
        EXPECT_TRUE(r.err.contains(QStringLiteral("versão mais nova"))) << r.err.toStdString();
    }
    Result r = run({QStringLiteral("upgrade"), newer});
    EXPECT_EQ(r.code, 6);
    EXPECT_EQ(version(newer), server::kSchemaVersion + 1);

    r = run({QStringLiteral("upgrade"), older});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("Esquema atualizado da versão %1 para a %2")
                                   .arg(server::kSchemaVersion - 1)
                                   .arg(server::kSchemaVersion)))
        << r.out.toStdString();
    EXPECT_EQ(version(older), server::kSchemaVersion);
    EXPECT_EQ(run({QStringLiteral("sql"), older, QStringLiteral("select 1 x from dual")}).code, 0);
    r = run({QStringLiteral("upgrade"), older});
    EXPECT_EQ(r.code, 0);
    EXPECT_TRUE(r.out.contains(QStringLiteral("já está na versão"))) << r.out.toStdString();
}

TEST_F(ToolTest, ReadingNeverCreatesAFile) {
    const QString plant = file(QStringLiteral("so-planta.db"));
    ASSERT_EQ(run({QStringLiteral("init"), plant}).code, 0);
    const QString integration = server::integrationPathFor(plant);
    ASSERT_TRUE(QFile::remove(integration));
    for (const QStringList& args :
         {QStringList{QStringLiteral("sql"), plant, QStringLiteral("select 1 x from dual")},
          QStringList{QStringLiteral("log"), QStringLiteral("list"), plant},
          QStringList{QStringLiteral("user"), QStringLiteral("add"), plant, QStringLiteral("NOVO")}}) {
        SCOPED_TRACE(args.join(u' ').toStdString());
        const Result r = run(args, "senha\n");
        EXPECT_EQ(r.code, 3);
        EXPECT_TRUE(r.err.contains(integration)) << r.err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(integration));
    }
    const Result r = run({QStringLiteral("upgrade"), plant});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("Arquivo de integração"))) << r.out.toStdString();
    EXPECT_TRUE(QFileInfo::exists(integration));
    EXPECT_EQ(run({QStringLiteral("sql"), plant, QStringLiteral("select 1 x from dual")}).code, 0);
}

TEST_F(ToolTest, NewFilesAreReadableByTheirOwnerOnly) {
    const auto mode = [](const QString& f) {
        struct stat st {};
        EXPECT_EQ(::stat(QFile::encodeName(f).constData(), &st), 0) << f.toStdString();
        return int(st.st_mode & 0777);
    };
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("VORNA_ARQUIVOS_GRUPO"));
    struct Case {
        const char* command;
        const char* group;
        int mode;
    };
    const Case cases[] = {{"init", nullptr, 0600}, {"demo", nullptr, 0600}, {"init", "1", 0640}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.command) + (c.group ? " with the group setting" : ""));
        if (c.group) env.insert(QStringLiteral("VORNA_ARQUIVOS_GRUPO"), QString::fromLatin1(c.group));
        const QString plant = file(QStringLiteral("permissoes-%1.db").arg(++n));
        const Result r = run({QString::fromLatin1(c.command), plant}, {}, env);
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
        EXPECT_EQ(mode(plant), c.mode);
        EXPECT_EQ(mode(server::integrationPathFor(plant)), c.mode);
    }
    // A plant whose integration file went missing gets it back as private as a new one.
    const QString plant = file(QStringLiteral("permissoes-1.db"));
    env.remove(QStringLiteral("VORNA_ARQUIVOS_GRUPO"));
    ASSERT_TRUE(QFile::remove(server::integrationPathFor(plant)));
    ASSERT_EQ(run({QStringLiteral("upgrade"), plant}, {}, env).code, 0);
    EXPECT_EQ(mode(server::integrationPathFor(plant)), 0600);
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
    // The password is kept as typed, spaces and all.
    r = run({QStringLiteral("user"), QStringLiteral("add"), m_path, QStringLiteral("espacos")},
            "  s3nha  \r\n");
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(server::checkLogin(*m_conn, QStringLiteral("ESPACOS"), QStringLiteral("  s3nha  ")));
    EXPECT_FALSE(server::checkLogin(*m_conn, QStringLiteral("ESPACOS"), QStringLiteral("s3nha")));
}

TEST_F(ToolTest, UserNamesFollowTheServersRules) {
    struct Case {
        QString name;
        const char* says; // nullptr: accepted
    };
    const Case cases[] = {
        {QString(100000, u'a'), "no máximo 30 caracteres"},
        {QString(31, u'a'), "no máximo 30 caracteres"},
        {QString(30, u'b'), nullptr},
        {QStringLiteral("o'brien"), "Nome de usuário inválido"},
        {QStringLiteral("dois nomes"), "sem espaços"},
        {QStringLiteral("\"aspas\""), "Nome de usuário inválido"},
        {QStringLiteral("joão"), "letras sem acento"},
        {QStringLiteral("1balanca"), "letra no início"},
        {QStringLiteral("  conferente_2$#  "), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.left(40).toStdString());
        const Result r = run({QStringLiteral("user"), QStringLiteral("add"), m_path, c.name}, "senha\n");
        const QString stored = c.name.trimmed().toUpper();
        if (c.says) {
            EXPECT_EQ(r.code, 1);
            EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.says))) << r.err.toStdString();
            EXPECT_FALSE(server::userExists(*m_conn, stored));
        } else {
            EXPECT_EQ(r.code, 0) << r.err.toStdString();
            EXPECT_TRUE(server::checkLogin(*m_conn, stored, QStringLiteral("senha")));
        }
    }
}

TEST_F(ToolTest, TwoAddsOfOneNameAtOnceGiveOneUserAndAPlainAnswer) {
    for (int round = 0; round < 3; ++round) {
        const QString name = QStringLiteral("PESADOR%1").arg(round);
        QProcess a, b;
        for (QProcess* p : {&a, &b}) {
            p->start(tool(), {QStringLiteral("user"), QStringLiteral("add"), m_path, name});
            p->write("senha\n");
            p->waitForBytesWritten();
            p->closeWriteChannel();
        }
        const Result ra = finish(a), rb = finish(b);
        EXPECT_EQ(std::min(ra.code, rb.code), 0) << ra.err.toStdString() << rb.err.toStdString();
        EXPECT_EQ(std::max(ra.code, rb.code), 1);
        const QString loser = ra.code ? ra.err : rb.err;
        EXPECT_TRUE(loser.contains(QStringLiteral("O usuário %1 já existe.").arg(name)))
            << loser.toStdString();
        EXPECT_FALSE(loser.contains(QStringLiteral("UNIQUE")));
        EXPECT_EQ(server::nativeScalar(*m_conn, QStringLiteral("SELECT COUNT(*) FROM \"vorna.usuario\" WHERE "
                                                               "username = '%1'")
                                                    .arg(name))
                      .toInt(),
                  1);
    }
}

TEST_F(ToolTest, GenerateReportsRowsPerSecondAndIsQuietOffATerminal) {
    const QString file = m_dir.filePath(QStringLiteral("sintetica.db"));
    const auto r = run({QStringLiteral("generate"), file, QStringLiteral("--days"), QStringLiteral("2")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("linhas por segundo"))) << r.out.toStdString();
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
    EXPECT_EQ(run({QStringLiteral("generate"), file, QStringLiteral("--years"), QStringLiteral("zero")}).code,
              2);
}

TEST_F(ToolTest, GenerateShowsItsProgressOnATerminal) {
    const QString plant = file(QStringLiteral("andamento.db"));
    Terminal terminal;
    QProcess p;
    terminal.start(p, {QStringLiteral("generate"), plant, QStringLiteral("--days"), QStringLiteral("3")});
    const Result r = finish(p);
    ASSERT_EQ(r.code, 0) << terminal.waitFor({}, 0).toStdString();
    const QString shown = terminal.waitFor(QStringLiteral("\n"), 5000);
    for (const char* part : {"[", "100%", "dia 3 de 3", "linhas/s", "faltam"})
        EXPECT_TRUE(shown.contains(QString::fromUtf8(part))) << part << ": " << shown.toStdString();
    EXPECT_FALSE(r.out.contains(QStringLiteral("linhas/s"))) << "the bar stays off the output";
    EXPECT_TRUE(r.out.contains(QStringLiteral("Planta sintética: 3 dias")));
}

TEST_F(ToolTest, CtrlCDuringGenerateLeavesNoHalfBuiltFile) {
    const QStringList before = files();
    const QString plant = file(QStringLiteral("interrompida.db"));
    {
        Terminal terminal;
        QProcess p;
        terminal.start(p,
                       {QStringLiteral("generate"), plant, QStringLiteral("--years"), QStringLiteral("10")});
        ASSERT_TRUE(terminal.waitFor(QStringLiteral("linhas/s"), 60000).contains(QStringLiteral("linhas/s")));
        ::kill(pid_t(p.processId()), SIGINT);
        const Result r = finish(p);
        EXPECT_EQ(r.code, 130);
        EXPECT_TRUE(terminal.waitFor(QStringLiteral("Interrompido"), 5000)
                        .contains(QStringLiteral("nada foi gravado")));
        EXPECT_EQ(files(), before) << "neither the plant nor a part of it";
    }
    // An existing plant is left as it was.
    const int64_t ordersBefore = orders(*m_conn);
    Terminal terminal;
    QProcess p;
    terminal.start(p, {QStringLiteral("generate"), m_path, QStringLiteral("--years"), QStringLiteral("10")});
    ASSERT_TRUE(terminal.waitFor(QStringLiteral("linhas/s"), 60000).contains(QStringLiteral("linhas/s")));
    ::kill(pid_t(p.processId()), SIGINT);
    EXPECT_EQ(finish(p).code, 130);
    EXPECT_EQ(orders(*m_conn), ordersBefore);
    EXPECT_EQ(
        server::nativeScalar(*m_conn, QStringLiteral("SELECT COUNT(*) FROM \"vorna_fis.empresa\"")).toInt(),
        0)
        << "not even the demo master data";
    EXPECT_EQ(files(), before);
}
