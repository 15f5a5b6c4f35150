#include "integrations/QuorvaneApi.h"

#include "db/IntegrationLog.h"

namespace integrations {

namespace {

namespace il = db::integration_log;

constexpr int kReadTimeoutMs = 120000;
constexpr int kConnectTimeoutMs = 30000;

const QString kRecebimento = QStringLiteral("Recebimento");
const QString kEscalaAbate = QStringLiteral("EscalaAbate");
const QString kPesagemAbate = QStringLiteral("PesagemAbate");

const QString kIdEnviarRecebimento = QStringLiteral("enviarRecebimento (Ordem Compra Gado)");
const QString kIdExcluirRecebimento = QStringLiteral("excluirRecebimento (Ordem Compra Gado)");
const QString kIdEnviarEscala = QStringLiteral("enviarEscalaAbate (Data Abate)");
const QString kIdExcluirEscala = QStringLiteral("excluirEscalaAbate (Data Abate)");
const QString kIdEnviarPesagens = QStringLiteral("enviarPesagensAbate (id_lote_abate)");
const QString kIdExcluirPesagens = QStringLiteral("excluirPesagensAbate (id_lote_abate)");

QString chaveData(const QDate& d) {
    return d.toString(QStringLiteral("dd/MM/yyyy"));
}

// The switches of the line a call belongs to (UsesQuorvaneApi and GetIntegrationMode).
bool usaQuorvaneApi(const db::DataSet& q) {
    return !q.isEmpty() && !q.value(QStringLiteral("utiliza_integ_api_quorvane")).isNull() &&
           q.value(QStringLiteral("utiliza_integ_api_quorvane")).toInt() == 1;
}

int64_t modoIntegracao(const db::DataSet& q) {
    const db::Value v = q.value(QStringLiteral("modo_operacao_integracao"));
    return v.isNull() ? 0 : v.toInt();
}

int64_t numeroDaChave(const QString& chave) {
    bool ok = false;
    const int64_t n = chave.trimmed().toLongLong(&ok);
    if (!ok) throw db::ConversionError(QStringLiteral("\"%1\" não é um número válido.").arg(chave));
    return n;
}

struct ResolveGuard {
    bool& flag;
    ~ResolveGuard() { flag = false; }
};

} // namespace

RespostaQuorvane lerRespostaQuorvane(const QString& retorno) {
    RespostaQuorvane r{false, retorno};
    if (retorno.isEmpty()) return r;
    const Json answer = Json::parse(retorno.toStdString(), nullptr, false);
    if (!answer.is_object()) return r;
    const auto result = answer.find("result");
    if (result == answer.end() || result->is_null()) return r;
    // The number 1 only: a text "1" or a true is not what the service answers on success.
    r.result = result->is_number() && result->get<double>() == 1.0;
    if (const auto status = answer.find("status"); status != answer.end())
        r.mensagem =
            status->is_string() ? QString::fromStdString(status->get<std::string>()) : jsonTexto(*status);
    return r;
}

bool tQuorvaneApi::podeRepetir(const QString& identificador) {
    return !operacaoOposta(identificador).isEmpty();
}

QString tQuorvaneApi::operacaoOposta(const QString& identificador) {
    const std::pair<const QString&, const QString&> pares[] = {{kIdEnviarRecebimento, kIdExcluirRecebimento},
                                                               {kIdEnviarEscala, kIdExcluirEscala},
                                                               {kIdEnviarPesagens, kIdExcluirPesagens}};
    for (const auto& [envio, exclusao] : pares) {
        if (identificador == envio) return exclusao;
        if (identificador == exclusao) return envio;
    }
    return {};
}

tQuorvaneApi::tQuorvaneApi(db::Connection& dataBase) : FDataBase(dataBase) {
    FDataModule = std::make_unique<TDMQuorvaneAPI>(FDataBase);
    lerConfiguracao();
    SQLBuscaRecurso = QStringLiteral(
        "SELECT R.ID_INTEGRACAO_RECURSO, A.ID_INTEGRACAO_API, R.NOME_RECURSO, R.STORED_PROCEDURE "
        "FROM VORNA_MAT.INTEGRACAO_RECURSO R "
        "INNER JOIN VORNA_MAT.INTEGRACAO_API A ON R.ID_INTEGRACAO_API = A.ID_INTEGRACAO_API "
        "WHERE Upper(A.NOME) = 'QUORVANEAPI' AND R.NOME_RECURSO = :NOME_RECURSO");
    QBuscaRecurso = std::make_unique<db::DataSet>(&FDataBase);
    QBuscaRecurso->setSql(SQLBuscaRecurso);
    FResolve = false;
}

tQuorvaneApi::~tQuorvaneApi() = default;

void tQuorvaneApi::lerConfiguracao() {
    const db::QueryResult r = FDataBase.query(
        QStringLiteral("SELECT SUBSTR(i.url,1,INSTR(i.url,':',1,2)-1) host, "
                       "SUBSTR(i.url,INSTR(i.url,':',1,2)+1,LENGTH(i.url)) porta, i.usuario, i.senha "
                       "FROM vorna_mat.integracao_api i WHERE nome = 'QUORVANEAPI'"));
    if (r.empty()) return;
    FHost = r.rows[0][0].toString();
    bool ok = false;
    const int porta = r.rows[0][1].toString().toInt(&ok);
    // The port travels as a 16-bit number: anything outside it is as wrong as no number.
    if (!ok || porta <= 0 || porta > 65535)
        throw db::ValidationError(
            QStringLiteral("Porta de comunicação não detectada na url QuorvaneAPI\" Por favor verifique"));
    FPorta = porta;
    FUsuario = r.rows[0][2].toString();
    FSenha = r.rows[0][3].toString();
}

bool tQuorvaneApi::buscarRecurso(const QString& nome) {
    TDMQuorvaneAPI::reabrir(*QBuscaRecurso, QStringLiteral("NOME_RECURSO"), nome);
    if (!QBuscaRecurso->isEmpty()) {
        FServicoIdRecurso = QBuscaRecurso->value(QStringLiteral("ID_INTEGRACAO_RECURSO")).toInt();
        FServico = QBuscaRecurso->value(QStringLiteral("STORED_PROCEDURE")).toString();
        FServicoHost = FHost + FServico;
        criarClienteHttp();
        return true;
    }
    FServico.clear();
    const db::Value existe = FDataBase.scalar(
        QStringLiteral("SELECT COUNT(*) FROM VORNA_MAT.INTEGRACAO_API WHERE NOME = 'QUORVANEAPI'"));
    if (existe.toInt() > 0)
        throw db::ValidationError(
            QStringLiteral("Recurso %1 não parametrizado na QuorvaneAPI! Por forvor verifique").arg(nome));
    return false;
}

void tQuorvaneApi::criarClienteHttp() {
    HttpRequest r;
    if (FHost.startsWith(QStringLiteral("https:"), Qt::CaseInsensitive)) {
        // Over TLS the request goes straight to the service's port: naming the service as
        // its own proxy would make the client ask it for a tunnel it does not give.
        r.url = QStringLiteral("%1:%2%3").arg(FHost).arg(FPorta).arg(FServico);
    } else {
        // The service's port is reached by naming the service itself as the proxy: the
        // request goes to host:port in absolute form, which is what the service is set up to
        // receive.
        r.url = FServicoHost;
        r.proxyHost = FHost;
        r.proxyPort = FPorta;
        r.proxyIsService = true;
    }
    r.readTimeoutMs = kReadTimeoutMs;
    r.connectTimeoutMs = kConnectTimeoutMs;
    r.user = FUsuario;
    r.password = FSenha;
    FHttpClient = std::move(r);
}

void tQuorvaneApi::definirModoOperacao(int64_t modo) {
    FModoOperacao = modo == 0 ? tonline : toffline;
}

void tQuorvaneApi::buscarContingencia(const db::Value& id_linha_producao) {
    db::DataSet& q = FDataModule->Q_QuorvaneApi_Contingencia;
    TDMQuorvaneAPI::reabrir(q, QStringLiteral("id_linha_producao"), id_linha_producao);
    FidQuorvaneAPIContingencia =
        q.isEmpty() ? db::Value() : q.value(QStringLiteral("id_quorvaneapi_contingencia"));
}

QString tQuorvaneApi::gerarJson(const Json& json) const {
    return jsonTexto(json);
}

QString tQuorvaneApi::enviarRequisicao(const Json& json) {
    struct Free {
        std::optional<HttpRequest>& client;
        ~Free() { client.reset(); }
    } freeClient{FHttpClient};
    if (!FHttpClient) criarClienteHttp();
    HttpRequest& r = *FHttpClient;
    r.headers.clear();
    r.setHeader("Content-Type", "application/json");
    r.setTextBody(gerarJson(json));
    try {
        return HttpClient().send(r).text();
    } catch (const HttpError& e) {
        const QString prefixo = QStringLiteral("Erro na requisição") + FServico;
        if (e.kind() == HttpError::Kind::Protocol)
            return prefixo + truncatedText(e.bodyText(), kMaxErrorTextChars);
        return prefixo + e.message();
    }
}

void tQuorvaneApi::tratarRetorno(const QString& jsonEnvio, const QString& retorno, TResultado& resultado) {
    resultado.jsonEnvio = jsonEnvio;
    resultado.jsonRetorno = retorno;
    const RespostaQuorvane resposta = lerRespostaQuorvane(retorno);
    resultado.result = resposta.result;
    // The message is raised to the user and logged: a whole unreadable answer stops short.
    resultado.mensagemRetorno = truncatedText(resposta.mensagem, kMaxErrorTextChars);
    if (resultado.result)
        resultado.situacaoIntegracao = (FResolve ? il::kResolvido : il::kExecutada).toString();
    else
        resultado.situacaoIntegracao = il::kFalhaNaExecucao.toString();
    if (FModoOperacao == toffline) {
        resultado.result = true;
        resultado.situacaoIntegracao = il::kOffline.toString();
    }
    FHttpClient.reset();
}

void tQuorvaneApi::gravarLog(const QString& identificador, const QString& chave,
                             const TResultado& resultado) {
    const db::Value contingencia =
        FidQuorvaneAPIContingencia.isNull() ? db::Value(int64_t(0)) : FidQuorvaneAPIContingencia;
    FDataModule->insereLog(FDataBase, FServicoIdRecurso, identificador, chave, resultado, contingencia);
}

void tQuorvaneApi::executar(const QByteArray& metodo, const Json& corpo, const QString& identificador,
                            const QString& chave, TResultado& resultado) {
    QString retorno;
    if (FModoOperacao == tonline) {
        if (!FHttpClient) criarClienteHttp();
        FHttpClient->method = metodo;
        retorno = enviarRequisicao(corpo);
    }
    tratarRetorno(gerarJson(corpo), retorno, resultado);
    gravarLog(identificador, chave, resultado);
    if (!resultado.result && !resultado.mensagemRetorno.isEmpty()) throw db::Error(resultado.mensagemRetorno);
}

void tQuorvaneApi::enviarRecebimento(int64_t id, TResultado& resultado) {
    if (!buscarRecurso(kRecebimento)) return;
    TDMQuorvaneAPI& dm = *FDataModule;
    const QString p = QStringLiteral("ID_ORDEM_COMPRA_GADO");
    const db::Value v(id);
    for (db::DataSet* q : {&dm.Q_recebimento_cnpj, &dm.q_recebimento_gado, &dm.q_recebimento_gado_item,
                           &dm.q_recebimento_curral, &dm.q_recebimento_balancao,
                           &dm.q_recebimento_nota_produtor, &dm.q_recebimento_nota_produtor_item})
        TDMQuorvaneAPI::reabrir(*q, p, v);
    Json corpo = Json::object();
    corpo["cnpj"] = dataSetParaJson(dm.Q_recebimento_cnpj);
    corpo["recebimento"] = dataSetParaJson(dm.q_recebimento_gado);
    corpo["recebimento_item"] = dataSetParaJson(dm.q_recebimento_gado_item);
    corpo["recebimento_curral"] = dataSetParaJson(dm.q_recebimento_curral);
    corpo["recebimento_pesagens"] = dataSetParaJson(dm.q_recebimento_balancao);
    corpo["recebimento_npr"] = dataSetParaJson(dm.q_recebimento_nota_produtor);
    corpo["recebimento_npr_item"] = dataSetParaJson(dm.q_recebimento_nota_produtor_item);
    executar("PUT", corpo, kIdEnviarRecebimento, QString::number(id), resultado);
}

void tQuorvaneApi::excluirRecebimento(int64_t id, TResultado& resultado) {
    if (!buscarRecurso(kRecebimento)) return;
    db::DataSet& q = FDataModule->Q_OrdemCompraGado;
    TDMQuorvaneAPI::reabrir(q, QStringLiteral("id_ordem_compra_gado"), db::Value(id));
    const db::Value integracao =
        q.isEmpty() ? db::Value() : q.value(QStringLiteral("id_ordem_compra_integracao"));
    if (integracao.isNull())
        throw db::ValidationError(QStringLiteral("Ordem de Compra Integração não Informada!"));
    Json corpo = Json::object();
    corpo["id_ordem_compra_gado"] = numeroDaChave(integracao.toString());
    executar("POST", corpo, kIdExcluirRecebimento, QString::number(id), resultado);
}

void tQuorvaneApi::enviarEscalaAbate(const QDate& data, TResultado& resultado) {
    if (!buscarRecurso(kEscalaAbate)) return;
    TDMQuorvaneAPI& dm = *FDataModule;
    const QString p = QStringLiteral("data_abate");
    for (db::DataSet* q : {&dm.q_lote_abate, &dm.q_lote_abate_curral})
        TDMQuorvaneAPI::reabrir(*q, p, db::Value(data));
    Json corpo = Json::object();
    corpo["lote_abate"] = dataSetParaJson(dm.q_lote_abate);
    corpo["lote_abate_curral"] = dataSetParaJson(dm.q_lote_abate_curral);
    executar("PUT", corpo, kIdEnviarEscala, chaveData(data), resultado);
}

void tQuorvaneApi::excluirEscalaAbate(const QDate& data, TResultado& resultado) {
    if (!buscarRecurso(kEscalaAbate)) return;
    Json corpo = Json::object();
    corpo["data_abate"] = dataHoraJson(db::toDayNumber(data)).toStdString();
    executar("POST", corpo, kIdExcluirEscala, chaveData(data), resultado);
}

void tQuorvaneApi::enviarPesagensAbate(int64_t idLote, TResultado& resultado) {
    if (!buscarRecurso(kPesagemAbate)) return;
    TDMQuorvaneAPI& dm = *FDataModule;
    const QString p = QStringLiteral("id_lote_abate");
    for (db::DataSet* q : {&dm.q_lote_abate_cnpj, &dm.q_carcaca_pesagem_lote, &dm.q_carcaca_pesagem})
        TDMQuorvaneAPI::reabrir(*q, p, db::Value(idLote));
    Json corpo = Json::object();
    corpo["cnpj"] = dataSetParaJson(dm.q_lote_abate_cnpj);
    corpo["lote_abate"] = dataSetParaJson(dm.q_carcaca_pesagem_lote);
    corpo["carcaca_pesagem"] = dataSetParaJson(dm.q_carcaca_pesagem);
    executar("PUT", corpo, kIdEnviarPesagens, QString::number(idLote), resultado);
}

void tQuorvaneApi::excluirPesagensAbate(int64_t idLote, TResultado& resultado) {
    if (!buscarRecurso(kPesagemAbate)) return;
    Json corpo = Json::object();
    corpo["id_lote_abate"] = idLote;
    executar("POST", corpo, kIdExcluirPesagens, QString::number(idLote), resultado);
}

TResultado tQuorvaneApi::integrarRecebimentoGado(int64_t id_ordem_compra_gado, tOperacao operacao) {
    TResultado resultado;
    db::DataSet& linha = FDataModule->Q_LinhaProducaoOrdemCompra;
    TDMQuorvaneAPI::reabrir(linha, QStringLiteral("id_ordem_compra_gado"), db::Value(id_ordem_compra_gado));
    if (!usaQuorvaneApi(linha)) return resultado;
    if (linha.value(QStringLiteral("id_ordem_compra_integracao")).isNull())
        throw db::ValidationError(QStringLiteral("Ordem de Compra Integração não Informada!"));
    definirModoOperacao(modoIntegracao(linha));
    buscarContingencia(linha.value(QStringLiteral("id_linha_producao")));
    if (operacao == tInsere)
        enviarRecebimento(id_ordem_compra_gado, resultado);
    else
        excluirRecebimento(id_ordem_compra_gado, resultado);
    return resultado;
}

TResultado tQuorvaneApi::integrarEscalaAbate(const QDate& data_abate, tOperacao operacao) {
    TResultado resultado;
    db::DataSet& linha = FDataModule->Q_LinhaProducao;
    TDMQuorvaneAPI::reabrir(linha, QStringLiteral("data_abate"), db::Value(data_abate));
    if (!usaQuorvaneApi(linha)) return resultado;
    definirModoOperacao(modoIntegracao(linha));
    buscarContingencia(linha.value(QStringLiteral("id_linha_producao")));
    if (operacao == tInsere)
        enviarEscalaAbate(data_abate, resultado);
    else
        excluirEscalaAbate(data_abate, resultado);
    return resultado;
}

TResultado tQuorvaneApi::integrarPesagensAbate(int64_t id_lote_abate, const QDate& data_abate,
                                               tOperacao operacao) {
    TResultado resultado;
    db::DataSet& linha = FDataModule->Q_LinhaProducao;
    TDMQuorvaneAPI::reabrir(linha, QStringLiteral("data_abate"), db::Value(data_abate));
    if (!usaQuorvaneApi(linha)) return resultado;
    definirModoOperacao(modoIntegracao(linha));
    buscarContingencia(linha.value(QStringLiteral("id_linha_producao")));
    if (operacao == tInsere)
        enviarPesagensAbate(id_lote_abate, resultado);
    else
        excluirPesagensAbate(id_lote_abate, resultado);
    return resultado;
}

TResultado tQuorvaneApi::resolverIntegracao(int64_t id_log) {
    TResultado resultado;
    db::DataSet& log = FDataModule->q_log_integracao;
    TDMQuorvaneAPI::reabrir(log, QStringLiteral("id_integracao_log"), db::Value(id_log));
    if (log.isEmpty())
        throw db::ValidationError(
            QStringLiteral("Registro %1 do log de integração não encontrado.").arg(id_log));
    const QString identificador = log.value(QStringLiteral("identificador")).toString();
    const QString nomeApi = log.value(QStringLiteral("nomeAPI")).toString();
    const QString chave = log.value(QStringLiteral("chave")).toString();
    FidQuorvaneAPIContingencia = log.value(QStringLiteral("id_quorvaneapi_contingencia"));
    FModoOperacao = tonline;
    FResolve = true;
    ResolveGuard guard{FResolve};
    if (nomeApi.toUpper() == u"QUORVANEAPI") {
        const auto data = [&] {
            const QDate d = QDate::fromString(chave.trimmed(), QStringLiteral("dd/MM/yyyy"));
            if (!d.isValid())
                throw db::ConversionError(QStringLiteral("\"%1\" não é uma data válida.").arg(chave));
            return d;
        };
        if (identificador == kIdEnviarRecebimento)
            enviarRecebimento(numeroDaChave(chave), resultado);
        else if (identificador == kIdExcluirRecebimento)
            excluirRecebimento(numeroDaChave(chave), resultado);
        else if (identificador == kIdEnviarEscala)
            enviarEscalaAbate(data(), resultado);
        else if (identificador == kIdExcluirEscala)
            excluirEscalaAbate(data(), resultado);
        else if (identificador == kIdEnviarPesagens)
            enviarPesagensAbate(numeroDaChave(chave), resultado);
        else if (identificador == kIdExcluirPesagens)
            excluirPesagensAbate(numeroDaChave(chave), resultado);
    }
    TDMQuorvaneAPI::reabrir(log, QStringLiteral("id_integracao_log"), db::Value(id_log));
    return resultado;
}

} // namespace integrations
