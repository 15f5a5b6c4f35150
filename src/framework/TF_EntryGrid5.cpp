/*
 * Shows the rows of a query in a list window and keeps its buttons in step with the data and the
 * session's rights. Each show reads the rights, opens MainTable if needed and updates the buttons;
 * later opens, posts and deletes update them through the data set's events. Title clicks rewrite
 * the query's ordering and reopen it. Filter criteria sit in a second, memory-only data set, which
 * is copied into the filter window and copied back only when the user accepts.
 */
#include "framework/TF_EntryGrid5.h"

#include "db/ConnectionRegistry.h"
#include "frame/Guard.h"
#include "framework/SqlClauses.h"
#include "framework/TF_FiltroGlobal2.h"
#include "framework/TF_Listagem5.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QMenu>
#include <QToolBar>
#include <QVBoxLayout>

namespace framework {

namespace {
// The cursor of a running database query, put back however the work ends.
struct BusyCursor {
    // Override cursors form a stack in Qt, so each one set needs exactly one restore; tying the
    // pair to a scope keeps that true when a query throws.
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
};
} // namespace

// The condition 1 = 0 returns no rows, so the query delivers only the column layout. The widths
// come from rpad: rpad(' ',30) makes campo 30 characters wide. Column order counts, because
// copyCriteria works by position.
QStringList criteriaSql() {
    return {QStringLiteral("select  rpad(' ',2) conector, "),
            QStringLiteral("           rpad(' ',30) campo,"),
            QStringLiteral("           rpad(' ',15) operador,"),
            QStringLiteral("           rpad(' ',40) valor1,"),
            QStringLiteral("           rpad(' ',40) valor2"),
            QStringLiteral("    from dual"),
            QStringLiteral("where 1 = 0")};
}

// The field names repeat the aliases in criteriaSql, and both lists must be changed together.
void setUpCriteria(db::DataSet& criteria, db::UpdateSql& update) {
    criteria.setSql(criteriaSql());
    for (const char16_t* name : {u"conector", u"campo", u"operador", u"valor1", u"valor2"})
        criteria.defineField(QString::fromUtf16(name), db::FieldType::Text);
    // The criteria live in memory only: the statements are comments, so nothing is written.
    update.setModifySql({QStringLiteral("/* inserido para permitir alterar */")});
    update.setInsertSql({QStringLiteral("/* inserido para permitir inserir */")});
    update.setDeleteSql({QStringLiteral("/* inserido para permitir excluir */")});
    criteria.setCachedUpdates(true);
    criteria.setUpdateObject(&update);
}

// Reopening the target empties it, since its statement returns no rows; an inactive source
// therefore leaves it open and empty. Two source rows of five fields give two append and post
// rounds with five values each. The shorter field list sets the limit.
void copyCriteria(db::DataSet& from, db::DataSet& to) {
    db::useConnection(to);
    to.close();
    to.open();
    if (!from.active()) return;
    from.checkBrowseMode();
    for (int row = 0; row < from.recordCount(); ++row) {
        to.append();
        for (int i = 0; i < from.fieldCount() && i < to.fieldCount(); ++i)
            to.field(i).setValue(from.valueAt(row, i));
        to.post();
    }
    to.first();
}

TF_EntryGrid5::TF_EntryGrid5(QWidget* parent)
    : QWidget(parent, Qt::Window), MainTable(new db::DataSet(nullptr, this)),
      Q_Criterio_Filtro2(new db::DataSet(nullptr, this)),
      siLang_F_EntryGrid5({{"IDS_0", u"Listagem ", u"Listado", u"Report"}}) {
    setObjectName(QStringLiteral("F_EntryGrid5"));
    m_layout = buildFormFrame(this, *this);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    using SP = QStyle::StandardPixmap;
    ToolBar1->addSeparator();
    B_Novo =
        addButton(this, ToolBar1, PopupMenu1, QStringLiteral("B_Novo"), QStringLiteral("&Novo"),
                  QStringLiteral("Cria um novo registro"), SP::SP_FileIcon, QKeySequence(Qt::Key_Insert));
    B_Altera = addButton(this, ToolBar1, PopupMenu1, QStringLiteral("B_Altera"), QStringLiteral("&Altera"),
                         QStringLiteral("Altera o registro corrente"), SP::SP_FileDialogContentsView,
                         QKeySequence(Qt::ALT | Qt::Key_Return));
    B_Exclui = addButton(this, ToolBar1, PopupMenu1, QStringLiteral("B_Exclui"), QStringLiteral("&Exclui"),
                         QStringLiteral("Exclui o registro corrente"), SP::SP_TrashIcon,
                         QKeySequence(Qt::CTRL | Qt::Key_Delete));
    ToolBar1->addSeparator();
    PopupMenu1->addSeparator();
    B_Localiza = addButton(this, ToolBar1, nullptr, QStringLiteral("B_Localiza"), QStringLiteral("&Localiza"),
                           QStringLiteral("Localiza um registro"), SP::SP_FileDialogDetailedView);
    B_Pesquisa_Principal = addButton(this, ToolBar1, nullptr, QStringLiteral("B_Pesquisa_Principal"),
                                     QStringLiteral("&Pesquisa"), QStringLiteral("Localiza um registro"),
                                     SP::SP_FileDialogDetailedView);
    B_Pesquisa_Principal->setVisible(false);
    B_Filtro = addButton(this, ToolBar1, PopupMenu1, QStringLiteral("B_Filtro"), QStringLiteral("&Filtro"),
                         QStringLiteral("Filtra os dados"), SP::SP_FileDialogListView,
                         QKeySequence(Qt::CTRL | Qt::Key_F));
    B_Print = addButton(this, ToolBar1, PopupMenu1, QStringLiteral("B_Print"), QStringLiteral("&Imprime"),
                        QStringLiteral("Imprime relatório de conferência"), SP::SP_DialogSaveButton,
                        QKeySequence(Qt::CTRL | Qt::Key_P));
    ToolBar1->addSeparator();
    PopupMenu1->addSeparator();
    B_Sair = addButton(this, ToolBar1, PopupMenu1, QStringLiteral("B_Sair"), QStringLiteral("&Sair"),
                       QStringLiteral("Fechar a janela"), SP::SP_DialogCloseButton,
                       QKeySequence(Qt::ALT | Qt::Key_F4));
    Novo1 = B_Novo;
    Altera1 = B_Altera;
    Exclui1 = B_Exclui;
    Filtro1 = B_Filtro;
    Imprime1 = B_Print;
    Sair1 = B_Sair;

    connect(B_Novo, &QAction::triggered, this, vorna::guarded(this, [this] { B_NovoClick(); }));
    connect(B_Altera, &QAction::triggered, this, vorna::guarded(this, [this] { B_AlteraClick(); }));
    connect(B_Exclui, &QAction::triggered, this, vorna::guarded(this, [this] { B_ExcluiClick(); }));
    connect(B_Localiza, &QAction::triggered, this, vorna::guarded(this, [this] { B_LocalizaClick(); }));
    connect(B_Filtro, &QAction::triggered, this, vorna::guarded(this, [this] { B_FiltroClick(); }));
    connect(B_Print, &QAction::triggered, this, vorna::guarded(this, [this] { B_PrintClick(); }));
    connect(B_Sair, &QAction::triggered, this, vorna::guarded(this, [this] { B_SairClick(); }));

    MainTable->setObjectName(QStringLiteral("MainTable"));
    MainTable->setCachedUpdates(true);
    MainTable->setUpdateObject(&UPD_MainTable);
    // Reopening after a title click can change whether there are rows, so the buttons are
    // refreshed here and not by each caller.
    MainTable->events().afterOpen = [this](db::DataSet&) { Ativa_Desativa_Botoes(); };
    MainTable->events().afterPost = [this](db::DataSet&) { Ativa_Desativa_Botoes(); };
    MainTable->events().afterDelete = [this](db::DataSet&) { Ativa_Desativa_Botoes(); };
    Q_Criterio_Filtro2->setObjectName(QStringLiteral("Q_Criterio_Filtro2"));
    setUpCriteria(*Q_Criterio_Filtro2, Upd_Criterio);
    enableKeyPreview();
}

// An exception leaving a destructor ends the program, so a failing close is swallowed.
TF_EntryGrid5::~TF_EntryGrid5() {
    try {
        MainTable->close();
    } catch (...) {
    }
}

// Only a show requested by the program loads data; restoring a minimised window sends a
// spontaneous event and keeps the rows as they are.
void TF_EntryGrid5::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!event->spontaneous()) vorna::runGuarded(this, [this] { FormShow(); });
}

