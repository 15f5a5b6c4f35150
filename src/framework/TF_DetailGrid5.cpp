/*
 * Takes one record of a list's query through insert, change, view or delete. An entry point such
 * as AlteraRegistro stores the caller's data set in MainTable, reads the session's rights, puts
 * the record into edit state and shows the window modally; what is still unposted afterwards is
 * cancelled. Saving posts the record, applies the cached updates and runs OnCommit in one
 * transaction. Without the right to change, FormActivate switches the controls off and keeps their
 * states in SavedObjects until the next NovoRegistro or AlteraRegistro puts them back.
 */
#include "framework/TF_DetailGrid5.h"

#include "db/Connection.h"
#include "db/ConnectionRegistry.h"
#include "db/PendingChanges.h"
#include "frame/Guard.h"
#include "framework/DBControls.h"
#include "framework/SqlClauses.h"

#include <QAction>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace framework {

namespace {
bool editing(const db::DataSet* ds) {
    return ds && (ds->state() == db::DataSet::State::Edit || ds->state() == db::DataSet::State::Insert);
}
} // namespace

TF_DetailGrid5::TF_DetailGrid5(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      siLang_F_DetailGrid5(
          {{"IDS_0", u"Deseja excluir registro?", u"Desea borrar el registro?", u"Do you delete record?"},
           {"IDS_1", u"Dados alterados. Deseja gravar o registro?", u"Desea gravar el registro?",
            u"Do you save record?"}}) {
    setObjectName(QStringLiteral("F_DetailGrid5"));
    m_layout = buildFormFrame(this, *this);
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    using SP = QStyle::StandardPixmap;
    ToolBar1->addSeparator();
    B_Novo = addButton(this, ToolBar1, PopupMenu1, QStringLiteral("B_Novo"), QStringLiteral("&Novo"),
                       QStringLiteral("Gravar e inserir um registro"), SP::SP_FileIcon,
                       QKeySequence(Qt::Key_Insert));
    B_Grava = addButton(this, ToolBar1, PopupMenu1, QStringLiteral("B_Grava"), QStringLiteral("&Grava"),
                        QStringLiteral("Gravar e fechar a tela"), SP::SP_DialogSaveButton,
                        QKeySequence(Qt::CTRL | Qt::Key_S));
    ToolBar1->addSeparator();
    B_Sair =
        addButton(this, ToolBar1, PopupMenu1, QStringLiteral("B_Sair"), QStringLiteral("&Sair"),
                  QStringLiteral("Fechar a janela"), SP::SP_DialogCloseButton, QKeySequence(Qt::Key_Escape));
    Novo1 = B_Novo;
    Grava1 = B_Grava;
    Sair1 = B_Sair;
    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    Adiciona1 = PopupMenu2->addAction(QStringLiteral("&Adiciona"));
    Adiciona1->setObjectName(QStringLiteral("Adiciona1"));
    Adiciona1->setShortcut(QKeySequence(Qt::Key_Insert));
    Modifica1 = PopupMenu2->addAction(QStringLiteral("&Modifica"));
    Modifica1->setObjectName(QStringLiteral("Modifica1"));
    Modifica1->setShortcut(QKeySequence(Qt::Key_Return));
    Exclui1 = PopupMenu2->addAction(QStringLiteral("&Exclui"));
    Exclui1->setObjectName(QStringLiteral("Exclui1"));
    Exclui1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    // The sub-grid entries' short cuts belong to the grids that subclasses attach them to.
    for (QAction* a : {Adiciona1, Modifica1, Exclui1})
        a->setShortcutContext(Qt::WidgetShortcut);

    connect(B_Novo, &QAction::triggered, this, vorna::guarded(this, [this] { B_NovoClick(); }));
    connect(B_Grava, &QAction::triggered, this, vorna::guarded(this, [this] { B_GravaClick(); }));
    connect(B_Sair, &QAction::triggered, this, vorna::guarded(this, [this] { B_SairClick(); }));

    // The empty default lets Grava and ExcluiRegistro call OnCommit unchecked: an unset
    // std::function would throw in the middle of their transaction. OnShow can become null, so its
    // callers test it.
    OnCommit = [](bool) {};
    OnShow = [this] { FormShow(); };
    enableKeyPreview();
}

// Transactions must run on the connection that carries the record's updates, so the table's own
// one comes first; db::connection() serves when there is no table or it has none.
db::Connection& TF_DetailGrid5::connection() const {
    return MainTable && MainTable->connection() ? *MainTable->connection() : db::connection();
}

void TF_DetailGrid5::readRights() {
    const Rights rights = framework::readRights(connection());
    NO_Insert = rights.NO_Insert;
    NO_Update = rights.NO_Update;
    NO_Delete = rights.NO_Delete;
}

// Undoes FormActivate: entry 0 gives back OnShow, the later entries the state each control had
// before. With nothing saved it returns at once, so it can be called before every use.
void TF_DetailGrid5::restoreSavedObjects() {
    if (SavedObjectsCount <= 0) return;
    if (!SavedObjects.empty()) OnShow = SavedObjects[0].OnShow;
    for (size_t i = 1; i < SavedObjects.size(); ++i) {
        const TSavedObject& saved = SavedObjects[i];
        // SavedObject is a QPointer, null once its control has been deleted.
        if (!saved.SavedObject) continue;
        if (saved.SavedClass == u"TMenuItem" || saved.SavedClass == u"TSpeedButton") {
            if (auto* a = qobject_cast<QAction*>(saved.SavedObject))
                a->setEnabled(saved.Enabled);
            else if (auto* w = qobject_cast<QWidget*>(saved.SavedObject))
                w->setEnabled(saved.Enabled);
        } else if (saved.SavedClass == u"TDBGrid") {
            if (auto* g = qobject_cast<DBGrid*>(saved.SavedObject)) g->setReadOnly(saved.ReadOnly);
        }
    }
    SavedObjects.clear();
    SavedObjectsCount = 0;
    SaveObjectsNow = false;
}

// Relies on showModalWindow returning only after the window has closed; the cancel would otherwise
// hit a record still being typed.
void TF_DetailGrid5::showAndDrop() {
    showModalWindow(this);
    // A record left unsaved when the window closed is dropped (a new one disappears).
    if (editing(MainTable)) MainTable->cancel();
}

void TF_DetailGrid5::NovoRegistro(db::DataSet* MTable) {
    MainTable = MTable;
    readRights();
    restoreSavedObjects();
    Novo();
    showAndDrop();
}

void TF_DetailGrid5::AlteraRegistro(db::DataSet* MTable) {
    MainTable = MTable;
    readRights();
    // An earlier read-only use gives back what it took first: saving the disabled states
    // again would leave the buttons off for good.
    restoreSavedObjects();
    if (!OnShow && !SavedObjects.empty()) OnShow = SavedObjects[0].OnShow;
    // With NO_Update set, FormActivate takes the controls away when the window shows. Altera still
    // starts an edit, but closeEvent then asks nothing and showAndDrop cancels it.
    SaveObjectsNow = NO_Update;
    Altera();
    showAndDrop();
}

void TF_DetailGrid5::ConsultaRegistro(db::DataSet* MTable) {
    MainTable = MTable;
    const bool grava = Grava1->isEnabled();
    const bool novo = Novo1->isEnabled();
    B_Grava->setEnabled(false);
    B_Novo->setEnabled(false);
    // Puts both buttons back even when showing the window throws; one that was disabled beforehand
    // stays disabled.
    struct Restore {
        TF_DetailGrid5* w;
        bool grava, novo;
        ~Restore() {
            w->B_Grava->setEnabled(grava);
            w->B_Novo->setEnabled(novo);
        }
    } restore{this, grava, novo};
    showModalWindow(this);
}

// With Pergunta true the user's answer replaces Retorno; with it false Retorno decides alone, so 6
// deletes at once and 7 returns without touching MainTable. The deletion then goes through the
// same apply, OnCommit and commit steps as a save.
void TF_DetailGrid5::ExcluiRegistro(db::DataSet* MTable, bool Pergunta, int Retorno) {
    if (Pergunta) {
        const auto answer = vorna::dialogs().message(siLang_F_DetailGrid5.text(QStringLiteral("IDS_0")),
                                                     vorna::Dialogs::Icon::Confirmation,
                                                     vorna::Dialogs::Yes | vorna::Dialogs::No);
        Retorno = answer == vorna::Dialogs::Yes ? kYes : 7;
    }
    if (Retorno != kYes) return;
    MainTable = MTable;
    db::Connection& c = connection();
    if (!c.inTransaction()) c.startTransaction();
    try {
        MainTable->remove();
        MainTable->applyUpdates();
        OnCommit(true);
        if (c.inTransaction()) c.commit();
    } catch (...) {
        if (c.inTransaction()) {
            // A failing rollback is swallowed so that the rethrow below still reports the error
            // that stopped the delete.
            try {
                c.rollback();
            } catch (...) {
            }
        }
        Cancela();
        throw;
    }
    MainTable->commitUpdates();
}

void TF_DetailGrid5::Novo() {
    MainTable->insert();
}

// Acts only on a record being browsed: an edit or insert under way is kept, and an empty table has
// nothing to change. Grava needs this after a failure, when the record may or may not have been
// posted.
void TF_DetailGrid5::Altera() {
    if (MainTable && MainTable->state() == db::DataSet::State::Browse && !MainTable->isEmpty())
        MainTable->edit();
}

// The order matters: post hands the open record to the cached updates, applyUpdates writes them,
// OnCommit adds dependent rows, then comes the commit. An exception on the way rolls back and goes
// on to the caller, which keeps B_GravaClick from closing the window and B_NovoClick from starting
// another record.
void TF_DetailGrid5::Grava() {
    db::Connection& c = connection();
    if (!c.inTransaction()) c.startTransaction();
    try {
        if (editing(MainTable)) MainTable->post();
        MainTable->applyUpdates();
        OnCommit(false);
        if (c.inTransaction()) c.commit();
    } catch (...) {
        if (c.inTransaction()) {
            try {
                c.rollback();
            } catch (...) {
            }
        }
        // The user corrects the record where it was.
        try {
            Altera();
        } catch (...) {
        }
        throw;
    }
    // Must stay behind the commit: clearing the cache earlier would lose the pending changes if
    // the commit failed, leaving a second save nothing to send.
    MainTable->commitUpdates();
}

// Undoes two levels in turn: the record still being typed, then the posted changes waiting in the
// cache.
void TF_DetailGrid5::Cancela() {
    if (!MainTable) return;
    if (editing(MainTable)) MainTable->cancel();
    MainTable->cancelUpdates();
}

// Runs the focused control's OnExit before a save. The handler is swapped out first so that
// removeFocus cannot fire it, then called directly: it runs once, and an exception from it reaches
// the caller and stops the save.
void TF_DetailGrid5::ExecutaOnExit() {
    QWidget* focused = focusWidget();
    DBControl* control = DBControl::of(focused);
    DBControl::Handler handler;
    if (control) std::swap(handler, control->OnExit);
    // Works on the normal and the exception path. The QPointer shows whether the widget was
    // deleted meanwhile; a disabled or hidden one gets its handler back but not the focus.
    struct Reattach {
        QPointer<QWidget> focused;
        DBControl* control;
        DBControl::Handler& handler;
        ~Reattach() {
            if (control && focused) control->OnExit = std::move(handler);
            if (focused && focused->isEnabled() && focused->isVisible() &&
                focused->focusPolicy() != Qt::NoFocus)
                focused->setFocus();
        }
    } reattach{focused, control, handler};
    removeFocus(this);
    if (handler) handler(focused);
}

void TF_DetailGrid5::CliqueTitulo(DBGrid* grid, const DBGrid::Column& Column) {
    if (grid && grid->dataSet()) orderDataSetBy(*grid->dataSet(), Column.FieldName);
}

void TF_DetailGrid5::FormShow() {
    if (FirstTabField && FirstTabField->isEnabled() && FirstTabField->focusPolicy() != Qt::NoFocus)
        FirstTabField->setFocus();
}

// Works once per AlteraRegistro. A second pass on a later activation would save the states already
// switched off, and the real ones could no longer be restored.
void TF_DetailGrid5::FormActivate() {
    if (!SaveObjectsNow) return;
    raise();
    SavedObjects.clear();
    // The window itself must be entry 0: restoreSavedObjects reads OnShow from there and starts
    // its loop at 1.
    TSavedObject self;
    self.SavedObject = this;
    self.SavedClass = QStringLiteral("TForm");
    self.OnShow = std::move(OnShow);
    OnShow = nullptr;
    SavedObjects.push_back(std::move(self));
    SavedObjectsCount = 1;
    const auto save = [this](QObject* o, const QString& cls, bool enabled, bool readOnly) {
        TSavedObject s;
        s.SavedObject = o;
        s.SavedClass = cls;
        s.Enabled = enabled;
        s.ReadOnly = readOnly;
        SavedObjects.push_back(std::move(s));
        ++SavedObjectsCount;
    };
    for (QObject* o : findChildren<QObject*>()) {
        if (auto* a = qobject_cast<QAction*>(o)) {
            // The window's own buttons and menu entries are named; Qt's internal actions of
            // editors and menus are not and stay alone.
            if (a == B_Sair || a->isSeparator() || a->objectName().isEmpty()) continue;
            save(a, QStringLiteral("TMenuItem"), a->isEnabled(), false);
            a->setEnabled(false);
        } else if (auto* b = qobject_cast<QToolButton*>(o)) {
            // Tool-bar buttons follow their actions; only free-standing ones count here.
            if (b->defaultAction() || qobject_cast<QToolBar*>(b->parentWidget())) continue;
            save(b, QStringLiteral("TSpeedButton"), b->isEnabled(), false);
            b->setEnabled(false);
        } else if (auto* g = qobject_cast<DBGrid*>(o); g && g->kind() == DBGrid::Kind::Plain) {
            save(g, QStringLiteral("TDBGrid"), g->isEnabled(), g->readOnly());
            g->setReadOnly(true);
        }
    }
    SaveObjectsNow = false;
}

// A throwing OnExit or save ends the sequence before a new record starts. OnShow is called by hand
// because the visible window gets no new show event.
void TF_DetailGrid5::B_NovoClick() {
    ExecutaOnExit();
    Grava();
    Novo();
    if (OnShow) OnShow();
}

void TF_DetailGrid5::B_GravaClick() {
    ExecutaOnExit();
    Grava();
    close();
}

bool TF_DetailGrid5::FormKeyPress(QKeyEvent* event) {
    return handleEnterKey(this, event, true);
}

// Spontaneous events, such as restoring a minimised window, must not run the show handler again.
// OnShow comes before FormActivate because a read-only activation moves the handler away.
void TF_DetailGrid5::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (event->spontaneous()) return;
    vorna::runGuarded(this, [this] {
        if (OnShow) OnShow();
    });
    // The window is active from here on for its user; the read-only switch must not wait for
    // the window system's activation.
    vorna::runGuarded(this, [this] { FormActivate(); });
}

