// The demo plant's integration registry with the four clients as they join their paths, and
// the plant database tool (the real program) listing and repeating what a failed run left.
#include "LoopbackServer.h"
#include "db/Connection.h"
#include "integrations/FMXEcoTrace.h"
#include "integrations/NicePlanetAPI.h"
#include "integrations/QuorvaneApi.h"
#include "integrations/RecebimentoAnimais.h"
#include "server/Server.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <set>

#ifndef VORNA_DB_TOOL
#error "VORNA_DB_TOOL names the plant database tool under test"
#endif

using testing_support::LoopbackServer;

namespace {

struct ToolRun {
    int exitCode = -1;
    QString out;
    QString err;
};

ToolRun runTool(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral(VORNA_DB_TOOL), args);
    p.closeWriteChannel();
    ToolRun r;
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        ADD_FAILURE() << "vorna-db did not finish: " << args.join(u' ').toStdString();
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// The stand-ins of the four services, each on the paths the demo registry gives it.
// The maker's service takes its requests in absolute form ("http://host/path").
std::string pathOf(const std::string& path) {
    const std::string origin = "http://127.0.0.1";
    return path.rfind(origin, 0) == 0 ? path.substr(origin.size()) : path;
}

void answer(const httplib::Request& req, httplib::Response& res) {
    const std::string p = pathOf(req.path);
    std::string body = R"({"message":"caminho desconhecido"})";
    if (p == "/api/recebimento") body = R"({"result":1,"status":"ok"})";
    if (p == "/webhooks/recebimento-animais") body = R"({"status":"OK","message":"Recebido"})";
    if (p == "/api/autenticacao") body = R"({"X-Token":"tk-77"})";
    if (p == "/api/solicitacao") body = R"({"status_solicitacao":"0","insert_id":77,"status":"ok"})";
    if (p == "/api/solicitacao/consulta/77") body = R"([{"status":"ok","status_solicitacao":"2"}])";
    if (p == "/api/monitoramento/77") body = R"([{"situacao":"1","id":"M-1"}])";
    if (p == "/Ecotrace/Autenticacao") body = R"({"token":"eco-1"})";
    if (p == "/cancela-peso-morto") body = R"({"success":true,"msg":"cancelado"})";
    res.set_content(body, "application/json");
}

} // namespace

class DemoLogToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("planta-demo.db"));
        m_demo = runTool({QStringLiteral("demo"), m_path});
        ASSERT_EQ(m_demo.exitCode, 0) << m_demo.err.toStdString();
        m_conn = db::Connection::open(m_path);
        server::install(*m_conn);
        // The demo's orders carry no id in the maker's service; order 2 gets one here.
        m_conn->executeNative(
            QStringLiteral("UPDATE \"vorna_pec.ordem_compra_gado\" SET "
                           "id_ordem_compra_integracao = '5002' WHERE id_ordem_compra_gado = 2"));
    }

    // The registry's addresses moved to `port`, its paths as the demo wrote them.
    void pointServicesAt(int port) {
        db::Connection& w = server::integrationWriter(*m_conn);
        w.executeNative(QStringLiteral("UPDATE \"vorna_mat.integracao_api\" SET url = "
                                       "'http://127.0.0.1:%1' || substr(url, 23)")
                            .arg(port));
        w.executeNative(QStringLiteral("UPDATE \"vorna_mat.integracao_recurso\" SET stored_procedure = "
                                       "replace(stored_procedure, '127.0.0.1:18084', '127.0.0.1:%1')")
                            .arg(port));
    }

    // One run of each client, as the closing windows make them; failures are the log's.
    void runClients() {
        try {
            integrations::tQuorvaneApi(*m_conn).integrarRecebimentoGado(2, integrations::tInsere);
        } catch (const db::Error&) {
        }
        (void)integrations::TRecebimentoAnimais(*m_conn).Post_RecebimentoAnimais(
            QStringLiteral("2"), QStringLiteral("I"), QStringLiteral("N"));
        integrations::tNicePlanetAPI nicePlanet(*m_conn);
        m_monitoramento = nicePlanet.obterMonitoramento(QStringLiteral("MT-0001"), QStringLiteral("UN-0001"),
                                                        QStringLiteral("2"), QString(), false,
                                                        QStringLiteral("1"), QString(), QString());
        if (!m_monitoramento.idSolicitacao.isEmpty())
            m_consulta = nicePlanet.obterMonitoramento(QStringLiteral("MT-0001"), QStringLiteral("UN-0001"),
                                                       QStringLiteral("2"), m_monitoramento.idSolicitacao,
                                                       false, QStringLiteral("1"), QString(), QString());
        integrations::TFMXEcoTrace eco(QString(), 0);
        eco.SetSQLConexao(m_conn.get());
        eco.SetCodigoEmpresaAutenticacao(1);
        try {
            m_ecoTrace = eco.CancelaPesoMortoEcotraceMETODO();
        } catch (const db::Error&) {
            m_ecoTrace = false;
        }
    }

    QTemporaryDir m_dir;
    QString m_path;
    ToolRun m_demo;
    std::unique_ptr<db::Connection> m_conn;
    integrations::TMonitoramento m_monitoramento;
    integrations::TMonitoramento m_consulta;
    bool m_ecoTrace = false;
};

