/*
 * Builds the window in which the animals of one receipt item are weighed and their allocation to
 * places is edited. The constructor binds the item's editors to the caller's data set, then lays
 * out the weight display, the batch fields and two grids, each over its own query with cached
 * updates. Neither query is opened here: both need :ID_ITEM_RECEBIMENTO_GADO first. Once they are
 * open, tituloLocal has to run again so that the check boxes find their columns, and
 * atualizaRodapes has to run after each change of data, since the totals are summed from the rows
 * in memory.
 */
#include "receiving/TCF_RecebimentoGadoDetalheRecebimentoPesagem.h"

#include <QApplication>
#include <QCheckBox>
#include <QDoubleValidator>
#include <QFont>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

namespace receiving {

namespace {

// A column of the allocation grid shown as a check box: ticked is `on`, unticked `off`
// (RASTREADO 1/0, SITUACAO 'R'/'C'). A click or the space bar toggles it.
class CheckColumn : public QStyledItemDelegate {
public:
    // The parent has to own the delegate, because a Qt view takes no ownership of the delegates
    // set on it. The two values are kept as variants so that one class serves both the numeric and
    // the letter column.
    CheckColumn(QVariant on, QVariant off, QObject* parent)
        : QStyledItemDelegate(parent), m_on(std::move(on)), m_off(std::move(off)) {}

    // Paints in two passes: first the ordinary cell, so that selection and background look like
    // the neighbouring columns, then the box on top of it.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem base = option;
        initStyleOption(&base, index);
        // Without this the stored value, such as 1 or R, would be printed behind the box.
        base.text.clear();
        QStyle* style = option.widget ? option.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &base, painter, option.widget);
        QStyleOptionButton box;
        box.state = QStyle::State_Enabled | (ticked(index) ? QStyle::State_On : QStyle::State_Off);
        const QSize size = style->sizeFromContents(QStyle::CT_CheckBox, &box, QSize(), option.widget);
        // Centres the box by stepping back half its size from the middle of the cell: in a cell 65
        // pixels wide starting at 0 the middle is 32, so a box 16 wide starts at 24.
        box.rect = QRect(option.rect.center() - QPoint(size.width() / 2, size.height() / 2), size);
        style->drawControl(QStyle::CE_CheckBox, &box, painter, option.widget);
    }

    // Changes the value directly in the model, with no editor in between. The position of the
    // click is not compared with the box, so the whole cell reacts. Returning true tells the view
    // that the event has been dealt with.
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem&,
                     const QModelIndex& index) override {
        // The release counts, not the press, so that one click toggles once.
        const bool click = event->type() == QEvent::MouseButtonRelease &&
                           static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
        const bool key =
            event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space;
        // A double click is reported as handled so that the view does not go on to start an edit;
        // other events return false and take their normal course.
        if (!click && !key) return event->type() == QEvent::MouseButtonDblClick;
        // On a read-only cell the click or key is swallowed and the value stays as it is.
        if (!(model->flags(index) & Qt::ItemIsEditable)) return true;
        // The new value is the opposite of what is shown, not of what is stored: a SITUACAO that
        // is neither R nor C shows unticked and becomes R at the first click.
        model->setData(index, ticked(index) ? m_off : m_on, Qt::EditRole);
        return true;
    }

    // Returning no widget keeps a text editor from opening over the box, which leaves editorEvent
    // as this delegate's one way to change the value.
    QWidget* createEditor(QWidget*, const QStyleOptionViewItem&, const QModelIndex&) const override {
        return nullptr;
    }

private:
    // Compares as text, so a field delivered as the number 1 or as the string "1" matches alike.
    // An invalid variant, and any value other than `on`, counts as unticked.
    bool ticked(const QModelIndex& index) const {
        const QVariant v = index.data(Qt::EditRole);
        return v.isValid() && v.toString() == m_on.toString();
    }
    QVariant m_on, m_off;
};

// Small look-up button set beside a code editor. It takes no focus, so a click leaves the cursor
// in the editor and Tab goes past it.
QToolButton* searchButton(QWidget* parent, const char* name) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setIcon(parent->style()->standardIcon(QStyle::SP_FileDialogContentsView));
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// Line edit for numbers that belong to no data set. The validator is a child of the edit and goes
// with it. An empty text is still possible while typing, so whoever reads the field has to allow
// for it.
QLineEdit* numberEdit(QWidget* parent, const char* name, bool decimals) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    if (decimals) {
        // Weights take up to two decimals with the Brazilian comma, as in 1234,56, whatever the
        // system's locale. Standard notation rules out exponents such as 1e3, and the range admits
        // negative values.
        auto* v = new QDoubleValidator(-999999999.0, 999999999.0, 2, e);
        v->setNotation(QDoubleValidator::StandardNotation);
        v->setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
        e->setValidator(v);
    } else {
        // Head counts are whole numbers: 99999 can be typed, while a sixth digit making 100000 or
        // a minus sign is refused.
        e->setValidator(new QIntValidator(0, 99999, e));
    }
    e->setMaximumWidth(120);
    return e;
}

