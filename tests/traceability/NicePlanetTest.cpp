#include "TraceabilityFixture.h"
#include "integrations/NicePlanetAPI.h"
#include "services/Dialogs.h"

using namespace traceability_test;
using integrations::TMonitoramento;
using integrations::tNicePlanetAPI;

namespace {

const std::string kToken = R"({"X-Token":"np-tok-1"})";
const std::string kSolicitacao =
    R"({"error":false,"status":"Solicitação registrada","status_solicitacao":"0","insert_id":9876,)"
    R"("data_solicitacao":"2026-12-14 09:15:00","data_conclusao":""})";

// Records the messages shown instead of showing them.
class RecordingDialogs : public vorna::Dialogs {
public:
    struct Shown {
        QString text;
        Icon icon;
    };
    std::vector<Shown>* shown = nullptr;
    Button message(const QString& text, Icon icon, unsigned, const QString&) override {
        if (shown) shown->push_back({text, icon});
        return Ok;
    }
    ModalResult showModal(QWidget*) override { return ModalResult::Ok; }
    bool printerSetup() override { return false; }
    bool openWithDefaultProgram(const QString&) override { return false; }
    bool inputText(const QString&, const QString&, QString&, bool) override { return false; }
};

class NicePlanetFixture : public PlantFixture {
protected:
    void SetUp() override {
        PlantFixture::SetUp();
        addCompany(1, QStringLiteral("12.345.678/0001-90"));
        m_conn->executeNative(QStringLiteral(
            "INSERT INTO \"vorna_pec.parametro_ordem_compra_gado\"(codigo_empresa, niceplanet_id_api, "
            "niceplanet_codigo_unidade) VALUES (1, 5, 'U01');"
            "INSERT INTO \"vorna_ven.entidade\"(id_entidade, codigo_entidade, nome) VALUES (100, 100, 'José "
            "da Silva');"
            "INSERT INTO \"vorna_ven.entidade\"(id_entidade, codigo_entidade, nome) VALUES (101, 101, 'Sem "
            "Cadastro');"
            "INSERT INTO \"vorna_pec.pecuarista\"(id_pecuarista, id_entidade, id_integracao) VALUES (300, "
            "100, 'PEC-5');"
            "INSERT INTO \"vorna_pec.pecuarista\"(id_pecuarista, id_entidade, id_integracao) VALUES (301, "
            "101, NULL);"
            "INSERT INTO \"vorna_pec.propriedade_rural\"(id_propriedade_rural, id_entidade, descricao, "
            "numero_car, "
            "codigo_fazenda_integracao, id_integracao_vinculo) VALUES (200, 100, 'Fazenda Boa Vista', "
            "'MT-1', 'FAZ-77', 'VIN-9');"
            "INSERT INTO \"vorna_pec.propriedade_rural\"(id_propriedade_rural, id_entidade, descricao, "
            "numero_car, "
            "codigo_fazenda_integracao) VALUES (201, 100, 'Fazenda Sem Código', 'MT-2', NULL);"
            "INSERT INTO \"vorna_pec.propriedade_rural\"(id_propriedade_rural, id_entidade, descricao, "
            "numero_car, "
            "codigo_fazenda_integracao) VALUES (202, 101, 'Fazenda Sem Vínculo', 'MT-3', 'FAZ-80');"
            "INSERT INTO \"vorna_pec.ordem_compra_gado\"(id_ordem_compra_gado, codigo_empresa, "
            "id_entidade_proprietario, "
            "id_propriedade_rural, situacao, prioridade_solicitacao) VALUES (400, 1, 100, 200, 'A', 2);"
            "INSERT INTO \"vorna_pec.ordem_compra_gado\"(id_ordem_compra_gado, codigo_empresa, "
            "id_entidade_proprietario, "
            "id_propriedade_rural, situacao) VALUES (401, 1, 100, 201, 'A');"
            "INSERT INTO \"vorna_pec.ordem_compra_gado\"(id_ordem_compra_gado, codigo_empresa, "
            "id_entidade_proprietario, "
            "id_propriedade_rural, situacao) VALUES (402, 1, 101, 202, 'A');"));
        m_previousDialogs = vorna::installDialogs(std::make_unique<RecordingDialogs>());
        static_cast<RecordingDialogs&>(vorna::dialogs()).shown = &m_shown;
    }
    void TearDown() override {
        vorna::installDialogs(std::move(m_previousDialogs));
        PlantFixture::TearDown();
    }

