#include "TraceabilityFixture.h"
#include "db/DataSet.h"
#include "integrations/DeDadosParaJSON.h"
#include "integrations/FMXAutenticacao.h"
#include "integrations/FMXEcoTrace.h"
#include "integrations/FMXRecursosAPI.h"
#include "integrations/MapeamentoDadosParaJSON.h"

#include <QElapsedTimer>
#include <QRegularExpression>

using namespace traceability_test;
using integrations::TFMXAutenticacao;
using integrations::TFMXEcoTrace;
using integrations::TFMXRecursosAPI;

namespace {

const QString kFalhaEscala = QStringLiteral("Não foi possível fechar a Escala de Abate porque houve falha na "
                                            "comunicação! Por favor, contacte o Setor de TI!");
const std::string kAuthPath = "/Ecotrace/Autenticacao";
const std::string kOk = R"({"msg":"Recebido com sucesso","success":true})";

// The caller's queries (the schedule of a date and its producers' invoices, carcasses,
// weights) stand here as small tables with the columns those queries give.
const char* const kInputTables = R"SQL(
CREATE TABLE escala_teste (
  ID_ORDEM_COMPRA_GADO NUMBER(10), NUMERO_ORDEM_PRODUCAO VARCHAR2(20), DATA_ABATE DATE,
  CNPJ_FRIGORIFICO VARCHAR2(20), PROPRIEDADE_RURAL VARCHAR2(100), NUMERO_CAR VARCHAR2(60), INCRA VARCHAR2(20),
  NIRF VARCHAR2(20), PROPRIEDADE_ENDERECO VARCHAR2(100), PROPRIEDADE_CIDADE VARCHAR2(60),
  PROPRIEDADE_ESTADO VARCHAR2(2), PROPRIEDADE_CEP VARCHAR2(9), ID_LOTE_ECOTRACE VARCHAR2(30), SEQUENCIA NUMBER(10),
  SEQUENCIA_INICIAL_LOTE NUMBER(10), CURRAIS VARCHAR2(250), SIGLA VARCHAR2(10), QUANTIDADE NUMBER(10),
  ESPECIE VARCHAR2(30), GTAS VARCHAR2(1000), NOME_PRODUTOR VARCHAR2(100), CNPJ_PROPRIEDADE VARCHAR2(20),
  INSCRICAO_PRODUTOR VARCHAR2(20), NUMERO_RG VARCHAR2(20), RG_ORGAO_EMISSOR VARCHAR2(20),
  DATA_NASCIMENTO_FORNECEDOR DATE, ENDERECO VARCHAR2(100), CIDADE VARCHAR2(60), UF VARCHAR2(2), CEP VARCHAR2(9),
  E_MAIL VARCHAR2(100), NUMERO_MONITORAMENTO_TAC VARCHAR2(30));
CREATE TABLE nota_teste (ID_ORDEM_COMPRA_GADO NUMBER(10), CHAVE_ACESSO VARCHAR2(44),
  NUMERO_NOTA_FISCAL_PRODUTOR NUMBER(10), SERIE VARCHAR2(5));
CREATE TABLE carcaca_teste (ID_CARCACA_PESAGEM NUMBER(10), DT_ABATE DATE, NR_SEQUENCIAL NUMBER(10),
  NR_LOTE_ABATE VARCHAR2(30), NR_LADO NUMBER(1));
CREATE TABLE peso_teste (DATA_ABATE DATE, SEQUENCIA NUMBER(10), CARCACA NUMBER(1), PESO NUMBER(15,2),
  ID_LOTE_ECOTRACE VARCHAR2(30));
CREATE TABLE tipos_teste (TEXTO VARCHAR2(20), INTEIRO NUMBER(10), REAL_ NUMBER(15,2), DATA DATE, VAZIO VARCHAR2(5));
)SQL";

class EcoTraceFixture : public PlantFixture {
protected:
    void SetUp() override {
        PlantFixture::SetUp();
        m_conn->executeNative(QString::fromUtf8(kInputTables));
        addCompany(1, QStringLiteral("12.345.678/0001-90"));
    }

    // The EcoTrace row of the registry, pointing at `service`, with every resource.
    void registerService(const ScriptedService& service) {
        addApi(1, QStringLiteral("ECOTRACE"), qs(service.url("")), QStringLiteral("eco@frigorifico.com.br"),
               QStringLiteral("s3nh@-forte"));
        int id = 11;
        for (const char* nome :
             {"EscalaAbate", "SolicitaCodigoBarras", "EnviaCorrelacionamentoAbate", "EnviaClassificacaoAbate",
              "AtualizaPesoResgate", "AtualizaPeso", "CancelaPeso", "CancelaPesoMorto"})
            addResource(id++, 1, QString::fromLatin1(nome),
                        qs(service.url("/api/")) + QString::fromLatin1(nome));
        addResource(id, 1, QStringLiteral("ConsultaSequencial"), QStringLiteral("/api/ConsultaSequencial"));
    }

    std::unique_ptr<TFMXEcoTrace> client() {
        auto c = std::make_unique<TFMXEcoTrace>(QString(), 0);
        c->SetDataBaseNameLog(QStringLiteral("Data_Base"));
        c->SetCodigoEmpresaAutenticacao(1);
        c->SetIdentificador(QStringLiteral("Data da Escala: 14/12/2026"));
        return c;
    }

    void insertLot(int ordem, int sequencia, const QString& produtor, const db::Value& nascimento) {
        db::Statement s = m_conn->prepareNative(QStringLiteral(
            "INSERT INTO escala_teste(ID_ORDEM_COMPRA_GADO, NUMERO_ORDEM_PRODUCAO, DATA_ABATE, "
            "CNPJ_FRIGORIFICO, "
            "PROPRIEDADE_RURAL, NUMERO_CAR, ID_LOTE_ECOTRACE, SEQUENCIA, SEQUENCIA_INICIAL_LOTE, QUANTIDADE, "
            "SIGLA, "
            "ESPECIE, NOME_PRODUTOR, DATA_NASCIMENTO_FORNECEDOR, UF) VALUES (:O, '20261214123', :D, "
            "'12345678000190', "
            "'Fazenda Boa Vista', 'MT-5107925-ABC', :L, :S, :SI, 30, 'UE', 'BOVINO', :P, :N, 'MT')"));
        s.bind(db::Params{{QStringLiteral("O"), ordem},
                          {QStringLiteral("D"), db::Value(QDate(2026, 12, 14))},
                          {QStringLiteral("L"), QStringLiteral("%1-%2").arg(ordem).arg(sequencia)},
                          {QStringLiteral("S"), sequencia},
                          {QStringLiteral("SI"), 1 + (sequencia - 1) * 30},
                          {QStringLiteral("P"), produtor},
                          {QStringLiteral("N"), nascimento}});
        s.execute();
    }
    static QString chaveDe(int numero) {
        return QStringLiteral("5126121234567800019055001000000%1").arg(numero, 13, 10, QLatin1Char('0'));
    }
    void insertInvoice(int ordem, int numero) {
        db::Statement s =
            m_conn->prepareNative(QStringLiteral("INSERT INTO nota_teste VALUES (:O, :C, :N, '1')"));
        s.bind(db::Params{{QStringLiteral("O"), ordem},
                          {QStringLiteral("C"), chaveDe(numero)},
                          {QStringLiteral("N"), numero}});
        s.execute();
    }

