#include "integrations/LogReplay.h"

#include "IntegrationPlant.h"
#include "LoopbackServer.h"
#include "db/IntegrationLog.h"
#include "integrations/DataSetJson.h"
#include "integrations/NicePlanetAPI.h"
#include "integrations/QuorvaneApi.h"
#include "integrations/RecebimentoAnimais.h"

#include <atomic>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

using integrations::Json;
using integrations::listarLog;
using integrations::repetirLog;
using integrations::tDelete;
using integrations::tInsere;
using integrations::tQuorvaneApi;
using testing_support::LoopbackServer;

// The maker's service and the webhook on one loopback server, NicePlanet ("SMGEO") on a port
// where nobody listens. The line of order 100 starts offline, so its calls are logged
// pending without going out.
class LogReplayTest : public IntegrationPlant {
protected:
    void SetUp() override {
        IntegrationPlant::SetUp();
        if (HasFatalFailure()) return;
        plant(QStringLiteral(R"SQL(
INSERT INTO "vorna_ven.entidade"(id_entidade, codigo_entidade, nome, cpf_cnpj) VALUES (1, 1, 'Fazenda Santa Rita', '98765432000110');
UPDATE "vorna_pec.nota_fiscal_produtor" SET id_entidade = 1 WHERE id_nota_fiscal_produtor = 700;
INSERT INTO "vorna_pec.nota_fiscal_produtor"(id_nota_fiscal_produtor, id_ordem_compra_gado, codigo_empresa, id_entidade,
  numero_nota_fiscal_produtor, serie, valor_total) VALUES (701, 100, 1, 1, 124, '1', 1000);
INSERT INTO "vorna_pec.parametro_ordem_compra_gado"(codigo_empresa, niceplanet_id_api) VALUES (1, 3);
UPDATE "vorna_pcp.linha_producao" SET modo_operacao_integracao = 1 WHERE id_linha_producao = 10;
)SQL"));
        m_service.onAny([this](const httplib::Request&, httplib::Response& res) {
            if (m_park) m_service.waitForRelease();
            std::lock_guard lock(m_replyMutex);
            res.status = m_status;
            res.set_content(m_reply, "application/json");
        });
        m_service.start();
        const QString url = QString::fromStdString(m_service.url(""));
        registry(QStringLiteral(
                     "INSERT INTO \"vorna_mat.integracao_api\"(id_integracao_api, nome, url, usuario, senha) "
                     "VALUES (1, 'QUORVANEAPI', '%1', 'integrador', 'segredo'), "
                     "(2, 'QuorvaneWebhooks', '%1/webhooks', 'webhook', 'segredo'), "
                     "(3, 'SMGEO', 'http://127.0.0.1:%2', 'np@exemplo.com.br', 'segredo')")
                     .arg(url)
                     .arg(testing_support::closedPort()));
        registry(QStringLiteral(
            "INSERT INTO \"vorna_mat.integracao_recurso\"(id_integracao_recurso, id_integracao_api, "
            "nome_recurso, stored_procedure) VALUES (11, 1, 'Recebimento', '/api/recebimento'), "
            "(12, 1, 'EscalaAbate', '/api/escala'), (21, 2, 'RecebimentoAnimais', '/recebimento-animais'), "
            "(31, 3, 'autenticacao', '/api/autenticacao')"));
    }

    void reply(int status, const std::string& body) {
        std::lock_guard lock(m_replyMutex);
        m_status = status;
        m_reply = body;
    }
    void online() {
        plant(QStringLiteral("UPDATE \"vorna_pcp.linha_producao\" SET modo_operacao_integracao = 0"));
    }
    QString postWebhook(const QString& op) {
        return integrations::TRecebimentoAnimais(*m_conn).Post_RecebimentoAnimais(QStringLiteral("100"), op,
                                                                                  QStringLiteral("N"));
    }
    int64_t lastLogId() { return logRows().back().id; }

    // The reason a replay is refused (empty when it was not).
    QString refusal(int64_t id) {
        try {
            repetirLog(*m_conn, id);
        } catch (const db::ValidationError& e) {
            return e.message();
        }
        return {};
    }

    LoopbackServer m_service;
    std::mutex m_replyMutex;
    int m_status = 200;
    std::string m_reply = R"({"result":1,"status":"ok"})";
    std::atomic<bool> m_park{false};
};

TEST_F(LogReplayTest, OnlyPendingRowsOfRepeatableServicesAreListedAndRepeated) {
    // Four kinds of rows: a maker's call that went out, one that waits (offline), a webhook
    // message that failed, and a NicePlanet run that failed.
    tQuorvaneApi api(*m_conn);
    api.integrarEscalaAbate(QDate(2026, 12, 15), tInsere); // offline: pending
    const int64_t offline = lastLogId();
    online();
    api.integrarRecebimentoGado(100, tDelete); // online, accepted
    const int64_t executada = lastLogId();
    reply(500, R"({"erro":"fora do ar"})");
    postWebhook(QStringLiteral("I"));
    const int64_t webhook = lastLogId();
    const integrations::TMonitoramento m = integrations::tNicePlanetAPI(*m_conn).obterMonitoramento(
        QStringLiteral("MT-123"), QStringLiteral("U01"), QStringLiteral("100"), QString(), false,
        QStringLiteral("1"), QString(), QString());
    EXPECT_FALSE(m.smessage.isEmpty());
    const int64_t nicePlanet = lastLogId();
    for (const auto& row : logRows()) {
        if (row.id > webhook) {
            EXPECT_EQ(row.resolve, 0) << "a NicePlanet row is never pending: " << row.situacao.toStdString();
        }
    }

    std::vector<int64_t> pending;
    for (const auto& e : listarLog(*m_conn, true))
        pending.push_back(e.id);
    EXPECT_EQ(pending, (std::vector<int64_t>{offline, webhook - 1, webhook}));

    struct Case {
        const char* name;
        int64_t id;
        QString refusal;
    };
    const Case cases[] = {
        {"executada", executada,
         QStringLiteral("O registro %1 do log de integração não é repetido: ele não está pendente.")
             .arg(executada)},
        {"niceplanet", nicePlanet,
         QStringLiteral(
             "O registro %1 do log de integração não é repetido: as chamadas \"Ordem Compra Gado - "
             "100\" do serviço SMGEO não podem ser repetidas.")
             .arg(nicePlanet)},
        {"inexistente", 99999, QStringLiteral("Registro 99999 do log de integração não encontrado.")},
    };
    const size_t requests = m_service.requestCount();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(refusal(c.id), c.refusal);
    }
    EXPECT_EQ(m_service.requestCount(), requests) << "a refused replay sends nothing";