    // The SMGEO row with its resources below it (the resources hang from a second API row
    // whose principal is SMGEO, as installations with one account per unit have it).
    void registerService(const QString& url, const QString& senha = QStringLiteral("S3nha!")) {
        addApi(5, QStringLiteral("SMGEO"), url, QStringLiteral("planta@frigorifico.com.br"), senha,
               QStringLiteral("frigorifico"));
        addResource(51, 5, QStringLiteral("autenticacao"), QStringLiteral("/auth"));
        addResource(52, 5, QStringLiteral("solicitacao"), QStringLiteral("/solicitacao"));
        addResource(53, 5, QStringLiteral("solicitacao_consulta"), QStringLiteral("/solicitacao"));
        addResource(54, 5, QStringLiteral("monitoramento"), QStringLiteral("/monitoramento"));
    }

    TMonitoramento novo(tNicePlanetAPI& api, const QString& oc = QStringLiteral("400"),
                        const QString& propriedade = QStringLiteral("200"), bool exibir = false) {
        return api.obterMonitoramento(QStringLiteral("MT-5107925-ABC"), QStringLiteral("U01"), oc, QString(),
                                      exibir, QStringLiteral("2"), QString(), propriedade);
    }
    TMonitoramento existente(tNicePlanetAPI& api, bool exibir = false) {
        return api.obterMonitoramento(QStringLiteral("MT-5107925-ABC"), QStringLiteral("U01"),
                                      QStringLiteral("400"), QStringLiteral("9876"), exibir,
                                      QStringLiteral("2"), QStringLiteral(" "), QStringLiteral("200"));
    }

    std::vector<RecordingDialogs::Shown> m_shown;
    std::unique_ptr<vorna::Dialogs> m_previousDialogs;
};

class NicePlanetNewRequest : public NicePlanetFixture, public ::testing::WithParamInterface<bool> {};

} // namespace