    // The schedule and its invoices as the schedule window hands them over.
    struct Schedule {
        std::unique_ptr<db::DataSet> escala;
        std::unique_ptr<db::DataSet> notas;
    };
    Schedule openSchedule() {
        Schedule s;
        s.escala = std::make_unique<db::DataSet>(m_conn.get());
        s.escala->setSql(QStringLiteral("SELECT * FROM escala_teste ORDER BY SEQUENCIA"));
        s.notas = std::make_unique<db::DataSet>(m_conn.get());
        s.notas->setSql(
            QStringLiteral("SELECT CHAVE_ACESSO, NUMERO_NOTA_FISCAL_PRODUTOR, SERIE FROM nota_teste "
                           "WHERE ID_ORDEM_COMPRA_GADO = :ID_ORDEM_COMPRA_GADO ORDER BY 2"));
        s.notas->setMaster(s.escala.get());
        s.escala->open();
        s.notas->open();
        return s;
    }
    std::unique_ptr<db::DataSet> openQuery(const QString& sql) {
        auto ds = std::make_unique<db::DataSet>(m_conn.get());
        ds->setSql(sql);
        ds->open();
        return ds;
    }

    void answerAuth(ScriptedService& s) { s.answer(kAuthPath, 200, R"({"token":"tok-123"})"); }
};

class EcoTraceSchedule : public EcoTraceFixture, public ::testing::WithParamInterface<bool> {};

} // namespace

// ---------------------------------------------------------------- credentials and resources

TEST_F(EcoTraceFixture, CredentialsSplitTheAddressAndKeepOnlyTheDigitsOfTheCnpj) {
    struct Case {
        const char16_t* url;
        const char16_t* host;
        const char16_t* porta;
    };
    const Case cases[] = {
        {u"https://eco.exemplo.com.br:8443", u"eco.exemplo.com.br", u"8443"},
        {u"http://10.0.0.5", u"10.0.0.5", u""},
        {u"https://eco.exemplo.com.br:8443/api/v1", u"eco.exemplo.com.br", u"8443/api/v"},
        {u"http://usuario:x@h", u"usuario", u"x@h"},
    };
    for (const Case& c : cases) {
        QString host, porta;
        TFMXAutenticacao::separarEndereco(QString::fromUtf16(c.url), host, porta);
        EXPECT_EQ(host, QString::fromUtf16(c.host)) << ss(QString::fromUtf16(c.url));
        EXPECT_EQ(porta, QString::fromUtf16(c.porta)) << ss(QString::fromUtf16(c.url));
    }

    addApi(1, QStringLiteral("EcoTrace"), QStringLiteral("https://eco.exemplo.com.br:8443"),
           QStringLiteral("eco@frigorifico.com.br"), QStringLiteral("segredo"));
    addApi(2, QStringLiteral("OUTRA"), QStringLiteral("http://outra:9000"), QStringLiteral("o@x"),
           QStringLiteral("p"));
    const TFMXAutenticacao porNome(QStringLiteral("Data_Base"), 0, QStringLiteral("ECOTRACE"), 1);
    EXPECT_EQ(porNome.CNPJ(), u"12345678000190");
    EXPECT_EQ(porNome.EMAIL(), u"eco@frigorifico.com.br");
    EXPECT_EQ(porNome.SENHA(), u"segredo");
    EXPECT_EQ(porNome.HOST(), u"eco.exemplo.com.br");
    EXPECT_EQ(porNome.PORTA(), u"8443");
    EXPECT_EQ(porNome.BASEURL(), u"https://eco.exemplo.com.br:8443");
    EXPECT_EQ(porNome.DBNAME(), u"Data_Base");

    // By id, the name no longer matters; on a connection the alias is forgotten.
    const TFMXAutenticacao porId(*m_conn, 2, QStringLiteral("ECOTRACE"), 1);
    EXPECT_EQ(porId.HOST(), u"outra");
    EXPECT_EQ(porId.PORTA(), u"9000");
    EXPECT_TRUE(porId.DBNAME().isEmpty());
    EXPECT_EQ(porId.SQLCONNECTION(), m_conn.get());
}

TEST_F(EcoTraceFixture, AnEmptyAddressIsRefusedOnTheAliasOnly) {
    addApi(1, QStringLiteral("ECOTRACE"), QStringLiteral("   "), QStringLiteral("e"), QStringLiteral("s"));
    try {
        TFMXAutenticacao a(QStringLiteral("Data_Base"), 0, QStringLiteral("ECOTRACE"), 1);
        FAIL() << "an empty address was accepted";
    } catch (const db::Error& e) {
        EXPECT_EQ(e.message(), u"Atenção! URL não informada na API ECOTRACE");
    }
    const TFMXAutenticacao naConexao(*m_conn, 0, QStringLiteral("ECOTRACE"), 1);
    EXPECT_TRUE(naConexao.HOST().trimmed().isEmpty());
    EXPECT_TRUE(naConexao.PORTA().isEmpty());

    EXPECT_THROW(TFMXAutenticacao(QStringLiteral("OutroBanco"), 0, QStringLiteral("ECOTRACE"), 1),
                 db::DatabaseError);
}

TEST_F(EcoTraceFixture, ResourcesAreFoundByTheApiNameOrIdAndRemembered) {
    addApi(1, QStringLiteral("ECOTRACE"), QStringLiteral("http://h:1"), QStringLiteral("e"),
           QStringLiteral("s"));
    addApi(2, QStringLiteral("ECOTRACE-HOMOLOGACAO"), QStringLiteral("http://h:2"), QStringLiteral("e"),
           QStringLiteral("s"));
    addResource(21, 1, QStringLiteral("EscalaAbate"), QStringLiteral("  http://h:1/escala  "));
    addResource(22, 2, QStringLiteral("EscalaAbate"), QStringLiteral("http://h:2/escala"));
    addResource(23, 1, QStringLiteral("ConsultaSequencial"), QStringLiteral("/consulta"));

    TFMXRecursosAPI porNome(QStringLiteral("Data_Base"), 0, QStringLiteral("ecotrace"));
    EXPECT_EQ(porNome.ULTIMOIDINTEGRACAO(), 0);
    EXPECT_EQ(porNome.EscalaAbate(), u"http://h:1/escala");
    EXPECT_EQ(porNome.ULTIMOIDINTEGRACAO(), 21);
    EXPECT_EQ(porNome.ConsultaSequencialIA(), u"/consulta");
    EXPECT_EQ(porNome.ULTIMOIDINTEGRACAO(), 23);

    TFMXRecursosAPI porId(*m_conn, 2, QStringLiteral("ECOTRACE"));
    EXPECT_EQ(porId.EscalaAbate(), u"http://h:2/escala");
    EXPECT_EQ(porId.ULTIMOIDINTEGRACAO(), 22);
    try {
        porId.CancelaPesoMorto();
        FAIL() << "a missing resource was accepted";
    } catch (const db::Error& e) {
        EXPECT_EQ(e.message(), u"CancelaPesoMorto , Recurso não encontrado/não cadastrado");
    }
    EXPECT_EQ(porId.ULTIMOIDINTEGRACAO(), 22);
}

