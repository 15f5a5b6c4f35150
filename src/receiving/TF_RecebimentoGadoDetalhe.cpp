#include "receiving/TF_RecebimentoGadoDetalhe.h"

#include <QAction>
#include <QFormLayout>

namespace receiving {

namespace {
QPointer<TF_RecebimentoGadoDetalhe> g_detail;
} // namespace

TF_RecebimentoGadoDetalhe* F_RecebimentoGadoDetalhe() {
    return g_detail;
}

TF_RecebimentoGadoDetalhe::TF_RecebimentoGadoDetalhe(QWidget* parent) : TF_DetailGrid5(parent) {
    setObjectName(QStringLiteral("F_RecebimentoGadoDetalhe"));
    setWindowTitle(QStringLiteral("Detalhes do Recebimento de Gado"));
    B_Novo->setVisible(false);
    B_Grava->setVisible(false);
    auto* header = new QFormLayout;
    header->setContentsMargins(8, 8, 8, 8);
    const auto text = [&](const QString& name, const QString& caption) {
        auto* t = new framework::DBText(this);
        t->setObjectName(name);
        header->addRow(caption, t);
        return t;
    };
    DBText_Numero = text(QStringLiteral("DBText_Numero"), QStringLiteral("Número"));
    DBText_Pecuarista = text(QStringLiteral("DBText_Pecuarista"), QStringLiteral("Pecuarista"));
    DBText_Situacao = text(QStringLiteral("DBText_Situacao"), QStringLiteral("Situação"));
    mainLayout()->addLayout(header);
    mainLayout()->addStretch(1);
    resize(640, 360);
    g_detail = this;
}

qint64 TF_RecebimentoGadoDetalhe::numeroOrdemCompra() const {
    if (!MainTable || !MainTable->active() || MainTable->isEmpty()) return 0;
    const db::Field* f = MainTable->findField(QStringLiteral("Número Ordem Compra"));
    return f && !f->isNull() ? f->value().toInt() : 0;
}

void TF_RecebimentoGadoDetalhe::setMaster(db::DataSet* master) {
    MainTable = master;
    DBText_Numero->setDataSource(MainTable, QStringLiteral("Número Ordem Compra"));
    DBText_Pecuarista->setDataSource(MainTable, QStringLiteral("Pecuarista"));
    DBText_Situacao->setDataSource(MainTable, QStringLiteral("Descrição Situação"));
}

} // namespace receiving
