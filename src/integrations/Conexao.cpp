#include "integrations/Conexao.h"

#include "db/IntegrationLog.h"

#include <QDateTime>
#include <QRegularExpression>

namespace integrations {

namespace {

namespace il = db::integration_log;

constexpr auto kSequenciaLog = "vorna_mat.sq_integracao_log";

// What the connection sends besides the body, as the endpoint has always received it.
constexpr auto kAccept = "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8";
constexpr auto kUserAgent = "Mozilla/3.0 (compatible; Indy Library)";

constexpr auto kFiltroApi = "ir.id_integracao_api = ia.id_integracao_api "
                            "AND upper(ia.nome) LIKE ('%'||upper(:nomeApi)||'%') AND ia.url IS NOT NULL";

QByteArray verbo(const QString& operacao) {
    const QString op = operacao.trimmed().toUpper();
    if (op == u"I") return "POST";
    if (op == u"U") return "PUT";
    if (op == u"G") return "GET";
    if (op == u"D") return "DELETE";
    return "PATCH";
}

QString agora() {
    return QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

// The error raised inside RequestJson, with the answer that came with it (if any).
struct FalhaRequisicao {
    QString mensagem;
    QString resposta;
    bool recusada = false;
};

} // namespace

TConexao::TConexao(db::Connection& mainDatabase) : m_main(mainDatabase) {
    // A session of its own on the same plant, as the server side provides it.
    m_conexao = il::openAutonomousSession(m_main);
    ConexaoAfterConnect();
}

TConexao::~TConexao() = default;

void TConexao::ConexaoAfterConnect() {
    // The plant's Oracle server enables the VORNA_USER role here, with the role password of
    // the installation's settings; the embedded plant has no roles, only the session user.
    m_conexao->setUser(m_main.user());
}

QString TConexao::RetornaOperacao(const QString& AOperacao) {
    const QString op = AOperacao.trimmed().toUpper();
    if (op == u"D") return QStringLiteral("delete");
    if (op == u"I") return QStringLiteral("insert");
    return QStringLiteral("update");
}

QString TConexao::RetornaIndiceOperacao(const QString& AOperacao) {
    const QString op = AOperacao.trimmed().toUpper();
    if (op == u"I") return QStringLiteral("INCLUSÃO");
    if (op == u"U") return QStringLiteral("ALTERAÇÃO");
    if (op == u"G") return QStringLiteral("CONSULTA");
    if (op == u"D") return QStringLiteral("EXCLUSÃO");
    return QStringLiteral("PATCH");
}

QString TConexao::situacaoPorCodigo(int code) {
    if (code >= 200 && code <= 299) return il::kConcluida.toString();
    if (code >= 300 && code <= 414) return il::kPendenteCliente.toString();
    if (code >= 500 && code <= 511) return il::kPendenteServidor.toString();
    if (code == 10061) return il::kConexaoRecusada.toString();
    return il::kErroDesconhecido.toString();
}

QString TConexao::idIntegracaoDaMensagem(const QString& json) {
    const Json j = Json::parse(json.toStdString(), nullptr, false);
    if (!j.is_object()) return {};
    const auto id = j.find("id_integracao");
    if (id == j.end() || id->is_null()) return {};
    return id->is_string() ? QString::fromStdString(id->get<std::string>()) : jsonTexto(*id);
}

bool TConexao::RecursoHabilitado(const QString& ANomeApi, const QString& ANomeRecurso) {
    const db::QueryResult r = m_conexao->query(
        QStringLiteral("select 1 from vorna_mat.integracao_recurso ir, vorna_mat.integracao_api ia "
                       "where upper(ir.nome_recurso) = upper(:NomeRecurso) and ") +
            QLatin1String(kFiltroApi),
        db::Params{{QStringLiteral("NomeRecurso"), ANomeRecurso}, {QStringLiteral("nomeApi"), ANomeApi}});
    return !r.empty();
}

QString TConexao::RetornaNomeServico(const QString& ANomeApi, const QString& ANomeRecurso) {
    const db::QueryResult r = m_conexao->query(
        QStringLiteral(
            "select ir.stored_procedure from vorna_mat.integracao_recurso ir, vorna_mat.integracao_api ia "
            "where upper(ir.nome_recurso) = upper(:NomeRecurso) and ") +
            QLatin1String(kFiltroApi),
        db::Params{{QStringLiteral("NomeRecurso"), ANomeRecurso}, {QStringLiteral("nomeApi"), ANomeApi}});
    if (r.empty() || r.rows[0][0].isNull()) return ANomeRecurso;
    return r.rows[0][0].toString();
}

QString TConexao::RetornaNomeRecurso(const QString& ANomeApi, const QString& AServico) {
    const db::QueryResult r = m_conexao->query(
        QStringLiteral(
            "select ir.nome_recurso from vorna_mat.integracao_recurso ir, vorna_mat.integracao_api ia "
            "where upper(ir.stored_procedure) = upper(:NomeServico) and ") +
            QLatin1String(kFiltroApi),
        db::Params{{QStringLiteral("NomeServico"), AServico}, {QStringLiteral("nomeApi"), ANomeApi}});
    if (r.empty() || r.rows[0][0].isNull()) return AServico;
    return r.rows[0][0].toString();
}

QString TConexao::RetornaJsonErro(const QString& mensagem) {
    Json erro = Json::object();
    erro["errorCode"] = "404";
    erro["status"] = "Erro";
    erro["message"] = mensagem.toStdString();
    return jsonTexto(erro);
}

int64_t TConexao::RetornaProximoValorSequencia(const QString& sequencia) {
    try {
        return m_conexao->nextValue(sequencia);
    } catch (const db::Error&) {
        throw db::DatabaseError(QStringLiteral("Sequence %1 não existe!").arg(sequencia));
    }
}

void TConexao::GravaLogIntegracao(int statusCode, const QString& metodoLog, const QString& nomeApi,
                                  const QString& servico, const QString& chave, const QString& jsonEnvio,
                                  const QString& resposta, const QString& erro) {
    const QString situacao = situacaoPorCodigo(statusCode);
    const bool concluida = statusCode >= 200 && statusCode <= 299;
    const QString ultimaMensagem = concluida             ? QStringLiteral("Integração OK")
                                   : statusCode == 10061 ? QStringLiteral("Não Houve Integração")
                                                         : QStringLiteral("Integração com pendências");
    const QString mensagem = erro.isEmpty() ? resposta : erro;

    const db::QueryResult recurso = m_conexao->query(
        QStringLiteral("SELECT r.id_integracao_recurso FROM vorna_mat.integracao_recurso r "
                       "WHERE r.nome_recurso = :nome_recurso "
                       "AND upper(r.stored_procedure) LIKE ('%'||upper(:stored_procedure)||'%') "
                       "ORDER BY r.id_integracao_recurso"),
        db::Params{{QStringLiteral("nome_recurso"), RetornaNomeRecurso(nomeApi, servico)},
                   {QStringLiteral("stored_procedure"), servico}});
    if (recurso.empty()) return;
    const db::Value idRecurso = recurso.rows[0][0];
    const QString identificador = RetornaIndiceOperacao(metodoLog);

    // The row, the rows it supersedes and the resource's pointer go in together.
    db::Transaction t(*m_conexao);
    const int64_t id = RetornaProximoValorSequencia(QString::fromLatin1(kSequenciaLog));
    // One message goes per invoice under the order's key: a row supersedes only the earlier
    // rows of the same invoice, or an invoice left pending would never be sent again. Rows
    // claimed by a repetition in progress count as pending.
    const QString nota = idIntegracaoDaMensagem(jsonEnvio);
    const db::QueryResult candidatas = m_conexao->query(
        QStringLiteral("SELECT id_integracao_log, json_envio FROM vorna_mat.integracao_log "
                       "WHERE id_integracao_recurso = :id_recurso AND identificador = :identificador "
                       "AND chave = :chave AND resolve_integracao IN (:pendente, :em_repeticao) "
                       "AND id_integracao_log < :id"),
        db::Params{{QStringLiteral("id"), db::Value(id)},
                   {QStringLiteral("id_recurso"), idRecurso},
                   {QStringLiteral("identificador"), identificador},
                   {QStringLiteral("chave"), chave},
                   {QStringLiteral("pendente"), db::Value(il::kPendente)},
                   {QStringLiteral("em_repeticao"), db::Value(il::kEmRepeticao)}});
    int anteriores = 0;
    for (const auto& row : candidatas.rows) {
        if (idIntegracaoDaMensagem(row[1].toString()) != nota) continue;
        anteriores += m_conexao->execute(
            QStringLiteral("UPDATE vorna_mat.integracao_log SET id_resolve_integracao = :id, "
                           "resolve_integracao = :fechada WHERE id_integracao_log = :anterior"),
            db::Params{{QStringLiteral("id"), db::Value(id)},
                       {QStringLiteral("fechada"), db::Value(il::kFechada)},
                       {QStringLiteral("anterior"), row[0]}});
    }
    m_conexao->execute(
        QStringLiteral(
            "INSERT INTO vorna_mat.integracao_log (id_integracao_log, id_integracao_recurso, timestamp_log, "
            "data_log, identificador, chave, situacao, json_envio, json_retorno, mensagem_retorno, "
            "resolve_integracao, usuario) VALUES (:id, :id_recurso, :timestamp_log, SYSDATE, "
            ":identificador, :chave, :situacao, :json_envio, :json_retorno, :mensagem_retorno, "
            ":resolve_integracao, USER)"),
        db::Params{
            {QStringLiteral("id"), db::Value(id)},
            {QStringLiteral("id_recurso"), idRecurso},
            {QStringLiteral("timestamp_log"), agora()},
            {QStringLiteral("identificador"), identificador},
            {QStringLiteral("chave"), chave},
            {QStringLiteral("situacao"), situacao},
            {QStringLiteral("json_envio"), jsonEnvio},
            {QStringLiteral("json_retorno"), truncatedText(resposta, kMaxLoggedChars)},
            {QStringLiteral("mensagem_retorno"), truncatedText(mensagem, kMaxLoggedChars)},
            {QStringLiteral("resolve_integracao"), db::Value(concluida ? il::kFechada : il::kPendente)}});
    if (anteriores == 0) {
        m_conexao->execute(
            QStringLiteral("UPDATE vorna_mat.integracao_recurso SET ponteiro_integracao = :ponteiro, "
                           "ultima_mensagem = :ultima_mensagem WHERE id_integracao_recurso = :id_recurso"),
            db::Params{{QStringLiteral("ponteiro"), agora()},
                       {QStringLiteral("ultima_mensagem"), ultimaMensagem},
                       {QStringLiteral("id_recurso"), idRecurso}});
    }
    t.commit();
}

QString TConexao::RequestJson(const QString& ANomeApi, const QString& AOperacao, const QString& AServico,
                              const QString& Aid_integracao, const QString& AJson, int& AStatusCode,
                              const QString& AMetodoLog, const QString& AJsonRetorno) {
    const db::QueryResult api = m_conexao->query(
        QStringLiteral(
            "SELECT api.id_integracao_api, api.nome, CASE WHEN substr(api.url, length(api.url), 1) = '/' "
            "THEN substr(api.url, 1, length(api.url) - 1) ELSE api.url END url, trim(api.usuario) usuario, "
            "trim(api.senha) senha FROM vorna_mat.integracao_api api WHERE UPPER(nome) = :nome_api"),
        db::Params{{QStringLiteral("nome_api"), ANomeApi.toUpper()}});
    const QString url = api.empty() ? QString() : api.rows[0][2].toString();
    if (url.isEmpty()) return RetornaJsonErro(QStringLiteral("URL API não informado."));

    HttpRequest request;
    request.method = verbo(AOperacao);
    // The URL's trailing "/" is gone; a path registered with a leading "/" must not make it
    // "//" again.
    QString caminho = AServico;
    while (caminho.startsWith(u'/'))
        caminho.remove(0, 1);
    request.url = url + QLatin1Char('/') + caminho;
    request.setHeader("Content-Type", "application/json; charset=utf-8");
    request.setHeader("Accept", kAccept);
    request.setHeader("User-Agent", kUserAgent);
    request.user = api.rows[0][3].toString();
    request.password = api.rows[0][4].toString();
    request.setTextBody(AJson);

    QString resposta;
    try {
        try {
            const HttpResponse answer = HttpClient().perform(request);
            AStatusCode = answer.status;
            if (!answer.success()) {
                // The service answered with an error status: its body is the answer, logged
                // as pending; the caller decides what to do with it.
                resposta = answer.text();
                if (resposta.isEmpty() && answer.status == 403)
                    resposta = RetornaJsonErro(QStringLiteral("403 : Permissão negada"));
                GravaLogIntegracao(AStatusCode, AMetodoLog, ANomeApi, AServico, Aid_integracao, AJson,
                                   resposta);
                return truncatedText(resposta, kMaxErrorTextChars);
            }
            resposta = answer.text();
        } catch (const HttpError& e) {
            throw FalhaRequisicao{e.message(), QString(), e.kind() == HttpError::Kind::Refused};
        }
        const qsizetype at = resposta.indexOf(u"\"mensagem\"");
        if (at >= 0) resposta.replace(at, 10, QStringLiteral("\"message\""));

        if (!resposta.contains(u"status") || !resposta.contains(u"message"))
            throw FalhaRequisicao{
                QStringLiteral("Atenção Json fora do padrão esperado pelo Quorvane ERP! Campos "
                               "esperados: status e message, por favor verifique!"),
                resposta};
        GravaLogIntegracao(AStatusCode, AMetodoLog, ANomeApi, AServico, Aid_integracao, AJson, resposta);
        if (AJsonRetorno != u"N") return resposta;
        const Json parsed = Json::parse(resposta.toStdString(), nullptr, false);
        if (!parsed.is_object() || !parsed.contains("status")) return resposta;
        const Json& status = parsed["status"];
        if (status.is_string() && status.get<std::string>() == "OK") return QStringLiteral("OK");
        const auto message = parsed.find("message");
        QString texto;
        if (message != parsed.end())
            texto = message->is_string() ? QString::fromStdString(message->get<std::string>())
                                         : jsonTexto(*message);
        throw FalhaRequisicao{texto, resposta};
    } catch (const FalhaRequisicao& f) {
        AStatusCode = f.recusada ? 10061 : 404;
        const QString erroJson = RetornaJsonErro(f.mensagem);
        const QString retorno = f.resposta.isEmpty() ? erroJson : f.resposta;
        GravaLogIntegracao(AStatusCode, AMetodoLog, ANomeApi, AServico, Aid_integracao, AJson, retorno,
                           f.resposta.isEmpty() ? erroJson : f.mensagem);
        throw db::Error(truncatedText(f.mensagem, kMaxErrorTextChars));
    }
}

void TConexao::RegistraNaoEnviada(const QString& ANomeApi, const QString& AServico,
                                  const QString& Aid_integracao, const QString& AJson, int AStatusCode,
                                  const QString& AMetodoLog, const QString& AMotivo) {
    const QString erro = RetornaJsonErro(AMotivo);
    GravaLogIntegracao(AStatusCode, AMetodoLog, ANomeApi, AServico, Aid_integracao, AJson, erro, erro);
}

} // namespace integrations
