#include "IntegrationPlant.h"
#include "LoopbackServer.h"
#include "integrations/Conexao.h"
#include "integrations/DataSetJson.h"
#include "integrations/LogReplay.h"
#include "integrations/RecebimentoAnimais.h"

#include <gtest/gtest.h>
#include <map>
#include <mutex>

using integrations::Json;
using integrations::TConexao;
using integrations::TRecebimentoAnimais;
using testing_support::LoopbackServer;

// The maker's ERP webhook on loopback, registered as "QuorvaneWebhooks" with a trailing "/"
// and untrimmed credentials, as installations have them.
class WebhookTest : public IntegrationPlant {
protected:
    void SetUp() override {
        IntegrationPlant::SetUp();
        if (HasFatalFailure()) return;
        plant(QStringLiteral(R"SQL(
INSERT INTO "vorna_ven.entidade"(id_entidade, codigo_entidade, nome, cpf_cnpj) VALUES (1, 1, 'Fazenda Santa Rita', '98765432000110');
INSERT INTO "vorna_pec.propriedade_rural"(id_propriedade_rural, id_entidade, descricao, cnpj_propriedade) VALUES (1, 1, 'Santa Rita', '11222333000144');
UPDATE "vorna_pec.especie_gado" SET codigo_material_recebimento = 5001 WHERE id_especie_gado = 1;
UPDATE "vorna_pec.nota_fiscal_produtor" SET id_entidade = 1, id_propriedade_rural = 1, codigo_natureza_operacao = NULL,
  modelo_documento_fiscal = 4, especie = 'NFP', data_emissao = julianday('2026-12-13') - 2415018.5 WHERE id_nota_fiscal_produtor = 700;
INSERT INTO "vorna_pec.nota_fiscal_produtor"(id_nota_fiscal_produtor, id_ordem_compra_gado, codigo_empresa, id_entidade,
  numero_nota_fiscal_produtor, serie, valor_total, modelo_documento_fiscal) VALUES (701, 100, 1, 1, 124, '1', 1000, 7);
INSERT INTO "vorna_pec.item_nota_fiscal_produtor"(id_item_nota_fiscal_produtor, id_nota_fiscal_produtor, id_especie_gado, quantidade, valor)
  VALUES (801, 701, 1, 3, 1000);
)SQL"));
        m_service.onAny([this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(m_replyMutex);
            const Json sent = Json::parse(req.body, nullptr, false);
            const auto perInvoice = sent.is_object() && sent.contains("id_integracao")
                                        ? m_perInvoice.find(sent["id_integracao"].dump())
                                        : m_perInvoice.end();
            if (perInvoice != m_perInvoice.end()) {
                res.status = perInvoice->second.first;
                res.set_content(perInvoice->second.second, "application/json");
                return;
            }
            res.status = m_status;
            res.set_content(m_reply, "application/json");
        });
        m_service.start();
        registry(QStringLiteral(
                     "INSERT INTO \"vorna_mat.integracao_api\"(id_integracao_api, nome, url, usuario, senha) "
                     "VALUES (2, 'QuorvaneWebhooks', 'http://127.0.0.1:%1/', ' webhook ', ' Segredo#1 ')")
                     .arg(m_service.port()));
        registry(QStringLiteral(
            "INSERT INTO \"vorna_mat.integracao_recurso\"(id_integracao_recurso, id_integracao_api, "
            "nome_recurso, stored_procedure) VALUES (21, 2, 'RecebimentoAnimais', "
            "'api/recebimento-animais')"));
    }

    void reply(int status, const std::string& body) {
        std::lock_guard lock(m_replyMutex);
        m_status = status;
        m_reply = body;
    }
    // The answer to the message of one invoice (its id_integracao), before the common one.
    void replyTo(int invoice, int status, const std::string& body) {
        std::lock_guard lock(m_replyMutex);
        m_perInvoice[std::to_string(invoice)] = {status, body};
    }

    QString post(const QString& ordem = QStringLiteral("100"), const QString& op = QStringLiteral("I"),
                 const QString& jsonRetorno = QStringLiteral("N")) {
        return TRecebimentoAnimais(*m_conn).Post_RecebimentoAnimais(ordem, op, jsonRetorno);
    }

    QString resourceText(const char* column) {
        db::Statement s = server::integrationWriter(*m_conn).prepareNative(
            QStringLiteral("SELECT %1 FROM \"vorna_mat.integracao_recurso\" WHERE id_integracao_recurso = 21")
                .arg(QLatin1String(column)));
        return s.next() ? s.value(0).toString() : QString();
    }

    LoopbackServer m_service;
    std::mutex m_replyMutex;
    int m_status = 200;
    std::string m_reply = R"({"status":"OK","message":"Recebido"})";
    std::map<std::string, std::pair<int, std::string>> m_perInvoice;
};

TEST_F(WebhookTest, OneMessagePerInvoiceAsTheEndpointExpects) {
    EXPECT_EQ(post(), QStringLiteral("OK"));
    const auto seen = m_service.requests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].path, "/api/recebimento-animais");
    EXPECT_EQ(seen[0].header("Content-Type"), "application/json; charset=utf-8");
    EXPECT_EQ(seen[0].header("Accept"), "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8");
    EXPECT_EQ(seen[0].header("User-Agent"), "Mozilla/3.0 (compatible; Indy Library)");
    EXPECT_EQ(seen[0].header("Authorization"),
              "Basic d2ViaG9vazpTZWdyZWRvIzE="); // trimmed "webhook:Segredo#1"

    const Json m = Json::parse(seen[0].body);
    std::vector<std::string> keys;
    for (const auto& [k, v] : m.items())
        keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"documento", "operacao", "id_integracao", "dados"}));
    EXPECT_EQ(m["documento"], "RecebimentoAnimais");
    EXPECT_EQ(m["operacao"], "insert");
    EXPECT_EQ(m["id_integracao"], 700);
    keys.clear();
    for (const auto& [k, v] : m["dados"].items())
        keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"codigo_empresa", "tipo", "id_ordem_compra", "modelo_documento",
                                              "especie", "documento", "serie", "chave_acesso", "cnpj",
                                              "cnpj_propriedade_rural", "data_emissao", "data_entrada",
                                              "valor_total", "itens"}));
    const Json& d = m["dados"];
    EXPECT_EQ(d["tipo"], "N");
    EXPECT_EQ(d["modelo_documento"], "04");
    EXPECT_EQ(d["documento"], 123);
    EXPECT_EQ(d["cnpj"], "98765432000110");
    EXPECT_EQ(d["cnpj_propriedade_rural"], "11222333000144");
    EXPECT_EQ(d["data_emissao"], "2026-12-13T00:00:00");
    EXPECT_TRUE(d["chave_acesso"].is_null());
    EXPECT_EQ(
        d["itens"],
        Json::parse(
            R"([{"codigo_produto":5001,"quantidade":20,"valor_unitario":2500.0,"valor_total":50000.0}])"));

    const Json second = Json::parse(seen[1].body);
    EXPECT_EQ(second["id_integracao"], 701);
    EXPECT_EQ(second["dados"]["modelo_documento"], "GTA");
    EXPECT_EQ(second["dados"]["itens"][0]["valor_unitario"], 333.33);

    const auto log = logRows();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].recurso, 21);
    EXPECT_EQ(log[0].identificador, QStringLiteral("INCLUSÃO"));
    EXPECT_EQ(log[0].chave, QStringLiteral("100"));
    EXPECT_EQ(log[0].situacao, QStringLiteral("Integração Concluida"));
    EXPECT_EQ(Json::parse(log[0].jsonEnvio.toStdString()), m);
    EXPECT_EQ(log[0].resolve, 0);
    EXPECT_EQ(resourceText("ultima_mensagem"), QStringLiteral("Integração OK"));
    EXPECT_FALSE(resourceText("ponteiro_integracao").isEmpty());
    for (const auto& row : log)
        EXPECT_FALSE(row.jsonEnvio.contains(u"Segredo"));
}

