#include "integrations/QuorvaneApi.h"

#include "IntegrationPlant.h"
#include "LoopbackServer.h"
#include "integrations/DataSetJson.h"

#include <gtest/gtest.h>
#include <mutex>

using integrations::Json;
using integrations::tDelete;
using integrations::tInsere;
using integrations::tQuorvaneApi;
using integrations::TResultado;
using testing_support::LoopbackServer;

// The maker's service on loopback, configured in the registry as "http://127.0.0.1:port".
class QuorvaneApiTest : public IntegrationPlant {
protected:
    void SetUp() override {
        IntegrationPlant::SetUp();
        if (HasFatalFailure()) return;
        m_service.onAny([this](const httplib::Request&, httplib::Response& res) {
            std::lock_guard lock(m_replyMutex);
            res.status = m_status;
            res.set_content(m_reply, "application/json; charset=utf-8");
        });
        m_service.start();
        configure(QStringLiteral("http://127.0.0.1:%1").arg(m_service.port()));
        registry(QStringLiteral("INSERT INTO \"vorna_mat.integracao_recurso\"(id_integracao_recurso, "
                                "id_integracao_api, nome_recurso, "
                                "stored_procedure) VALUES (11, 1, 'Recebimento', '/api/recebimento'), (12, "
                                "1, 'EscalaAbate', '/api/escala'), "
                                "(13, 1, 'PesagemAbate', '/api/pesagem')"));
    }

    void configure(const QString& url) {
        registry(QStringLiteral("DELETE FROM \"vorna_mat.integracao_recurso\" WHERE id_integracao_api = 2"));
        registry(
            QStringLiteral(
                "INSERT OR REPLACE INTO \"vorna_mat.integracao_api\"(id_integracao_api, nome, url, usuario, "
                "senha) VALUES (1, 'QUORVANEAPI', '%1', 'integrador', 'S3nha!Forte')")
                .arg(url));
    }

    void reply(int status, const std::string& body) {
        std::lock_guard lock(m_replyMutex);
        m_status = status;
        m_reply = body;
    }

    Json sentBody(size_t i) { return Json::parse(m_service.requests().at(i).body); }

    // Runs a call expected to raise and returns its message.
    template <class F> QString raised(F&& call) {
        try {
            call();
        } catch (const db::Error& e) {
            return e.message();
        }
        ADD_FAILURE() << "no exception";
        return {};
    }

    LoopbackServer m_service;
    std::mutex m_replyMutex;
    int m_status = 200;
    std::string m_reply = R"({"result":1,"status":"Integrado com sucesso"})";
};