// Reopening the criteria table empties it, so filter criteria do not survive closing and showing
// the window again.
void TF_EntryGrid5::FormShow() {
    db::useConnection(*Q_Criterio_Filtro2);
    db::useConnection(*MainTable);
    Q_Criterio_Filtro2->close();
    Q_Criterio_Filtro2->open();
    QCoreApplication::processEvents();
    // The rights must be known before MainTable opens, because its afterOpen event already sets
    // the buttons from these flags.
    const Rights rights = readRights(db::connection());
    NO_Insert = rights.NO_Insert;
    NO_Update = rights.NO_Update;
    NO_Delete = rights.NO_Delete;
    if (!MainTable->active()) MainTable->open();
    // Needed when MainTable was open already: no afterOpen event has then applied the rights just
    // read.
    Ativa_Desativa_Botoes();
}

// With rows, change and print go on and delete follows NO_Delete; with none, or a closed table,
// all three go off. NO_Update does not disable B_Altera, as TF_DetailGrid5 opens a change without
// that right read-only. Hidden actions keep their state.
void TF_EntryGrid5::Ativa_Desativa_Botoes() {
    B_Novo->setEnabled(!NO_Insert);
    const bool hasRows = MainTable->active() && !MainTable->isEmpty();
    if (hasRows) {
        if (B_Altera->isVisible()) B_Altera->setEnabled(true);
        // Without the right to delete the button goes off rather than keeping whatever state
        // it had: the base must not offer what the session refuses.
        if (B_Exclui->isVisible()) B_Exclui->setEnabled(!NO_Delete);
        if (B_Print->isVisible()) B_Print->setEnabled(true);
    } else {
        for (QAction* a : {B_Altera, B_Exclui, B_Print})
            if (a->isVisible()) a->setEnabled(false);
    }
    // The menu entries are the buttons' own actions: nothing more to copy.
}