    reply(200, R"({"result":1,"status":"ok"})");
    const integrations::ResultadoRepeticao r = repetirLog(*m_conn, offline);
    EXPECT_TRUE(r.sucesso);
    EXPECT_EQ(r.texto, QStringLiteral("Resolvido"));
    EXPECT_EQ(m_service.requests().back().target, "http://127.0.0.1/api/escala");
}

TEST_F(LogReplayTest, ARowOvertakenByTheOppositeCallOnTheSameKeyIsNotRepeated) {
    tQuorvaneApi api(*m_conn);
    api.integrarRecebimentoGado(100, tInsere); // the receipt closed while offline...
    const int64_t envio = lastLogId();
    api.integrarRecebimentoGado(100, tDelete); // ...and reopened
    const int64_t exclusao = lastLogId();
    reply(500, R"({"erro":"fora do ar"})");
    online();
    postWebhook(QStringLiteral("I"));
    const auto inclusoes = logRows();
    postWebhook(QStringLiteral("D"));

    EXPECT_EQ(
        refusal(envio),
        QStringLiteral("O registro %1 do log de integração não é repetido: uma chamada posterior da operação "
                       "contrária na mesma chave, o registro %2 (excluirRecebimento (Ordem Compra Gado)), "
                       "tomou o seu lugar.")
            .arg(envio)
            .arg(exclusao));
    const int64_t inclusao700 = inclusoes[inclusoes.size() - 2].id;
    EXPECT_TRUE(refusal(inclusao700).contains(u"(EXCLUSÃO)")) << refusal(inclusao700).toStdString();
    EXPECT_EQ(m_service.requestCount(), 4u) << "only the four webhook messages went out";

    // The withdrawal itself, the latest word on the order, is repeated.
    reply(200, R"({"result":1,"status":"ok"})");
    EXPECT_TRUE(repetirLog(*m_conn, exclusao).sucesso);
    EXPECT_EQ(m_service.requests().back().method, "POST");
    EXPECT_EQ(Json::parse(m_service.requests().back().body), Json::parse(R"({"id_ordem_compra_gado":9001})"));
}

