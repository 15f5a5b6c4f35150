#include "frame/TF_ProcessarContabilizacaoInconsistencia.h"

#include "db/ConnectionRegistry.h"
#include "frame/DatabaseComponent.h"
#include "frame/Guard.h"
#include "frame/Routines.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPrinter>
#include <QPushButton>
#include <QTableWidget>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <QVBoxLayout>

namespace vorna {

namespace {
// Result columns that feed each title, the first one present wins.
const std::vector<QStringList>& columnCandidates() {
    static const std::vector<QStringList> k = {
        {QStringLiteral("EMPRESA"), QStringLiteral("CODIGO_EMPRESA")},
        {QStringLiteral("DATA")},
        {QStringLiteral("CHAVE")},
        {QStringLiteral("ESPECIE")},
        {QStringLiteral("DOCUMENTO")},
        {QStringLiteral("DESCRICAO")},
    };
    return k;
}
} // namespace

QStringList TF_ProcessarContabilizacaoInconsistencia::columnTitles() {
    return {QStringLiteral("Empresa"), QStringLiteral("Data"),      QStringLiteral("Chave"),
            QStringLiteral("Espécie"), QStringLiteral("Documento"), QStringLiteral("Descrição")};
}

QStringList TF_ProcessarContabilizacaoInconsistencia::Q_Inconsistencia_SQL() {
    return {QStringLiteral("select i.*, substr(i.descricao_erro, 1, 250) descricao"),
            QStringLiteral("  from vorna_fis.inconsistencia_contabilizacao i"),
            QStringLiteral(" order by i.data, i.especie")};
}

TF_ProcessarContabilizacaoInconsistencia::TF_ProcessarContabilizacaoInconsistencia(QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("F_ProcessarContabilizacaoInconsistencia"));
    setWindowTitle(QStringLiteral("Inconsistências Contábeis"));
    resize(760, 420);
    Grid = new QTableWidget(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setColumnCount(int(columnTitles().size()));
    Grid->setHorizontalHeaderLabels(columnTitles());
    Grid->horizontalHeader()->setStretchLastSection(true);
    B_Imprime = new QPushButton(QStringLiteral("&Imprime"), this);
    B_Imprime->setObjectName(QStringLiteral("B_Imprime"));
    connect(B_Imprime, &QPushButton::clicked, this, guarded(this, [this] { B_ImprimeClick(); }));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(B_Imprime);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Grid, 1);
    layout->addLayout(buttons);

    sEmpresaContabil = GetCompanyName(GetCurrentCompany().toDouble());
    const QString today =
        db::fromDayNumber(GetServerDateTime()).date().toString(QStringLiteral("dd/MM/yyyy"));
    sPeriodoContabil = today + QStringLiteral(" a ") + today;
}

TF_ProcessarContabilizacaoInconsistencia::~TF_ProcessarContabilizacaoInconsistencia() = default;

void TF_ProcessarContabilizacaoInconsistencia::Q_Inconsistencia_Open() {
    m_rows = db::connection().query(Q_Inconsistencia_SQL().join(u'\n'));
    m_columnOf.clear();
    for (const QStringList& names : columnCandidates()) {
        int found = -1;
        for (const QString& n : names) {
            found = int(m_rows.columns.indexOf(n, 0));
            if (found < 0)
                for (qsizetype i = 0; i < m_rows.columns.size(); ++i)
                    if (m_rows.columns[i].compare(n, Qt::CaseInsensitive) == 0) found = int(i);
            if (found >= 0) break;
        }
        m_columnOf.push_back(found);
    }
    Grid->setRowCount(recordCount());
    for (int r = 0; r < recordCount(); ++r)
        for (int c = 0; c < int(m_columnOf.size()); ++c) {
            const int col = m_columnOf[size_t(c)];
            const QString text = col < 0 ? QString() : m_rows.rows[size_t(r)][size_t(col)].toString();
            Grid->setItem(r, c, new QTableWidgetItem(text));
        }
}

std::unique_ptr<QTextDocument> TF_ProcessarContabilizacaoInconsistencia::Relatorio() const {
    auto doc = std::make_unique<QTextDocument>();
    QTextCursor cursor(doc.get());
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    bold.setFontPointSize(12);
    cursor.insertText(QStringLiteral("Inconsistências Contábeis"), bold);
    cursor.insertBlock();
    // pplbEmpresa and pplbPeriodo
    cursor.insertText(QStringLiteral("Empresa: ") + sEmpresaContabil);
    cursor.insertBlock();
    cursor.insertText(QStringLiteral("Período: ") + sPeriodoContabil);
    cursor.insertBlock();
    const QStringList titles = columnTitles();
    QTextTable* table = cursor.insertTable(recordCount() + 1, int(titles.size()));
    for (int c = 0; c < int(titles.size()); ++c)
        table->cellAt(0, c).firstCursorPosition().insertText(titles[c], bold);
    for (int r = 0; r < recordCount(); ++r)
        for (int c = 0; c < int(titles.size()); ++c)
            if (auto* item = Grid->item(r, c))
                table->cellAt(r + 1, c).firstCursorPosition().insertText(item->text());
    return doc;
}

void TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick() {
    // Straight to the default printer, without the set-up dialog.
    QPrinter printer;
    Relatorio()->print(&printer);
}

} // namespace vorna