// Label for a column total. The minimum width keeps its place in the row while it is empty, which
// is how atualizaRodapes shows a head count of zero.
QLabel* footer(QWidget* parent, const char* name) {
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setMinimumWidth(70);
    return l;
}

// Figure of the weight display, starting at 0. Only the size is given here; the colour comes from
// mostraPesos.
QLabel* weightLabel(QWidget* parent, const char* name, int points) {
    auto* l = new QLabel(QStringLiteral("0"), parent);
    l->setObjectName(QString::fromLatin1(name));
    QFont f = l->font();
    f.setPointSize(points);
    f.setBold(true);
    l->setFont(f);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

} // namespace

// Weighings of one item, highest key first, so the latest comes on top where keys are handed out
// in rising order. PESO_VIVO is worked out by the database when the query runs: a row of type V
// weighing 4500 gives 4500, a row of any other type gives 0. The GROUP BY repeats every selected
// expression and nothing is aggregated, so a column added to the SELECT must be added there too.
QStringList TCF_RecebimentoGadoDetalheRecebimentoPesagem::sqlPesagem() {
    return {
        QStringLiteral("SELECT LAP.ID_LOTE_ABATE_PESAGEM,"),
        QStringLiteral("       LAP.ID_LOTE_ABATE_CURRAL,"),
        QStringLiteral("       LAP.ID_ITEM_RECEBIMENTO_GADO,"),
        QStringLiteral("       LAP.NUMERO_CURRAL,"),
        QStringLiteral("       LAP.QUANTIDADE,"),
        QStringLiteral("       LAP.PESO,"),
        QStringLiteral("       LAP.TARA,"),
        QStringLiteral("       LAP.MANUAL,"),
        QStringLiteral("       LAP.TIPO_PESAGEM,"),
        QStringLiteral("       LAP.DATA_CRIACAO,"),
        QStringLiteral("       LAP.USUARIO_CRIACAO,"),
        QStringLiteral("       DECODE(LAP.TIPO_PESAGEM, 'V', LAP.PESO, 0) PESO_VIVO"),
        QStringLiteral("  FROM VORNA_PEC.LOTE_ABATE_PESAGEM LAP"),
        QStringLiteral(" WHERE LAP.ID_ITEM_RECEBIMENTO_GADO = :ID_ITEM_RECEBIMENTO_GADO"),
        QStringLiteral(
            " GROUP BY LAP.ID_LOTE_ABATE_PESAGEM, LAP.ID_LOTE_ABATE_CURRAL, LAP.ID_ITEM_RECEBIMENTO_GADO,"),
        QStringLiteral(
            "          LAP.NUMERO_CURRAL, LAP.QUANTIDADE, LAP.PESO, LAP.TARA, LAP.MANUAL, LAP.TIPO_PESAGEM,"),
        QStringLiteral(
            "          LAP.DATA_CRIACAO, LAP.USUARIO_CRIACAO, DECODE(LAP.TIPO_PESAGEM, 'V', LAP.PESO, 0)"),
        QStringLiteral(" ORDER BY LAP.ID_LOTE_ABATE_PESAGEM DESC"),
    };
}

