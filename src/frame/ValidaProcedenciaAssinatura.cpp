#include "frame/ValidaProcedenciaAssinatura.h"

#include "db/Connection.h"
#include "db/ConnectionRegistry.h"
#include "frame/Routines.h"

#include <QStringList>

namespace vorna {

bool ProcedenciaExigeConferenciaAssinatura(const db::Value& idDestinoAbate) {
    if (idDestinoAbate.isNull()) return false;
    const db::Value exige =
        LookupValue(QStringLiteral("vorna_pec.destino_abate"), QStringLiteral("exige_conferencia_assinatura"),
                    QStringLiteral("id_destino_abate"), QString(), idDestinoAbate);
    return !exige.isNull() && exige.toInt() == 1;
}

bool RecebimentoSemConferenciaAceita(const db::Value& idOrdemCompraGado) {
    if (idOrdemCompraGado.isNull()) return false;
    const QStringList sql = {
        QStringLiteral("SELECT MAX(NVL(RAS.DOCUMENTACAO_ACEITA, 0)) DOCUMENTACAO_ACEITA"),
        QStringLiteral("  FROM VORNA_PEC.RECEBIMENTO_GADO R"),
        QStringLiteral("  LEFT JOIN VORNA_PEC.RECEBIMENTO_GADO_ASSINATURA RAS"),
        QStringLiteral("         ON RAS.ID_RECEBIMENTO_GADO_ASSINATURA = R.ID_RECEBIMENTO_GADO_ASSINATURA"),
        QStringLiteral(" WHERE R.ID_ORDEM_COMPRA_GADO = :ID_ORDEM_COMPRA_GADO"),
        QStringLiteral(" GROUP BY R.ID_ORDEM_COMPRA_GADO"),
    };
    const db::QueryResult r = db::connection().query(
        sql.join(u'\n'), db::Params{{QStringLiteral("ID_ORDEM_COMPRA_GADO"), idOrdemCompraGado}});
    return !r.empty() && r.rows[0][0].toInt() == 0;
}

QString ValidaProcedenciaAssinatura(const db::Value& idDestinoAbate, const QString& sigla,
                                    const db::Value& idOrdemCompraGado) {
    if (!ProcedenciaExigeConferenciaAssinatura(idDestinoAbate)) return {};
    if (!RecebimentoSemConferenciaAceita(idOrdemCompraGado)) return {};
    return QStringLiteral("Atenção! Não é permitido informar a Procedência ") + sigla +
           QStringLiteral(" pois a Ordem de Compra ") + idOrdemCompraGado.toString() +
           QStringLiteral(
               " possui Recebimento sem Conferência de Assinatura ou com a Documentação Recusada.");
}

} // namespace vorna
