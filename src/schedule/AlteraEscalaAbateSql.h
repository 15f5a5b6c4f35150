#pragma once

#include <QStringList>

// The fixed statements of the slaughter schedule window, in the plant's SQL dialect. The window,
// the benchmarks and the tests run these same texts.
namespace schedule::sql {

// The day's lots with their computed forecasts and totals (parameters DATA_ABATE,
// CODIGO_EMPRESA, ID_LINHA_PRODUCAO; 0 for the company or the line lifts that filter).
QStringList MainTable();
// The same lots without the monitoring and forecast columns: what the rate rule reads.
QStringList Q_ValidaQuantidade();
// UPD_MainTable: what a changed, new or deleted lot writes.
QStringList UpdModify();
QStringList UpdInsert();
QStringList UpdDelete();

QStringList q_empresa();
QStringList Q_FormaEscala();
QStringList Q_Linha();
QStringList Q_Parametros();
QStringList Q_ParametroOrdemCompra();
QStringList Q_Sequencia();
QStringList Q_CarcacaPesagem();
QStringList Q_Lotes();
QStringList Q_TestaMetodo();
QStringList Q_Usuario();
QStringList Q_INAC();
// The rate rule's raise of the slaughter rate (QUANTIDADE, CODIGO_EMPRESA).
QStringList Q_AtualizaVelocidade();
// The moves of a lot (ID_LOTE_ABATE, DATA, CODIGO_EMPRESA, ID_LINHA_PRODUCAO).
QStringList Q_AdiantaAbate();
QStringList Q_RetardaAbate();
// The checks of a lot before it is saved.
QStringList Q_ValidaOrdemCompra();
QStringList Q_ValidaSigla();
QStringList Q_LotePecuarista();
QStringList Q_ConcatLotePecuarista();
QStringList Q_ConferenciaAssinatura();
// The prices of a lot go before the lot does (ID_LOTE_ABATE).
QStringList Q_ExcluiPreco();

} // namespace schedule::sql
