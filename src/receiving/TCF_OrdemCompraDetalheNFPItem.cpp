/*
 * Builds the window that edits one item of a producer's invoice. Every editor is bound to a field
 * of the data set handed to the constructor, so the window shows and changes that set's current
 * record and keeps no copy of the values. The constructor first creates the editors, then places
 * them in a six-column grid, and last names the field where input starts.
 */
#include "receiving/TCF_OrdemCompraDetalheNFPItem.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace receiving {

namespace {

// Returns the concrete editor type, so the caller can go on with calls such as setAlignment or
// setMaximumHeight. The Qt parent owns the widget.
template <typename Editor>
Editor* editor(QWidget* parent, const QString& name, db::DataSet* q, const QString& field) {
    auto* e = new Editor(parent);
    e->setObjectName(name);
    e->setDataSource(q, field);
    return e;
}

QLabel* caption(QWidget* parent, const QString& text) {
    auto* l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

} // namespace

TCF_OrdemCompraNFPItem::TCF_OrdemCompraNFPItem(db::DataSet* itens, QWidget* parent) : TF_DetailGrid5(parent) {
    setObjectName(QStringLiteral("F_OrdemCompraDetalheNFPItem"));
    setWindowTitle(QStringLiteral("Itens das Notas Fiscais dos Produtores"));
    auto* box = new QGroupBox(QStringLiteral("Item"), this);
    auto* g = new QGridLayout(box);
    g->setContentsMargins(8, 4, 8, 6);
    g->setVerticalSpacing(4);
    using framework::DBNumberEdit;

    DBEdit1 = editor<framework::DBEdit>(box, QStringLiteral("DBEdit1"), itens, QStringLiteral("Código"));
    DBEdit1->setMaximumWidth(80);
    SpeedButton12 = new QToolButton(box);
    SpeedButton12->setObjectName(QStringLiteral("SpeedButton12"));
    SpeedButton12->setText(QStringLiteral("..."));
    SpeedButton12->setToolTip(QStringLiteral("Pesquisa Código dos Produtos"));
    // Without focus the button is skipped by Tab, and a click on it leaves the cursor in the code
    // field.
    SpeedButton12->setFocusPolicy(Qt::NoFocus);
    DBText_Especie =
        editor<framework::DBText>(box, QStringLiteral("DBText_Especie"), itens, QStringLiteral("Espécie"));
    DBText_Especie->setFrameShape(QFrame::StyledPanel);
    // Qt's default tab order follows creation order, so the editors are created in the order in
    // which they appear on the form.
    DBEdit2 = editor<DBNumberEdit>(box, QStringLiteral("DBEdit2"), itens, QStringLiteral("Quantidade"));
    DBEdit3 = editor<DBNumberEdit>(box, QStringLiteral("DBEdit3"), itens, QStringLiteral("Valor Total"));
    DBText_Unitario =
        editor<framework::DBText>(box, QStringLiteral("DBText_Unitario"), itens, QStringLiteral("Unitário"));
    DBText_Unitario->setFrameShape(QFrame::StyledPanel);
    DBText_Unitario->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    DBEdit9 =
        editor<DBNumberEdit>(box, QStringLiteral("DBEdit9"), itens, QStringLiteral("BASE_CALCULO_ICMS"));
    DBEdit5 = editor<DBNumberEdit>(box, QStringLiteral("DBEdit5"), itens, QStringLiteral("ALIQUOTA_ICMS"));
    DBEdit4 = editor<DBNumberEdit>(box, QStringLiteral("DBEdit4"), itens, QStringLiteral("VALOR_ICMS"));
    // Base and rate can be typed, the ICMS value is only shown. Read-only blocks typing, and the
    // focus policy below makes Tab pass it by.
    DBEdit4->setReadOnly(true);
    DBEdit4->setFocusPolicy(Qt::NoFocus);
    DBMemo1 = editor<framework::DBMemo>(box, QStringLiteral("DBMemo1"), itens, QStringLiteral("OBSERVACAO"));
    DBMemo1->setMaximumHeight(70);

    // Code, search button and species name share one holder widget, because together they fill a
    // single grid cell.
    auto* especie = new QWidget(box);
    auto* h = new QHBoxLayout(especie);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(2);
    h->addWidget(DBEdit1);
    h->addWidget(SpeedButton12);
    h->addWidget(DBText_Especie, 1);
    g->addWidget(caption(box, QStringLiteral("Espécie")), 0, 0);
    // Starts at column 1 and spans 5 columns, so it ends at column 5, level with the last of the
    // three caption and editor pairs below.
    g->addWidget(especie, 0, 1, 1, 5);
    g->addWidget(caption(box, QStringLiteral("Quantidade")), 1, 0);
    g->addWidget(DBEdit2, 1, 1);
    g->addWidget(caption(box, QStringLiteral("Valor Total")), 1, 2);
    g->addWidget(DBEdit3, 1, 3);
    g->addWidget(caption(box, QStringLiteral("Unitário")), 1, 4);
    g->addWidget(DBText_Unitario, 1, 5);
    g->addWidget(caption(box, QStringLiteral("Base Cálculo ICMS")), 2, 0);
    g->addWidget(DBEdit9, 2, 1);
    g->addWidget(caption(box, QStringLiteral("Alíquota ICMS")), 2, 2);
    g->addWidget(DBEdit5, 2, 3);
    g->addWidget(caption(box, QStringLiteral("Valor ICMS")), 2, 4);
    g->addWidget(DBEdit4, 2, 5);
    g->addWidget(caption(box, QStringLiteral("Observação")), 3, 0);
    g->addWidget(DBMemo1, 3, 1, 1, 5);
    mainLayout()->addWidget(box);
    mainLayout()->addStretch(1);
    // Must come after DBEdit1 has been created, since the pointer is copied here.
    FirstTabField = DBEdit1;
    resize(620, 260);
}

} // namespace receiving