TEST_F(QuorvaneApiTest, ReceiptTravelsAsTheServiceExpectsAndIsLogged) {
    tQuorvaneApi api(*m_conn);
    EXPECT_EQ(api.host(), QStringLiteral("http://127.0.0.1"));
    EXPECT_EQ(api.porta(), m_service.port());

    const TResultado r = api.integrarRecebimentoGado(100, tInsere);
    EXPECT_TRUE(r.result);
    EXPECT_EQ(r.situacaoIntegracao, QStringLiteral("Executada"));
    EXPECT_EQ(r.mensagemRetorno, QStringLiteral("Integrado com sucesso"));
    EXPECT_EQ(r.jsonRetorno, QStringLiteral(R"({"result":1,"status":"Integrado com sucesso"})"));

    const auto seen = m_service.requests();
    ASSERT_EQ(seen.size(), 1u);
    // The service's own address is named as the proxy: the request arrives in absolute form.
    EXPECT_EQ(seen[0].method, "PUT");
    EXPECT_EQ(seen[0].target, "http://127.0.0.1/api/recebimento");
    EXPECT_EQ(seen[0].header("Content-Type"), "application/json");
    EXPECT_EQ(seen[0].header("Authorization"), "Basic aW50ZWdyYWRvcjpTM25oYSFGb3J0ZQ==");

    const Json body = sentBody(0);
    std::vector<std::string> keys;
    for (const auto& [k, v] : body.items())
        keys.push_back(k);
    EXPECT_EQ(keys,
              (std::vector<std::string>{"cnpj", "recebimento", "recebimento_item", "recebimento_curral",
                                        "recebimento_pesagens", "recebimento_npr", "recebimento_npr_item"}));
    EXPECT_EQ(body["cnpj"], Json::parse(R"([{"cnpj":"12345678000190"}])"));
    ASSERT_EQ(body["recebimento"].size(), 1u);
    const Json& rec = body["recebimento"][0];
    EXPECT_EQ(rec["id_recebimento_gado"], 200);
    EXPECT_EQ(rec["conferente"], "José Conceição");
    EXPECT_EQ(rec["data_emissao"], "2026-12-14 00:00:00");
    EXPECT_EQ(rec["data_chegada"], "2026-12-14 07:45:10");
    EXPECT_EQ(rec["km_recebimento"], 120.5);
    EXPECT_EQ(rec["valor_frete"], 1500.75);
    EXPECT_EQ(rec["id_ordem_compra_integracao"], "9001");
    EXPECT_EQ(rec["data_abate"], "2026-12-15 00:00:00");
    EXPECT_FALSE(rec.contains("observacao")) << "null fields are left out";
    EXPECT_FALSE(rec.contains("OBSERVACAO"));
    EXPECT_EQ(body["recebimento_item"][0]["quantidade"], 20);
    EXPECT_EQ(body["recebimento_curral"][0]["numero_curral"], "7");
    EXPECT_EQ(body["recebimento_pesagens"][0]["peso_bruto"], 30000.5);
    EXPECT_EQ(body["recebimento_pesagens"][0]["data"], "2026-12-14 08:30:00");
    EXPECT_EQ(body["recebimento_npr"][0]["numero_nota_fiscal_produtor"], 123);
    EXPECT_EQ(body["recebimento_npr_item"][0]["id_item_nota_fiscal_produtor"], 800);

    const auto log = logRows();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].recurso, 11);
    EXPECT_EQ(log[0].identificador, QStringLiteral("enviarRecebimento (Ordem Compra Gado)"));
    EXPECT_EQ(log[0].chave, QStringLiteral("100"));
    EXPECT_EQ(log[0].situacao, QStringLiteral("Executada"));
    EXPECT_EQ(Json::parse(log[0].jsonEnvio.toStdString()), body);
    EXPECT_EQ(log[0].jsonEnvio, r.jsonEnvio);
    EXPECT_EQ(log[0].resolve, 0);
    EXPECT_EQ(log[0].contingencia, 0);
    for (const auto& row : log)
        EXPECT_FALSE(row.jsonEnvio.contains(u"S3nha")) << "the password went to the log";
}