void TF_DetailGrid5::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        vorna::runGuarded(this, [this] { FormActivate(); });
}

// Without a table or the right to change, the window closes unasked. Otherwise yes saves, no drops
// the changes, and cancel or a failed save keeps the window open.
void TF_DetailGrid5::closeEvent(QCloseEvent* event) {
    if (!MainTable || NO_Update) {
        QWidget::closeEvent(event);
        return;
    }
    bool keepOpen = false;
    const bool ran = vorna::runGuarded(this, [&] {
        // The exit handler can still change the record, so it runs before the check for pending
        // changes.
        if (editing(MainTable)) ExecutaOnExit();
        if (MainTable->cachedUpdates() && (MainTable->updatesPending() || db::HasPendingChanges(MainTable))) {
            const auto answer = vorna::dialogs().message(
                siLang_F_DetailGrid5.text(QStringLiteral("IDS_1")), vorna::Dialogs::Icon::Confirmation,
                vorna::Dialogs::Yes | vorna::Dialogs::No | vorna::Dialogs::Cancel);
            if (answer == vorna::Dialogs::Yes)
                Grava();
            else if (answer == vorna::Dialogs::No)
                Cancela();
            else
                keepOpen = true;
        }
    });
    if (!ran || keepOpen) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void TF_DetailGrid5::contextMenuEvent(QContextMenuEvent* event) {
    PopupMenu1->popup(event->globalPos());
}

} // namespace framework
