#include "server/IntegrationLogPackage.h"

#include "db/IntegrationLog.h"
#include "server/Server.h"

namespace server {

namespace {

namespace il = db::integration_log;

// The one service whose logged calls the plant can repeat (vorna-db log replay).
constexpr QStringView kServicoRepetivel = u"QUORVANEAPI";

bool servicoRepetivel(db::Connection& writer, int64_t idRecurso) {
    const db::QueryResult r = writer.query(
        QStringLiteral("SELECT UPPER(a.nome) nome FROM vorna_mat.integracao_recurso r "
                       "INNER JOIN vorna_mat.integracao_api a ON a.id_integracao_api = r.id_integracao_api "
                       "WHERE r.id_integracao_recurso = :id_recurso"),
        db::Params{{QStringLiteral("id_recurso"), db::Value(idRecurso)}});
    return !r.empty() && r.rows[0][0].toString() == kServicoRepetivel;
}

void inserirLog(db::Connection& conn, db::CallArgs& args) {
    if (args.size() != 9)
        throw db::DatabaseError(
            QStringLiteral("PLS-00306: número ou tipos de argumentos errados na chamada a INSERIR_LOG"));
    LogEntry e;
    e.idIntegracaoRecurso = args.at(0).isNull() ? 0 : args.at(0).toInt();
    e.identificador = args.at(1).toString();
    const QString chave = args.at(2).toString();
    bool numeric = false;
    chave.toLongLong(&numeric);
    (numeric ? e.chave : e.chaveCaracter) = chave;
    e.situacao = args.at(3).toString();
    e.jsonEnvio = args.at(4).toString();
    e.jsonRetorno = args.at(5).toString();
    e.mensagemRetorno = args.at(6).toString();
    e.idQuorvaneapiContingencia = args.at(8).isNull() ? 0 : args.at(8).toInt();
    const bool reached = e.situacao == il::kExecutada || e.situacao == il::kResolvido;
    const bool pedida = !args.at(7).isNull() && args.at(7).toInt() == 1;

    // The row and the closing of what it resolves are one write of the log's own session.
    db::Connection& writer = integrationWriter(conn);
    db::Transaction t(writer);
    const bool pendente = pedida || (!reached && servicoRepetivel(writer, e.idIntegracaoRecurso));
    e.resolveIntegracao = pendente ? il::kPendente : il::kFechada;
    const int64_t id = writeLogAutonomous(conn, e);
    if (reached) {
        // A row claimed by a repetition in progress is closed as well: the data got through.
        writer.execute(
            QStringLiteral(
                "UPDATE vorna_mat.integracao_log SET resolve_integracao = :fechada, "
                "id_resolve_integracao = :id "
                "WHERE resolve_integracao IN (:pendente, :em_repeticao) AND id_integracao_log < :id "
                "AND id_integracao_recurso = :id_recurso AND identificador = :identificador "
                "AND NVL(chave_caracter, chave) = :chave"),
            db::Params{{QStringLiteral("fechada"), db::Value(il::kFechada)},
                       {QStringLiteral("pendente"), db::Value(il::kPendente)},
                       {QStringLiteral("em_repeticao"), db::Value(il::kEmRepeticao)},
                       {QStringLiteral("id"), db::Value(id)},
                       {QStringLiteral("id_recurso"), db::Value(e.idIntegracaoRecurso)},
                       {QStringLiteral("identificador"), e.identificador},
                       {QStringLiteral("chave"), chave}});
    }
    t.commit();
}

void inserirLogEcoTrace(db::Connection& conn, db::CallArgs& a) {
    if (a.size() != 8)
        throw db::DatabaseError(
            QStringLiteral("INSERIR_LOG_ECOTRACE espera 8 argumentos e recebeu %1.").arg(a.size()));
    LogEntry e;
    e.idIntegracaoRecurso = a.at(0).isNull() ? 0 : a.at(0).toInt();
    e.timestampLog = a.at(1).toString();
    e.identificador = a.at(2).toString();
    e.chave = a.at(3).toString();
    e.situacao = a.at(4).toString();
    e.jsonEnvio = a.at(5).toString();
    e.jsonRetorno = a.at(6).toString();
    e.mensagemRetorno = a.at(7).toString();
    writeLogAutonomous(conn, e);
}

} // namespace

void registerIntegrationLogPackage(db::Connection& conn) {
    conn.registerProcedure(QStringLiteral("vorna_mat.pkg_integracao_log.inserir_log"), inserirLog);
    conn.registerProcedure(QStringLiteral("vorna_mat.pkg_integracao_log.inserir_log_ecotrace"),
                           inserirLogEcoTrace);
}

} // namespace server