TEST_F(WebhookTest, DisabledResourceEmptyUrlAndOrdersWithoutInvoices) {
    EXPECT_EQ(post(QStringLiteral("102")),
              QStringLiteral("Não foi encontrado nenhuma nota fiscal para o recebimento 102"));
    registry(
        QStringLiteral("UPDATE \"vorna_mat.integracao_api\" SET url = NULL WHERE id_integracao_api = 2"));
    EXPECT_EQ(post(), QStringLiteral("OK"));
    registry(QStringLiteral(
        "UPDATE \"vorna_mat.integracao_api\" SET url = 'http://127.0.0.1:1' WHERE id_integracao_api = 2"));
    registry(QStringLiteral("DELETE FROM \"vorna_mat.integracao_recurso\" WHERE id_integracao_recurso = 21"));
    EXPECT_EQ(post(), QStringLiteral("OK"));
    EXPECT_EQ(m_service.requestCount(), 0u);
    EXPECT_TRUE(logRows().empty());
}

TEST_F(WebhookTest, OutcomesByAnswer) {
    struct Case {
        const char* name;
        int status;
        std::string body;
        QString result;
        std::vector<QString> situacoes; // log rows added for invoices 700 and 701, in order
        std::vector<int> resolve;
        size_t requests; // messages that went out
    };
    const QString foraDoPadrao =
        QStringLiteral("Atenção Json fora do padrão esperado pelo Quorvane ERP! Campos "
                       "esperados: status e message, por favor verifique!");
    const QString concluida = QStringLiteral("Integração Concluida");
    const QString cliente = QStringLiteral("Integração Pendente (Cliente)");
    const QString servidor = QStringLiteral("Integração Pendente (Servidor)");
    // A refusal ends the sending; the invoice after it is logged as not sent, pending.
    const std::vector<Case> cases = {
        {"recusada",
         200,
         R"({"status":"ERRO","mensagem":"Fornecedor não cadastrado"})",
         QStringLiteral("Fornecedor não cadastrado"),
         {concluida, cliente, cliente},
         {0, 1, 1},
         1},
        {"erro 500",
         500,
         R"({"erro":"falha interna"})",
         QStringLiteral(R"({"erro":"falha interna"})"),
         {servidor, servidor},
         {1, 1},
         2},
        {"fora do padrão", 200, R"({"ok":true})", foraDoPadrao, {cliente, cliente}, {1, 1}, 1},
        {"aceita",
         200,
         R"({"status":"OK","message":"Recebido"})",
         QStringLiteral("OK"),
         {concluida, concluida},
         {0, 0},
         2},
    };
    size_t before = 0;
    size_t requests = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reply(c.status, c.body);
        EXPECT_EQ(post(), c.result);
        const auto log = logRows();
        ASSERT_EQ(log.size(), before + c.situacoes.size());
        for (size_t i = 0; i < c.situacoes.size(); ++i) {
            EXPECT_EQ(log[before + i].situacao, c.situacoes[i]) << i;
            EXPECT_EQ(log[before + i].resolve, c.resolve[i]) << i;
        }
        EXPECT_EQ(Json::parse(log.back().jsonEnvio.toStdString())["id_integracao"], 701)
            << "every invoice gets its row";
        requests += c.requests;
        EXPECT_EQ(m_service.requestCount(), requests);
        before = log.size();
    }
    // The accepted call superseded every row of its invoice left pending before it.
    const auto log = logRows();
    for (const auto& row : log)
        EXPECT_EQ(row.resolve, 0) << row.id << " " << row.situacao.toStdString();
    EXPECT_EQ(log[0].idResolve, 0) << "an accepted row is not superseded";
    EXPECT_GT(log[1].idResolve, log[1].id);
    const QString naoEnviada = log[2].mensagemRetorno;
    EXPECT_TRUE(
        naoEnviada.contains(u"Não enviada: o envio das notas fiscais do recebimento 100 parou na nota "
                            u"fiscal 700: Fornecedor não cadastrado"))
        << naoEnviada.toStdString();
}

