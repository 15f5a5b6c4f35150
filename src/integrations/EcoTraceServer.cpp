#include "integrations/EcoTraceServer.h"

#include "server/Server.h"

namespace integrations {

void registerEcoTraceLogProcedure(db::Connection& conn) {
    conn.registerProcedure(
        QStringLiteral("vorna_mat.pkg_integracao_log.inserir_log_ecotrace"),
        [](db::Connection& c, db::CallArgs& a) {
            if (a.size() != 8)
                throw db::DatabaseError(
                    QStringLiteral("INSERIR_LOG_ECOTRACE espera 8 argumentos e recebeu %1.").arg(a.size()));
            server::LogEntry e;
            e.idIntegracaoRecurso = a.at(0).isNull() ? 0 : a.at(0).toInt();
            e.timestampLog = a.at(1).toString();
            e.identificador = a.at(2).toString();
            e.chave = a.at(3).toString();
            e.situacao = a.at(4).toString();
            e.jsonEnvio = a.at(5).toString();
            e.jsonRetorno = a.at(6).toString();
            e.mensagemRetorno = a.at(7).toString();
            server::writeLogAutonomous(c, e);
        });
}

} // namespace integrations