// ---------------------------------------------------------------- rows to JSON

TEST_F(EcoTraceFixture, RowsBecomeJsonByTypeWithDefaultsForAbsentColumns) {
    using integrations::TJSONTipoCampo;
    m_conn->executeNative(QStringLiteral("INSERT INTO tipos_teste VALUES ('Açougue', 42, 12.5, "
                                         "julianday('2026-12-14 08:30:15.250') - 2415018.5, NULL)"));
    const auto ds = openQuery(QStringLiteral("SELECT TEXTO, INTEIRO, REAL_, DATA, VAZIO FROM tipos_teste"));
    const integrations::MapeamentoDados m{
        {QStringLiteral("TEXTO"), TJSONTipoCampo::tpString, QStringLiteral("s")},
        {QStringLiteral("INTEIRO"), TJSONTipoCampo::tpNumeric, QStringLiteral("n_int")},
        {QStringLiteral("REAL_"), TJSONTipoCampo::tpNumeric, QStringLiteral("n_real")},
        {QStringLiteral("REAL_"), TJSONTipoCampo::tpInteger, QStringLiteral("i")},
        {QStringLiteral("INTEIRO"), TJSONTipoCampo::tpBoolean, QStringLiteral("b")},
        {QStringLiteral("DATA"), TJSONTipoCampo::tpDate, QStringLiteral("d")},
        {QStringLiteral("DATA"), TJSONTipoCampo::tpDateTime, QStringLiteral("dt")},
        {QStringLiteral("VAZIO"), TJSONTipoCampo::tpDate, QStringLiteral("d_vazia")},
        {QStringLiteral("VAZIO"), TJSONTipoCampo::tpString, QStringLiteral("s_vazio")},
        {QStringLiteral("REAL_"), TJSONTipoCampo::tpMoney, QStringLiteral("dinheiro")},
        {QStringLiteral("NAO_EXISTE"), TJSONTipoCampo::tpString, QStringLiteral("x_s")},
        {QStringLiteral("NAO_EXISTE"), TJSONTipoCampo::tpBoolean, QStringLiteral("x_b")},
        {QStringLiteral("NAO_EXISTE"), TJSONTipoCampo::tpDate, QStringLiteral("x_d")},
        {QStringLiteral("NAO_EXISTE"), TJSONTipoCampo::tpDateTime, QStringLiteral("x_dt")},
        {QStringLiteral("NAO_EXISTE"), TJSONTipoCampo::tpNumeric, QStringLiteral("x_n")},
        {QStringLiteral(" "), TJSONTipoCampo::tpInteger, QStringLiteral("x_i")},
        {QStringLiteral("NAO_EXISTE"), TJSONTipoCampo::tpMoney, QStringLiteral("x_m")},
    };
    const Json o = integrations::linhaParaJSON(*ds, m);
    EXPECT_EQ(o.dump(),
              R"({"s":"Açougue","n_int":42,"n_real":12.5,"i":13,"b":true,"d":"2026-12-14",)"
              R"("dt":"2026-12-14T08:30:15.250","d_vazia":null,"s_vazio":"","x_s":"","x_b":false,"x_d":null,)"
              R"("x_dt":null,"x_n":0,"x_i":0})");
    // The writer of the service clients escapes what is not ASCII.
    EXPECT_TRUE(integrations::textoJSON(o).contains(QStringLiteral("A\\u00e7ougue")));
}