TEST_F(DemoLogToolTest, TheDemoRegistryServesEveryClientAndAFailedRunLeavesOnlyRepeatableCallsPending) {
    {
        LoopbackServer services;
        services.onAny(answer);
        services.start();
        pointServicesAt(services.port());
        runClients();
        std::set<std::string> paths;
        for (const auto& r : services.requests())
            paths.insert(pathOf(r.path));
        EXPECT_EQ(paths, (std::set<std::string>{"/api/recebimento", "/webhooks/recebimento-animais",
                                                "/api/autenticacao", "/api/solicitacao",
                                                "/api/solicitacao/consulta/77", "/api/monitoramento/77",
                                                "/Ecotrace/Autenticacao", "/cancela-peso-morto"}));
        EXPECT_EQ(m_monitoramento.idSolicitacao, QStringLiteral("77"))
            << m_monitoramento.smessage.toStdString();
        EXPECT_EQ(m_consulta.status_monitoramento, QStringLiteral("1")) << m_consulta.smessage.toStdString();
        EXPECT_TRUE(m_ecoTrace);
    }
    const ToolRun clean =
        runTool({QStringLiteral("log"), QStringLiteral("list"), m_path, QStringLiteral("--pending")});
    EXPECT_EQ(clean.exitCode, 0);
    EXPECT_EQ(clean.out, QStringLiteral("(0 linhas)\n")) << clean.out.toStdString();

    // The stand-ins are gone: every client fails.
    runClients();
    EXPECT_FALSE(m_ecoTrace);
    const ToolRun pending =
        runTool({QStringLiteral("log"), QStringLiteral("list"), m_path, QStringLiteral("--pending")});
    ASSERT_EQ(pending.exitCode, 0) << pending.err.toStdString();
    const QStringList lines = pending.out.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3) << pending.out.toStdString();
    EXPECT_TRUE(
        lines[0].contains(u"\tQUORVANEAPI/Recebimento\tenviarRecebimento (Ordem Compra Gado)\t2\tFalha na "
                          u"Execução (pendente)"))
        << lines[0].toStdString();
    EXPECT_TRUE(
        lines[1].contains(u"\tQuorvaneWebhooks/RecebimentoAnimais\tINCLUSÃO\t2\tConexão Recusada (Servidor "
                          u"não está online) (pendente)"))
        << lines[1].toStdString();
    EXPECT_EQ(lines[2], QStringLiteral("(2 linhas)"));

    // Everything the failed run logged, the rows that cannot be repeated among them.
    const ToolRun all = runTool({QStringLiteral("log"), QStringLiteral("list"), m_path});
    ASSERT_EQ(all.exitCode, 0);
    const QStringList allLines = all.out.split(u'\n', Qt::SkipEmptyParts);
    QString nicePlanetRow, ecoTraceRow;
    for (const QString& l : allLines) {
        if (l.contains(u"\tSMGEO/") && nicePlanetRow.isEmpty()) nicePlanetRow = l.section(u'\t', 0, 0);
        if (l.contains(u"\tECOTRACE/")) ecoTraceRow = l.section(u'\t', 0, 0);
    }
    ASSERT_FALSE(nicePlanetRow.isEmpty()) << all.out.toStdString();
    ASSERT_FALSE(ecoTraceRow.isEmpty()) << all.out.toStdString();

    struct Replay {
        QString id;
        int exitCode;
        QString err;
    };
    const QString makerRow = lines[0].section(u'\t', 0, 0);
    const Replay replays[] = {
        {nicePlanetRow, 1, QStringLiteral("do serviço SMGEO não podem ser repetidas.")},
        {ecoTraceRow, 1, QStringLiteral("do serviço ECOTRACE não podem ser repetidas.")},
        {makerRow, 1,
         QStringLiteral("Erro: a repetição falhou: Erro na requisição/api/recebimentoConexão recusada")},
        {QStringLiteral("abc"), 2, QStringLiteral("Erro: identificador de log inválido: abc")},
    };
    for (const Replay& r : replays) {
        SCOPED_TRACE(r.id.toStdString());
        const ToolRun run = runTool({QStringLiteral("log"), QStringLiteral("replay"), m_path, r.id});
        EXPECT_EQ(run.exitCode, r.exitCode);
        EXPECT_TRUE(run.err.contains(r.err)) << run.err.toStdString();
    }
    const ToolRun after =
        runTool({QStringLiteral("log"), QStringLiteral("list"), m_path, QStringLiteral("--pending")});
    EXPECT_TRUE(after.out.endsWith(QStringLiteral("(3 linhas)\n")))
        << "the failed replay is pending as well, " << after.out.toStdString();
}