// Places to which the item's animals are allocated, in key order. CARCACA_PESAGEM counts the
// carcass weighings of the row's whole ID_LOTE_ABATE, so rows sharing that value carry the same
// count, and it is 0 when there are none. It is there for code to read: tituloLocal gives it no
// column and Upd_Curral does not write it.
QStringList TCF_RecebimentoGadoDetalheRecebimentoPesagem::sqlLoteAbateCurral() {
    return {
        QStringLiteral("SELECT /*PRG# 3413*/ L.NUMERO_CURRAL,"),
        QStringLiteral("       L.QUANTIDADE,"),
        QStringLiteral("       L.OBSERVACAO,"),
        QStringLiteral("       L.ID_LOTE_ABATE,"),
        QStringLiteral("       L.ID_LOTE_ABATE_CURRAL,"),
        QStringLiteral("       L.ID_ITEM_RECEBIMENTO_GADO,"),
        QStringLiteral("       L.SITUACAO,"),
        QStringLiteral("       L.QUANTIDADE_MORTO,"),
        QStringLiteral("       L.QUANTIDADE_REJEITADO,"),
        QStringLiteral("       L.QUANTIDADE_EMERGENCIA,"),
        QStringLiteral("       L.RASTREADO,"),
        QStringLiteral("       (SELECT COUNT(*)"),
        QStringLiteral("          FROM VORNA_PEC.CARCACA_PESAGEM C"),
        QStringLiteral("         WHERE C.ID_LOTE_ABATE = L.ID_LOTE_ABATE) CARCACA_PESAGEM"),
        QStringLiteral("  FROM VORNA_PEC.LOTE_ABATE_CURRAL L"),
        QStringLiteral(" WHERE L.ID_ITEM_RECEBIMENTO_GADO = :ID_ITEM_RECEBIMENTO_GADO"),
        QStringLiteral(" ORDER BY L.ID_LOTE_ABATE_CURRAL"),
    };
}

// The colour is a function-local static, so the returned reference stays valid until the program
// ends.
const QColor& TCF_RecebimentoGadoDetalheRecebimentoPesagem::corPesoEstavel() {
    static const QColor c(0, 255, 0); // lime
    return c;
}

const QColor& TCF_RecebimentoGadoDetalheRecebimentoPesagem::corPesoInstavel() {
    static const QColor c(255, 255, 0); // yellow
    return c;
}

// Puts a reading on the display. The three texts arrive already formatted and are shown as they
// are; nothing is computed, so the net weight is not checked against gross and tare. One flag
// colours all three figures, because they belong to the same reading.
void TCF_RecebimentoGadoDetalheRecebimentoPesagem::mostraPesos(const QString& bruto, const QString& tara,
                                                               const QString& liquido, bool estavel) {
    lblPesoBruto->setText(bruto);
    lblTara->setText(tara);
    lblPesoLiquido->setText(liquido);
    for (QLabel* l : {lblPesoBruto, lblTara, lblPesoLiquido}) {
        QPalette pal = l->palette();
        // Set on each label's own palette, so the figures change colour while the captions keep
        // the white they inherit from the panel.
        pal.setColor(QPalette::WindowText, estavel ? corPesoEstavel() : corPesoInstavel());
        l->setPalette(pal);
    }
}

// Names the place of weighing, both on the entry field and as the heading of the NUMERO_CURRAL
// column in the two grids. The columns are cleared and built anew, so it can be called any number
// of times without doubling them. Both grids and lblLocal must exist before the first call.
void TCF_RecebimentoGadoDetalheRecebimentoPesagem::tituloLocal(const QString& titulo) {
    lblLocal->setText(titulo + QStringLiteral("(F9)"));
    DBGridPesagens->clearColumns();
    DBGridPesagens->addColumn(QStringLiteral("NUMERO_CURRAL"), titulo, 80);
    DBGridPesagens->addColumn(QStringLiteral("QUANTIDADE"), QStringLiteral("Quantidade"), 90);
    DBGridPesagens->addColumn(QStringLiteral("PESO"), QStringLiteral("Peso Líquido"), 110);
    DBGridPesagens->addColumn(QStringLiteral("TIPO_PESAGEM"), QStringLiteral("Tipo"), 40);
    DBGridAlocacao->clearColumns();
    DBGridAlocacao->addColumn(QStringLiteral("NUMERO_CURRAL"), titulo, 70);
    DBGridAlocacao->addColumn(QStringLiteral("QUANTIDADE"), QStringLiteral("Vivos"), 55);
    DBGridAlocacao->addColumn(QStringLiteral("QUANTIDADE_MORTO"), QStringLiteral("Mortos"), 55);
    DBGridAlocacao->addColumn(QStringLiteral("QUANTIDADE_REJEITADO"), QStringLiteral("Rejeitados"), 80);
    DBGridAlocacao->addColumn(QStringLiteral("QUANTIDADE_EMERGENCIA"), QStringLiteral("Emergência"), 85);
    DBGridAlocacao->addColumn(QStringLiteral("OBSERVACAO"), QStringLiteral("Observação"), 170);
    DBGridAlocacao->addColumn(QStringLiteral("RASTREADO"), QStringLiteral("Rastreado"), 65);
    DBGridAlocacao->addColumn(QStringLiteral("SITUACAO"), QStringLiteral("..."), 30);
    // The check boxes go on the model's sections of their fields (not on the place of the
    // column in the grid, which differs from the statement's order); before the query is open
    // there are no sections yet, and the next call places them.
    auto* rastreado = DBGridAlocacao->findChild<CheckColumn*>(QStringLiteral("marcaRastreado"));
    auto* situacao = DBGridAlocacao->findChild<CheckColumn*>(QStringLiteral("marcaSituacao"));
    // Both are created together, so testing one is enough.
    if (!rastreado) {
        rastreado = new CheckColumn(1, 0, DBGridAlocacao);
        rastreado->setObjectName(QStringLiteral("marcaRastreado"));
        situacao = new CheckColumn(QStringLiteral("R"), QStringLiteral("C"), DBGridAlocacao);
        situacao->setObjectName(QStringLiteral("marcaSituacao"));
    }
    // Takes the two delegates off wherever an earlier call put them. Otherwise, if a field's
    // section had moved, the old section would go on showing check boxes over some other field.
    if (QAbstractItemModel* model = DBGridAlocacao->model())
        for (int section = 0; section < model->columnCount(); ++section)
            if (DBGridAlocacao->itemDelegateForColumn(section) == rastreado ||
                DBGridAlocacao->itemDelegateForColumn(section) == situacao)
                DBGridAlocacao->setItemDelegateForColumn(section, nullptr);
    // A negative section means the model does not have the field yet; the column is then left with
    // the default delegate.
    if (const int section = DBGridAlocacao->sectionOf(QStringLiteral("RASTREADO")); section >= 0)
        DBGridAlocacao->setItemDelegateForColumn(section, rastreado);
    if (const int section = DBGridAlocacao->sectionOf(QStringLiteral("SITUACAO")); section >= 0)
        DBGridAlocacao->setItemDelegateForColumn(section, situacao);
}

