#pragma once

#include "db/Connection.h"

namespace server::detail {

// The server code of closing a slaughter schedule and of what goes out with it: the closing
// and its undoing (PKG_LOTE_ABATE.FECHAR_ESCALA / DESFAZ_FECHAMENTO_ESCALA), the state of the
// monthly forecast (PKG_ESCALA_ORDEM_COMPRA.SITUACAO_PREVISAO_EMPRESA), the export of a day to
// the INAC schema (INAC.EXPORTA_ESCALA_ABATE) and the functions the traceability rows of a
// closed schedule read (PKG_GTA.CONCATENA_GTA_ORDEM_COMPRA_UF, PKG_ESPECIE_GADO.
// ESPECIE_GADO_LOTE, PKG_HISTORICO_ANOMALIA_DIA.RETORNA_PROXIMA_PROCEDENCIA).
void registerScheduleClosingPackages(db::Connection& conn);

} // namespace server::detail