TEST(EcoTraceUnicode, EscapesOfTheWriterBecomeTheirCharactersAgain) {
    struct Case {
        const char16_t* in;
        const char16_t* out;
    };
    const Case cases[] = {
        {uR"({"n":"Jo\u00e3o Gon\u00e7alves"})", u"{\"n\":\"João Gonçalves\"}"},
        {uR"({"n":"\u20ac e \u00C7"})", u"{\"n\":\"€ e Ç\"}"},
        {uR"({"n":"\ud83d\ude00"})", u"{\"n\":\"😀\"}"},
        // Escapes that must stay for the text to remain the same JSON.
        {uR"({"n":"a\u0001b\u001fc"})", uR"({"n":"a\u0001b\u001fc"})"},
        {uR"({"n":"\u0022\u005c"})", uR"({"n":"\u0022\u005c"})"},
        {uR"({"n":"C:\\u00e7"})", uR"({"n":"C:\\u00e7"})"},
        {uR"({"n":"\\\u00e7"})", u"{\"n\":\"\\\\ç\"}"},
        {uR"({"n":"\ud83d"})", uR"({"n":"\ud83d"})"},
        {uR"({"n":"\u00zz"})", uR"({"n":"\u00zz"})"},
        {uR"(\)", uR"(\)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(integrations::reverterEscapesUnicode(QString::fromUtf16(c.in)), QString::fromUtf16(c.out))
            << ss(QString::fromUtf16(c.in));
}

// ---------------------------------------------------------------- the closed schedule

TEST_P(EcoTraceSchedule, TheClosedScheduleTravelsAsAnArrayOfLotsWithTheirInvoices) {
    ScriptedService service(GetParam());
    registerService(service);
    answerAuth(service);
    service.answer("/api/EscalaAbate", 200, kOk);
    insertLot(501, 1, QStringLiteral("Antônio Gonçalves"), db::Value(QDate(1970, 5, 2)));
    insertLot(502, 2, QStringLiteral("Maria Souza"), db::Value());
    insertInvoice(501, 10);
    insertInvoice(501, 11);
    Schedule s = openSchedule();

    auto eco = client();
    ASSERT_TRUE(eco->EscalaAbateEcotraceMETODO(*s.escala, *s.notas));

    const auto auth = service.requestsTo(kAuthPath);
    ASSERT_EQ(auth.size(), 1u);
    EXPECT_EQ(auth[0].method, "POST");
    EXPECT_EQ(auth[0].header("Cache-Control"), "no-cache");
    EXPECT_EQ(auth[0].header("Content-Type"), "application/json");
    EXPECT_EQ(Json::parse(auth[0].body).dump(),
              R"({"cnpj":"12345678000190","email":"eco@frigorifico.com.br","password":"s3nh@-forte"})");

    const auto sent = service.requestsTo("/api/EscalaAbate");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "POST");
    EXPECT_EQ(sent[0].header("x-access-token"), "tok-123");
    EXPECT_EQ(sent[0].header("Content-Type"), "application/json");
    EXPECT_EQ(sent[0].header("Cache-Control"), "no-cache");
    // The producer's name travels with its letters, not as escapes.
    EXPECT_NE(sent[0].body.find("Antônio Gonçalves"), std::string::npos) << sent[0].body;
    EXPECT_EQ(sent[0].body.find("\\u00"), std::string::npos) << sent[0].body;

    const Json lotes = Json::parse(sent[0].body);
    ASSERT_TRUE(lotes.is_array());
    ASSERT_EQ(lotes.size(), 2u);
    std::vector<std::string> keys;
    for (auto it = lotes[0].begin(); it != lotes[0].end(); ++it)
        keys.push_back(it.key());
    const std::vector<std::string> expected{"nr_op",
                                            "dt_abate",
                                            "cnpj_emp_destino",
                                            "faz_nome",
                                            "faz_num_car",
                                            "faz_num_incra",
                                            "faz_num_lar_lau",
                                            "faz_num_licenca_ambiental",
                                            "faz_num_licenca_operacao",
                                            "faz_num_nirf",
                                            "faz_num_sisbov",
                                            "faz_endereco",
                                            "faz_cidade",
                                            "faz_estado",
                                            "faz_cep",
                                            "nr_lote_abate",
                                            "nr_escala_abate",
                                            "nr_seq_abate",
                                            "nr_currais",
                                            "mercado",
                                            "qtde",
                                            "tipo_animal",
                                            "gtas",
                                            "prod_nome_razaosocial",
                                            "prod_cpf_cnpj",
                                            "prod_num_ie",
                                            "prod_rg",
                                            "prod_rg_orgaoemissor",
                                            "prod_dt_nascimento",
                                            "prod_endereco",
                                            "prod_cidade",
                                            "prod_estado",
                                            "prod_cep",
                                            "prod_email",
                                            "dt_alteracao_escala",
                                            "id_monitoramento",
                                            "notas_fiscais"};
    EXPECT_EQ(keys, expected);
    EXPECT_EQ(lotes[0]["dt_abate"], "2026-12-14");
    EXPECT_EQ(lotes[0]["nr_lote_abate"], "501-1");
    EXPECT_EQ(lotes[0]["nr_escala_abate"], "1");
    EXPECT_EQ(lotes[1]["nr_seq_abate"], "31");
    EXPECT_EQ(lotes[0]["qtde"], 30);
    EXPECT_EQ(lotes[0]["faz_num_sisbov"], "");
    EXPECT_EQ(lotes[0]["faz_num_incra"], "");
    EXPECT_EQ(lotes[0]["prod_dt_nascimento"], "1970-05-02");
    EXPECT_TRUE(lotes[1]["prod_dt_nascimento"].is_null());
    EXPECT_TRUE(lotes[0]["dt_alteracao_escala"].is_null());
    const Json notas{{{"chave", ss(chaveDe(10))}, {"numero", "10"}, {"serie", "1"}},
                     {{"chave", ss(chaveDe(11))}, {"numero", "11"}, {"serie", "1"}}};
    EXPECT_EQ(lotes[0]["notas_fiscais"], notas);
    EXPECT_EQ(lotes[1]["notas_fiscais"], Json::array());

    const auto log = logRows();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].situacao, u"Executada");
    EXPECT_EQ(log[0].mensagemRetorno, u"Recebido com sucesso");
    EXPECT_EQ(log[0].jsonRetorno, qs(kOk));
    EXPECT_EQ(log[0].jsonEnvio, qs(sent[0].body));
    EXPECT_EQ(log[0].identificador, u"Data da Escala: 14/12/2026");
    EXPECT_EQ(log[0].recurso, u"11");
    EXPECT_EQ(log[0].chave, u"11");
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d/\\d\\d/\\d{4}  \\d\\d:\\d\\d:\\d\\d$"))
                    .match(log[0].timestamp)
                    .hasMatch())
        << ss(log[0].timestamp);
    EXPECT_EQ(eco->MSGRetorno(), qs(kOk));
}

INSTANTIATE_TEST_SUITE_P(HttpAndHttps, EcoTraceSchedule, ::testing::Values(false, true),
                         [](const auto& info) {
                             return info.param ? std::string("https") : std::string("http");
                         });

TEST_F(EcoTraceFixture, AScheduleWithoutRowsSendsNothingAndLogsTheJsonProblem) {
    ScriptedService service(false);
    registerService(service);
    answerAuth(service);
    Schedule s = openSchedule();
    auto eco = client();
    EXPECT_FALSE(eco->EscalaAbateEcotraceMETODO(*s.escala, *s.notas));
    EXPECT_TRUE(service.requests().empty());
    const auto log = logRows();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].jsonEnvio, u"Problema com a geração do JSON em EscalaAbateEcotraceMETODO");
    EXPECT_EQ(log[0].jsonRetorno,
              u"{\"msg\":\"Não foi possível gerar o JSON em EscalaAbateEcotraceMETODO.\",\"success\":false}");
    EXPECT_EQ(log[0].mensagemRetorno, u"Não foi possível gerar o JSON em EscalaAbateEcotraceMETODO.");
    EXPECT_EQ(log[0].situacao, u"Falha na Execução");
}

TEST_F(EcoTraceFixture, AMissingResourceRaisesBeforeAnyRequest) {
    ScriptedService service(false);
    addApi(1, QStringLiteral("ECOTRACE"), qs(service.url("")), QStringLiteral("e"), QStringLiteral("s"));
    insertLot(501, 1, QStringLiteral("A"), db::Value());
    Schedule s = openSchedule();
    auto eco = client();
    try {
        eco->EscalaAbateEcotraceMETODO(*s.escala, *s.notas);
        FAIL() << "no error for a missing resource";
    } catch (const db::Error& e) {
        EXPECT_EQ(e.message(), u"EscalaAbate , Recurso não encontrado/não cadastrado");
    }
    EXPECT_TRUE(service.requests().empty());
    EXPECT_TRUE(logRows().empty());
}

