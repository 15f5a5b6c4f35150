#pragma once

#include "db/DataSet.h"
#include "reports/PageModel.h"

#include <QDateTime>
#include <QImage>
#include <QString>
#include <functional>
#include <memory>

// The printed slaughter schedules: which data set and report a layout (A to F) prints for each
// kind, and the eleven report layouts themselves, laid out on the banded report layer.
namespace schedule::relatorios {

// The report components, by name.
inline constexpr const char* kRelEscalaAbatePrev = "ppRelEscalaAbate_Prev";
inline constexpr const char* kReport2 = "ppReport2";
inline constexpr const char* kRelatorioEscalaAbate = "ppRelatorioEscalaAbate";
inline constexpr const char* kReport1 = "ppReport1";
inline constexpr const char* kRelEscAbateLB = "ppRelEscAbate_LB";
inline constexpr const char* kRelEscAbateLC = "ppRelEscAbate_LC";
inline constexpr const char* kRelEscAbateLE = "ppRelEscAbate_LE";
inline constexpr const char* kRelEscalaAbatePrevC = "ppRelEscalaAbate_PrevC";
inline constexpr const char* kRelEscalaAbatePrevD = "ppRelEscalaAbate_Prev_D";
inline constexpr const char* kRelatorioEscalaAbateD = "ppRelatorioEscalaAbate_D";
inline constexpr const char* kRelatorioLayoutF = "ppRelatorioLayout_F";

// A data set and the report that prints it, by name.
struct Escolha {
    QString dataSet;
    QString report;
    bool isValid() const { return !dataSet.isEmpty(); }
};

// The table of layout x kind. `layout` as read from the installation's parameter (only the
// letters A to F, exactly, choose anything); `imprimeProcedencia` is the company parameter
// that gives layouts A and F their wider reports. An empty choice prints nothing.
Escolha escolhe(const QString& layout, bool previsao, bool imprimeProcedencia);

// The statement of a data set, by name (empty for an unknown one).
QString dataSetSql(const QString& dataSet);

// What the reports print besides their rows.
struct Contexto {
    QString dataTexto;   // the schedule window's date, as its editor shows it
    QString usuario;     // the database user (all but the inspection notices)
    QString empresa;     // the heading of the listings
    QDateTime impressao; // when printed
    // The logo of the inspection notices' heading, asked for the first time a heading prints
    // (null: none, the image stays empty).
    std::function<std::unique_ptr<QImage>()> logo;
    QImage logoImagem;
    bool logoCarregado = false;
    // Layout F's running number of the first animal of the next lot.
    int nSequencia = 1;
};

// Lays out the named report over the open data set, from its first row. Raises
// db::ValidationError for an unknown report name.
reports::Document imprime(const QString& report, db::DataSet& data, Contexto& contexto);

} // namespace schedule::relatorios
