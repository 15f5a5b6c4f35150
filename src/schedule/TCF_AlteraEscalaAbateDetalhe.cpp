#include "schedule/TCF_AlteraEscalaAbateDetalhe.h"

#include "schedule/TF_AlteraEscalaAbate.h"

#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace schedule {

namespace detalhe_sql {

namespace {

QString line(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// The joins both pen lists share: the pen's receipt item, receipt, order, species, the two
// owners and the receipt's farm, all required.
QStringList penJoins() {
    return {
        line("  FROM VORNA_PEC.LOTE_ABATE_CURRAL L"),
        line("  JOIN VORNA_PEC.ITEM_RECEBIMENTO_GADO I ON I.ID_ITEM_RECEBIMENTO_GADO = "
             "L.ID_ITEM_RECEBIMENTO_GADO"),
        line("  JOIN VORNA_PEC.RECEBIMENTO_GADO R ON R.ID_RECEBIMENTO_GADO = I.ID_RECEBIMENTO_GADO"),
        line("  JOIN VORNA_PEC.ORDEM_COMPRA_GADO O ON O.ID_ORDEM_COMPRA_GADO = R.ID_ORDEM_COMPRA_GADO"),
        line("  JOIN VORNA_PEC.ESPECIE_GADO E ON E.ID_ESPECIE_GADO = I.ID_ESPECIE_GADO"),
        line("  JOIN VORNA_VEN.ENTIDADE EO ON EO.ID_ENTIDADE = O.ID_ENTIDADE_PROPRIETARIO"),
        line("  JOIN VORNA_VEN.ENTIDADE ER ON ER.ID_ENTIDADE = R.ID_ENTIDADE_PROPRIETARIO"),
        line("  JOIN VORNA_PEC.PROPRIEDADE_RURAL PR ON PR.ID_PROPRIEDADE_RURAL = R.ID_PROPRIEDADE_RURAL"),
    };
}

} // namespace

QStringList Q_CurralDisponivel() {
    QStringList q{
        line("SELECT /*PRG#3282*/ O.ID_ORDEM_COMPRA_GADO,"),
        line("       L.NUMERO_CURRAL \"Número Curral\","),
        line("       L.QUANTIDADE \"Quantidade\","),
        line("       L.OBSERVACAO \"Observação\","),
        line("       L.ID_LOTE_ABATE,"),
        line("       L.ID_LOTE_ABATE_CURRAL,"),
        line("       L.ID_ITEM_RECEBIMENTO_GADO,"),
        line("       ER.NOME \"Pecuarista Recebimento\","),
        line("       EO.NOME \"Pecuarista Ordem Compra\","),
        line("       E.DESCRICAO \"Espécie\","),
        line("       R.ID_ENTIDADE_PROPRIETARIO,"),
        line("       O.DATA_ABATE,"),
        line("       L.SITUACAO,"),
        line("       L.RASTREADO,"),
        line("       DECODE(L.RASTREADO, 0, 'Não', 'Sim') CURRAL_RASTREADO,"),
        line("       R.ID_RECEBIMENTO_GADO,"),
        line("       R.ID_PROPRIEDADE_RURAL,"),
        line("       R.ID_ENTIDADE_PROPRIETARIO PECUARISTA_RECEBIMENTO,"),
        line("       PR.INSCRICAO_PRODUTOR || ' (' || PR.DESCRICAO || ')' PROPRIEDADE_RURAL,"),
        line("       R.DATA_FECHAMENTO"),
    };
    q << penJoins();
    q << line(" WHERE L.ID_LOTE_ABATE IS NULL")
      << line("   AND O.ID_ORDEM_COMPRA_GADO = :ID_ORDEM_COMPRA_GADO")
      << line("   AND O.CODIGO_EMPRESA = :CODIGO_EMPRESA") << line("/* Clausula ORDER BY */")
      << line(" ORDER BY R.ID_RECEBIMENTO_GADO, L.ID_LOTE_ABATE_CURRAL");
    return q;
}

QStringList Q_CurralAlocado() {
    QStringList q{
        line("SELECT /*PRG#3282*/ L.NUMERO_CURRAL \"Número Curral\","),
        line("       L.QUANTIDADE \"Quantidade\","),
        line("       L.OBSERVACAO \"Observação\","),
        line("       L.ID_LOTE_ABATE,"),
        line("       L.ID_LOTE_ABATE_CURRAL,"),
        line("       L.ID_ITEM_RECEBIMENTO_GADO,"),
        line("       ER.NOME \"Pecuarista Recebimento\","),
        line("       EO.NOME \"Pecuarista OC\","),
        line("       E.DESCRICAO \"Espécie\","),
        line("       R.ID_ENTIDADE_PROPRIETARIO,"),
        line("       L.SITUACAO,"),
        line("       L.RASTREADO,"),
        line("       DECODE(L.RASTREADO, 0, 'Não', 'Sim') CURRAL_RASTREADO,"),
        line("       R.ID_RECEBIMENTO_GADO,"),
        line("       R.ID_PROPRIEDADE_RURAL,"),
        line("       R.ID_ENTIDADE_PROPRIETARIO PECUARISTA_RECEBIMENTO,"),
        line("       PR.INSCRICAO_PRODUTOR || ' (' || PR.DESCRICAO || ')' PROPRIEDADE_RURAL"),
    };
    q << penJoins();
    // The first pen of the lot is the one allocated first.
    q << line(" WHERE L.ID_LOTE_ABATE = :LOTE_ABATE") << line("/* Clausula ORDER BY */")
      << line(" ORDER BY L.ID_LOTE_ABATE_CURRAL");
    return q;
}

QStringList Q_Total() {
    return {
        line("SELECT /*PRG#3282*/ NVL(SUM(DECODE(E.SEXO, 'M', L.QUANTIDADE, 0)), 0) TOTAL_BOI,"),
        line("       NVL(SUM(DECODE(E.SEXO, 'F', L.QUANTIDADE, 0)), 0) TOTAL_VACA,"),
        line("       NVL(SUM(L.QUANTIDADE), 0) TOTAL_GERAL"),
        line("  FROM VORNA_PEC.LOTE_ABATE_CURRAL L"),
        line("  JOIN VORNA_PEC.ITEM_RECEBIMENTO_GADO I ON I.ID_ITEM_RECEBIMENTO_GADO = "
             "L.ID_ITEM_RECEBIMENTO_GADO"),
        line("  JOIN VORNA_PEC.ESPECIE_GADO E ON E.ID_ESPECIE_GADO = I.ID_ESPECIE_GADO"),
        line(" WHERE L.ID_LOTE_ABATE = :LOTE_ABATE"),
    };
}

QStringList Q_Consulta_Acerto() {
    return {
        line("SELECT /*PRG#3282*/ A.ID_ACERTO"),
        line("  FROM VORNA_PEC.ACERTO A"),
        line(" WHERE A.ID_ORDEM_COMPRA_GADO = :ID_ORDEM_COMPRA_GADO"),
        line("   AND A.ENCERRADO = 1"),
        line("   AND A.CANCELADO = 0"),
        line("   AND NOT EXISTS (SELECT 1"),
        line("                     FROM VORNA_PEC.ACERTO_LOTE AL"),
        line("                    WHERE AL.ID_ACERTO = A.ID_ACERTO)"),
    };
}

QStringList Q_NumeroLote() {
    return {line("SELECT /*PRG#3282*/ vorna_pec.pkg_lote_abate.numero_lote(:id_ordem_compra, :pecuarista, "
                 ":id_propriedade_rural, :situacao_lote, :numero_lote, :rastreado, :id_lote_abate, "
                 ":data_abate) numero_lote FROM dual")};
}

QStringList Q_CarcacaLote() {
    return {line(" select /*PRG#3282*/ 1 from vorna_pec.carcaca_pesagem "),
            line("  where id_lote_abate = :id_lote_abate ")};
}

QStringList PesquisaOrdemCompra(int64_t codigoEmpresa, int64_t idLinhaProducao) {
    // Both codes are the window's own numbers, never typed text.
    QStringList q{
        line("SELECT /*PRG#3282*/ C.ID_ORDEM_COMPRA_GADO \"Número Ordem Compra\","),
        line("       TO_CHAR(E.CODIGO_ENTIDADE, '00000000') || ' - ' || E.NOME \"Pecuarista\","),
        line("       C.SITUACAO \"Situação\""),
        line("  FROM VORNA_PEC.ORDEM_COMPRA_GADO C"),
        line("  LEFT JOIN VORNA_VEN.ENTIDADE E ON E.ID_ENTIDADE = C.ID_ENTIDADE_PROPRIETARIO"),
        line(" WHERE C.CODIGO_EMPRESA = ") + QString::number(codigoEmpresa),
    };
    if (idLinhaProducao != 0) q << line("   AND C.ID_LINHA_PRODUCAO = ") + QString::number(idLinhaProducao);
    q << line("   AND EXISTS (SELECT 1") << line("                 FROM VORNA_PEC.LOTE_ABATE_CURRAL LC")
      << line("                 JOIN VORNA_PEC.ITEM_RECEBIMENTO_GADO I ON I.ID_ITEM_RECEBIMENTO_GADO = "
              "LC.ID_ITEM_RECEBIMENTO_GADO")
      << line("                 JOIN VORNA_PEC.RECEBIMENTO_GADO R ON R.ID_RECEBIMENTO_GADO = "
              "I.ID_RECEBIMENTO_GADO")
      << line("                WHERE R.ID_ORDEM_COMPRA_GADO = C.ID_ORDEM_COMPRA_GADO")
      << line("                  AND LC.ID_LOTE_ABATE IS NULL)")
      << line(" ORDER BY C.ID_ORDEM_COMPRA_GADO DESC");
    return q;
}

QStringList Q_DestinoOrdemCompra() {
    return {
        line("SELECT /*PRG#3282*/ D.SIGLA, D.DESCRICAO, O.ID_DESTINO_ABATE, O.RASTREADO"),
        line("  FROM VORNA_PEC.ORDEM_COMPRA_GADO O, VORNA_PEC.DESTINO_ABATE D"),
        line(" WHERE D.ID_DESTINO_ABATE = O.ID_DESTINO_ABATE"),
        line("   AND O.ID_ORDEM_COMPRA_GADO = :ID_ORDEM_COMPRA_GADO"),
    };
}

QStringList Atualiza_LoteAbateCurral() {
    return {line("update /*PRG#3282*/ vorna_pec.lote_abate_curral"),
            line("   set id_lote_abate = :lote_abate "),
            line(" where id_lote_abate_curral = :lote_abate_curral")};
}

QStringList LiberaCurral() {
    return {line("update /*PRG#3282*/ vorna_pec.lote_abate_curral"), line("   set id_lote_abate = null "),
            line(" where id_lote_abate_curral = :lote_abate_curral")};
}

QStringList PesquisaProcedencia() {
    return {
        line("SELECT /*PRG#3282*/ D.SIGLA \"Sigla\","),
        line("       D.DESCRICAO \"Descrição\""),
        line("  FROM VORNA_PEC.DESTINO_ABATE D"),
        line(" WHERE TIPO_DESTINO = 'P'"),
        line("   AND NVL(D.ATIVO,1) = 1"),
    };
}

QStringList Q_Procedencia() {
    return {line("SELECT /*PRG#3282*/ SIGLA, DESCRICAO,ID_DESTINO_ABATE from VORNA_PEC.DESTINO_ABATE"),
            line("where sigla = :sigla  "), line(" and  TIPO_DESTINO = 'P'"),
            line(" AND NVL(ATIVO,1) = 1  ")};
}

QStringList ObservacoesCurrais() {
    return {
        line(" SELECT DISTINCT l.observacao "),
        line("   FROM vorna_pec.lote_abate_curral l"),
        line("   JOIN vorna_pec.item_recebimento_gado i ON i.id_item_recebimento_gado = "
             "l.id_item_recebimento_gado"),
        line("   JOIN vorna_pec.recebimento_gado r ON r.id_recebimento_gado = i.id_recebimento_gado"),
        line("  WHERE r.id_ordem_compra_gado = :id_ordem_compra_gado"),
    };
}

QStringList LoteLiberadoFaturamento() {
    return {
        line(" SELECT COUNT(*) Liberado "),
        line("   FROM VORNA_PEC.LOTE_ABATE L"),
        line("  WHERE L.ID_LOTE_ABATE = :ID_LOTE_ABATE"),
        line("    AND L.DATA_LIBERACAO_FAT IS NOT NULL "),
        line("    AND EXISTS (SELECT 1"),
        line("                  FROM VORNA_PEC.LOTE_ABATE_PRECO P"),
        line("                 WHERE P.ID_LOTE_ABATE = L.ID_LOTE_ABATE)"),
    };
}

QStringList AtualizaLoteAbatePreco() {
    return {line(" BEGIN "),
            line("   vorna_pec.pkg_lote_abate_curral.atualiza_lote_abate_preco(:p_id_lote_abate,:peso_morto, "
                 ":id_linha_producao); "),
            line("   COMMIT; "), line(" end;      ")};
}

} // namespace detalhe_sql

namespace {

QLabel* label(QWidget* parent, const char* name, const QString& text) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

template <typename T> T* bound(QWidget* parent, const char* name, db::DataSet* dataSet, const char* field) {
    auto* control = new T(parent);
    control->setObjectName(QString::fromLatin1(name));
    control->setDataSource(dataSet, QString::fromLatin1(field));
    return control;
}

framework::DBCheckBox* mark(QWidget* parent, const char* name, const QString& caption, db::DataSet* dataSet,
                            const char* field) {
    auto* box = new framework::DBCheckBox(caption, parent);
    box->setObjectName(QString::fromLatin1(name));
    box->ValueChecked = db::Value(1);
    box->ValueUnchecked = db::Value(0);
    box->setDataSource(dataSet, QString::fromLatin1(field));
    return box;
}

db::DataSet* query(QObject* owner, const char* name, const QStringList& sql) {
    auto* q = new db::DataSet(nullptr, owner);
    q->setObjectName(QString::fromLatin1(name));
    q->setSql(sql);
    return q;
}

QToolButton* lookupButton(QWidget* parent, const char* name, const QString& hint) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(QStringLiteral("..."));
    b->setToolTip(hint);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

QToolButton* penButton(QWidget* parent, const char* name, Qt::ArrowType arrow, const QString& hint) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setArrowType(arrow);
    b->setToolTip(hint);
    b->setFixedSize(40, 28);
    return b;
}

framework::DBText* total(QWidget* parent, const char* name, db::DataSet* dataSet, const char* field) {
    auto* t = bound<framework::DBText>(parent, name, dataSet, field);
    t->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    t->setFrameShape(QFrame::StyledPanel);
    t->setMinimumWidth(64);
    return t;
}

framework::DBGrid* penGrid(QWidget* parent, const char* name, db::DataSet* dataSet) {
    auto* g = new framework::DBGrid(parent);
    g->setObjectName(QString::fromLatin1(name));
    g->setDataSet(dataSet);
    g->setReadOnly(true);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    return g;
}

} // namespace