TEST_F(EcoTraceFixture, AServiceThatIsDownFailsTheScheduleInSecondsAndLogsEachAttempt) {
    const int port = testing_support::closedPort();
    addApi(1, QStringLiteral("ECOTRACE"), QStringLiteral("http://127.0.0.1:%1").arg(port),
           QStringLiteral("e"), QStringLiteral("s"));
    addResource(11, 1, QStringLiteral("EscalaAbate"), QStringLiteral("http://127.0.0.1:%1/escala").arg(port));
    insertLot(501, 1, QStringLiteral("A"), db::Value());
    Schedule s = openSchedule();
    auto eco = client();
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(eco->EscalaAbateEcotraceMETODO(*s.escala, *s.notas));
    EXPECT_LT(t.elapsed(), 5000);
    const auto log = logRows();
    ASSERT_EQ(log.size(), 3u);
    for (const LogRow& r : log) {
        EXPECT_EQ(r.situacao, u"Falha na Execução");
        EXPECT_EQ(r.mensagemRetorno, u"Autenticação falhou: Socket Error - Servidor não Localizado");
        EXPECT_TRUE(r.jsonEnvio.startsWith(u"[{\"nr_op\""));
        EXPECT_EQ(Json::parse(ss(r.jsonRetorno))["success"], false);
    }
}

TEST_F(EcoTraceFixture, AServiceThatNeverAnswersIsGivenUpAfterThreeReadTimeouts) {
    ScriptedService service(false);
    registerService(service);
    service.answer(kAuthPath, Answer{200, "", true});
    insertLot(501, 1, QStringLiteral("A"), db::Value());
    Schedule s = openSchedule();
    auto eco = client();
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(eco->EscalaAbateEcotraceMETODO(*s.escala, *s.notas));
    EXPECT_LT(t.elapsed(), 8000);
    EXPECT_EQ(service.requestsTo(kAuthPath).size(), 3u);
    const auto log = logRows();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_TRUE(log[0].mensagemRetorno.startsWith(u"Autenticação falhou: Tempo esgotado"))
        << ss(log[0].mensagemRetorno);
}

TEST_F(EcoTraceFixture, EachAttemptAuthenticatesAgainAndAFailedSendIsLoggedWithTheScheduleText) {
    ScriptedService service(false);
    registerService(service);
    answerAuth(service);
    service.queue("/api/EscalaAbate", Answer{500, R"({"error":"Banco \"ECO\" indisponível","code":"E1"})"});
    service.queue("/api/EscalaAbate", Answer{400, R"({"code":"E42"})"});
    service.answer("/api/EscalaAbate", 200, kOk);
    insertLot(501, 1, QStringLiteral("A"), db::Value());
    Schedule s = openSchedule();
    auto eco = client();
    ASSERT_TRUE(eco->EscalaAbateEcotraceMETODO(*s.escala, *s.notas));
    EXPECT_EQ(service.requestsTo(kAuthPath).size(), 3u);
    const auto log = logRows();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].situacao, u"Falha na Execução");
    EXPECT_EQ(log[0].mensagemRetorno, kFalhaEscala + u'\r' + QStringLiteral("Banco \"ECO\" indisponível"));
    EXPECT_EQ(log[1].mensagemRetorno, kFalhaEscala + u'\r' + QStringLiteral("E42"));
    EXPECT_EQ(log[2].situacao, u"Executada");
}

// ---------------------------------------------------------------- log rules

TEST_F(EcoTraceFixture, TheLogKeepsWhatTheAnswerSaysAndNothingForAnswersWithoutItsMembers) {
    ScriptedService service(false);
    registerService(service);
    answerAuth(service);
    db::Statement ins = m_conn->prepareNative(QStringLiteral(
        "INSERT INTO peso_teste VALUES (julianday('2026-12-14') - 2415018.5, 7, 2, 251.5, '501-1')"));
    ins.execute();
    const auto pesos = openQuery(QStringLiteral("SELECT * FROM peso_teste"));

    struct Case {
        std::string answer;
        bool logged;
        const char16_t* situacao;
        const char16_t* mensagem;
        bool jsonKept;
    };
    const Case cases[] = {
        {R"({"success":true,"msg":"Peso atualizado"})", true, u"Executada", u"Peso atualizado", true},
        {"Peso atualizado, obrigado", true, u"Falha na Execução", u"Peso atualizado, obrigado", false},
        {R"({"success":false,"error":"Sequencial inexistente"})", true, u"Falha na Execução",
         u"Sequencial inexistente", true},
        {R"({"success":"","msg":"m"})", true, u"Falha na Execução", u"m", true},
        {R"({"success":1,"msg":{"id":3}})", true, u"Executada", u"{\"id\":3}", true},
        {R"(["success"])", true, u"Falha na Execução", u"[\"success\"]", false},
        {R"({"msg":"sem success"})", false, nullptr, nullptr, false},
        {R"({"success":true})", false, nullptr, nullptr, false},
        {"   ", false, nullptr, nullptr, false},
    };
    for (const Case& c : cases) {
        clearLog();
        service.answer("/api/AtualizaPeso", 200, c.answer);
        auto eco = client();
        EXPECT_TRUE(eco->AtualizaPesoEcotraceMETODO(*pesos)) << c.answer;
        const auto log = logRows();
        if (!c.logged) {
            EXPECT_TRUE(log.empty()) << c.answer;
            continue;
        }
        ASSERT_EQ(log.size(), 1u) << c.answer;
        EXPECT_EQ(log[0].situacao, QString::fromUtf16(c.situacao)) << c.answer;
        EXPECT_EQ(log[0].mensagemRetorno, QString::fromUtf16(c.mensagem)) << c.answer;
        EXPECT_EQ(log[0].jsonRetorno, c.jsonKept ? qs(c.answer) : QString()) << c.answer;
        EXPECT_EQ(
            log[0].jsonEnvio,
            u"{\"in_dt_abate\":\"2026-12-14\",\"in_nr_sequencial\":7,\"in_nr_banda\":2,\"in_peso\":251.5}");
        EXPECT_EQ(log[0].recurso, u"16");
    }
}

TEST_F(EcoTraceFixture, TheLogRowSurvivesTheCallersRollbackAndTheConnectionWayLogsTheSame) {
    ScriptedService service(false);
    registerService(service);
    answerAuth(service);
    service.answer("/api/EscalaAbate", 200, kOk);
    insertLot(501, 1, QStringLiteral("Antônio"), db::Value());
    Schedule s = openSchedule();

    m_conn->startTransaction();
    auto eco = client();
    ASSERT_TRUE(eco->EscalaAbateEcotraceMETODO(*s.escala, *s.notas));
    m_conn->rollback();

    auto viaConexao = std::make_unique<TFMXEcoTrace>(QString(), 0);
    viaConexao->SetSQLConexao(m_conn.get());
    viaConexao->SetCodigoEmpresaAutenticacao(1);
    viaConexao->SetIdentificador(QStringLiteral("Data da Escala: 14/12/2026"));
    ASSERT_TRUE(viaConexao->EscalaAbateEcotraceMETODO(*s.escala, *s.notas));

    const auto log = logRows();
    ASSERT_EQ(log.size(), 2u);
    for (const LogRow& r : log) {
        EXPECT_EQ(r.recurso, log[0].recurso);
        EXPECT_EQ(r.chave, log[0].chave);
        EXPECT_EQ(r.identificador, log[0].identificador);
        EXPECT_EQ(r.situacao, u"Executada");
        EXPECT_EQ(r.jsonEnvio, log[0].jsonEnvio);
        EXPECT_EQ(r.jsonRetorno, log[0].jsonRetorno);
        EXPECT_EQ(r.mensagemRetorno, log[0].mensagemRetorno);
    }
}

