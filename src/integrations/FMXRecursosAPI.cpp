#include "integrations/FMXRecursosAPI.h"

#include "db/ConnectionRegistry.h"

namespace integrations {

namespace {

// The API's name and id are bound, never written into the text: the statement is the same
// for every installation.
QStringList sqlBuscaRecurso() {
    return {
        QStringLiteral(
            "SELECT R.ID_INTEGRACAO_RECURSO, A.ID_INTEGRACAO_API, R.NOME_RECURSO, R.STORED_PROCEDURE"),
        QStringLiteral("  FROM VORNA_MAT.INTEGRACAO_RECURSO R"),
        QStringLiteral(" INNER JOIN VORNA_MAT.INTEGRACAO_API A ON A.ID_INTEGRACAO_API = R.ID_INTEGRACAO_API"),
        QStringLiteral(" WHERE Upper(A.NOME) = Upper(:NOME_API)"),
        QStringLiteral("   AND :ID_API = 0"),
        QStringLiteral("   AND R.NOME_RECURSO = :NOME_RECURSO"),
        QStringLiteral("UNION"),
        QStringLiteral(
            "SELECT R.ID_INTEGRACAO_RECURSO, A.ID_INTEGRACAO_API, R.NOME_RECURSO, R.STORED_PROCEDURE"),
        QStringLiteral("  FROM VORNA_MAT.INTEGRACAO_RECURSO R"),
        QStringLiteral(" INNER JOIN VORNA_MAT.INTEGRACAO_API A ON A.ID_INTEGRACAO_API = R.ID_INTEGRACAO_API"),
        QStringLiteral(" WHERE A.ID_INTEGRACAO_API = :ID_API"),
        QStringLiteral("   AND R.NOME_RECURSO = :NOME_RECURSO"),
    };
}

} // namespace

TFMXRecursosAPI::TFMXRecursosAPI(const QString& adbname, int aidapi, const QString& ANomeAPI)
    : FDBNAME(adbname), FNOMEAPI(ANomeAPI), FIDAPI(aidapi), FBuscaRecurso(sqlBuscaRecurso()) {}

TFMXRecursosAPI::TFMXRecursosAPI(db::Connection& ASQLConnection, int aidapi, const QString& ANomeAPI)
    : FSQLConnection(&ASQLConnection), FIsDBX(true), FNOMEAPI(ANomeAPI), FIDAPI(aidapi),
      FBuscaRecurso(sqlBuscaRecurso()) {}

db::Connection& TFMXRecursosAPI::conexao() const {
    return FIsDBX ? *FSQLConnection : db::connection(FDBNAME);
}

QString TFMXRecursosAPI::BuscaRecurso(const QString& nomeRecurso) {
    const db::QueryResult r =
        conexao().query(FBuscaRecurso.join(u'\n'), db::Params{{QStringLiteral("NOME_API"), FNOMEAPI},
                                                              {QStringLiteral("ID_API"), FIDAPI},
                                                              {QStringLiteral("NOME_RECURSO"), nomeRecurso}});
    if (r.empty())
        throw db::ValidationError(nomeRecurso + QStringLiteral(" , Recurso não encontrado/não cadastrado"));
    FULTIMOIDINTEGRACAO = r.value(0, QStringLiteral("ID_INTEGRACAO_RECURSO")).toInt();
    return r.value(0, QStringLiteral("STORED_PROCEDURE")).toString().trimmed();
}

} // namespace integrations
