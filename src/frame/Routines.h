#pragma once

#include "db/Value.h"

#include <QImage>
#include <QString>
#include <memory>

class QWidget;

// The shared database routines of the module. Each one runs its own short statement on the
// alias "Data_Base"; none keeps state, starts or ends a transaction, or catches database
// errors unless its comment says so.
namespace vorna {

double GetServerDateTime();
db::Value GetCurrentCompany();
// Upper-case company name; "<Todas>" for a code of zero or less.
QString GetCompanyName(double codigoEmpresa);
// The logo of the session's company, or null (never raises).
std::unique_ptr<QImage> GetCompanyLogo();
QString GetDatabaseUser();

// One column of the one-row table VORNA.CONFIG_VORNA, Null when the table is empty. Only the
// columns the module reads are accepted: the name goes into the statement text.
db::Value GetSystemParameter(const QString& column);
bool isSystemParameter(const QString& column);

// The first value of `column` in `table` where `keyColumn` equals the text of `keyValue`
// (and `condition`, when given), or Null. Table, columns and condition are code constants.
db::Value LookupValue(const QString& table, const QString& column, const QString& keyColumn,
                      const QString& condition, const db::Value& keyValue);
// Raises "Sequence NAME não existe!" for any failure.
double NextSequenceValue(const QString& name);
int GetEntityActive(double idEntidade);

// Plain line edits turn read-only; buttons, check boxes, radio groups, other editors and
// grids are enabled or disabled.
void SetControlsEditable(QWidget* container, bool enable);

db::Value IfThenVariant(bool condition, const db::Value& whenTrue, const db::Value& whenFalse);

bool IsIntegrationResourceActive(const QString& apiName, const QString& resourceName);
bool IsProtheusIntegrationActive();

enum TRecursoIntegracaoProtheus {
    riGRUPO,
    riFAMILIA,
    riPRODUTO,
    riRECEBIMENTOANIMAIS,
    riACERTOPECUARISTA,
    riABATE,
    riQUARTEIO,
    riDESOSSA,
    riRECLASSIFICACAO,
    riREPROCESSO,
    riINVENTARIO,
    riROMANEIOEXPEDICAO,
    riDEVOLUCAOFISICA,
    riRECEPCAOPRODUTO,
};
// The resource's name as the integration registry knows it ("RECEBIMENTOANIMAIS").
QString protheusResourceName(TRecursoIntegracaoProtheus resource);
// Queues a change for the outside ERP through the resource's stored procedure. Shows its own
// failures and returns false. `operation`: 0 insert, 1 update, 2 delete.
bool NotifyProtheusIntegration(TRecursoIntegracaoProtheus resource, const QString& key, int operation,
                               const QString& extra = {});

} // namespace vorna

namespace db {
class DataSet;
}

namespace vorna {
// Whether the current record of the query holds changes (the detail windows ask before
// discarding them).
bool HasPendingChanges(const db::DataSet* query);
// The integration parameters of the maker's service, read from a query the caller opened.
bool UsesQuorvaneApi(const db::DataSet& query);
int GetIntegrationMode(const db::DataSet& query);
} // namespace vorna