TEST(NicePlanetDates, ServiceDatesAreTurnedDayFirst) {
    struct Case {
        const char16_t* in;
        const char16_t* out;
    };
    const Case cases[] = {
        {u"2026-12-14 08:30:15", u"14/12/2026 08:30:15"},
        {u"2026-12-14", u"14/12/2026"},
        {u"2026-12-14 08:30:15.123456", u"14/12/2026 08:30:15"},
        {u"   ", u""},
        {u"", u""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tNicePlanetAPI::formatarData(QString::fromUtf16(c.in)), QString::fromUtf16(c.out))
            << ss(QString::fromUtf16(c.in));
}

TEST_P(NicePlanetNewRequest, ANewRequestIsFiledForTheOrdersPropertyAndLogged) {
    ScriptedService service(GetParam());
    registerService(qs(service.url("")));
    // The service's session cookie goes with the calls after the authentication.
    service.answer("/auth", 200, kToken);
    service.setCookie("/auth", "sessao-np=s1; Path=/");
    service.answer("/solicitacao", 200, kSolicitacao);

    tNicePlanetAPI api(*m_conn);
    const TMonitoramento m = novo(api, QStringLiteral("400"), QStringLiteral("200"), true);
    EXPECT_EQ(m.idSolicitacao, u"9876");
    EXPECT_EQ(m.status_solicitacao, u"0");
    EXPECT_EQ(m.status_solicitacao_descricao, u"Em Aberto");
    EXPECT_EQ(m.status_servico, u"Solicitação registrada");
    EXPECT_TRUE(m.smessage.isEmpty());
    EXPECT_EQ(m.data_solicitacao, QDateTime(QDate(2026, 12, 14), QTime(9, 15)));
    EXPECT_FALSE(m.data_conclusao.isValid());

    const auto auth = service.requestsTo("/auth");
    ASSERT_EQ(auth.size(), 1u);
    EXPECT_EQ(auth[0].method, "POST");
    EXPECT_EQ(auth[0].body,
              R"({"email":"planta@frigorifico.com.br","senha":"S3nha!","dominio":"frigorifico"})");
    EXPECT_EQ(auth[0].header("X-Token"), "");
    const auto sent = service.requestsTo("/solicitacao");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "POST");
    EXPECT_EQ(sent[0].header("X-Token"), "np-tok-1");
    EXPECT_EQ(sent[0].header("Cookie"), "sessao-np=s1");
    EXPECT_EQ(auth[0].header("Cookie"), "");
    EXPECT_EQ(sent[0].header("Content-Type"), "application/json");
    EXPECT_EQ(
        sent[0].body,
        R"({"pecuarista":"PEC-5","propriedade":"FAZ-77","unidade_origem":"U01","prioridade":"2","observacoes":""})");

    const auto log = logRows();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].recurso, u"51");
    EXPECT_EQ(log[0].identificador, u"OC - 400");
    EXPECT_EQ(log[0].situacao, u"Executada");
    EXPECT_EQ(
        log[0].jsonEnvio,
        u"{\"email\":\"planta@frigorifico.com.br\",\"senha\":\"********\",\"dominio\":\"frigorifico\"}");
    // The token is masked in the logged answer as the password is in the request.
    EXPECT_EQ(log[0].jsonRetorno, u"{\"X-Token\":\"********\"}");
    for (const auto& row : log)
        EXPECT_FALSE(row.jsonRetorno.contains(u"np-tok-1") || row.jsonEnvio.contains(u"np-tok-1"));
    EXPECT_EQ(log[1].recurso, u"52");
    EXPECT_EQ(log[1].identificador, u"Ordem Compra Gado - 400");
    EXPECT_EQ(log[1].situacao, u"Executada");
    EXPECT_EQ(log[1].mensagemRetorno, u"Operação realizada com sucesso!");
    EXPECT_EQ(log[1].jsonEnvio, qs(sent[0].body));
    EXPECT_EQ(log[1].jsonRetorno, qs(kSolicitacao));

    ASSERT_EQ(m_shown.size(), 1u);
    EXPECT_EQ(m_shown[0].text, u"Operação realizada com sucesso!");
    EXPECT_EQ(m_shown[0].icon, vorna::Dialogs::Icon::Information);
}

INSTANTIATE_TEST_SUITE_P(HttpAndHttps, NicePlanetNewRequest, ::testing::Values(false, true),
                         [](const auto& info) {
                             return info.param ? std::string("https") : std::string("http");
                         });