TEST_F(WebhookTest, OneInvoicesSuccessLeavesAnotherInvoicesFailurePending) {
    REQUIRE_TRANSLATOR();
    replyTo(700, 500, R"({"erro":"nota 700 travada"})");
    EXPECT_EQ(post(), QStringLiteral("OK")) << "the caller sees the last invoice's answer";
    auto log = logRows();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].situacao, QStringLiteral("Integração Pendente (Servidor)"));
    EXPECT_EQ(log[0].resolve, 1) << "invoice 701's success is not invoice 700's";
    EXPECT_EQ(log[0].idResolve, 0);
    EXPECT_EQ(log[1].situacao, QStringLiteral("Integração Concluida"));

    // Posting the order again: 700 fails again and supersedes its own earlier row only.
    EXPECT_EQ(post(), QStringLiteral("OK"));
    log = logRows();
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0].resolve, 0);
    EXPECT_EQ(log[0].idResolve, log[2].id);
    EXPECT_EQ(log[2].resolve, 1);
    EXPECT_EQ(log[1].idResolve, 0) << "a success is never superseded";
}

TEST_F(WebhookTest, PathsJoinWithOneSlashAndHttpsWorksLikeHttp) {
    REQUIRE_TRANSLATOR();
    struct Case {
        const char* url;
        const char* path;
        std::string seen;
    };
    const Case cases[] = {
        {"%1/", "api/recebimento-animais", "/api/recebimento-animais"},
        {"%1", "/api/recebimento-animais", "/api/recebimento-animais"},
        {"%1/webhooks/", "//recebimento-animais", "/webhooks/recebimento-animais"},
        {"%1/webhooks", "/recebimento-animais", "/webhooks/recebimento-animais"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url + std::string(" ") + c.path);
        registry(
            QStringLiteral("UPDATE \"vorna_mat.integracao_api\" SET url = '%1' WHERE id_integracao_api = 2")
                .arg(QString::fromLatin1(c.url).arg(QString::fromStdString(m_service.url("")))));
        registry(QStringLiteral("UPDATE \"vorna_mat.integracao_recurso\" SET stored_procedure = '%1' WHERE "
                                "id_integracao_recurso = 21")
                     .arg(QLatin1String(c.path)));
        EXPECT_EQ(post(), QStringLiteral("OK"));
        EXPECT_EQ(m_service.requests().back().path, c.seen);
        EXPECT_EQ(logRows().back().situacao, QStringLiteral("Integração Concluida"))
            << "the row finds its resource";
    }

    testing_support::SelfSignedCertificate cert;
    LoopbackServer tls(cert);
    tls.onAny([](const httplib::Request&, httplib::Response& res) {
        res.set_content(R"({"status":"OK","message":"Recebido"})", "application/json");
    });
    tls.start();
    integrations::HttpSettings::setCaFile(cert.certFile());
    registry(QStringLiteral("UPDATE \"vorna_mat.integracao_api\" SET url = '%1' WHERE id_integracao_api = 2")
                 .arg(QString::fromStdString(tls.url("/webhooks"))));
    const QString result = post();
    integrations::HttpSettings::clearCaFile();
    EXPECT_EQ(result, QStringLiteral("OK"));
    const auto seen = tls.requests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].path, "/webhooks/recebimento-animais");
    EXPECT_EQ(seen[0].header("Authorization"), "Basic d2ViaG9vazpTZWdyZWRvIzE=");
    EXPECT_EQ(Json::parse(seen[1].body)["id_integracao"], 701);
}

