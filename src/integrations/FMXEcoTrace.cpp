#include "integrations/FMXEcoTrace.h"

#include "db/ConnectionRegistry.h"
#include "db/DataSet.h"
#include "db/IntegrationLog.h"
#include "integrations/DeDadosParaJSON.h"
#include "integrations/FMXAutenticacao.h"
#include "integrations/MapeamentoDadosParaJSON.h"
#include "services/Clock.h"

#include <QStringList>
#include <QUrl>
#include <nlohmann/json.hpp>

namespace integrations {

namespace {

using Json = nlohmann::ordered_json;

const QString kNomeAPI = QStringLiteral("ECOTRACE");
const QString kSocketError = QStringLiteral("Socket Error - Servidor não Localizado");
const QString kFalhaEscala = QStringLiteral("Não foi possível fechar a Escala de Abate porque houve falha na "
                                            "comunicação! Por favor, contacte o Setor de TI!");
constexpr int kTentativas = 3;
constexpr int kTempoConexaoMs = 1000;
constexpr int kTempoLeituraMs = 1000;

std::string utf8(const QString& s) {
    const QByteArray b = s.toUtf8();
    return std::string(b.constData(), size_t(b.size()));
}

QString deUtf8(const std::string& s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

Json lerJson(const QString& texto) {
    return Json::parse(utf8(texto), nullptr, false);
}

// The text of a member: a string as it is, null as nothing, anything else as JSON.
QString textoDe(const Json& v) {
    if (v.is_string()) return deUtf8(v.get<std::string>());
    if (v.is_null()) return {};
    return deUtf8(v.dump(-1, ' ', false, Json::error_handler_t::replace));
}

QString mensagemDe(const std::exception& e) {
    if (const auto* erro = dynamic_cast<const db::Error*>(&e)) return erro->message();
    return QString::fromUtf8(e.what());
}

// A failure where no answer came: the service is not there at all, or something else.
QString textoFalhaTransporte(const HttpError& e) {
    using K = HttpError::Kind;
    if (e.kind() == K::Refused || e.kind() == K::UnknownHost || e.kind() == K::ConnectFailed ||
        e.message().contains(QStringLiteral("SOCKET ERROR"), Qt::CaseInsensitive))
        return kSocketError;
    return e.message();
}

QString juntarEndereco(const QString& base, const QString& recurso) {
    if (recurso.isEmpty()) return base;
    QString b = base;
    while (b.endsWith(u'/'))
        b.chop(1);
    QString r = recurso;
    while (r.startsWith(u'/'))
        r.remove(0, 1);
    return b + u'/' + r;
}

// The "message" member of an answer of the REST client; the answer itself when it is not
// a JSON object.
QString membroMessage(const QString& resposta) {
    const Json j = lerJson(resposta);
    if (j.is_discarded() || !j.is_object()) return truncatedText(resposta, kMaxErrorTextChars);
    return j.contains("message") ? truncatedText(textoDe(j["message"]), kMaxErrorTextChars) : QString();
}

db::Value valorDe(const Json& v) {
    if (v.is_null()) return {};
    if (v.is_boolean()) return db::Value(v.get<bool>() ? 1 : 0);
    if (v.is_number_integer()) return db::Value(int64_t(v.get<int64_t>()));
    if (v.is_number_unsigned()) return db::Value(double(v.get<uint64_t>()));
    if (v.is_number()) return db::Value(v.get<double>());
    return db::Value(textoDe(v));
}

// The value of a member as plain text in a query string.
QString textoParaConsulta(const Json& v) {
    return QString::fromLatin1(QUrl::toPercentEncoding(textoDe(v)));
}

QString objetoDaLinhaAtual(db::DataSet& dados, const MapeamentoDados& mapeamento) {
    if (!dados.active() || dados.isEmpty())
        throw db::ValidationError(QStringLiteral("Nenhum registro para enviar."));
    return textoJSON(linhaParaJSON(dados, mapeamento));
}

} // namespace

// ---------------------------------------------------------------- answer readers

namespace ecotrace {

std::optional<RegistroLog> lerRespostaParaLog(const QString& resposta, bool codigoBarras) {
    if (resposta.trimmed().isEmpty()) return std::nullopt;
    RegistroLog r;
    QString sucesso;
    const Json j = lerJson(resposta);
    if (!j.is_discarded() && j.is_object()) {
        if (!j.contains("success")) return std::nullopt;
        if (j.contains("msg"))
            r.mensagemRetorno = textoDe(j["msg"]);
        else if (j.contains("error"))
            r.mensagemRetorno = textoDe(j["error"]);
        else
            return std::nullopt;
        sucesso = textoDe(j["success"]);
        if (sucesso.isEmpty()) sucesso = QStringLiteral("false");
        r.jsonRetorno = resposta;
    } else {
        r.mensagemRetorno = resposta;
        sucesso = QStringLiteral("false");
    }
    namespace il = db::integration_log;
    r.situacao = (sucesso != u"false" ? il::kExecutada : il::kFalhaNaExecucao).toString();
    if (codigoBarras && r.situacao == il::kExecutada)
        r.mensagemRetorno = QStringLiteral("Código Solicitado com Sucesso");
    return r;
}

QString textoErroResposta(const QString& resposta, bool comCode) {
    const Json j = lerJson(resposta);
    if (j.is_discarded() || !j.is_object()) return resposta;
    if (j.contains("error")) return textoDe(j["error"]);
    if (j.contains("message")) return textoDe(j["message"]);
    if (comCode && j.contains("code")) return textoDe(j["code"]);
    return resposta;
}

QString lerToken(const QString& resposta) {
    const Json j = lerJson(resposta);
    if (j.is_discarded() || !j.is_object())
        throw db::Error(QStringLiteral("Autenticação falhou: ") + resposta);
    return j.contains("token") ? textoDe(j["token"]) : QString();
}

CodigoBarras lerCodigoBarras(const QString& resposta) {
    const Json j = lerJson(resposta);
    if (j.is_discarded() || !j.is_object() || !j.contains("msg"))
        throw db::Error(QStringLiteral("Resposta do código de barras sem o membro \"msg\": ") + resposta);
    Json dados = j["msg"];
    if (dados.is_string()) dados = Json::parse(dados.get<std::string>(), nullptr, false);
    if (dados.is_discarded() || !dados.is_object())
        throw db::Error(
            QStringLiteral("O membro \"msg\" da resposta do código de barras não é um objeto JSON: ") +
            textoDe(j["msg"]));
    const auto membro = [&dados](const char* nome) -> const Json& {
        if (!dados.contains(nome))
            throw db::Error(QStringLiteral("Resposta do código de barras sem o membro \"%1\".")
                                .arg(QString::fromLatin1(nome)));
        return dados[nome];
    };
    CodigoBarras c;
    c.codigoBarra = textoDe(membro("cod_barra"));
    const QString dtAbate = textoDe(membro("dt_abate"));
    c.dataAbate = QDate::fromString(dtAbate.section(u'T', 0, 0).trimmed(), QStringLiteral("yyyy-MM-dd"));
    if (!c.dataAbate.isValid())
        throw db::Error(
            QStringLiteral("Data de abate inválida na resposta do código de barras: \"%1\".").arg(dtAbate));
    c.sequencial = valorDe(membro("nr_sequencial"));
    c.numeroLoteAbate = valorDe(membro("nr_lote_abate"));
    c.tipoSelo = valorDe(membro("tipo_selo"));
    c.pesoVivo = valorDe(membro("pesoVivo"));
    c.pesoCarcaca = dados.contains("pesoCarcaca") ? valorDe(dados["pesoCarcaca"]) : db::Value(0);
    c.pesoPagadoria = valorDe(membro("pesoPagadoria"));
    c.numeroLado = valorDe(membro("nr_lado"));
    return c;
}

QString respostaFalha(const QString& texto) {
    Json j = Json::object();
    j["msg"] = utf8(texto);
    j["success"] = false;
    return deUtf8(j.dump(-1, ' ', false, Json::error_handler_t::replace));
}

} // namespace ecotrace

// ---------------------------------------------------------------- client

TFMXEcoTrace::TFMXEcoTrace(const QString& ABaseURL, int APorta) {
    (void)ABaseURL;
    (void)APorta;
}

TFMXEcoTrace::~TFMXEcoTrace() = default;

void TFMXEcoTrace::SetDataBaseNameLog(const QString& alias) {
    if (!FIsDBX && alias == FDataBaseNameLog && FRecursoAPI) return;
    FDataBaseNameLog = alias;
    FSQLConnection = nullptr;
    FIsDBX = false;
    recriarRecursos();
}

void TFMXEcoTrace::SetSQLConexao(db::Connection* conexao) {
    if (FIsDBX && conexao == FSQLConnection && FRecursoAPI) return;
    FSQLConnection = conexao;
    FIsDBX = conexao != nullptr;
    FDataBaseNameLog.clear();
    FRecursoAPI.reset();
    if (FIsDBX) recriarRecursos();
}

void TFMXEcoTrace::SetIdApiIntegracao(int id) {
    FIdApiIntegracao = id;
    if (FRecursoAPI) recriarRecursos();
}

void TFMXEcoTrace::recriarRecursos() {
    FRecursoAPI = FIsDBX ? std::make_unique<TFMXRecursosAPI>(*FSQLConnection, FIdApiIntegracao, kNomeAPI)
                         : std::make_unique<TFMXRecursosAPI>(FDataBaseNameLog, FIdApiIntegracao, kNomeAPI);
}

TFMXRecursosAPI& TFMXEcoTrace::recursos() {
    if (!FRecursoAPI) recriarRecursos();
    return *FRecursoAPI;
}

db::Connection& TFMXEcoTrace::conexao() const {
    return FIsDBX ? *FSQLConnection : db::connection(FDataBaseNameLog);
}

namespace {

std::unique_ptr<TFMXAutenticacao> lerCredenciais(db::Connection* conexao, const QString& alias, int idApi,
                                                 int empresa) {
    if (conexao) return std::make_unique<TFMXAutenticacao>(*conexao, idApi, kNomeAPI, empresa);
    return std::make_unique<TFMXAutenticacao>(alias, idApi, kNomeAPI, empresa);
}

} // namespace

// ---------------------------------------------------------------- authentication

QString TFMXEcoTrace::AutenticacaoExceptionEcoTraceMETODO() {
    const auto cred =
        lerCredenciais(FIsDBX ? FSQLConnection : nullptr, FDataBaseNameLog, 0, FCodigoEmpresaAutenticacao);
    Json corpo = Json::object();
    corpo["cnpj"] = utf8(cred->CNPJ());
    corpo["email"] = utf8(cred->EMAIL());
    corpo["password"] = utf8(cred->SENHA());

    HttpRequest req;
    req.method = QByteArrayLiteral("POST");
    req.url = juntarEndereco(cred->BASEURL(), QStringLiteral("/Ecotrace/Autenticacao"));
    req.setHeader(QByteArrayLiteral("Cache-Control"), QByteArrayLiteral("no-cache"));
    req.setHeader(QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json"));
    req.setTextBody(textoJSON(corpo));
    req.connectTimeoutMs = kTempoConexaoMs;
    req.readTimeoutMs = kTempoLeituraMs;

    HttpResponse resp;
    try {
        resp = FRestClient.send(req);
    } catch (const HttpError& e) {
        if (e.kind() != HttpError::Kind::Protocol)
            throw db::Error(QStringLiteral("Autenticação falhou: ") + textoFalhaTransporte(e));
        const QString corpoErro = truncatedText(e.bodyText(), kMaxErrorTextChars);
        const Json j = lerJson(corpoErro);
        if (!j.is_discarded() && j.is_object()) {
            if (j.contains("error")) throw db::Error(textoDe(j["error"]));
            if (j.contains("message")) throw db::Error(textoDe(j["message"]));
        }
        throw db::Error(QStringLiteral("Autenticação falhou: ") + corpoErro);
    }
    const QString resposta = resp.text();
    if (resposta.trimmed().isEmpty()) return {};
    return ecotrace::lerToken(resposta);
}

QString TFMXEcoTrace::AutenticacaoEcoTraceMETODO() {
    FMSGRetorno.clear();
    for (int tentativa = 1; tentativa <= kTentativas; ++tentativa) {
        try {
            return AutenticacaoExceptionEcoTraceMETODO();
        } catch (const std::exception& e) {
            Json msg = utf8(mensagemDe(e));
            FMSGRetorno = QStringLiteral("{\"msg\": %1, \"success\": false}")
                              .arg(deUtf8(msg.dump(-1, ' ', false, Json::error_handler_t::replace)));
            gravarLog(QStringLiteral(
                          "Não foi possível autenticar o serviço. Verifique as credenciais cadastradas. "),
                      FMSGRetorno);
        }
    }
    return {};
}

QString TFMXEcoTrace::AutenticacaoExceptionEcoTraceMETODO_IA() {
    const auto cred = lerCredenciais(FIsDBX ? FSQLConnection : nullptr, FDataBaseNameLog, FIdApiIntegracao,
                                     FCodigoEmpresaAutenticacao);
    Json corpo = Json::object();
    corpo["email"] = utf8(cred->EMAIL());
    corpo["password"] = utf8(cred->SENHA());

    HttpRequest req;
    req.method = QByteArrayLiteral("POST");
    req.url = juntarEndereco(cred->BASEURL(), QStringLiteral("/auth/get-token"));
    req.setHeader(QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json"));
    req.setTextBody(textoJSON(corpo));
    const HttpResponse resp = RESTClient.perform(req);
    const QString resposta = resp.text();
    if (resp.status != 200) {
        if (resposta.trimmed().isEmpty())
            throw db::Error(QStringLiteral("Autenticação falhou. Código: %1 Mensagem:  Erro desconhecido")
                                .arg(resp.status));
        throw db::Error(QStringLiteral("Autenticação falhou. Código: %1 Mensagem: ").arg(resp.status) +
                        membroMessage(resposta));
    }
    return ecotrace::lerToken(resposta);
}

// ---------------------------------------------------------------- sending and logging

void TFMXEcoTrace::enviar(const QByteArray& metodo, const QString& token, const QString& texto,
                          bool comCorpo) {
    HttpRequest req;
    req.method = metodo;
    req.url = metodo == "GET" ? FServico + u'?' + texto : FServico;
    req.setHeader(QByteArrayLiteral("Cache-Control"), QByteArrayLiteral("no-cache"));
    req.setHeader(QByteArrayLiteral("Content-type"), QByteArrayLiteral("application/json"));
    req.setHeader(QByteArrayLiteral("x-access-token"), token.toUtf8());
    if (metodo != "GET" && comCorpo) req.setTextBody(texto);
    req.connectTimeoutMs = kTempoConexaoMs;
    req.readTimeoutMs = kTempoLeituraMs;
    try {
        FMSGRetorno = FRestClient.send(req).text();
    } catch (const HttpError& e) {
        QString erro =
            e.kind() == HttpError::Kind::Protocol
                ? truncatedText(ecotrace::textoErroResposta(e.bodyText(), true), kMaxErrorTextChars)
                : textoFalhaTransporte(e);
        if (FIntegracao == TIntegracao::tiEscalaAbate) erro = kFalhaEscala + u'\r' + erro;
        throw db::Error(erro);
    }
}

void TFMXEcoTrace::enviarREST(const QByteArray& metodo, const QString& token, const QString& texto) {
    const auto cred = lerCredenciais(FIsDBX ? FSQLConnection : nullptr, FDataBaseNameLog, FIdApiIntegracao,
                                     FCodigoEmpresaAutenticacao);
    HttpRequest req;
    req.method = metodo;
    req.url = juntarEndereco(cred->BASEURL(), FServico);
    if (metodo == "GET") {
        req.url += u'?' + texto;
    } else {
        req.setHeader(QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json"));
        req.setTextBody(texto);
    }
    req.setHeader(QByteArrayLiteral("Authorization"), QByteArrayLiteral("Bearer ") + token.toUtf8());
    const HttpResponse resp = RESTClient.perform(req);
    FMSGRetorno = resp.text();
    if (resp.status != 200) {
        const QString mensagem = FMSGRetorno.trimmed().isEmpty() ? QStringLiteral("Erro desconhecido")
                                                                 : membroMessage(FMSGRetorno);
        throw db::Error(QStringLiteral("O Serviço (") + FServico +
                        QStringLiteral(") falhou. Código: %1 Mensagem: ").arg(resp.status) + mensagem);
    }
}

void TFMXEcoTrace::gravarLog(const QString& enviado, const QString& resposta) {
    try {
        const auto registro = ecotrace::lerRespostaParaLog(resposta, FisMSGCodigoBarras);
        if (!registro) return;
        const QString identificador = FIntegracao == TIntegracao::tiCodigoDeBarra
                                          ? FSeqCodBarras + FBandaCodBarras + FLoteCodBarras
                                          : FIdentificador;
        const db::Value idRecurso(FRecursoAPI ? FRecursoAPI->ULTIMOIDINTEGRACAO() : int64_t(0));
        const QStringList sql{
            QStringLiteral("begin "),
            QStringLiteral("  vorna_mat.pkg_integracao_log.inserir_log_ecotrace(:id_integracao_recurso, "),
            QStringLiteral("                                                    :datahora, "),
            QStringLiteral("                                                    :identificador, "),
            QStringLiteral("                                                    :chave, "),
            QStringLiteral("                                                    :situacao, "),
            QStringLiteral("                                                    :json_envio, "),
            QStringLiteral("                                                    :json_retorno, "),
            QStringLiteral("                                                    :mensagem_retorno);"),
            QStringLiteral("end;"),
        };
        db::Params p{
            {QStringLiteral("id_integracao_recurso"), idRecurso},
            {QStringLiteral("datahora"),
             vorna::clock().now().toString(QStringLiteral("dd/MM/yyyy  hh:mm:ss"))},
            {QStringLiteral("identificador"), identificador},
            {QStringLiteral("chave"), idRecurso},
            {QStringLiteral("situacao"), registro->situacao},
            {QStringLiteral("json_envio"), enviado},
            {QStringLiteral("json_retorno"), truncatedText(registro->jsonRetorno, kMaxLoggedChars)},
            {QStringLiteral("mensagem_retorno"), truncatedText(registro->mensagemRetorno, kMaxLoggedChars)},
        };
        conexao().execute(sql.join(u'\n'), p);
    } catch (...) {
        // A call that went out is not undone because its log row could not be written.
    }
}

void TFMXEcoTrace::logFalha(const QString& enviado, const QString& falha) {
    FMSGRetorno = ecotrace::respostaFalha(falha);
    gravarLog(enviado, FMSGRetorno);
}

void TFMXEcoTrace::logProblemaJSON(const QString& nomeMetodo, bool sucessoComoTexto) {
    Json resposta = Json::object();
    resposta["msg"] = utf8(QStringLiteral("Não foi possível gerar o JSON em ") + nomeMetodo + u'.');
    if (sucessoComoTexto)
        resposta["success"] = "false";
    else
        resposta["success"] = false;
    FMSGRetorno = deUtf8(resposta.dump(-1, ' ', false, Json::error_handler_t::replace));
    gravarLog(QStringLiteral("Problema com a geração do JSON em ") + nomeMetodo, FMSGRetorno);
}

bool TFMXEcoTrace::enviarComTentativas(const QString& texto, bool levantarNaUltima) {
    FJSONEnvio = texto;
    for (int tentativa = 1; tentativa <= kTentativas; ++tentativa) {
        try {
            const QString token = AutenticacaoExceptionEcoTraceMETODO();
            enviar(QByteArrayLiteral("POST"), token, texto);
            gravarLog(texto, FMSGRetorno);
            return true;
        } catch (const std::exception& e) {
            logFalha(texto, mensagemDe(e));
            if (levantarNaUltima && tentativa == kTentativas) throw;
        }
    }
    return false;
}

void TFMXEcoTrace::gravarCodigoBarras(const db::Value& idCarcacaPesagem, const QString& resposta) {
    const ecotrace::CodigoBarras c = ecotrace::lerCodigoBarras(resposta);
    const QStringList sql{
        QStringLiteral("INSERT INTO VORNA_PEC.CARCACA_PESAGEM_ECOTRACE"),
        QStringLiteral("  (ID_CARCACA_PESAGEM, CODIGO_BARRA, DATA_ABATE, SEQUENCIAL, NUMERO_LOTE_ABATE,"),
        QStringLiteral("   TIPO_SELO, PESO_VIVO, PESO_CARCACA, PESO_PAGADORIA, NUMERO_LADO)"),
        QStringLiteral("VALUES"),
        QStringLiteral(
            "  (:ID_CARCACA_PESAGEM, :CODIGO_BARRA, :DATA_ABATE, :SEQUENCIAL, :NUMERO_LOTE_ABATE,"),
        QStringLiteral("   :TIPO_SELO, :PESO_VIVO, :PESO_CARCACA, :PESO_PAGADORIA, :NUMERO_LADO)"),
    };
    conexao().execute(sql.join(u'\n'), db::Params{
                                           {QStringLiteral("ID_CARCACA_PESAGEM"), idCarcacaPesagem},
                                           {QStringLiteral("CODIGO_BARRA"), c.codigoBarra},
                                           {QStringLiteral("DATA_ABATE"), db::Value(c.dataAbate)},
                                           {QStringLiteral("SEQUENCIAL"), c.sequencial},
                                           {QStringLiteral("NUMERO_LOTE_ABATE"), c.numeroLoteAbate},
                                           {QStringLiteral("TIPO_SELO"), c.tipoSelo},
                                           {QStringLiteral("PESO_VIVO"), c.pesoVivo},
                                           {QStringLiteral("PESO_CARCACA"), c.pesoCarcaca},
                                           {QStringLiteral("PESO_PAGADORIA"), c.pesoPagadoria},
                                           {QStringLiteral("NUMERO_LADO"), c.numeroLado},
                                       });
}

// ---------------------------------------------------------------- operations

bool TFMXEcoTrace::EscalaAbateEcotraceMETODO(db::DataSet& escala, db::DataSet& notas) {
    FIntegracao = TIntegracao::tiEscalaAbate;
    FServico = recursos().EscalaAbate();

    QString texto;
    int linhas = 0;
    try {
        QStringList lotes;
        if (escala.active()) {
            for (escala.first(); !escala.eof(); escala.next()) {
                const Json notasFiscais = linhasParaJSON(notas, MapeamentoNotasFiscaisProdutor());
                Json lote = linhaParaJSON(escala, MapeamentoEscalaAbate());
                lote["notas_fiscais"] = notasFiscais;
                lotes << textoJSON(lote);
                ++linhas;
            }
        }
        texto = lotes.join(u',').trimmed();
        if (texto.endsWith(u',')) texto.chop(1);
        if (linhas > 0) texto = u'[' + reverterEscapesUnicode(texto) + u']';
    } catch (const std::exception&) {
        linhas = 0;
    }
    if (linhas == 0) {
        logProblemaJSON(QStringLiteral("EscalaAbateEcotraceMETODO"));
        return false;
    }
    return enviarComTentativas(texto);
}

bool TFMXEcoTrace::SolicitaCodigoBarrasEcotraceMETODO(db::DataSet& carcacas) {
    FIntegracao = TIntegracao::tiCodigoDeBarra;
    bool algumaLinha = false;
    try {
        FServico = recursos().SolicitaCodigoBarras();
        if (!carcacas.active()) return false;
        for (carcacas.first(); !carcacas.eof(); carcacas.next()) {
            const Json objeto = linhaParaJSON(carcacas, MapeamentoCodigoBarras());
            const QString consulta =
                QStringLiteral("in_dt_abate=") + textoParaConsulta(objeto["in_dt_abate"]) +
                QStringLiteral("&in_nr_sequencial=") + textoParaConsulta(objeto["in_nr_sequencial"]) +
                QStringLiteral("&in_nr_lote_abate=") + textoParaConsulta(objeto["in_nr_lote_abate"]) +
                QStringLiteral("&in_nr_lado=") + textoParaConsulta(objeto["in_nr_lado"]);
            FSeqCodBarras = QStringLiteral("Sequência: ") + textoDe(objeto["in_nr_sequencial"]);
            FLoteCodBarras = QStringLiteral(" Lote: ") + textoDe(objeto["in_nr_lote_abate"]);
            FBandaCodBarras = QStringLiteral(" Banda: ") + textoDe(objeto["in_nr_lado"]);
            const db::Value idCarcaca = carcacas.value(QStringLiteral("ID_CARCACA_PESAGEM"));
            FJSONEnvio = consulta;

            for (int tentativa = 1; tentativa <= kTentativas; ++tentativa) {
                try {
                    const QString token = AutenticacaoExceptionEcoTraceMETODO();
                    enviar(QByteArrayLiteral("GET"), token, consulta);
                    gravarCodigoBarras(idCarcaca, FMSGRetorno);
                    FisMSGCodigoBarras = true;
                    gravarLog(consulta, FMSGRetorno);
                    FisMSGCodigoBarras = false;
                    algumaLinha = true;
                    break;
                } catch (const std::exception& e) {
                    FisMSGCodigoBarras = false;
                    logFalha(consulta, mensagemDe(e));
                }
            }
        }
    } catch (const std::exception& e) {
        logFalha(QStringLiteral("Ocorreu uma exceção na rotina de \"SolicitaCodigoBarrasEcotraceMETODO\". "),
                 mensagemDe(e));
    }
    return algumaLinha;
}

bool TFMXEcoTrace::EnviaCorrelacionamentoAbateEcotraceMETODO(db::DataSet& dados) {
    FIntegracao = TIntegracao::tiCorrelacionamento;
    QString texto;
    try {
        FServico = recursos().EnviaCorrelacionamentoAbate();
        texto = objetoDaLinhaAtual(dados, MapeamentoCorrelacionamentoAbate());
    } catch (const std::exception&) {
        logProblemaJSON(QStringLiteral("EnviaCorrelacionamentoAbateMETODO"), true);
        return false;
    }
    return enviarComTentativas(texto, true);
}

bool TFMXEcoTrace::EnviaClassificaoAbateEcotraceMETODO(db::DataSet& dados) {
    FIntegracao = TIntegracao::tiClassificacaoAbate;
    FServico = recursos().EnviaClassificacaoAbate();
    if (!dados.active()) return false;
    bool todas = true;
    int enviadas = 0;
    for (dados.first(); !dados.eof(); dados.next()) {
        QString texto;
        try {
            texto = textoJSON(linhaParaJSON(dados, MapeamentoClassificacaoAbate())).trimmed();
        } catch (const std::exception&) {
            texto.clear();
        }
        if (texto.isEmpty() || texto == u"[]") {
            logProblemaJSON(QStringLiteral("EnviaClassificacaoAbateMETODO"));
            todas = false;
            continue;
        }
        if (enviarComTentativas(texto))
            ++enviadas;
        else
            todas = false;
    }
    return todas && enviadas > 0;
}

bool TFMXEcoTrace::AtualizaPesoResgateEcotraceMETODO(db::DataSet& dados) {
    FIntegracao = TIntegracao::tiPesoResgate;
    FServico = recursos().AtualizaPesoResgate();
    QString texto;
    try {
        texto = objetoDaLinhaAtual(dados, MapeamentoPesoResgate());
    } catch (const std::exception&) {
        logProblemaJSON(QStringLiteral("AtualizaPesoResgateMETODO"));
        return false;
    }
    return enviarComTentativas(texto);
}

bool TFMXEcoTrace::AtualizaPesoEcotraceMETODO(db::DataSet& dados) {
    FIntegracao = TIntegracao::tiAtualizaPeso;
    FServico = recursos().AtualizaPeso();
    QString texto;
    try {
        texto = objetoDaLinhaAtual(dados, MapeamentoAtualizaPeso());
    } catch (const std::exception&) {
        logProblemaJSON(QStringLiteral("AtualizaPesoResgateMETODO"));
        return false;
    }
    return enviarComTentativas(texto);
}

bool TFMXEcoTrace::CancelaPesoEcotraceMETODO(db::DataSet& dados) {
    FIntegracao = TIntegracao::tiCancelaPeso;
    FServico = recursos().CancelaPeso();
    QString texto;
    try {
        if (!dados.active() || dados.isEmpty())
            throw db::ValidationError(QStringLiteral("Nenhum registro para enviar."));
        for (dados.first(); !dados.eof(); dados.next())
            texto = textoJSON(linhaParaJSON(dados, MapeamentoCancelaPeso()));
    } catch (const std::exception&) {
        logProblemaJSON(QStringLiteral("CancelaPesoMETODO"));
        return false;
    }
    return enviarComTentativas(texto);
}

bool TFMXEcoTrace::CancelaPesoMortoEcotraceMETODO() {
    FIntegracao = TIntegracao::tiCancelaPesoMorto;
    FServico = recursos().CancelaPesoMorto();
    const QString token = AutenticacaoEcoTraceMETODO();
    if (token.isEmpty()) {
        gravarLog(QStringLiteral("Problema com a geração do Token"), FMSGRetorno);
        return false;
    }
    FJSONEnvio.clear();
    try {
        enviar(QByteArrayLiteral("POST"), token, QString(), false);
    } catch (const std::exception& e) {
        logFalha(QString(), mensagemDe(e));
        throw;
    }
    gravarLog(QString(), FMSGRetorno);
    return true;
}

bool TFMXEcoTrace::ConsultaSequencialMETODO_IA(int ASequencia, int ABanda, const QDate& ADataAbate,
                                               QString& ARetorno) {
    FIntegracao = TIntegracao::tiConsultaSequencialIA;
    FServico = recursos().ConsultaSequencialIA();
    if (!ADataAbate.isValid()) {
        logProblemaJSON(QStringLiteral("ConsultaSequencialMETODO_IA"));
        return false;
    }
    const QString consulta = QStringLiteral("sequenceNr=%1&sideNr=%2&slaughterDt=%3")
                                 .arg(ASequencia)
                                 .arg(ABanda)
                                 .arg(ADataAbate.toString(QStringLiteral("yyyy-MM-dd")));
    FJSONEnvio = consulta;
    for (int tentativa = 1; tentativa <= kTentativas; ++tentativa) {
        try {
            const QString token = AutenticacaoExceptionEcoTraceMETODO_IA();
            enviarREST(QByteArrayLiteral("GET"), token, consulta);
            gravarLog(consulta, FMSGRetorno);
            ARetorno = FMSGRetorno;
            return true;
        } catch (const std::exception& e) {
            logFalha(consulta, mensagemDe(e));
        }
    }
    return false;
}

} // namespace integrations