TEST_F(QuorvaneApiTest, EveryCallHasItsMethodResourceBodyIdentifierAndKey) {
    struct Case {
        const char* name;
        std::function<TResultado(tQuorvaneApi&)> call;
        std::string method, target;
        std::function<void(const Json&)> checkBody;
        QString identificador, chave;
        int64_t recurso;
    };
    const std::vector<Case> cases = {
        {"excluirRecebimento", [](tQuorvaneApi& a) { return a.integrarRecebimentoGado(100, tDelete); },
         "POST", "http://127.0.0.1/api/recebimento",
         [](const Json& b) { EXPECT_EQ(b, Json::parse(R"({"id_ordem_compra_gado":9001})")); },
         QStringLiteral("excluirRecebimento (Ordem Compra Gado)"), QStringLiteral("100"), 11},
        {"enviarEscalaAbate", [this](tQuorvaneApi& a) { return a.integrarEscalaAbate(m_dataAbate, tInsere); },
         "PUT", "http://127.0.0.1/api/escala",
         [](const Json& b) {
             // Only the lots whose order has an integration id.
             ASSERT_EQ(b["lote_abate"].size(), 1u);
             EXPECT_EQ(b["lote_abate"][0]["id_lote_abate"], 400);
             EXPECT_EQ(b["lote_abate"][0]["numero_lote"], "L-01");
             EXPECT_EQ(b["lote_abate"][0]["data"], "2026-12-15 00:00:00");
             EXPECT_EQ(b["lote_abate"][0]["id_ordem_compra_integracao"], "9001");
             EXPECT_FALSE(b["lote_abate"][0].contains("habilitado_ue"));
             ASSERT_EQ(b["lote_abate_curral"].size(), 1u);
             EXPECT_EQ(b["lote_abate_curral"][0]["id_lote_abate_curral"], 600);
         },
         QStringLiteral("enviarEscalaAbate (Data Abate)"), QStringLiteral("15/12/2026"), 12},
        {"excluirEscalaAbate",
         [this](tQuorvaneApi& a) { return a.integrarEscalaAbate(m_dataAbate, tDelete); }, "POST",
         "http://127.0.0.1/api/escala",
         [](const Json& b) { EXPECT_EQ(b, Json::parse(R"({"data_abate":"2026-12-15 00:00:00"})")); },
         QStringLiteral("excluirEscalaAbate (Data Abate)"), QStringLiteral("15/12/2026"), 12},
        {"enviarPesagensAbate",
         [this](tQuorvaneApi& a) { return a.integrarPesagensAbate(400, m_dataAbate, tInsere); }, "PUT",
         "http://127.0.0.1/api/pesagem",
         [](const Json& b) {
             EXPECT_EQ(b["cnpj"], Json::parse(R"([{"cnpj":"12345678000190"}])"));
             EXPECT_EQ(b["lote_abate"],
                       Json::parse(R"([{"id_ordem_compra_integracao":"9001","id_lote_abate":400}])"));
             ASSERT_EQ(b["carcaca_pesagem"].size(), 1u);
             EXPECT_EQ(b["carcaca_pesagem"][0]["peso1"], 140.25);
             EXPECT_EQ(b["carcaca_pesagem"][0]["nome_terminal"], "Balança Nória");
         },
         QStringLiteral("enviarPesagensAbate (id_lote_abate)"), QStringLiteral("400"), 13},
        {"excluirPesagensAbate",
         [this](tQuorvaneApi& a) { return a.integrarPesagensAbate(400, m_dataAbate, tDelete); }, "POST",
         "http://127.0.0.1/api/pesagem",
         [](const Json& b) { EXPECT_EQ(b, Json::parse(R"({"id_lote_abate":400})")); },
         QStringLiteral("excluirPesagensAbate (id_lote_abate)"), QStringLiteral("400"), 13},
    };
    tQuorvaneApi api(*m_conn);
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const TResultado r = c.call(api);
        EXPECT_TRUE(r.result);
        ASSERT_EQ(m_service.requestCount(), i + 1);
        const auto seen = m_service.requests().back();
        EXPECT_EQ(seen.method, c.method);
        EXPECT_EQ(seen.target, c.target);
        c.checkBody(Json::parse(seen.body));
        const auto log = logRows();
        ASSERT_EQ(log.size(), i + 1);
        EXPECT_EQ(log.back().identificador, c.identificador);
        EXPECT_EQ(log.back().chave, c.chave);
        EXPECT_EQ(log.back().recurso, c.recurso);
        EXPECT_EQ(log.back().situacao, QStringLiteral("Executada"));
    }
}

TEST_F(QuorvaneApiTest, LinesThatDoNotIntegrateAndOrdersWithoutIntegrationId) {
    tQuorvaneApi api(*m_conn);
    const TResultado r = api.integrarRecebimentoGado(101, tInsere);
    EXPECT_FALSE(r.result);
    EXPECT_TRUE(r.situacaoIntegracao.isEmpty());
    EXPECT_TRUE(api.integrarEscalaAbate(QDate(2026, 12, 20), tInsere).jsonEnvio.isEmpty())
        << "no lot that day";

    EXPECT_EQ(raised([&] { api.integrarRecebimentoGado(102, tInsere); }),
              QStringLiteral("Ordem de Compra Integração não Informada!"));
    EXPECT_EQ(m_service.requestCount(), 0u);
    EXPECT_TRUE(logRows().empty());
}