TEST_F(WebhookTest, ServiceDownIsLoggedAsRefused) {
    const int port = testing_support::closedPort();
    registry(
        QStringLiteral(
            "UPDATE \"vorna_mat.integracao_api\" SET url = 'http://127.0.0.1:%1' WHERE id_integracao_api = 2")
            .arg(port));
    EXPECT_EQ(
        post(),
        QStringLiteral("Conexão recusada por 127.0.0.1:%1: o serviço não está no ar nessa porta.").arg(port));
    const auto log = logRows();
    ASSERT_EQ(log.size(), 2u) << "the invoice after the failure gets its row, not sent";
    for (const auto& row : log) {
        EXPECT_EQ(row.situacao, QStringLiteral("Conexão Recusada (Servidor não está online)"));
        EXPECT_EQ(row.resolve, 1);
    }
    EXPECT_EQ(Json::parse(log[1].jsonEnvio.toStdString())["id_integracao"], 701);
    EXPECT_TRUE(log[1].mensagemRetorno.contains(u"Não enviada")) << log[1].mensagemRetorno.toStdString();
    const Json erro = Json::parse(log[0].jsonRetorno.toStdString());
    EXPECT_EQ(erro["errorCode"], "404");
    EXPECT_EQ(erro["status"], "Erro");
    EXPECT_EQ(resourceText("ultima_mensagem"), QStringLiteral("Não Houve Integração"));
}

