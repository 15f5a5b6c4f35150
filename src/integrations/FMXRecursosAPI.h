#pragma once

#include "db/Connection.h"

#include <QString>
#include <QStringList>

namespace integrations {

// The address of each operation of a traceability service: one row of the integration
// registry's resources per operation, found by the resource's name below the service's API
// (by the API's name when the id is 0, else by its id). Remembers the id of the resource
// found last: the integration log files each call under it.
class TFMXRecursosAPI {
public:
    TFMXRecursosAPI(const QString& adbname, int aidapi, const QString& ANomeAPI);
    TFMXRecursosAPI(db::Connection& ASQLConnection, int aidapi, const QString& ANomeAPI);

    QString EscalaAbate() { return BuscaRecurso(QStringLiteral("EscalaAbate")); }
    QString SolicitaCodigoBarras() { return BuscaRecurso(QStringLiteral("SolicitaCodigoBarras")); }
    QString EnviaCorrelacionamentoAbate() {
        return BuscaRecurso(QStringLiteral("EnviaCorrelacionamentoAbate"));
    }
    QString EnviaClassificacaoAbate() { return BuscaRecurso(QStringLiteral("EnviaClassificacaoAbate")); }
    QString AtualizaPesoResgate() { return BuscaRecurso(QStringLiteral("AtualizaPesoResgate")); }
    QString AtualizaPeso() { return BuscaRecurso(QStringLiteral("AtualizaPeso")); }
    QString CancelaPeso() { return BuscaRecurso(QStringLiteral("CancelaPeso")); }
    QString CancelaPesoMorto() { return BuscaRecurso(QStringLiteral("CancelaPesoMorto")); }
    QString ConsultaSequencialIA() { return BuscaRecurso(QStringLiteral("ConsultaSequencial")); }

    // The trimmed address of the resource; raises "<nome> , Recurso não encontrado/não
    // cadastrado" when the registry has none.
    QString BuscaRecurso(const QString& nomeRecurso);

    int64_t ULTIMOIDINTEGRACAO() const { return FULTIMOIDINTEGRACAO; }
    const QString& DBNAME() const { return FDBNAME; }
    const QString& NOMEAPI() const { return FNOMEAPI; }

private:
    db::Connection& conexao() const;

    db::Connection* FSQLConnection = nullptr;
    bool FIsDBX = false;
    QString FDBNAME;
    QString FNOMEAPI;
    int FIDAPI = 0;
    int64_t FULTIMOIDINTEGRACAO = 0;
    QStringList FBuscaRecurso;
};

} // namespace integrations