// ---------------------------------------------------------------- authentication

TEST_F(EcoTraceFixture, AuthenticationFailuresCarryTheServicesText) {
    ScriptedService service(false);
    registerService(service);
    struct Case {
        Answer answer;
        const char16_t* raised; // nullptr: the token below comes back
        const char* token;
    };
    const Case cases[] = {
        {{401, R"({"error":"Credenciais inválidas","message":"x"})"}, u"Credenciais inválidas", nullptr},
        {{403, R"({"message":"Conta bloqueada"})"}, u"Conta bloqueada", nullptr},
        {{500, "Erro interno"}, u"Autenticação falhou: Erro interno", nullptr},
        {{500, R"({"code":"E9"})"}, u"Autenticação falhou: {\"code\":\"E9\"}", nullptr},
        {{200, "não é JSON"}, u"Autenticação falhou: não é JSON", nullptr},
        {{200, ""}, nullptr, ""},
        {{200, R"({"outro":"x"})"}, nullptr, ""},
        {{200, R"({"token":"abc.def"})"}, nullptr, "abc.def"},
    };
    for (const Case& c : cases) {
        service.answer(kAuthPath, c.answer);
        auto eco = client();
        if (c.raised) {
            try {
                eco->AutenticacaoExceptionEcoTraceMETODO();
                ADD_FAILURE() << "nothing raised for " << c.answer.body;
            } catch (const db::Error& e) {
                EXPECT_EQ(e.message(), QString::fromUtf16(c.raised)) << c.answer.body;
            }
        } else {
            EXPECT_EQ(eco->AutenticacaoExceptionEcoTraceMETODO(), QString::fromLatin1(c.token))
                << c.answer.body;
        }
    }
    EXPECT_TRUE(logRows().empty());
}

TEST_F(EcoTraceFixture, TheDeadWeightCancellationLogsEachFailedAuthenticationAndTheMissingToken) {
    ScriptedService service(false);
    registerService(service);
    service.answer(kAuthPath, 401, R"({"error":"Credenciais inválidas"})");
    auto eco = client();
    EXPECT_FALSE(eco->CancelaPesoMortoEcotraceMETODO());
    EXPECT_TRUE(service.requestsTo("/api/CancelaPesoMorto").empty());
    auto log = logRows();
    ASSERT_EQ(log.size(), 4u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(log[i].jsonEnvio,
                  u"Não foi possível autenticar o serviço. Verifique as credenciais cadastradas. ");
        EXPECT_EQ(log[i].jsonRetorno, u"{\"msg\": \"Credenciais inválidas\", \"success\": false}");
        EXPECT_EQ(log[i].mensagemRetorno, u"Credenciais inválidas");
        EXPECT_EQ(log[i].recurso, u"18");
    }
    EXPECT_EQ(log[3].jsonEnvio, u"Problema com a geração do Token");
    EXPECT_EQ(log[3].mensagemRetorno, u"Credenciais inválidas");

    // With a token: one POST without a body; a failure reaches the caller.
    clearLog();
    answerAuth(service);
    service.answer("/api/CancelaPesoMorto", 200, kOk);
    EXPECT_TRUE(eco->CancelaPesoMortoEcotraceMETODO());
    const auto sent = service.requestsTo("/api/CancelaPesoMorto");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "POST");
    EXPECT_TRUE(sent[0].body.empty());
    EXPECT_EQ(sent[0].header("x-access-token"), "tok-123");
    service.answer("/api/CancelaPesoMorto", 409, R"({"message":"Peso já cancelado"})");
    try {
        eco->CancelaPesoMortoEcotraceMETODO();
        FAIL() << "the failure did not reach the caller";
    } catch (const db::Error& e) {
        EXPECT_EQ(e.message(), u"Peso já cancelado");
    }
    log = logRows();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].situacao, u"Executada");
    EXPECT_EQ(log[1].mensagemRetorno, u"Peso já cancelado");
}

// ---------------------------------------------------------------- the other operations

TEST_F(EcoTraceFixture, BarcodesAreRequestedPerCarcassAndStored) {
    ScriptedService service(false);
    registerService(service);
    answerAuth(service);
    m_conn->executeNative(QStringLiteral(
        "INSERT INTO carcaca_teste VALUES (9001, julianday('2026-12-14') - 2415018.5, 12, '501 & 1', 1);"
        "INSERT INTO carcaca_teste VALUES (9002, julianday('2026-12-14') - 2415018.5, 12, '501 & 1', 2);"));
    const Json codigo{{"cod_barra", "7891234567895"}, {"dt_abate", "2026-12-14T00:00:00"},
                      {"nr_sequencial", 12},          {"nr_lote_abate", "501-1"},
                      {"tipo_selo", "SIF"},           {"pesoVivo", 480.5},
                      {"pesoPagadoria", 250.25},      {"nr_lado", 1}};
    Json resposta{{"success", true}, {"msg", codigo.dump()}};
    service.answer("/api/SolicitaCodigoBarras", 200, resposta.dump());
    const auto carcacas = openQuery(QStringLiteral("SELECT * FROM carcaca_teste ORDER BY 1"));
    auto eco = client();
    ASSERT_TRUE(eco->SolicitaCodigoBarrasEcotraceMETODO(*carcacas));

    const auto sent = service.requestsTo("/api/SolicitaCodigoBarras");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].method, "GET");
    EXPECT_EQ(sent[0].target, "/api/"
                              "SolicitaCodigoBarras?in_dt_abate=2026-12-14&in_nr_sequencial=12&in_nr_lote_"
                              "abate=501%20%26%201&in_nr_lado=1");
    EXPECT_EQ(sent[0].header("x-access-token"), "tok-123");

    const db::QueryResult rows =
        m_conn->query(QStringLiteral("SELECT ID_CARCACA_PESAGEM, CODIGO_BARRA, TO_CHAR(DATA_ABATE, "
                                     "'DD/MM/YYYY') DATA, SEQUENCIAL, NUMERO_LOTE_ABATE, "
                                     "TIPO_SELO, PESO_VIVO, PESO_CARCACA, PESO_PAGADORIA, NUMERO_LADO FROM "
                                     "VORNA_PEC.CARCACA_PESAGEM_ECOTRACE "
                                     "ORDER BY 1"));
    ASSERT_EQ(rows.rows.size(), 2u);
    EXPECT_EQ(rows.value(1, QStringLiteral("ID_CARCACA_PESAGEM")).toInt(), 9002);
    EXPECT_EQ(rows.value(0, QStringLiteral("ID_CARCACA_PESAGEM")).toInt(), 9001);
    EXPECT_EQ(rows.value(0, QStringLiteral("CODIGO_BARRA")).toString(), u"7891234567895");
    EXPECT_EQ(rows.value(0, QStringLiteral("DATA")).toString(), u"14/12/2026");
    EXPECT_EQ(rows.value(0, QStringLiteral("TIPO_SELO")).toString(), u"SIF");
    EXPECT_DOUBLE_EQ(rows.value(0, QStringLiteral("PESO_VIVO")).toDouble(), 480.5);
    EXPECT_DOUBLE_EQ(rows.value(0, QStringLiteral("PESO_CARCACA")).toDouble(), 0.0);
    EXPECT_DOUBLE_EQ(rows.value(0, QStringLiteral("PESO_PAGADORIA")).toDouble(), 250.25);

    const auto log = logRows();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log[0].situacao, u"Executada");
    EXPECT_EQ(log[0].mensagemRetorno, u"Código Solicitado com Sucesso");
    EXPECT_EQ(log[0].identificador, u"Sequência: 12 Banda: 1 Lote: 501 & 1");
    EXPECT_TRUE(log[0].jsonEnvio.startsWith(u"in_dt_abate=2026-12-14&"));
}

