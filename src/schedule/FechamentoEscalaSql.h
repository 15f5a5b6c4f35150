#pragma once

#include <QStringList>

// The statements of closing a slaughter schedule and of its outside exchanges, in the plant's
// SQL dialect: the renumbering, the closing and its undoing, the reopening check, the rows sent
// to the traceability service, the farms' monitoring requests and the INAC export.
namespace schedule::sql {

// Renumbers the day and commits by itself (DATA_ABATE, CODIGO_EMPRESA, ID_LINHA_PRODUCAO).
QStringList Q_RefazerSequencia();
// Stamps the day's lots and, where the company uses it, the monthly forecast's state
// (CODIGO_EMPRESA, DATA_ABATE, ID_LINHA_PRODUCAO, UTILIZA_FECHAMENTO_PREVISAO).
QStringList FecharEscala();
QStringList DesfazFechamentoEscala();
// The lots of a date (any company and line) and their integration key (DATA).
QStringList VerificaReaberturaEscala();
QStringList Q_EscalaAbateEcotrace();
QStringList Q_DetalheNF();
// The requests of one order and property, newest first, and their update statements.
QStringList Q_OrdemCompraMonitoramento();
QStringList UpdMonitoramentoInsert();
QStringList UpdMonitoramentoModify();
QStringList UpdMonitoramentoDelete();
QStringList ExportarEscala();

} // namespace schedule::sql