// Recomputes the totals under both grids from the rows in memory, so it shows what the data sets
// hold at that moment and not what is stored in the database. The constructor does not call it;
// until the first call the labels are empty.
void TCF_RecebimentoGadoDetalheRecebimentoPesagem::atualizaRodapes() {
    const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    // Adds up one field over all rows, reading by row number so that the current row of the grid
    // does not move. A missing or closed data set or an unknown field gives 0, and null values are
    // left out.
    const auto soma = [](const db::DataSet* q, const char* campo) {
        double total = 0;
        if (!q || !q->active()) return total;
        const db::Field* f = q->findField(QString::fromLatin1(campo));
        if (!f) return total;
        for (int i = 0; i < q->recordCount(); ++i) {
            const db::Value v = q->valueAt(i, f->index());
            if (!v.isNull()) total += v.toDouble();
        }
        return total;
    };
    // "#,##": an empty total shows nothing.
    const auto cabecas = [&](double v) { return v == 0 ? QString() : br.toString(qint64(v)); };
    // The two totals cover different rows: heads are counted for every type, weight only for type
    // V. With a V row of 10 heads and 4500 and a row of another type with 2 heads and 800, the
    // footer shows 12 and 4.500,00.
    lblTotalQuantidade->setText(cabecas(soma(Q_Pesagem, "QUANTIDADE")));
    // Unlike the head counts, a weight of zero is written out, as 0,00.
    lblTotalPesoVivo->setText(br.toString(soma(Q_Pesagem, "PESO_VIVO"), 'f', 2));
    lblTotalVivos->setText(cabecas(soma(Q_LoteAbateCurral, "QUANTIDADE")));
    lblTotalMortos->setText(cabecas(soma(Q_LoteAbateCurral, "QUANTIDADE_MORTO")));
    lblTotalRejeitados->setText(cabecas(soma(Q_LoteAbateCurral, "QUANTIDADE_REJEITADO")));
    lblTotalEmergencia->setText(cabecas(soma(Q_LoteAbateCurral, "QUANTIDADE_EMERGENCIA")));
}

