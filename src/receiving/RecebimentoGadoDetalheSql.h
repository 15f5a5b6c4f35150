#pragma once

#include <QStringList>

// The statements of the receiving detail window, one function each, so that the window and
// the benchmark of its opening run the very same text.
namespace receiving::sql::detalhe {

// The order's truck weighings (:ID_ORDEM_COMPRA_GADO; :ID_PESAGEM_GADO 0 for all of them).
QStringList Q_Pesagem();
QStringList UpdPesagemInsert();
QStringList UpdPesagemModify();
QStringList UpdPesagemDelete();

// The order's receipts (:ID_ORDEM_COMPRA) with their producer, property, transport, fleet
// type, vehicle and the order's own producer and property.
QStringList Q_Recebimento();
QStringList Upd_RecebimentoInsert();
QStringList Upd_RecebimentoModify();
QStringList Upd_RecebimentoDelete();

// Animals received per sex, the net weight of the order's weighings and the mean weight
// (:ID_ORDEM_COMPRA_GADO); one row.
QStringList Q_Total_Recebimento();
// The producers' invoices of the order (:ID_ORDEM_COMPRA_GADO).
QStringList Q_NotaFiscal();
// Invoices with items, animals per sex and the invoices' value (:ID_ORDEM_COMPRA_GADO); one row.
QStringList Q_TotalNota();
// A row when the order's settlement with the producer is closed (:ID_ORDEM_COMPRA_GADO).
QStringList Q_Consulta_Acerto();
// The company's cattle parameters (:CODIGO_EMPRESA).
QStringList Q_Parametro();
// The latest blocking entry of a property (:ID_PROPRIEDADE_RURAL).
QStringList Q_VerificaSituacao();
QStringList Q_Transacao();

// A row EXISTE = 1 when a slaughter lot of the order is closed (:ID_ORDEM_COMPRA_GADO).
QStringList VerificaExisteEscalaAbate();
// A row when the property belongs to the producer (:CODIGO_PECUARISTA, :ID_PROPRIEDADE_RURAL).
QStringList PropriedadeDoPecuarista();
// The city of a property (:ID_PROPRIEDADE_RURAL).
QStringList CidadePropriedade();
// The weighing of a receipt with the time from loading to arrival (:ID_PESAGEM_GADO).
QStringList TempoViagem();
// The vehicle of a plate and state (:PLACA, :UF_PLACA).
QStringList Veiculo();
// The supplies entry notes that reference a producer invoice (:ID_NOTA_FISCAL_PRODUTOR).
QStringList NotaEntradaDaNotaProdutor();
// The invoice number mask of a company (:CODIGO_EMPRESA).
QStringList MascaraNumeroDocumento();
// The order's received-from property and producer, fixed by its first receipt from another
// supplier (:ID_PROPRIEDADE_RURAL, :ID_ENTIDADE_PROPRIETARIO, :ID_ORDEM_COMPRA_GADO).
QStringList AtualizaOrdemRecebimento();
// The integration id of the order's receipts (:ID_ORDEM_COMPRA_GADO).
QStringList RecebimentoIntegracao();
// Closes ('F') or reopens ('R') the order's receipts (:ID_ORDEM_COMPRA_GADO, :OPERACAO).
QStringList FecharReabrirRecebimento();
// The order's newest documentation check (:ID_ORDEM_COMPRA_GADO).
QStringList UltimaConferenciaAssinatura();

} // namespace receiving::sql::detalhe