TEST_F(QuorvaneApiTest, MissingResourceRaisesOnlyWhileTheServiceIsConfigured) {
    registry(
        QStringLiteral("DELETE FROM \"vorna_mat.integracao_recurso\" WHERE nome_recurso = 'Recebimento'"));
    {
        tQuorvaneApi api(*m_conn);
        EXPECT_EQ(
            raised([&] { api.integrarRecebimentoGado(100, tInsere); }),
            QStringLiteral("Recurso Recebimento não parametrizado na QuorvaneAPI! Por forvor verifique"));
    }
    registry(QStringLiteral("DELETE FROM \"vorna_mat.integracao_recurso\""));
    registry(QStringLiteral("DELETE FROM \"vorna_mat.integracao_api\""));
    tQuorvaneApi api(*m_conn);
    const TResultado r = api.integrarRecebimentoGado(100, tInsere);
    EXPECT_FALSE(r.result);
    EXPECT_TRUE(r.jsonEnvio.isEmpty());
    EXPECT_EQ(m_service.requestCount(), 0u);
    EXPECT_TRUE(logRows().empty());
}

TEST_F(QuorvaneApiTest, AnAddressWithoutAPortIsRefusedWhenTheClientIsCreated) {
    const QString message =
        QStringLiteral("Porta de comunicação não detectada na url QuorvaneAPI\" Por favor verifique");
    for (const char* url : {"http://servico.planta", "http://servico.planta:80a",
                            "http://servico.planta:8080/", "http://servico.planta:99999"}) {
        SCOPED_TRACE(url);
        configure(QString::fromLatin1(url));
        EXPECT_EQ(raised([&] { tQuorvaneApi api(*m_conn); }), message);
    }
}

TEST_F(QuorvaneApiTest, OfflineLineBuildsAndLogsWithoutSending) {
    plant(
        QStringLiteral("INSERT INTO \"vorna_pcp.quorvaneapi_contingencia\"(id_quorvaneapi_contingencia, "
                       "id_linha_producao, data_fim) VALUES (5, 12, NULL), (4, 12, 46000), (6, 10, 46000)"));
    tQuorvaneApi api(*m_conn);
    const TResultado r = api.integrarEscalaAbate(QDate(2026, 12, 16), tInsere);
    EXPECT_TRUE(r.result);
    EXPECT_EQ(r.situacaoIntegracao, QStringLiteral("Offline"));
    EXPECT_EQ(m_service.requestCount(), 0u);
    auto log = logRows();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].situacao, QStringLiteral("Offline"));
    EXPECT_EQ(Json::parse(log[0].jsonEnvio.toStdString())["lote_abate"][0]["id_lote_abate"], 402);
    EXPECT_TRUE(log[0].jsonRetorno.isEmpty());
    EXPECT_EQ(log[0].contingencia, 5) << "the open contingency of the line";
    EXPECT_EQ(log[0].resolve, 1) << "an offline call waits to be repeated";

    // An offline line without an open contingency logs 0.
    plant(QStringLiteral(
        "UPDATE \"vorna_pcp.linha_producao\" SET modo_operacao_integracao = 1 WHERE id_linha_producao = 10"));
    EXPECT_EQ(api.integrarRecebimentoGado(100, tInsere).situacaoIntegracao, QStringLiteral("Offline"));
    log = logRows();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1].contingencia, 0);
    EXPECT_EQ(m_service.requestCount(), 0u);
}

TEST_F(QuorvaneApiTest, OneOfflineLineMakesTheWholeScheduleOffline) {
    // Lot 402's line (12) is offline; move it onto the date of the integrating line 10.
    plant(QStringLiteral("UPDATE \"vorna_pec.lote_abate\" SET data = julianday('2026-12-15') - 2415018.5 "
                         "WHERE id_lote_abate = 402"));
    tQuorvaneApi api(*m_conn);
    EXPECT_EQ(api.integrarEscalaAbate(m_dataAbate, tInsere).situacaoIntegracao, QStringLiteral("Offline"));
    EXPECT_EQ(m_service.requestCount(), 0u);
}