// No direction is passed, so a second click on the same title gives the same order again.
void TF_EntryGrid5::CliqueTitulo(DBGrid* grid, const DBGrid::Column& Column) {
    db::DataSet* query = grid && grid->dataSet() ? grid->dataSet() : MainTable;
    BusyCursor busy;
    query->editSql([&](QStringList& lines) { setOrderBy(lines, Column.FieldName); });
    query->open();
}

// The first click on an unsorted column orders by ASC, the second by DESC, the third by ASC again.
// The sort mark changes only after the query has reopened, so a failing open leaves the old mark
// in the grid.
void TF_EntryGrid5::CliqueTituloCxGrid(DBGrid* pGrid, const DBGrid::Column& Column) {
    db::DataSet* query = pGrid && pGrid->dataSet() ? pGrid->dataSet() : MainTable;
    const bool ascending = pGrid && pGrid->sortOf(Column.FieldName) == DBGrid::Sort::Ascending;
    BusyCursor busy;
    query->editSql([&](QStringList& lines) {
        setOrderBy(lines, Column.FieldName, ascending ? QStringLiteral("DESC") : QStringLiteral("ASC"));
    });
    query->open();
    if (pGrid)
        pGrid->setSortOf(Column.FieldName, ascending ? DBGrid::Sort::Descending : DBGrid::Sort::Ascending);
}

// The handler keeps plain pointers to the window and the grid, so the window must live as long as
// the grid can be clicked. The kind is checked at each click.
void TF_EntryGrid5::orderOnTitleClick(DBGrid* grid) {
    grid->OnTitleClick = [this, grid](const DBGrid::Column& c) {
        if (grid->kind() == DBGrid::Kind::Plain)
            CliqueTitulo(grid, c);
        else
            CliqueTituloCxGrid(grid, c);
    };
}

void TF_EntryGrid5::B_LocalizaClick() {
    removeFocus(this);
}

void TF_EntryGrid5::B_FiltroClick() {
    F_FiltroGlobal2 = new TF_FiltroGlobal2(this);
    // Deletes the filter window and resets the pointer even when copying or filtering throws, so
    // F_FiltroGlobal2 is set only while this method runs.
    struct Release {
        TF_EntryGrid5* w;
        ~Release() {
            delete w->F_FiltroGlobal2;
            w->F_FiltroGlobal2 = nullptr;
        }
    } release{this};
    db::useConnection(*Q_Criterio_Filtro2);
    copyCriteria(*Q_Criterio_Filtro2, *F_FiltroGlobal2->Q_Criterio);
    F_FiltroGlobal2->Filtro(MainTable);
    // Without OK the remembered criteria stay as they were, and the next filter window starts from
    // them.
    if (F_FiltroGlobal2->OK) copyCriteria(*F_FiltroGlobal2->Q_Criterio, *Q_Criterio_Filtro2);
}

// Grid wins over cxGridTV, and that over cxGridBandTV; a window that has set none of them prints
// nothing.
void TF_EntryGrid5::B_PrintClick() {
    DBGrid* grid = Grid ? Grid : cxGridTV ? static_cast<DBGrid*>(cxGridTV) : cxGridBandTV;
    if (!grid) return;
    TF_Listagem5 report;
    report.CriaRelatorio(grid);
    report.QRLabel1 = siLang_F_EntryGrid5.text(QStringLiteral("IDS_0")) + windowTitle();
    report.Preview(this);
}

bool TF_EntryGrid5::FormKeyPress(QKeyEvent* event) {
    return handleEnterKey(this, event, false);
}

// Only the criteria are closed here. MainTable stays open until the destructor, so showing the
// window again finds its rows without a new query.
void TF_EntryGrid5::closeEvent(QCloseEvent* event) {
    Q_Criterio_Filtro2->close();
    QWidget::closeEvent(event);
}

void TF_EntryGrid5::contextMenuEvent(QContextMenuEvent* event) {
    PopupMenu1->popup(event->globalPos());
}

} // namespace framework