TCF_AlteraEscalaAbateDetalhe::TCF_AlteraEscalaAbateDetalhe(TF_AlteraEscalaAbate* owner)
    : TF_AlteraEscalaAbateDetalheBase(owner),
      Q_CurralDisponivel(query(this, "Q_CurralDisponivel", detalhe_sql::Q_CurralDisponivel())),
      Q_CurralAlocado(query(this, "Q_CurralAlocado", detalhe_sql::Q_CurralAlocado())),
      Q_Total(query(this, "Q_Total", detalhe_sql::Q_Total())),
      Q_Consulta_Acerto(query(this, "Q_Consulta_Acerto", detalhe_sql::Q_Consulta_Acerto())),
      Q_NumeroLote(query(this, "Q_NumeroLote", detalhe_sql::Q_NumeroLote())) {
    setObjectName(QStringLiteral("F_AlteraEscalaAbateDetalhe"));
    setWindowTitle(QStringLiteral("Detalhes da Escala de Abate"));
    db::DataSet* lot = owner ? owner->MainTable : nullptr;

    // ---- the lot
    GroupBox_Lote = new QGroupBox(this);
    GroupBox_Lote->setObjectName(QStringLiteral("GroupBox_Lote"));
    auto* g = new QGridLayout(GroupBox_Lote);
    g->setContentsMargins(8, 6, 8, 6);
    Label_Sequencia = label(GroupBox_Lote, "Label_Sequencia", QStringLiteral("Sequência"));
    DBText_Sequencia = bound<framework::DBText>(GroupBox_Lote, "DBText_Sequencia", lot, "SEQUENCIA");
    DBText_Sequencia->setFrameShape(QFrame::StyledPanel);
    DBText_Sequencia->setMinimumWidth(60);
    Label_OrdemCompra = label(GroupBox_Lote, "Label_OrdemCompra", QStringLiteral("Ordem de Compra"));
    DBEdit1 = bound<framework::DBEdit>(GroupBox_Lote, "DBEdit1", lot, "ID_ORDEM_COMPRA_GADO");
    b_OrdemCompra =
        lookupButton(GroupBox_Lote, "b_OrdemCompra", QStringLiteral("Pesquisa Ordem de Compra (F3)"));
    Label_Lote = label(GroupBox_Lote, "Label_Lote", QStringLiteral("Lote"));
    edtNumeroLote = bound<framework::DBEdit>(GroupBox_Lote, "edtNumeroLote", lot, "NUMERO_LOTE");
    Label_DataAbate = label(GroupBox_Lote, "Label_DataAbate", QStringLiteral("Data Abate"));
    edtDataAbate = bound<framework::DBDateEdit>(GroupBox_Lote, "edtDataAbate", lot, "DATA");
    Label_Periodo = label(GroupBox_Lote, "Label_Periodo", QStringLiteral("Período Abate"));
    edtDataInicio = bound<framework::DBDateTimeEdit>(GroupBox_Lote, "edtDataInicio", lot, "DATA_INICIO");
    Label_PeriodoA = label(GroupBox_Lote, "Label_PeriodoA", QStringLiteral("a"));
    edtDataFim = bound<framework::DBDateTimeEdit>(GroupBox_Lote, "edtDataFim", lot, "DATA_FIM");
    Label_Procedencia = label(GroupBox_Lote, "Label_Procedencia", QStringLiteral("Procedência"));
    DBEdit2 = bound<framework::DBEdit>(GroupBox_Lote, "DBEdit2", lot, "SIGLA");
    DBEdit2->setMaximumWidth(80);
    b_destino_abate =
        lookupButton(GroupBox_Lote, "b_destino_abate", QStringLiteral("Pesquisa Procedência (F3)"));
    DBText_Destino =
        bound<framework::DBText>(GroupBox_Lote, "DBText_Destino", lot, "DESCRICAO_DESTINO_ABATE");
    DBCheckBox_Rastreado =
        mark(GroupBox_Lote, "DBCheckBox_Rastreado", QStringLiteral("Rastreado"), lot, "RASTREADO");
    DBCheckBox_Emergencia =
        mark(GroupBox_Lote, "DBCheckBox_Emergencia", QStringLiteral("Abate Emergência"), lot, "EMERGENCIA");
    Label_Observacoes = label(GroupBox_Lote, "Label_Observacoes", QStringLiteral("Observações"));
    DBMemo_Observacoes = bound<framework::DBMemo>(GroupBox_Lote, "DBMemo_Observacoes", lot, "OBSERVACOES");
    DBMemo_Observacoes->setFixedHeight(48);

    auto* ordem = new QHBoxLayout;
    ordem->addWidget(DBEdit1);
    ordem->addWidget(b_OrdemCompra);
    auto* periodo = new QHBoxLayout;
    periodo->addWidget(edtDataInicio);
    periodo->addWidget(Label_PeriodoA);
    periodo->addWidget(edtDataFim);
    auto* destino = new QHBoxLayout;
    destino->addWidget(DBEdit2);
    destino->addWidget(b_destino_abate);
    destino->addWidget(DBText_Destino, 1);
    g->addWidget(Label_Sequencia, 0, 0);
    g->addWidget(DBText_Sequencia, 0, 1);
    g->addWidget(Label_OrdemCompra, 0, 2);
    g->addLayout(ordem, 0, 3);
    g->addWidget(Label_Lote, 0, 4);
    g->addWidget(edtNumeroLote, 0, 5);
    g->addWidget(Label_DataAbate, 1, 0);
    g->addWidget(edtDataAbate, 1, 1);
    g->addWidget(Label_Periodo, 1, 2);
    g->addLayout(periodo, 1, 3, 1, 3);
    g->addWidget(Label_Procedencia, 2, 0);
    g->addLayout(destino, 2, 1, 1, 3);
    g->addWidget(DBCheckBox_Rastreado, 2, 4);
    g->addWidget(DBCheckBox_Emergencia, 2, 5);
    g->addWidget(Label_Observacoes, 3, 0);
    g->addWidget(DBMemo_Observacoes, 3, 1, 1, 5);

    // ---- the pens: available above, the two buttons, in the lot below
    GroupBox_Disponiveis = new QGroupBox(QStringLiteral("Disponíveis"), this);
    GroupBox_Disponiveis->setObjectName(QStringLiteral("GroupBox_Disponiveis"));
    grdCurralDisponivel = penGrid(GroupBox_Disponiveis, "grdCurralDisponivel", Q_CurralDisponivel);
    (new QVBoxLayout(GroupBox_Disponiveis))->addWidget(grdCurralDisponivel);
    SpeedButton1 = penButton(this, "SpeedButton1", Qt::DownArrow, QStringLiteral("Aloca o curral no lote"));
    SpeedButton3 = penButton(this, "SpeedButton3", Qt::UpArrow, QStringLiteral("Retira o curral do lote"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(SpeedButton1);
    buttons->addWidget(SpeedButton3);
    buttons->addStretch(1);
    GroupBox_Alocados = new QGroupBox(QStringLiteral("Alocados para Abate"), this);
    GroupBox_Alocados->setObjectName(QStringLiteral("GroupBox_Alocados"));
    grdCurralAlocado = penGrid(GroupBox_Alocados, "grdCurralAlocado", Q_CurralAlocado);
    (new QVBoxLayout(GroupBox_Alocados))->addWidget(grdCurralAlocado);
    setLocalTitle(QString());

    // ---- the lot's head
    Panel_Totais = new QFrame(this);
    Panel_Totais->setObjectName(QStringLiteral("Panel_Totais"));
    auto* t = new QHBoxLayout(Panel_Totais);
    t->setContentsMargins(8, 2, 8, 4);
    Label_Machos = label(Panel_Totais, "Label_Machos", QStringLiteral("Machos"));
    DBText_Machos = total(Panel_Totais, "DBText_Machos", Q_Total, "TOTAL_BOI");
    Label_Femeas = label(Panel_Totais, "Label_Femeas", QStringLiteral("Fêmeas"));
    DBText_Femeas = total(Panel_Totais, "DBText_Femeas", Q_Total, "TOTAL_VACA");
    Label_Total = label(Panel_Totais, "Label_Total", QStringLiteral("Total de Gado"));
    DBText_Total = total(Panel_Totais, "DBText_Total", Q_Total, "TOTAL_GERAL");
    t->addStretch(1);
    for (QWidget* w : std::initializer_list<QWidget*>{Label_Machos, DBText_Machos, Label_Femeas,
                                                      DBText_Femeas, Label_Total, DBText_Total})
        t->addWidget(w);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(6, 6, 6, 6);
    body->addWidget(GroupBox_Lote);
    body->addWidget(GroupBox_Disponiveis, 1);
    body->addLayout(buttons);
    body->addWidget(GroupBox_Alocados, 1);
    body->addWidget(Panel_Totais);
    mainLayout()->addLayout(body, 1);
    FirstTabField = DBEdit1;
    // Fits the plant's 1024x768 screens with the host's task bar.
    resize(900, 680);
}

void TCF_AlteraEscalaAbateDetalhe::setLocalTitle(const QString& title) {
    const QString local = title.trimmed().isEmpty() ? QStringLiteral("Local") : title;
    buildPenColumns(grdCurralDisponivel, QStringLiteral("Pecuarista Ordem Compra"), local);
    buildPenColumns(grdCurralAlocado, QStringLiteral("Pecuarista OC"), local);
}

void TCF_AlteraEscalaAbateDetalhe::buildPenColumns(framework::DBGrid* grid, const QString& ownerField,
                                                   const QString& localTitle) {
    grid->clearColumns();
    grid->addColumn(QStringLiteral("ID_RECEBIMENTO_GADO"), QStringLiteral("Recebimento"), 80);
    grid->addColumn(QStringLiteral("Número Curral"), localTitle, 60);
    grid->addColumn(QStringLiteral("Quantidade"), QStringLiteral("Quantidade"), 70);
    grid->addColumn(QStringLiteral("Espécie"), QStringLiteral("Espécie"), 80);
    grid->addColumn(ownerField, QStringLiteral("Pecuarista OC"), 150);
    grid->addColumn(QStringLiteral("Pecuarista Recebimento"), QStringLiteral("Pecuarista Recebimento"), 150);
    grid->addColumn(QStringLiteral("PROPRIEDADE_RURAL"), QStringLiteral("Propriedade Rural"), 160);
    grid->addColumn(QStringLiteral("Observação"), QStringLiteral("Observação"), 140);
    grid->addColumn(QStringLiteral("CURRAL_RASTREADO"), QStringLiteral("Rastreado"), 60);
}

} // namespace schedule