TEST_F(QuorvaneApiTest, RejectionsAndUnreadableAnswersAreLoggedAndRaised) {
    struct Case {
        int status;
        std::string body;
        QString raises; // empty: no exception
        QString mensagem;
    };
    const QString prefix = QStringLiteral("Erro na requisição/api/recebimento");
    const std::vector<Case> cases = {
        {200, R"({"result":0,"status":"Ordem 9001 já integrada"})", QStringLiteral("Ordem 9001 já integrada"),
         QStringLiteral("Ordem 9001 já integrada")},
        {200, R"({"mensagem":"sem resultado"})", QStringLiteral(R"({"mensagem":"sem resultado"})"),
         QStringLiteral(R"({"mensagem":"sem resultado"})")},
        {200, "isto não é JSON", QStringLiteral("isto não é JSON"), QStringLiteral("isto não é JSON")},
        // The text "1" is not the number 1.
        {200, R"({"result":"1","status":"Recebido"})", QStringLiteral("Recebido"),
         QStringLiteral("Recebido")},
        {200, R"({"result":true,"status":"Recebido"})", QStringLiteral("Recebido"),
         QStringLiteral("Recebido")},
        {200, "", QString(), QString()},
        {500, "Falha no banco do serviço: ação não concluída",
         prefix + QStringLiteral("Falha no banco do serviço: ação não concluída"),
         prefix + QStringLiteral("Falha no banco do serviço: ação não concluída")},
    };
    tQuorvaneApi api(*m_conn);
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.body);
        reply(c.status, c.body);
        if (c.raises.isEmpty()) {
            const TResultado r = api.integrarRecebimentoGado(100, tInsere);
            EXPECT_FALSE(r.result);
            EXPECT_EQ(r.situacaoIntegracao, QStringLiteral("Falha na Execução"));
        } else {
            EXPECT_EQ(raised([&] { api.integrarRecebimentoGado(100, tInsere); }), c.raises);
        }
        const auto log = logRows();
        ASSERT_EQ(log.size(), i + 1) << "every call is logged before it raises";
        EXPECT_EQ(log.back().situacao, QStringLiteral("Falha na Execução"));
        EXPECT_EQ(log.back().mensagemRetorno, c.mensagem);
        EXPECT_EQ(log.back().resolve, 1);
    }
}

TEST_F(QuorvaneApiTest, ServiceDownIsLoggedAndRaised) {
    const int port = testing_support::closedPort();
    configure(QStringLiteral("http://127.0.0.1:%1").arg(port));
    tQuorvaneApi api(*m_conn);
    const QString expected =
        QStringLiteral("Erro na requisição/api/escala") +
        QStringLiteral("Conexão recusada por 127.0.0.1:%1: o serviço não está no ar nessa porta.").arg(port);
    EXPECT_EQ(raised([&] { api.integrarEscalaAbate(m_dataAbate, tDelete); }), expected);
    const auto log = logRows();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].situacao, QStringLiteral("Falha na Execução"));
    EXPECT_EQ(log[0].mensagemRetorno, expected);
    EXPECT_FALSE(log[0].mensagemRetorno.contains(u"S3nha"));
}

TEST_F(QuorvaneApiTest, AnUnknownServiceHostIsNamedAsTheService) {
    REQUIRE_TRANSLATOR();
    configure(QStringLiteral("http://servico-quorvane.invalid:8080"));
    tQuorvaneApi api(*m_conn);
    EXPECT_EQ(raised([&] { api.integrarEscalaAbate(m_dataAbate, tDelete); }),
              QStringLiteral("Erro na requisição/api/escalaServidor \"servico-quorvane.invalid\" não "
                             "encontrado. Verifique o endereço do serviço."));
}