TEST_F(LogReplayTest, AFailedReplayIsReportedAndLeavesTheRowPending) {
    tQuorvaneApi(*m_conn).integrarRecebimentoGado(100, tInsere);
    const int64_t id = lastLogId();
    online();
    struct Case {
        int status;
        std::string body;
        QString texto;
    };
    const Case cases[] = {
        {200, R"({"result":0,"status":"serviço em manutenção"})", QStringLiteral("serviço em manutenção")},
        {200, "", QStringLiteral("Falha na Execução")},
        {503, "indisponível", QStringLiteral("Erro na requisição/api/recebimentoindisponível")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        reply(c.status, c.body);
        const integrations::ResultadoRepeticao r = repetirLog(*m_conn, id);
        EXPECT_FALSE(r.sucesso);
        EXPECT_EQ(r.texto, c.texto);
        const auto log = logRows();
        EXPECT_EQ(log.front().resolve, db::integration_log::kPendente) << "the claim is let go";
        EXPECT_EQ(log.back().situacao, QStringLiteral("Falha na Execução"));
    }
    reply(200, R"({"result":1,"status":"ok"})");
    EXPECT_TRUE(repetirLog(*m_conn, id).sucesso);
    const auto log = logRows();
    EXPECT_EQ(log.front().resolve, db::integration_log::kFechada);
    EXPECT_EQ(log.front().idResolve, log.back().id);
}

TEST_F(LogReplayTest, TwoReplaysOfOneRowAtOnceSendItOnce) {
    reply(500, R"({"erro":"fora do ar"})");
    online();
    postWebhook(QStringLiteral("I"));
    const int64_t id = logRows().front().id;
    const size_t before = m_service.requestCount();
    reply(200, R"({"status":"OK","message":"Recebido"})");
    m_park = true;

    // The first replay, from another session, is held by the service after its request.
    integrations::ResultadoRepeticao first;
    std::thread other([&] {
        auto conn = db::Connection::open(m_path);
        server::install(*conn);
        first = repetirLog(*conn, id);
    });
    for (int i = 0; i < 500 && m_service.requestCount() == before; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(m_service.requestCount(), before + 1);
    const QString second = refusal(id);
    const auto during = listarLog(*m_conn, false);
    m_service.release();
    other.join();

    EXPECT_EQ(second,
              QStringLiteral("O registro %1 do log de integração não é repetido: ele já está sendo repetido.")
                  .arg(id));
    EXPECT_TRUE(during.front().emRepeticao);
    EXPECT_FALSE(during.front().pendente);
    EXPECT_TRUE(first.sucesso) << first.texto.toStdString();
    EXPECT_EQ(m_service.requestCount(), before + 1) << "one message, once";
    const auto log = logRows();
    EXPECT_EQ(log.front().resolve, db::integration_log::kFechada);
    EXPECT_EQ(log.front().idResolve, log.back().id);
    EXPECT_EQ(
        refusal(id),
        QStringLiteral("O registro %1 do log de integração não é repetido: ele não está pendente.").arg(id));
}