TEST_F(NicePlanetFixture, AnOpenRequestIsReadWithItsMonitoringVerdict) {
    ScriptedService service(false);
    registerService(qs(service.url("")));
    service.answer("/auth", 200, kToken);
    service.answer("/solicitacao/9876", 200,
                   R"([{"status":"Respondida","status_solicitacao":"2","parecer":"Sem restrições",)"
                   R"("data_conclusao":"2026-12-15 10:00:00"}])");
    service.answer(
        "/monitoramento/9876", 200,
        R"([{"situacao":"2","id":555,"biomas":"Cerrado","latitude":"-15.6","longitude":"-56.1",)"
        R"("coordenadas_alteradas":"N","tipo_monitoramento":"Completo","data_monitoramento":"2026-12-15 09:00:00",)"
        R"("analista":"Ana","status":"A","latitudeDecimal":-15.6012,"id_smba":"S-1",)"
        R"("data_cadastro_partida":"ontem","blockChainHash":"0xabc","PDF":"https:\\/\\/laudos\\/555.pdf",)"
        R"("parecer":"Área embargada próxima"}])");
    tNicePlanetAPI api(*m_conn);
    const TMonitoramento m = existente(api);
    EXPECT_EQ(m.idSolicitacao, u"9876");
    EXPECT_EQ(m.status_solicitacao, u"2");
    EXPECT_EQ(m.status_solicitacao_descricao, u"Respondida");
    EXPECT_EQ(m.data_conclusao, QDateTime(QDate(2026, 12, 15), QTime(10, 0)));
    EXPECT_EQ(m.status_monitoramento, u"2");
    EXPECT_EQ(m.status_monitoramento_descricao, u"Alerta");
    EXPECT_EQ(m.monitoramento, u"555");
    EXPECT_EQ(m.bioma, u"Cerrado");
    EXPECT_EQ(m.latitudeDecimal, u"-15.6012");
    EXPECT_EQ(m.data_monitoramento, QDateTime(QDate(2026, 12, 15), QTime(9, 0)));
    EXPECT_FALSE(m.data_cadastro_partida.isValid());
    EXPECT_TRUE(m.anotacoes.isEmpty());
    EXPECT_EQ(m.pdf, u"https://laudos/555.pdf");
    EXPECT_EQ(m.parecer, u"Área embargada próxima");
    EXPECT_TRUE(m.smessage.isEmpty());

    for (const char* p : {"/solicitacao/9876", "/monitoramento/9876"}) {
        const auto r = service.requestsTo(p);
        ASSERT_EQ(r.size(), 1u) << p;
        EXPECT_EQ(r[0].method, "GET");
        EXPECT_EQ(r[0].header("X-Token"), "np-tok-1");
        EXPECT_TRUE(r[0].body.empty());
    }
    const auto log = logRows();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[1].recurso, u"53");
    EXPECT_EQ(log[1].jsonEnvio, u"idSolicitacao: 9876");
    EXPECT_EQ(log[1].mensagemRetorno, u"Operação realizada com sucesso!");
    EXPECT_EQ(log[2].recurso, u"54");
    EXPECT_EQ(log[2].situacao, u"Executada");
    EXPECT_EQ(log[2].jsonEnvio, u"idSolicitacao: 9876");
}

TEST_F(NicePlanetFixture, FailuresEndInTheResultAndTheLogNeverInAnException) {
    ScriptedService service(false);
    registerService(qs(service.url("")));
    service.answer("/auth", 200, kToken);
    service.answer("/solicitacao", 200, kSolicitacao);
    service.answer("/solicitacao/9876", 200,
                   R"([{"status":"x","status_solicitacao":"3","parecer":"CAR cancelado"}])");
    service.answer("/monitoramento/9876", 200, "[]");

    struct Case {
        const char* name;
        std::function<TMonitoramento(tNicePlanetAPI&)> call;
        const char16_t* message;
        const char16_t* statusSolicitacao;
        const char16_t* statusMonitoramento;
        bool logged = true; // false: the service was never asked, so nothing is logged
    };
    const Case cases[] = {
        {"order property without integration code",
         [&](tNicePlanetAPI& a) { return novo(a, QStringLiteral("401"), QStringLiteral("201")); },
         u"Propriedade Rural não encontrado para este domínio!", u"3", u"0"},
        {"producer without integration id",
         [&](tNicePlanetAPI& a) { return novo(a, QStringLiteral("402"), QStringLiteral("202")); },
         u"Vínculo não localizado para a propriedade CAR MT-5107925-ABC", u"3", u"4"},
        {"answered with no monitoring and insufficient data", [&](tNicePlanetAPI& a) { return existente(a); },
         u"CAR cancelado", u"3", u"0"},
        {"no CAR",
         [&](tNicePlanetAPI& a) {
             return a.obterMonitoramento(QStringLiteral(" "), QStringLiteral("U01"), QStringLiteral("400"),
                                         QString(), false, QStringLiteral("2"), QString(),
                                         QStringLiteral("200"));
         },
         u"Monitoramento Propriedade Rural - CAR não Informado", u"3", u"0", false},
    };
    for (const Case& c : cases) {
        clearLog();
        tNicePlanetAPI api(*m_conn);
        TMonitoramento m;
        ASSERT_NO_THROW(m = c.call(api)) << c.name;
        EXPECT_EQ(m.smessage, QString::fromUtf16(c.message)) << c.name;
        EXPECT_EQ(m.status_servico, QString::fromUtf16(c.message)) << c.name;
        EXPECT_EQ(m.status_solicitacao, QString::fromUtf16(c.statusSolicitacao)) << c.name;
        EXPECT_EQ(m.status_monitoramento, QString::fromUtf16(c.statusMonitoramento)) << c.name;
        const auto log = logRows();
        if (!c.logged) {
            EXPECT_TRUE(log.empty()) << c.name;
            continue;
        }
        ASSERT_FALSE(log.empty()) << c.name << ": the failure must be in the log";
        EXPECT_EQ(log.back().situacao, u"Falha") << c.name;
        EXPECT_EQ(log.back().mensagemRetorno, QString::fromUtf16(c.message)) << c.name;
    }
    // Nothing was filed for the failed new requests.
    EXPECT_TRUE(service.requestsTo("/solicitacao").empty());

    service.answer("/solicitacao/9876", 200, R"([{"status":"x","status_solicitacao":"1"}])");
    tNicePlanetAPI api(*m_conn);
    const TMonitoramento m = existente(api, true);
    EXPECT_EQ(m.smessage, u"Monitoramento não localizado!");
    EXPECT_EQ(m.status_solicitacao, u"1");
    ASSERT_EQ(m_shown.size(), 1u);
    EXPECT_EQ(m_shown[0].icon, vorna::Dialogs::Icon::Warning);
}