// `item` is the data set of the receipt item being weighed. It belongs to the caller and is
// neither opened nor changed here, only bound to the editors of PanelItem. The order of the steps
// below matters where noted, since the helper methods use widgets that must exist by then.
TCF_RecebimentoGadoDetalheRecebimentoPesagem::TCF_RecebimentoGadoDetalheRecebimentoPesagem(QWidget* parent,
                                                                                           db::DataSet* item)
    : TF_DetailGrid5(parent) {
    setObjectName(QStringLiteral("F_RecebimentoGadoDetalheRecebimentoPesagem"));
    setWindowTitle(QStringLiteral("Itens do Recebimento de Matéria Prima"));
    using namespace framework;
    auto* body = new QWidget(this);
    auto* v = new QVBoxLayout(body);
    v->setContentsMargins(6, 6, 6, 6);
    mainLayout()->addWidget(body, 1);

    // ---- the item
    PanelItem = new QGroupBox(QStringLiteral("Item"), body);
    PanelItem->setObjectName(QStringLiteral("PanelItem"));
    auto* gi = new QGridLayout(PanelItem);
    DBEdit1 = new DBEdit(PanelItem);
    DBEdit1->setObjectName(QStringLiteral("DBEdit1"));
    DBEdit1->setDataSource(item, QStringLiteral("Código Espécie"));
    DBEdit1->setMaximumWidth(70);
    SpeedButton12 = searchButton(PanelItem, "SpeedButton12");
    DBTextEspecie = new DBText(PanelItem);
    DBTextEspecie->setObjectName(QStringLiteral("DBTextEspecie"));
    DBTextEspecie->setDataSource(item, QStringLiteral("Espécie"));
    DBEdit5 = new DBEdit(PanelItem);
    DBEdit5->setObjectName(QStringLiteral("DBEdit5"));
    DBEdit5->setDataSource(item, QStringLiteral("CODIGO_RACA"));
    DBEdit5->setMaximumWidth(70);
    b_raca = searchButton(PanelItem, "b_raca");
    DBTextRaca = new DBText(PanelItem);
    DBTextRaca->setObjectName(QStringLiteral("DBTextRaca"));
    DBTextRaca->setDataSource(item, QStringLiteral("DESCRICAO_RACA"));
    DBEditQuantidade = new DBNumberEdit(PanelItem);
    DBEditQuantidade->setObjectName(QStringLiteral("DBEditQuantidade"));
    DBEditQuantidade->setDataSource(item, QStringLiteral("Quantidade"));
    // The item's quantity is for reading only: it cannot be typed here and stays out of the tab
    // order.
    DBEditQuantidade->setReadOnly(true);
    DBEditQuantidade->setFocusPolicy(Qt::NoFocus);
    DBEditQuantidade->setMaximumWidth(80);
    gi->addWidget(new QLabel(QStringLiteral("Espécie"), PanelItem), 0, 0);
    gi->addWidget(DBEdit1, 0, 1);
    gi->addWidget(SpeedButton12, 0, 2);
    gi->addWidget(DBTextEspecie, 0, 3);
    gi->addWidget(new QLabel(QStringLiteral("Raça"), PanelItem), 0, 4);
    gi->addWidget(DBEdit5, 0, 5);
    gi->addWidget(b_raca, 0, 6);
    gi->addWidget(DBTextRaca, 0, 7);
    gi->addWidget(new QLabel(QStringLiteral("Quantidade"), PanelItem), 0, 8);
    gi->addWidget(DBEditQuantidade, 0, 9);
    // The two description texts share the spare width; the code editors keep their limited size.
    gi->setColumnStretch(3, 1);
    gi->setColumnStretch(7, 1);
    v->addWidget(PanelItem);

    // ---- the weight display, black like an indicator's
    auto* meio = new QHBoxLayout;
    Panel_Peso = new QFrame(body);
    Panel_Peso->setObjectName(QStringLiteral("Panel_Peso"));
    Panel_Peso->setFrameShape(QFrame::StyledPanel);
    // A child widget does not paint its own Window colour unless this is on, so the panel would
    // not turn black.
    Panel_Peso->setAutoFillBackground(true);
    {
        QPalette pal = Panel_Peso->palette();
        pal.setColor(QPalette::Window, Qt::black);
        // Inherited by the captions and status labels created under the panel, which would
        // otherwise be dark text on black.
        pal.setColor(QPalette::WindowText, Qt::white);
        Panel_Peso->setPalette(pal);
    }
    auto* gp = new QGridLayout(Panel_Peso);
    gp->setContentsMargins(8, 4, 8, 4);
    lblPesoBruto = weightLabel(Panel_Peso, "lblPesoBruto", 26);
    lblTara = weightLabel(Panel_Peso, "lblTara", 14);
    lblPesoLiquido = weightLabel(Panel_Peso, "lblPesoLiquido", 26);
    const auto caption = [&](const QString& t) {
        auto* l = new QLabel(t, Panel_Peso);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return l;
    };
    gp->addWidget(caption(QStringLiteral("Bruto")), 0, 0);
    gp->addWidget(lblPesoBruto, 0, 1);
    gp->addWidget(caption(QStringLiteral("Tara")), 1, 0);
    gp->addWidget(lblTara, 1, 1);
    gp->addWidget(caption(QStringLiteral("Líquido")), 2, 0);
    gp->addWidget(lblPesoLiquido, 2, 1);
    LedConfirma = new QLabel(Panel_Peso);
    LedConfirma->setObjectName(QStringLiteral("LedConfirma"));
    // The label has no text or picture yet, so without a fixed size the layout could shrink it to
    // nothing.
    LedConfirma->setFixedSize(18, 18);
    gp->addWidget(LedConfirma, 0, 2, Qt::AlignTop);
    lbStatusBalanca = new QLabel(Panel_Peso);
    lbStatusBalanca->setObjectName(QStringLiteral("lbStatusBalanca"));
    lbStatusBalanca->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    gp->addWidget(lbStatusBalanca, 3, 0, 1, 3);
    lbPesagemDesativada = new QLabel(Panel_Peso);
    lbPesagemDesativada->setObjectName(QStringLiteral("lbPesagemDesativada"));
    lbPesagemDesativada->setAlignment(Qt::AlignCenter);
    lbPesagemDesativada->setWordWrap(true);
    gp->addWidget(lbPesagemDesativada, 4, 0, 1, 3);
    gp->setColumnStretch(1, 1);
    // Starts the display with zeros in the unstable colour, so it does not look like a settled
    // weight before a reading arrives. The three labels must already exist, since the call uses
    // them unchecked.
    mostraPesos(QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"), false);
    meio->addWidget(Panel_Peso, 1);

    // ---- the batch
    GroupBoxPesagem = new QGroupBox(QStringLiteral("Pesagem"), body);
    GroupBoxPesagem->setObjectName(QStringLiteral("GroupBoxPesagem"));
    auto* gb = new QGridLayout(GroupBoxPesagem);
    lblLocal = new QLabel(QStringLiteral("Local (F9)"), GroupBoxPesagem);
    lblLocal->setObjectName(QStringLiteral("lblLocal"));
    edtLocal = new QLineEdit(GroupBoxPesagem);
    edtLocal->setObjectName(QStringLiteral("edtLocal"));
    edtLocal->setMaxLength(20);
    edtLocal->setMaximumWidth(120);
    NumEditQuantidade = numberEdit(GroupBoxPesagem, "NumEditQuantidade", false);
    NumEditPeso = numberEdit(GroupBoxPesagem, "NumEditPeso", true);
    NumEditTara = numberEdit(GroupBoxPesagem, "NumEditTara", true);
    CheckBoxManual = new QCheckBox(QStringLiteral("Manual"), GroupBoxPesagem);
    CheckBoxManual->setObjectName(QStringLiteral("CheckBoxManual"));
    gb->addWidget(lblLocal, 0, 0);
    gb->addWidget(edtLocal, 0, 1);
    gb->addWidget(new QLabel(QStringLiteral("Quantidade (F7)"), GroupBoxPesagem), 1, 0);
    gb->addWidget(NumEditQuantidade, 1, 1);
    gb->addWidget(new QLabel(QStringLiteral("Peso (F6)"), GroupBoxPesagem), 2, 0);
    gb->addWidget(NumEditPeso, 2, 1);
    gb->addWidget(CheckBoxManual, 2, 2);
    gb->addWidget(new QLabel(QStringLiteral("Tara (F8)"), GroupBoxPesagem), 3, 0);
    gb->addWidget(NumEditTara, 3, 1);
    auto* tipos = new QHBoxLayout;
    rbVivos = new QRadioButton(QStringLiteral("Vivos"), GroupBoxPesagem);
    rbVivos->setObjectName(QStringLiteral("rbVivos"));
    rbMortos = new QRadioButton(QStringLiteral("Mortos"), GroupBoxPesagem);
    rbMortos->setObjectName(QStringLiteral("rbMortos"));
    rbRejeitados = new QRadioButton(QStringLiteral("Rejeitados"), GroupBoxPesagem);
    rbRejeitados->setObjectName(QStringLiteral("rbRejeitados"));
    rbEmergencia = new QRadioButton(QStringLiteral("Emergência"), GroupBoxPesagem);
    rbEmergencia->setObjectName(QStringLiteral("rbEmergencia"));
    // The four buttons share one parent, so Qt makes them exclusive. With one ticked from the
    // start, a type is always selected and the code that reads them need not handle "none".
    rbVivos->setChecked(true);
    for (QRadioButton* r : {rbVivos, rbMortos, rbRejeitados, rbEmergencia})
        tipos->addWidget(r);
    gb->addLayout(tipos, 4, 0, 1, 3);
    auto* botoes = new QHBoxLayout;
    B_Confirma = new QPushButton(QStringLiteral("(F5) Confirma"), GroupBoxPesagem);
    B_Confirma->setObjectName(QStringLiteral("B_Confirma"));
    SpeedButtonEstornaUltimaPesagem = new QToolButton(GroupBoxPesagem);
    SpeedButtonEstornaUltimaPesagem->setObjectName(QStringLiteral("SpeedButtonEstornaUltimaPesagem"));
    SpeedButtonEstornaUltimaPesagem->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
    SpeedButtonEstornaUltimaPesagem->setToolTip(QStringLiteral("Estorna última pesagem"));
    btnAlterar = new QPushButton(QStringLiteral("Alterar"), GroupBoxPesagem);
    btnAlterar->setObjectName(QStringLiteral("btnAlterar"));
    btnAlterar->setToolTip(QStringLiteral("Alterar a pesagem selecionada"));
    b_Configuracao = new QPushButton(QStringLiteral("Configurar"), GroupBoxPesagem);
    b_Configuracao->setObjectName(QStringLiteral("b_Configuracao"));
    b_Configuracao->setToolTip(QStringLiteral("Configurar a porta serial da balança"));
    botoes->addWidget(B_Confirma);
    botoes->addWidget(SpeedButtonEstornaUltimaPesagem);
    botoes->addWidget(btnAlterar);
    botoes->addWidget(b_Configuracao);
    gb->addLayout(botoes, 5, 0, 1, 3);
    meio->addWidget(GroupBoxPesagem);
    v->addLayout(meio);

    // ---- the grids
    auto* grades = new QHBoxLayout;
    // Builds one titled grid, hands it back through the reference and returns the empty row
    // beneath it for the totals. The boxes are placed side by side in the order of the calls,
    // weighings on the left and allocation on the right.
    const auto gridBox = [&](const QString& title, DBGrid*& grid, const char* name) {
        auto* box = new QGroupBox(title, body);
        auto* l = new QVBoxLayout(box);
        grid = new DBGrid(box);
        grid->setObjectName(QString::fromLatin1(name));
        l->addWidget(grid, 1);
        auto* rodape = new QHBoxLayout;
        l->addLayout(rodape);
        grades->addWidget(box, 1);
        return rodape;
    };
    Q_Pesagem = new db::DataSet(nullptr, this);
    Q_Pesagem->setObjectName(QStringLiteral("Q_Pesagem"));
    Q_Pesagem->setSql(sqlPesagem());
    // Key, creation date and user are taken from the row, not generated by the statement, so they
    // have to be filled in before the insert is applied. PESO_VIVO is absent because it is a
    // computed column, not a stored one.
    UpdateSQLPesagem.setInsertSql({
        QStringLiteral("INSERT INTO VORNA_PEC.LOTE_ABATE_PESAGEM"),
        QStringLiteral(
            "  (ID_LOTE_ABATE_PESAGEM, ID_ITEM_RECEBIMENTO_GADO, NUMERO_CURRAL, QUANTIDADE, PESO, TARA,"),
        QStringLiteral("   MANUAL, TIPO_PESAGEM, DATA_CRIACAO, USUARIO_CRIACAO)"),
        QStringLiteral("VALUES"),
        QStringLiteral(
            "  (:ID_LOTE_ABATE_PESAGEM, :ID_ITEM_RECEBIMENTO_GADO, :NUMERO_CURRAL, :QUANTIDADE, :PESO,"),
        QStringLiteral("   :TARA, :MANUAL, :TIPO_PESAGEM, :DATA_CRIACAO, :USUARIO_CRIACAO)"),
    });
    // A change leaves the item, the creation date and the user as they were. The row is found by
    // the OLD_ value of the key, that is, the key as it was before the edit.
    UpdateSQLPesagem.setModifySql({
        QStringLiteral("UPDATE VORNA_PEC.LOTE_ABATE_PESAGEM"),
        QStringLiteral("   SET NUMERO_CURRAL = :NUMERO_CURRAL,"),
        QStringLiteral("       QUANTIDADE = :QUANTIDADE,"),
        QStringLiteral("       PESO = :PESO,"),
        QStringLiteral("       TARA = :TARA,"),
        QStringLiteral("       MANUAL = :MANUAL,"),
        QStringLiteral("       TIPO_PESAGEM = :TIPO_PESAGEM"),
        QStringLiteral(" WHERE ID_LOTE_ABATE_PESAGEM = :OLD_ID_LOTE_ABATE_PESAGEM"),
    });
    UpdateSQLPesagem.setDeleteSql({
        QStringLiteral("DELETE FROM VORNA_PEC.LOTE_ABATE_PESAGEM"),
        QStringLiteral(" WHERE ID_LOTE_ABATE_PESAGEM = :OLD_ID_LOTE_ABATE_PESAGEM"),
    });
    Q_Pesagem->setUpdateObject(&UpdateSQLPesagem);
    // Inserts, changes and deletions stay in memory until the updates are applied; only then do
    // the three statements above run.
    Q_Pesagem->setCachedUpdates(true);
    QHBoxLayout* rodapePesagem = gridBox(QStringLiteral("Pesagens"), DBGridPesagens, "DBGridPesagens");
    DBGridPesagens->setDataSet(Q_Pesagem);
    // Created on the body, but adding them to the footer row moves them into the grid's box, as Qt
    // layouts do with the widgets they receive.
    lblTotalQuantidade = footer(body, "lblTotalQuantidade");
    lblTotalPesoVivo = footer(body, "lblTotalPesoVivo");
    rodapePesagem->addWidget(new QLabel(QStringLiteral("Total"), body));
    rodapePesagem->addWidget(lblTotalQuantidade);
    rodapePesagem->addWidget(lblTotalPesoVivo);
    rodapePesagem->addStretch(1);

    Q_LoteAbateCurral = new db::DataSet(nullptr, this);
    Q_LoteAbateCurral->setObjectName(QStringLiteral("Q_LoteAbateCurral"));
    Q_LoteAbateCurral->setSql(sqlLoteAbateCurral());
    // Only an UPDATE is given: through this object allocation rows can be changed, not added or
    // removed. RASTREADO and SITUACAO are in the list because the check boxes write them; a new
    // editable column in the grid needs its line here as well.
    Upd_Curral.setModifySql({
        QStringLiteral("UPDATE /*PRG# 3413*/ VORNA_PEC.LOTE_ABATE_CURRAL"),
        QStringLiteral("   SET NUMERO_CURRAL = :NUMERO_CURRAL,"),
        QStringLiteral("       QUANTIDADE = :QUANTIDADE,"),
        QStringLiteral("       OBSERVACAO = :OBSERVACAO,"),
        QStringLiteral("       SITUACAO = :SITUACAO,"),
        QStringLiteral("       QUANTIDADE_MORTO = :QUANTIDADE_MORTO,"),
        QStringLiteral("       QUANTIDADE_REJEITADO = :QUANTIDADE_REJEITADO,"),
        QStringLiteral("       RASTREADO = :RASTREADO,"),
        QStringLiteral("       QUANTIDADE_EMERGENCIA = :QUANTIDADE_EMERGENCIA"),
        QStringLiteral(" WHERE ID_LOTE_ABATE_CURRAL = :OLD_ID_LOTE_ABATE_CURRAL"),
    });
    Q_LoteAbateCurral->setUpdateObject(&Upd_Curral);
    Q_LoteAbateCurral->setCachedUpdates(true);
    QHBoxLayout* rodapeAlocacao = gridBox(QStringLiteral("Alocação"), DBGridAlocacao, "DBGridAlocacao");
    DBGridAlocacao->setDataSet(Q_LoteAbateCurral);
    lblTotalVivos = footer(body, "lblTotalVivos");
    lblTotalMortos = footer(body, "lblTotalMortos");
    lblTotalRejeitados = footer(body, "lblTotalRejeitados");
    lblTotalEmergencia = footer(body, "lblTotalEmergencia");
    rodapeAlocacao->addWidget(new QLabel(QStringLiteral("Total"), body));
    for (QLabel* l : {lblTotalVivos, lblTotalMortos, lblTotalRejeitados, lblTotalEmergencia})
        rodapeAlocacao->addWidget(l);
    rodapeAlocacao->addStretch(1);
    v->addLayout(grades, 1);

    // Has to come after both grids have their data sets, because it fills their columns. The
    // allocation query is still closed, so this call creates the check box delegates without
    // placing them.
    tituloLocal(QStringLiteral("Local"));
    // tituloLocal joins title and key without a space, giving "Local(F9)", so the opening caption
    // is set again after it.
    lblLocal->setText(QStringLiteral("Local (F9)"));
    FirstTabField = edtLocal;
    resize(1000, 680);
}

} // namespace receiving
