#include "integrations/IntegrationLogPackage.h"

#include "server/Server.h"

namespace integrations {

namespace {

constexpr auto kInserirLog = "vorna_mat.pkg_integracao_log.inserir_log";

void inserirLog(db::Connection& conn, db::CallArgs& args) {
    if (args.size() != 9)
        throw db::DatabaseError(
            QStringLiteral("PLS-00306: número ou tipos de argumentos errados na chamada a INSERIR_LOG"));
    server::LogEntry e;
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
    const bool reached =
        e.situacao == QStringView(kSituacaoExecutada) || e.situacao == QStringView(kSituacaoResolvido);
    e.resolveIntegracao = (!reached || (!args.at(7).isNull() && args.at(7).toInt() == 1)) ? 1 : 0;
    e.idQuorvaneapiContingencia = args.at(8).isNull() ? 0 : args.at(8).toInt();

    // The row and the closing of what it resolves are one write of the log's own connection.
    db::Connection& writer = server::integrationWriter(conn);
    db::Transaction t(writer);
    const int64_t id = server::writeLogAutonomous(conn, e);
    if (reached) {
        db::Statement close = writer.prepareNative(QStringLiteral(
            "UPDATE \"vorna_mat.integracao_log\" SET resolve_integracao = 0, id_resolve_integracao = :ID "
            "WHERE resolve_integracao = 1 AND id_integracao_log < :ID AND id_integracao_recurso = :REC "
            "AND identificador = :IDENT AND coalesce(chave_caracter, chave) = :CHAVE"));
        close.bind(db::Params{{QStringLiteral("ID"), db::Value(id)},
                              {QStringLiteral("REC"), db::Value(e.idIntegracaoRecurso)},
                              {QStringLiteral("IDENT"), e.identificador},
                              {QStringLiteral("CHAVE"), chave}});
        close.execute();
    }
    t.commit();
}

} // namespace

void installIntegrationLogPackage(db::Connection& conn) {
    const QString name = QString::fromLatin1(kInserirLog);
    if (!conn.hasProcedure(name)) conn.registerProcedure(name, inserirLog);
}

} // namespace integrations