TEST_F(QuorvaneApiTest, HugeAnswersAreCutInTheLogAndInTheMessage) {
    REQUIRE_TRANSLATOR();
    tQuorvaneApi api(*m_conn);
    // Readable in size but not JSON: the whole answer would be the message.
    reply(200, std::string(100 * 1024, 'a'));
    const QString message = raised([&] { api.integrarRecebimentoGado(100, tInsere); });
    EXPECT_TRUE(message.startsWith(QString(2000, u'a') + QStringLiteral("… [truncado: 102400 caracteres]")))
        << message.size();
    auto log = logRows();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].mensagemRetorno, message);
    EXPECT_EQ(log[0].jsonRetorno, QString(integrations::kMaxLoggedChars, u'a') +
                                      QStringLiteral("… [truncado: 102400 caracteres]"));

    // Past the client's limit the answer is not even read.
    reply(200, std::string(integrations::kMaxResponseBytes + 1, 'b'));
    EXPECT_EQ(
        raised([&] { api.integrarRecebimentoGado(100, tInsere); }),
        QStringLiteral("Erro na requisição/api/recebimentoA resposta de 127.0.0.1:%1 passou do limite de "
                       "4096 KB e foi descartada.")
            .arg(m_service.port()));
    log = logRows();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1].situacao, QStringLiteral("Falha na Execução"));
    EXPECT_LT(log[1].jsonRetorno.size(), 200);
}

TEST_F(QuorvaneApiTest, HttpsGoesStraightToTheServicesPort) {
    REQUIRE_TRANSLATOR();
    testing_support::SelfSignedCertificate cert;
    LoopbackServer tls(cert);
    tls.onAny([](const httplib::Request&, httplib::Response& res) {
        res.set_content(R"({"result":1,"status":"ok"})", "application/json");
    });
    tls.start();
    integrations::HttpSettings::setCaFile(cert.certFile());
    configure(QStringLiteral("https://127.0.0.1:%1").arg(tls.port()));
    TResultado r;
    {
        tQuorvaneApi api(*m_conn);
        r = api.integrarRecebimentoGado(100, tInsere);
    }
    integrations::HttpSettings::clearCaFile();
    EXPECT_TRUE(r.result);
    EXPECT_EQ(r.situacaoIntegracao, QStringLiteral("Executada"));
    const auto seen = tls.requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "PUT");
    EXPECT_EQ(seen[0].target, "/api/recebimento");
    EXPECT_EQ(seen[0].header("Authorization"), "Basic aW50ZWdyYWRvcjpTM25oYSFGb3J0ZQ==");
    EXPECT_EQ(Json::parse(seen[0].body)["cnpj"], Json::parse(R"([{"cnpj":"12345678000190"}])"));
    EXPECT_EQ(m_service.requestCount(), 0u);

    // Without the plant's CA the certificate is refused, and that is logged and raised.
    tQuorvaneApi api(*m_conn);
    const QString message = raised([&] { api.integrarRecebimentoGado(100, tInsere); });
    EXPECT_TRUE(message.contains(u"não é confiável")) << message.toStdString();
    EXPECT_EQ(tls.requestCount(), 1u);
    EXPECT_EQ(logRows().back().situacao, QStringLiteral("Falha na Execução"));
}

TEST_F(QuorvaneApiTest, TheLogRowStaysWhenTheCallersTransactionIsRolledBack) {
    reply(200, R"({"result":0,"status":"recusado"})");
    tQuorvaneApi api(*m_conn);
    m_conn->startTransaction();
    m_conn->execute(QStringLiteral(
        "UPDATE vorna_pec.ordem_compra_gado SET situacao = 'F' WHERE id_ordem_compra_gado = 100"));
    EXPECT_EQ(raised([&] { api.integrarRecebimentoGado(100, tInsere); }), QStringLiteral("recusado"));
    m_conn->rollback();
    EXPECT_EQ(m_conn
                  ->scalar(QStringLiteral(
                      "SELECT situacao FROM vorna_pec.ordem_compra_gado WHERE id_ordem_compra_gado = 100"))
                  .toString(),
              QStringLiteral("A"));
    ASSERT_EQ(logRows().size(), 1u);
    // A second session sees it as well: it was committed on its own.
    auto other = db::Connection::open(m_path);
    server::install(*other);
    EXPECT_EQ(other->scalar(QStringLiteral("SELECT COUNT(*) FROM vorna_mat.integracao_log")).toInt(), 1);
}