TEST_F(WebhookTest, RequestJsonDirectly) {
    TConexao conexao(*m_conn);
    EXPECT_TRUE(conexao.RecursoHabilitado(QStringLiteral("webhooks"), QStringLiteral("recebimentoanimais")));
    EXPECT_EQ(
        conexao.RetornaNomeServico(QStringLiteral("QuorvaneWebhooks"), QStringLiteral("RecebimentoAnimais")),
        QStringLiteral("api/recebimento-animais"));
    EXPECT_EQ(conexao.RetornaNomeServico(QStringLiteral("QuorvaneWebhooks"), QStringLiteral("Outro")),
              QStringLiteral("Outro"));

    // Not "N": the whole answer comes back.
    int status = 0;
    const QString answer = conexao.RequestJson(
        QStringLiteral("QuorvaneWebhooks"), QStringLiteral("I"), QStringLiteral("api/recebimento-animais"),
        QStringLiteral("55"), QStringLiteral("{}"), status, QStringLiteral("D"), QStringLiteral("S"));
    EXPECT_EQ(status, 200);
    EXPECT_EQ(answer, QStringLiteral(R"({"status":"OK","message":"Recebido"})"));
    EXPECT_EQ(logRows().back().identificador, QStringLiteral("EXCLUSÃO"));

    reply(403, "");
    EXPECT_EQ(
        Json::parse(conexao
                        .RequestJson(QStringLiteral("QuorvaneWebhooks"), QStringLiteral("I"),
                                     QStringLiteral("api/recebimento-animais"), QStringLiteral("55"),
                                     QStringLiteral("{}"), status, QStringLiteral("I"), QStringLiteral("N"))
                        .toStdString())["message"],
        "403 : Permissão negada");
    EXPECT_EQ(status, 403);

    EXPECT_EQ(Json::parse(conexao
                              .RequestJson(QStringLiteral("SemCadastro"), QStringLiteral("I"),
                                           QStringLiteral("x"), QStringLiteral("1"), QStringLiteral("{}"),
                                           status, QStringLiteral("I"), QStringLiteral("N"))
                              .toStdString())["message"],
              "URL API não informado.");
    EXPECT_EQ(TConexao::RetornaOperacao(QStringLiteral("D")), QStringLiteral("delete"));
    EXPECT_EQ(TConexao::RetornaOperacao(QStringLiteral("X")), QStringLiteral("update"));
}

TEST_F(WebhookTest, TheModulesOpenTransactionNeitherBlocksNorSwallowsTheLog) {
    m_conn->startTransaction();
    m_conn->execute(QStringLiteral(
        "UPDATE vorna_pec.ordem_compra_gado SET situacao = 'F' WHERE id_ordem_compra_gado = 100"));
    EXPECT_EQ(post(QStringLiteral("100"), QStringLiteral("D")), QStringLiteral("OK"));
    m_conn->rollback();
    const auto log = logRows();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].identificador, QStringLiteral("EXCLUSÃO"));
    EXPECT_EQ(Json::parse(m_service.requests()[0].body)["operacao"], "delete");
}

TEST_F(WebhookTest, ListingAndReplayingPendingRows) {
    reply(500, R"({"erro":"fora do ar"})");
    post();
    auto pending = integrations::listarLog(*m_conn, true);
    ASSERT_EQ(pending.size(), 2u) << "one pending row per invoice";
    EXPECT_EQ(pending[0].api, QStringLiteral("QuorvaneWebhooks"));
    EXPECT_EQ(pending[0].situacao, QStringLiteral("Integração Pendente (Servidor)"));

    reply(200, R"({"status":"OK","message":"Recebido"})");
    for (size_t i = 0; i < pending.size(); ++i) {
        const integrations::ResultadoRepeticao r = integrations::repetirLog(*m_conn, pending[i].id);
        EXPECT_TRUE(r.sucesso);
        EXPECT_EQ(r.texto, QStringLiteral("Integração Concluida"));
        EXPECT_EQ(Json::parse(m_service.requests().back().body)["id_integracao"], 700 + int(i))
            << "the body logged is sent again";
    }
    EXPECT_TRUE(integrations::listarLog(*m_conn, true).empty());
    const auto all = integrations::listarLog(*m_conn, false);
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[0].idResolve, all[2].id);
    EXPECT_EQ(all[1].idResolve, all[3].id);
    EXPECT_EQ(all[3].situacao, QStringLiteral("Integração Concluida"));
}