TEST_F(EcoTraceFixture, ABarcodeThatCannotBeStoredIsRequestedAgain) {
    ScriptedService service(false);
    registerService(service);
    answerAuth(service);
    m_conn->executeNative(QStringLiteral(
        "INSERT INTO carcaca_teste VALUES (9001, julianday('2026-12-14') - 2415018.5, 12, '501-1', 1);"));
    service.queue(
        "/api/SolicitaCodigoBarras",
        Answer{200, R"({"success":true,"msg":"{\"cod_barra\":\"1\",\"dt_abate\":\"14-12-2026\"}"})"});
    service.answer(
        "/api/SolicitaCodigoBarras", 200,
        R"({"success":true,"msg":{"cod_barra":"2","dt_abate":"2026-12-14","nr_sequencial":12,)"
        R"("nr_lote_abate":"501-1","tipo_selo":"SIF","pesoVivo":1,"pesoCarcaca":2,"pesoPagadoria":3,"nr_lado":1}})");
    const auto carcacas = openQuery(QStringLiteral("SELECT * FROM carcaca_teste"));
    auto eco = client();
    ASSERT_TRUE(eco->SolicitaCodigoBarrasEcotraceMETODO(*carcacas));
    EXPECT_EQ(service.requestsTo("/api/SolicitaCodigoBarras").size(), 2u);
    EXPECT_EQ(m_conn->scalar(QStringLiteral("SELECT CODIGO_BARRA FROM VORNA_PEC.CARCACA_PESAGEM_ECOTRACE"))
                  .toString(),
              u"2");
    const auto log = logRows();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].situacao, u"Falha na Execução");
    EXPECT_TRUE(log[0].mensagemRetorno.contains(u"14-12-2026")) << ss(log[0].mensagemRetorno);
    EXPECT_EQ(log[1].mensagemRetorno, u"Código Solicitado com Sucesso");

    // Without the resource, the walk ends with one log row naming the routine.
    clearLog();
    registry().executeNative(QStringLiteral(
        "DELETE FROM \"vorna_mat.integracao_recurso\" WHERE nome_recurso = 'SolicitaCodigoBarras'"));
    EXPECT_FALSE(eco->SolicitaCodigoBarrasEcotraceMETODO(*carcacas));
    const auto semRecurso = logRows();
    ASSERT_EQ(semRecurso.size(), 1u);
    EXPECT_EQ(semRecurso[0].jsonEnvio,
              u"Ocorreu uma exceção na rotina de \"SolicitaCodigoBarrasEcotraceMETODO\". ");
    EXPECT_EQ(semRecurso[0].mensagemRetorno, u"SolicitaCodigoBarras , Recurso não encontrado/não cadastrado");
}

TEST_F(EcoTraceFixture, TheCorrelationRaisesAfterItsThirdFailureAndLogsAMissingRowAsAJsonProblem) {
    ScriptedService service(false);
    registerService(service);
    answerAuth(service);
    m_conn->executeNative(QStringLiteral(
        "CREATE TABLE correl_teste (data_abate DATE, st_forn_cpf_cnpj VARCHAR2(20), st_forn_ie VARCHAR2(20), "
        "forn_nfs VARCHAR2(100), nr_lote_abate VARCHAR2(30), nr_sequencial NUMBER(10), nr_sequencial_final "
        "NUMBER(10), "
        "id_escala_abate NUMBER(10));"
        "INSERT INTO correl_teste VALUES (julianday('2026-12-14') - 2415018.5, '123', 'ISENTO', '10,11', "
        "'501-1', 1, 30, 1);"));
    const auto dados = openQuery(QStringLiteral("SELECT * FROM correl_teste"));
    service.answer("/api/EnviaCorrelacionamentoAbate", 503, R"({"message":"Serviço em manutenção"})");
    auto eco = client();
    try {
        eco->EnviaCorrelacionamentoAbateEcotraceMETODO(*dados);
        FAIL() << "the third failure did not reach the caller";
    } catch (const db::Error& e) {
        EXPECT_EQ(e.message(), u"Serviço em manutenção");
    }
    const auto sent = service.requestsTo("/api/EnviaCorrelacionamentoAbate");
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(
        sent[0].body,
        R"({"v_dt_abate":"2026-12-14","v_forn_cpf_cnpj":"123","v_forn_ie":"ISENTO","v_forn_nfes":"10,11",)"
        R"("v_nr_lote_abate":"501-1","v_nr_sequencial":1,"v_nr_sequencial_final":30,"v_nr_escala_abate":1})");
    EXPECT_EQ(logRows().size(), 3u);

    clearLog();
    const auto vazio = openQuery(QStringLiteral("SELECT * FROM correl_teste WHERE 1 = 0"));
    EXPECT_FALSE(eco->EnviaCorrelacionamentoAbateEcotraceMETODO(*vazio));
    const auto log = logRows();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].jsonEnvio, u"Problema com a geração do JSON em EnviaCorrelacionamentoAbateMETODO");
    EXPECT_EQ(log[0].jsonRetorno, u"{\"msg\":\"Não foi possível gerar o JSON em "
                                  u"EnviaCorrelacionamentoAbateMETODO.\",\"success\":\"false\"}");
    EXPECT_EQ(log[0].situacao, u"Falha na Execução");
}

