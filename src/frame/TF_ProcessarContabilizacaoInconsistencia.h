#pragma once

#include "db/Connection.h"

#include <QDialog>
#include <QStringList>
#include <memory>

class QPushButton;
class QTableWidget;
class QTextDocument;

namespace vorna {

// The list of accounting inconsistencies that the server stored after a failed online
// accounting ("CTB_ONLINE"), with a printed report of them.
class TF_ProcessarContabilizacaoInconsistencia : public QDialog {
    Q_OBJECT
public:
    explicit TF_ProcessarContabilizacaoInconsistencia(QWidget* parent = nullptr);
    ~TF_ProcessarContabilizacaoInconsistencia() override;

    // The query, as separate lines.
    static QStringList Q_Inconsistencia_SQL();
    void Q_Inconsistencia_Open();
    int recordCount() const { return int(m_rows.rows.size()); }
    const db::QueryResult& Q_Inconsistencia() const { return m_rows; }

    void B_ImprimeClick();
    // The report `Relatorio` with its labels pplbEmpresa and pplbPeriodo filled.
    std::unique_ptr<QTextDocument> Relatorio() const;

    QString sEmpresaContabil;
    QString sPeriodoContabil;
    QTableWidget* Grid = nullptr;
    QPushButton* B_Imprime = nullptr;

    // The grid's column titles.
    static QStringList columnTitles();

private:
    db::QueryResult m_rows;
    std::vector<int> m_columnOf; // per title: result column, -1 when absent
};

} // namespace vorna
