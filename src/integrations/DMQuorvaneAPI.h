#pragma once

#include "db/DataSet.h"

#include <memory>

namespace integrations {

struct TResultado;

// The queries of the maker's integration service client, all on the module's database.
// Each body query reads the columns the service expects; dataSetParaJson turns its rows into
// the JSON arrays of the requests.
class TDMQuorvaneAPI {
public:
    explicit TDMQuorvaneAPI(db::Connection& dataBase);

    // Receipt of a purchase order (parameter ID_ORDEM_COMPRA_GADO).
    db::DataSet q_recebimento_gado;
    db::DataSet q_recebimento_gado_item;
    db::DataSet q_recebimento_curral;
    db::DataSet q_recebimento_balancao;
    db::DataSet q_recebimento_nota_produtor;
    db::DataSet q_recebimento_nota_produtor_item;
    db::DataSet Q_recebimento_cnpj;
    db::DataSet Q_OrdemCompraGado;

    // Slaughter schedule of a date (parameter DATA_ABATE).
    db::DataSet q_lote_abate;
    db::DataSet q_lote_abate_curral;

    // Carcass weighings of a lot (parameter ID_LOTE_ABATE).
    db::DataSet q_carcaca_pesagem_lote;
    db::DataSet q_carcaca_pesagem;
    db::DataSet q_lote_abate_cnpj;

    // Production-line switches, contingency and log.
    db::DataSet Q_LinhaProducaoOrdemCompra; // ID_ORDEM_COMPRA_GADO
    db::DataSet Q_LinhaProducao;            // DATA_ABATE
    db::DataSet Q_QuorvaneApi_Contingencia; // ID_LINHA_PRODUCAO
    db::DataSet q_log_integracao;           // ID_INTEGRACAO_LOG
    db::DataSet Q_InsereLog;                // the log package call (statement text only)

    // One row of the integration log for a call of a service resource, through Q_InsereLog.
    void insereLog(db::Connection& dataBase, int64_t idRecurso, const QString& identificador,
                   const QString& chave, const TResultado& resultado, const db::Value& idContingencia) const;

    // Closes, sets the one parameter and opens.
    static void reabrir(db::DataSet& query, const QString& param, const db::Value& value);
};

} // namespace integrations