TEST_F(QuorvaneApiTest, ReplayingAnOfflineRowResolvesIt) {
    plant(QStringLiteral("INSERT INTO \"vorna_pcp.quorvaneapi_contingencia\"(id_quorvaneapi_contingencia, "
                         "id_linha_producao, data_fim) VALUES (7, 10, NULL)"));
    plant(QStringLiteral(
        "UPDATE \"vorna_pcp.linha_producao\" SET modo_operacao_integracao = 1 WHERE id_linha_producao = 10"));
    tQuorvaneApi api(*m_conn);
    api.integrarRecebimentoGado(100, tInsere);
    api.integrarEscalaAbate(m_dataAbate, tDelete);
    auto log = logRows();
    ASSERT_EQ(log.size(), 2u);
    ASSERT_EQ(m_service.requestCount(), 0u);

    // A failed replay leaves both rows pending and adds a pending failure.
    reply(200, R"({"result":0,"status":"serviço em manutenção"})");
    EXPECT_EQ(raised([&] { api.resolverIntegracao(log[0].id); }), QStringLiteral("serviço em manutenção"));
    reply(200, R"({"result":1,"status":"ok"})");
    const TResultado r = api.resolverIntegracao(log[0].id);
    EXPECT_TRUE(r.result);
    EXPECT_EQ(r.situacaoIntegracao, QStringLiteral("Resolvido"));
    const TResultado data = api.resolverIntegracao(log[1].id);
    EXPECT_EQ(data.situacaoIntegracao, QStringLiteral("Resolvido"));

    ASSERT_EQ(m_service.requestCount(), 3u);
    EXPECT_EQ(m_service.requests()[1].method, "PUT");
    EXPECT_EQ(sentBody(2), Json::parse(R"({"data_abate":"2026-12-15 00:00:00"})"));

    log = logRows();
    ASSERT_EQ(log.size(), 5u);
    EXPECT_EQ(log[2].situacao, QStringLiteral("Falha na Execução"));
    EXPECT_EQ(log[3].situacao, QStringLiteral("Resolvido"));
    EXPECT_EQ(log[3].contingencia, 7) << "the replay keeps the row's contingency";
    EXPECT_EQ(log[4].situacao, QStringLiteral("Resolvido"));
    // The success closed the earlier pending rows of the same call and key, and only those.
    EXPECT_EQ(log[0].resolve, 0);
    EXPECT_EQ(log[0].idResolve, log[3].id);
    EXPECT_EQ(log[2].resolve, 0);
    EXPECT_EQ(log[2].idResolve, log[3].id);
    EXPECT_EQ(log[1].resolve, 0);
    EXPECT_EQ(log[1].idResolve, log[4].id);

    // Replaying is over: an ordinary online call says "Executada" again.
    plant(QStringLiteral("UPDATE \"vorna_pcp.linha_producao\" SET modo_operacao_integracao = 0"));
    EXPECT_EQ(api.integrarRecebimentoGado(100, tDelete).situacaoIntegracao, QStringLiteral("Executada"));

    EXPECT_EQ(raised([&] { api.resolverIntegracao(99999); }),
              QStringLiteral("Registro 99999 do log de integração não encontrado."));
}

TEST(DataSetJson, ValuesByType) {
    using db::FieldType;
    EXPECT_TRUE(integrations::valorParaJson(FieldType::Text, db::Value()).is_discarded());
    EXPECT_TRUE(integrations::valorParaJson(FieldType::Blob, db::Value::blob("x")).is_discarded());
    EXPECT_EQ(integrations::valorParaJson(FieldType::Text, db::Value(QStringLiteral("Ração"))), "Ração");
    EXPECT_EQ(integrations::valorParaJson(FieldType::Integer, db::Value(int64_t(9007199254740993))),
              Json(int64_t(9007199254740993)));
    EXPECT_EQ(integrations::valorParaJson(FieldType::Float, db::Value(0.1)), 0.1);
    EXPECT_EQ(integrations::valorParaJson(FieldType::DateTime,
                                          db::Value(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)))),
              "2026-01-02 03:04:05");
    EXPECT_EQ(integrations::jsonTexto(Json{{"a", "é"}}), QStringLiteral(R"({"a":"é"})"));
}