TEST_F(EcoTraceFixture, ClassificationSendsEachRowWithItsOwnAttempts) {
    ScriptedService service(false);
    registerService(service);
    answerAuth(service);
    m_conn->executeNative(QStringLiteral(
        "CREATE TABLE classif_teste (nr_sequencial NUMBER(10), nr_banda NUMBER(1), peso NUMBER(15,2), "
        "id_destino_mercado NUMBER(10), data_abate DATE, st_genero_animal VARCHAR2(1));"
        "INSERT INTO classif_teste VALUES (1, 1, 250.4, 3, julianday('2026-12-14') - 2415018.5, 'M');"
        "INSERT INTO classif_teste VALUES (2, 2, 248, 3, NULL, 'F');"));
    const auto dados = openQuery(QStringLiteral("SELECT * FROM classif_teste ORDER BY 1"));
    service.queue("/api/EnviaClassificacaoAbate", Answer{500, R"({"error":"tente de novo"})"});
    service.answer("/api/EnviaClassificacaoAbate", 200, kOk);
    auto eco = client();
    EXPECT_TRUE(eco->EnviaClassificaoAbateEcotraceMETODO(*dados));
    const auto sent = service.requestsTo("/api/EnviaClassificacaoAbate");
    ASSERT_EQ(sent.size(), 3u);
    const Json primeira = Json::parse(sent[0].body);
    EXPECT_EQ(primeira.size(), 23u);
    EXPECT_EQ(primeira["in_nr_sequencial"], 1);
    EXPECT_EQ(primeira["in_peso"], 250.4);
    EXPECT_EQ(primeira["in_id_destino_mercado"], 3);
    EXPECT_EQ(primeira["in_dt_abate"], "2026-12-14");
    EXPECT_EQ(primeira["in_id_acabamento"], 0);
    EXPECT_EQ(primeira["in_st_sisbov"], "");
    const Json segunda = Json::parse(sent[2].body);
    EXPECT_EQ(segunda["in_nr_sequencial"], 2);
    EXPECT_TRUE(segunda["in_dt_abate"].is_null());
    const auto log = logRows();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].mensagemRetorno, u"tente de novo");
}

TEST_F(EcoTraceFixture, WeightOperationsSendOneObjectAndLogAMissingRow) {
    ScriptedService service(false);
    registerService(service);
    answerAuth(service);
    for (const char* p : {"/api/AtualizaPesoResgate", "/api/CancelaPeso"})
        service.answer(p, 200, kOk);
    m_conn->executeNative(QStringLiteral(
        "INSERT INTO peso_teste VALUES (julianday('2026-12-14') - 2415018.5, 7, 2, 251.5, '501-1');"
        "INSERT INTO peso_teste VALUES (julianday('2026-12-14') - 2415018.5, 8, 1, 249, '501-1');"));
    auto eco = client();
    const auto pesos = openQuery(QStringLiteral("SELECT * FROM peso_teste ORDER BY SEQUENCIA"));
    EXPECT_TRUE(eco->AtualizaPesoResgateEcotraceMETODO(*pesos));
    EXPECT_EQ(
        service.requestsTo("/api/AtualizaPesoResgate").at(0).body,
        R"({"in_dt_abate":"2026-12-14","in_nr_sequencial":7,"in_nr_banda":2,"in_peso":251.5,"in_nr_lote_abate":"501-1"})");
    EXPECT_TRUE(eco->CancelaPesoEcotraceMETODO(*pesos));
    EXPECT_EQ(
        service.requestsTo("/api/CancelaPeso").at(0).body,
        R"({"in_dt_abate":"2026-12-14","in_nr_sequencial":8,"in_nr_banda":1,"in_nr_lote_abate":"501-1"})");

    clearLog();
    const auto vazio = openQuery(QStringLiteral("SELECT * FROM peso_teste WHERE 1 = 0"));
    EXPECT_FALSE(eco->AtualizaPesoEcotraceMETODO(*vazio));
    EXPECT_FALSE(eco->AtualizaPesoResgateEcotraceMETODO(*vazio));
    EXPECT_FALSE(eco->CancelaPesoEcotraceMETODO(*vazio));
    const auto log = logRows();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].jsonEnvio, u"Problema com a geração do JSON em AtualizaPesoResgateMETODO");
    EXPECT_EQ(log[1].jsonEnvio, u"Problema com a geração do JSON em AtualizaPesoResgateMETODO");
    EXPECT_EQ(log[2].jsonEnvio, u"Problema com a geração do JSON em CancelaPesoMETODO");
}

TEST_F(EcoTraceFixture, TheSequentialQueryUsesTheRestClientWithABearerToken) {
    ScriptedService service(false);
    registerService(service);
    service.answer("/auth/get-token", 200, R"({"token":"ia-777"})");
    service.answer("/api/ConsultaSequencial", 200, R"({"success":true,"msg":"Sequencial 12 encontrado"})");
    auto eco = client();
    QString retorno;
    ASSERT_TRUE(eco->ConsultaSequencialMETODO_IA(12, 2, QDate(2026, 12, 14), retorno));
    EXPECT_EQ(retorno, u"{\"success\":true,\"msg\":\"Sequencial 12 encontrado\"}");
    const auto auth = service.requestsTo("/auth/get-token");
    ASSERT_EQ(auth.size(), 1u);
    EXPECT_EQ(Json::parse(auth[0].body).dump(),
              R"({"email":"eco@frigorifico.com.br","password":"s3nh@-forte"})");
    const auto sent = service.requestsTo("/api/ConsultaSequencial");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].target, "/api/ConsultaSequencial?sequenceNr=12&sideNr=2&slaughterDt=2026-12-14");
    EXPECT_EQ(sent[0].header("Authorization"), "Bearer ia-777");

    struct Case {
        std::string authBody;
        int authStatus;
        Answer query;
        const char16_t* message;
    };
    const Case cases[] = {
        {R"({"token":"t"})",
         200,
         {404, R"({"message":"Sequencial não encontrado"})"},
         u"O Serviço (/api/ConsultaSequencial) falhou. Código: 404 Mensagem: Sequencial não encontrado"},
        {R"({"token":"t"})",
         200,
         {500, ""},
         u"O Serviço (/api/ConsultaSequencial) falhou. Código: 500 Mensagem: Erro desconhecido"},
        {R"({"message":"Senha expirada"})",
         401,
         {200, kOk},
         u"Autenticação falhou. Código: 401 Mensagem: Senha expirada"},
        {"", 401, {200, kOk}, u"Autenticação falhou. Código: 401 Mensagem:  Erro desconhecido"},
    };
    for (const Case& c : cases) {
        clearLog();
        service.answer("/auth/get-token", c.authStatus, c.authBody);
        service.answer("/api/ConsultaSequencial", c.query);
        retorno.clear();
        EXPECT_FALSE(eco->ConsultaSequencialMETODO_IA(12, 2, QDate(2026, 12, 14), retorno));
        EXPECT_TRUE(retorno.isEmpty());
        const auto log = logRows();
        ASSERT_EQ(log.size(), 3u);
        EXPECT_EQ(log[2].mensagemRetorno, QString::fromUtf16(c.message));
        EXPECT_EQ(log[2].jsonEnvio, u"sequenceNr=12&sideNr=2&slaughterDt=2026-12-14");
    }
}
