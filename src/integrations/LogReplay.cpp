#include "integrations/LogReplay.h"

#include "integrations/Conexao.h"
#include "integrations/QuorvaneApi.h"

namespace integrations {

namespace {

// The log operation letter a webhook row was written with, from its identifier.
QString letraDoIdentificador(const QString& identificador) {
    if (identificador == u"INCLUSÃO") return QStringLiteral("I");
    if (identificador == u"ALTERAÇÃO") return QStringLiteral("U");
    if (identificador == u"CONSULTA") return QStringLiteral("G");
    if (identificador == u"EXCLUSÃO") return QStringLiteral("D");
    return QStringLiteral("P");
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
            "WHERE (:somente_pendentes = 0 OR l.resolve_integracao = 1) "
            "ORDER BY l.id_integracao_log"),
        db::Params{{QStringLiteral("somente_pendentes"), db::Value(somentePendentes ? 1 : 0)}});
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
        e.pendente = !v[7].isNull() && v[7].toInt() == 1;
        e.idResolve = v[8].isNull() ? 0 : v[8].toInt();
        rows.push_back(e);
    }
    return rows;
}

QString repetirLog(db::Connection& conn, int64_t idLog) {
    const db::QueryResult r = conn.query(
        QStringLiteral(
            "SELECT a.nome, r.stored_procedure, l.identificador, NVL(l.chave_caracter, l.chave) chave, "
            "l.json_envio, l.resolve_integracao "
            "FROM vorna_mat.integracao_log l "
            "INNER JOIN vorna_mat.integracao_recurso r ON r.id_integracao_recurso = l.id_integracao_recurso "
            "INNER JOIN vorna_mat.integracao_api a ON a.id_integracao_api = r.id_integracao_api "
            "WHERE l.id_integracao_log = :id"),
        db::Params{{QStringLiteral("id"), db::Value(idLog)}});
    if (r.empty())
        throw db::ValidationError(
            QStringLiteral("Registro %1 do log de integração não encontrado.").arg(idLog));
    const auto& row = r.rows[0];
    const QString api = row[0].toString();
    if (api.toUpper() == u"QUORVANEAPI") {
        tQuorvaneApi cliente(conn);
        return cliente.resolverIntegracao(idLog).situacaoIntegracao;
    }
    if (row[5].isNull() || row[5].toInt() != 1)
        throw db::ValidationError(
            QStringLiteral("O registro %1 do log de integração não está pendente.").arg(idLog));
    if (row[4].isNull())
        throw db::ValidationError(
            QStringLiteral("O registro %1 do log de integração não guardou o que foi enviado.").arg(idLog));
    TConexao conexao(conn);
    int status = 0;
    return conexao.RequestJson(api, QStringLiteral("I"), row[1].toString(), row[3].toString(),
                               row[4].toString(), status, letraDoIdentificador(row[2].toString()),
                               QStringLiteral("N"));
}

} // namespace integrations