TEST_F(NicePlanetFixture, AWrongPasswordGivesNoTokenAndTheLogDoesNotShowThePassword) {
    ScriptedService service(false);
    registerService(qs(service.url("")), QStringLiteral("senha-errada-123"));
    service.answer("/auth", 401, R"({"message":"Usuário ou senha inválidos"})");
    tNicePlanetAPI api(*m_conn);
    const TMonitoramento m = novo(api);
    EXPECT_EQ(m.status_servico, u"Usuário ou senha inválidos");
    EXPECT_EQ(m.status_solicitacao, u"3");
    EXPECT_TRUE(m.idSolicitacao.isEmpty());
    EXPECT_TRUE(service.requestsTo("/solicitacao").empty());
    const auto log = logRows();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].situacao, u"Falha na Execução");
    EXPECT_EQ(log[0].mensagemRetorno, u"Usuário ou senha inválidos");
    for (const LogRow& r : log) {
        EXPECT_FALSE(r.jsonEnvio.contains(u"senha-errada-123"));
        EXPECT_FALSE(r.jsonRetorno.contains(u"senha-errada-123"));
    }
    EXPECT_TRUE(log[0].jsonEnvio.contains(u"\"senha\":\"********\""));
    // A key that is not a number goes to CHAVE_CARACTER.
    EXPECT_EQ(
        m_conn->scalar(QStringLiteral("SELECT MAX(chave_caracter) FROM VORNA_MAT.INTEGRACAO_LOG")).toString(),
        u"OC 400");
    EXPECT_EQ(log[1].situacao, u"Falha");
}

TEST_F(NicePlanetFixture, AServiceThatIsDownAndAMissingResourceEndInTheResult) {
    registerService(QStringLiteral("http://127.0.0.1:%1").arg(testing_support::closedPort()));
    tNicePlanetAPI api(*m_conn);
    TMonitoramento m;
    ASSERT_NO_THROW(m = novo(api));
    EXPECT_TRUE(m.smessage.startsWith(u"Conexão recusada")) << ss(m.smessage);
    EXPECT_EQ(m.status_solicitacao, u"3");

    registry().executeNative(
        QStringLiteral("DELETE FROM \"vorna_mat.integracao_recurso\" WHERE id_integracao_recurso = 54"));
    ScriptedService service(false);
    registry().executeNative(
        QStringLiteral("UPDATE \"vorna_mat.integracao_api\" SET url = '%1'").arg(qs(service.url(""))));
    service.answer("/auth", 200, kToken);
    service.answer("/solicitacao/9876", 200, R"([{"status":"x","status_solicitacao":"1"}])");
    tNicePlanetAPI outra(*m_conn);
    m = existente(outra);
    EXPECT_EQ(m.smessage, u"Recurso monitoramento não parametrizado na QuorvaneAPI! Por farvor verifique");
}