TEST_F(DemoLogToolTest, EachServiceHasItsOwnPasswordShownOnceAndSqlMasksSecrets) {
    // "Serviço NOME (URL): usuário U, senha S", one line per service.
    const QRegularExpression line(
        QStringLiteral("^Serviço (\\S+) \\(([^)]*)\\): usuário (\\S+), senha (\\S+)$"),
        QRegularExpression::MultilineOption);
    std::map<QString, QString> senhas;
    for (auto it = line.globalMatch(m_demo.out); it.hasNext();) {
        const auto m = it.next();
        senhas[m.captured(1)] = m.captured(4);
    }
    ASSERT_EQ(senhas.size(), 4u) << m_demo.out.toStdString();
    const QString supervisor =
        QRegularExpression(QStringLiteral("SUPERVISOR \\(senha (\\S+)\\)")).match(m_demo.out).captured(1);
    ASSERT_FALSE(supervisor.isEmpty());
    std::set<QString> distintas;
    for (const auto& [nome, senha] : senhas) {
        distintas.insert(senha);
        EXPECT_NE(senha, supervisor) << nome.toStdString();
        EXPECT_EQ(server::integrationWriter(*m_conn)
                      .query(QStringLiteral("SELECT senha FROM vorna_mat.integracao_api WHERE nome = :n"),
                             db::Params{{QStringLiteral("n"), nome}})
                      .rows.at(0)
                      .at(0)
                      .toString(),
                  senha);
    }
    EXPECT_EQ(distintas.size(), 4u);

    const QString statement = QStringLiteral("SELECT nome, usuario, senha FROM vorna_mat.integracao_api");
    const ToolRun masked = runTool({QStringLiteral("sql"), m_path, statement});
    ASSERT_EQ(masked.exitCode, 0) << masked.err.toStdString();
    const ToolRun shown =
        runTool({QStringLiteral("sql"), m_path, statement, QStringLiteral("--show-secrets")});
    ASSERT_EQ(shown.exitCode, 0) << shown.err.toStdString();
    for (const auto& [nome, senha] : senhas) {
        EXPECT_FALSE(masked.out.contains(senha)) << nome.toStdString();
        EXPECT_TRUE(shown.out.contains(senha)) << nome.toStdString();
    }
    EXPECT_TRUE(masked.out.contains(u"integracao.smgeo@exemplo.com.br")) << "only the secrets are masked";
    EXPECT_EQ(masked.out.count(u"********"), 4);
    EXPECT_EQ(runTool({QStringLiteral("sql"), m_path, statement, QStringLiteral("--mostrar")}).exitCode, 2);
}
