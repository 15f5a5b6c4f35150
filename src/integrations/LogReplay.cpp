#include "integrations/LogReplay.h"

#include "db/IntegrationLog.h"
#include "integrations/Conexao.h"
#include "integrations/QuorvaneApi.h"

namespace integrations {

namespace {

namespace il = db::integration_log;

enum class Servico { Quorvane, Webhook, Outro };

// The services whose logged calls can be repeated: the maker's (its six calls) and the
// webhook (any message, sent again as it was logged).
Servico servicoDe(const QString& api, const QString& identificador) {
    const QString nome = api.toUpper();
    if (nome == u"QUORVANEAPI" && tQuorvaneApi::podeRepetir(identificador)) return Servico::Quorvane;
    if (nome.contains(u"QUORVANEWEBHOOKS")) return Servico::Webhook;
    return Servico::Outro;
}

// The log operation letter a webhook row was written with, from its identifier.
QString letraDoIdentificador(const QString& identificador) {
    if (identificador == u"INCLUSÃO") return QStringLiteral("I");
    if (identificador == u"ALTERAÇÃO") return QStringLiteral("U");
    if (identificador == u"CONSULTA") return QStringLiteral("G");
    if (identificador == u"EXCLUSÃO") return QStringLiteral("D");
    return QStringLiteral("P");
}

// The call that undoes a webhook row's: an inclusion is undone by an exclusion.
QString opostoWebhook(const QString& identificador) {
    if (identificador == u"INCLUSÃO") return TConexao::RetornaIndiceOperacao(QStringLiteral("D"));
    if (identificador == u"EXCLUSÃO") return TConexao::RetornaIndiceOperacao(QStringLiteral("I"));
    return {};
}

struct Registro {
    int64_t id = 0;
    QString api;
    QString servicoPath;
    QString identificador;
    QString chave;
    db::Value jsonEnvio;
    db::Value idRecurso;
    Servico servico = Servico::Outro;
};

QString semRepeticao(int64_t id, const QString& motivo) {
    return QStringLiteral("O registro %1 do log de integração não é repetido: %2").arg(id).arg(motivo);
}

// The later call that overtook the row (the opposite operation on the same key, and for the
// webhook on the same invoice), as "id (identificador)"; empty when none did.
QString superadoPor(db::Connection& sessao, const Registro& r) {
    const QString oposto = r.servico == Servico::Quorvane ? tQuorvaneApi::operacaoOposta(r.identificador)
                                                          : opostoWebhook(r.identificador);
    if (oposto.isEmpty()) return {};
    const db::QueryResult posteriores =
        sessao.query(QStringLiteral("SELECT id_integracao_log, json_envio FROM vorna_mat.integracao_log "
                                    "WHERE id_integracao_log > :id AND id_integracao_recurso = :id_recurso "
                                    "AND identificador = :oposto AND NVL(chave_caracter, chave) = :chave "
                                    "ORDER BY id_integracao_log"),
                     db::Params{{QStringLiteral("id"), db::Value(r.id)},
                                {QStringLiteral("id_recurso"), r.idRecurso},
                                {QStringLiteral("oposto"), oposto},
                                {QStringLiteral("chave"), r.chave}});
    const QString nota =
        r.servico == Servico::Webhook ? TConexao::idIntegracaoDaMensagem(r.jsonEnvio.toString()) : QString();
    for (const auto& row : posteriores.rows) {
        const QString outraNota =
            r.servico == Servico::Webhook ? TConexao::idIntegracaoDaMensagem(row[1].toString()) : QString();
        if (nota.isEmpty() || outraNota.isEmpty() || nota == outraNota)
            return QStringLiteral("%1 (%2)").arg(row[0].toInt()).arg(oposto);
    }
    return {};
}

// Checks the row and claims it, in one transaction of the log's own session: a second
// repetition of the same row finds it claimed and sends nothing.
void reivindicar(db::Connection& sessao, const Registro& r) {
    db::Transaction t(sessao);
    const db::Value estado = sessao.scalar(
        QStringLiteral(
            "SELECT resolve_integracao FROM vorna_mat.integracao_log WHERE id_integracao_log = :id"),
        db::Params{{QStringLiteral("id"), db::Value(r.id)}});
    const int64_t resolve = estado.isNull() ? il::kFechada : estado.toInt();
    if (resolve == il::kEmRepeticao)
        throw db::ValidationError(semRepeticao(r.id, QStringLiteral("ele já está sendo repetido.")));
    if (resolve != il::kPendente)
        throw db::ValidationError(semRepeticao(r.id, QStringLiteral("ele não está pendente.")));
    const QString superado = superadoPor(sessao, r);
    if (!superado.isEmpty())
        throw db::ValidationError(
            semRepeticao(r.id, QStringLiteral("uma chamada posterior da operação contrária na mesma chave, o "
                                              "registro %1, tomou o seu lugar.")
                                   .arg(superado)));
    const int tomadas = sessao.execute(
        QStringLiteral("UPDATE vorna_mat.integracao_log SET resolve_integracao = :em_repeticao "
                       "WHERE id_integracao_log = :id AND resolve_integracao = :pendente"),
        db::Params{{QStringLiteral("id"), db::Value(r.id)},
                   {QStringLiteral("em_repeticao"), db::Value(il::kEmRepeticao)},
                   {QStringLiteral("pendente"), db::Value(il::kPendente)}});
    if (tomadas != 1)
        throw db::ValidationError(semRepeticao(r.id, QStringLiteral("ele já está sendo repetido.")));
    t.commit();
}

// A repetition that did not close the row gives it back to the pending ones.
void liberar(db::Connection& sessao, int64_t id) {
    db::Transaction t(sessao);
    sessao.execute(QStringLiteral("UPDATE vorna_mat.integracao_log SET resolve_integracao = :pendente "
                                  "WHERE id_integracao_log = :id AND resolve_integracao = :em_repeticao"),
                   db::Params{{QStringLiteral("id"), db::Value(id)},
                              {QStringLiteral("em_repeticao"), db::Value(il::kEmRepeticao)},
                              {QStringLiteral("pendente"), db::Value(il::kPendente)}});
    t.commit();
}

ResultadoRepeticao enviar(db::Connection& conn, const Registro& r) {
    if (r.servico == Servico::Quorvane) {
        tQuorvaneApi cliente(conn);
        const TResultado t = cliente.resolverIntegracao(r.id);
        if (t.situacaoIntegracao.isEmpty())
            return {false, QStringLiteral("Nada foi enviado: o recurso da chamada não está configurado no "
                                          "serviço QUORVANEAPI.")};
        if (t.result && t.situacaoIntegracao == il::kResolvido) return {true, t.situacaoIntegracao};
        return {false, t.mensagemRetorno.isEmpty()
                           ? t.situacaoIntegracao
                           : t.situacaoIntegracao + QStringLiteral(": ") + t.mensagemRetorno};
    }
    TConexao conexao(conn);
    int status = 0;
    const QString resposta =
        conexao.RequestJson(r.api, QStringLiteral("I"), r.servicoPath, r.chave, r.jsonEnvio.toString(),
                            status, letraDoIdentificador(r.identificador), QStringLiteral("N"));
    if (resposta == u"OK") return {true, TConexao::situacaoPorCodigo(status)};
    return {false, TConexao::situacaoPorCodigo(status) + QStringLiteral(": ") + resposta};
}

} // namespace

std::vector<LogEntryView> listarLog(db::Connection& conn, bool somentePendentes) {
    const db::QueryResult r = conn.query(
        QStringLiteral(
            "SELECT l.id_integracao_log, a.nome, r.nome_recurso, l.identificador, "
            "NVL(l.chave_caracter, l.chave) chave, l.situacao, l.timestamp_log, l.resolve_integracao, "
            "l.id_resolve_integracao "
            "FROM vorna_mat.integracao_log l "
            "LEFT JOIN vorna_mat.integracao_recurso r ON r.id_integracao_recurso = l.id_integracao_recurso "
            "LEFT JOIN vorna_mat.integracao_api a ON a.id_integracao_api = r.id_integracao_api "
            "WHERE (:somente_pendentes = 0 OR l.resolve_integracao = :pendente) "
            "ORDER BY l.id_integracao_log"),
        db::Params{{QStringLiteral("somente_pendentes"), db::Value(somentePendentes ? 1 : 0)},
                   {QStringLiteral("pendente"), db::Value(il::kPendente)}});
    std::vector<LogEntryView> rows;
    for (const auto& v : r.rows) {
        LogEntryView e;
        e.id = v[0].toInt();
        e.api = v[1].toString();
        e.recurso = v[2].toString();
        e.identificador = v[3].toString();
        e.chave = v[4].toString();
        e.situacao = v[5].toString();
        e.timestamp = v[6].toString();
        e.repetivel = servicoDe(e.api, e.identificador) != Servico::Outro;
        const int64_t resolve = v[7].isNull() ? il::kFechada : v[7].toInt();
        e.pendente = e.repetivel && resolve == il::kPendente;
        e.emRepeticao = resolve == il::kEmRepeticao;
        e.idResolve = v[8].isNull() ? 0 : v[8].toInt();
        if (somentePendentes && !e.pendente) continue;
        rows.push_back(e);
    }
    return rows;
}

ResultadoRepeticao repetirLog(db::Connection& conn, int64_t idLog) {
    const db::QueryResult q = conn.query(
        QStringLiteral(
            "SELECT a.nome, r.stored_procedure, l.identificador, NVL(l.chave_caracter, l.chave) chave, "
            "l.json_envio, l.id_integracao_recurso "
            "FROM vorna_mat.integracao_log l "
            "INNER JOIN vorna_mat.integracao_recurso r ON r.id_integracao_recurso = l.id_integracao_recurso "
            "INNER JOIN vorna_mat.integracao_api a ON a.id_integracao_api = r.id_integracao_api "
            "WHERE l.id_integracao_log = :id"),
        db::Params{{QStringLiteral("id"), db::Value(idLog)}});
    if (q.empty())
        throw db::ValidationError(
            QStringLiteral("Registro %1 do log de integração não encontrado.").arg(idLog));
    const auto& row = q.rows[0];
    Registro r;
    r.id = idLog;
    r.api = row[0].toString();
    r.servicoPath = row[1].toString();
    r.identificador = row[2].toString();
    r.chave = row[3].toString();
    r.jsonEnvio = row[4];
    r.idRecurso = row[5];
    r.servico = servicoDe(r.api, r.identificador);
    if (r.servico == Servico::Outro)
        throw db::ValidationError(
            semRepeticao(idLog, QStringLiteral("as chamadas \"%1\" do serviço %2 não podem ser repetidas.")
                                    .arg(r.identificador, r.api)));
    if (r.servico == Servico::Webhook && r.jsonEnvio.isNull())
        throw db::ValidationError(semRepeticao(idLog, QStringLiteral("ele não guardou o que foi enviado.")));

    const std::unique_ptr<db::Connection> sessao = il::openAutonomousSession(conn);
    reivindicar(*sessao, r);
    ResultadoRepeticao resultado;
    try {
        resultado = enviar(conn, r);
    } catch (const db::Error& e) {
        resultado = {false, e.message()};
    } catch (const std::exception& e) {
        resultado = {false, QString::fromUtf8(e.what())};
    }
    liberar(*sessao, idLog);
    return resultado;
}

} // namespace integrations
