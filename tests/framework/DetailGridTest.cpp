#include "frame/Guard.h"
#include "framework/DBControls.h"
#include "framework/DBGrid.h"
#include "framework/TF_DetailGrid5.h"
#include "support/TempPlant.h"

#include <QAction>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace framework;
using Modal = vorna::Dialogs::ModalResult;
using Kind = vorna::test::ScriptedDialogs::Shown::Kind;
using namespace Qt::Literals::StringLiterals;

namespace {

// A detail window over the animals: code, name, a memo and a sub-grid.
class AnimalDetail : public TF_DetailGrid5 {
public:
    AnimalDetail() {
        setWindowTitle(u"Animal"_s);
        codigo = new DBNumberEdit(this);
        nome = new DBEdit(this);
        observacao = new DBMemo(this);
        subGrid = new DBGrid(this);
        freeButton = new QToolButton(this);
        for (QWidget* w : std::initializer_list<QWidget*>{codigo, nome, observacao, subGrid, freeButton})
            mainLayout()->addWidget(w);
        FirstTabField = nome;
    }
    void bind(db::DataSet* ds) {
        codigo->setDataSource(ds, u"id"_s);
        nome->setDataSource(ds, u"nome"_s);
        observacao->setDataSource(ds, u"observacao"_s);
        subGrid->setDataSet(ds);
    }
    DBNumberEdit* codigo;
    DBEdit* nome;
    DBMemo* observacao;
    DBGrid* subGrid;
    QToolButton* freeButton;
};

class Detail : public vorna::test::TempPlant {
protected:
    Detail() : TempPlant({.windows = true, .animals = true}) {}
    void SetUp() override {
        TempPlant::SetUp();
        table = std::make_unique<db::DataSet>(&conn());
        table->setSql(u"select id, nome, observacao from vorna_pec.animal_teste order by id"_s);
        update.setInsertSql(
            {u"insert into vorna_pec.animal_teste (id, nome, observacao) values (:id, :nome, :observacao)"_s});
        update.setModifySql(
            {u"update vorna_pec.animal_teste set id = :id, nome = :nome, observacao = :observacao where id = :old_id"_s});
        update.setDeleteSql({u"delete vorna_pec.animal_teste where id = :old_id"_s});
        table->setUpdateObject(&update);
        table->setCachedUpdates(true);
        table->open();
        window.bind(table.get());
    }
    // Types into an editor as the user does and leaves it.
    static void type(QLineEdit* edit, const QString& text) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
    db::UpdateSql update;
    std::unique_ptr<db::DataSet> table;
    AnimalDetail window;
};

} // namespace

TEST_F(Detail, ClosingAnUntouchedNewRecordAsksNothingATypedOneAsks) {
    dialogs->onModal([&](QWidget* w) {
        w->show();
        EXPECT_TRUE(w->close());
        return Modal::Close;
    });
    window.NovoRegistro(table.get());
    EXPECT_TRUE(dialogs->messages().empty());
    EXPECT_EQ(table->recordCount(), 5);

    dialogs->answer(vorna::Dialogs::No);
    dialogs->onModal([&](QWidget* w) {
        w->show();
        type(window.nome, u"Garrote"_s);
        EXPECT_TRUE(w->close());
        return Modal::Close;
    });
    window.NovoRegistro(table.get());
    ASSERT_EQ(dialogs->messages().size(), 1u);
    EXPECT_EQ(dialogs->messages()[0].text, u"Dados alterados. Deseja gravar o registro?"_s);
    EXPECT_EQ(dialogs->messages()[0].buttons,
              unsigned(vorna::Dialogs::Yes | vorna::Dialogs::No | vorna::Dialogs::Cancel));
    EXPECT_EQ(table->recordCount(), 5);
    EXPECT_EQ(count(), 5);
}

TEST_F(Detail, CancelKeepsTheWindowOpenWithTheDataAndYesSaves) {
    dialogs->answer(vorna::Dialogs::Cancel);
    dialogs->answer(vorna::Dialogs::Yes);
    dialogs->onModal([&](QWidget* w) {
        w->show();
        type(window.codigo, u"7"_s);
        type(window.nome, u"Garrote"_s);
        EXPECT_FALSE(w->close());
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(table->state(), db::DataSet::State::Insert);
        EXPECT_EQ(window.nome->text(), u"Garrote"_s);
        EXPECT_TRUE(w->close());
        return Modal::Close;
    });
    window.NovoRegistro(table.get());
    EXPECT_EQ(dialogs->messages().size(), 2u);
    EXPECT_EQ(count(u"id = 7 and nome = 'Garrote'"_s), 1);
    EXPECT_FALSE(table->updatesPending());
}

TEST_F(Detail, WithoutTheRightToChangeTheWindowIsReadOnlyUntilTheNextNovoRegistro) {
    server::setWindowRights(conn(), false, true, false);
    window.B_Novo->setEnabled(true);
    dialogs->onModal([&](QWidget* w) {
        w->show();
        for (QAction* a : w->findChildren<QAction*>()) {
            if (a->isSeparator() || a->objectName().isEmpty()) continue;
            EXPECT_EQ(a->isEnabled(), a == window.B_Sair) << a->objectName().toStdString();
        }
        EXPECT_FALSE(window.freeButton->isEnabled());
        EXPECT_TRUE(window.subGrid->readOnly());
        // Typing is still possible, but leaving asks nothing.
        type(window.nome, u"Outro"_s);
        EXPECT_TRUE(w->close());
        return Modal::Close;
    });
    window.AlteraRegistro(table.get());
    EXPECT_TRUE(dialogs->messages().empty());
    EXPECT_EQ(table->state(), db::DataSet::State::Browse);
    EXPECT_EQ(count(u"nome = 'Outro'"_s), 0);

    // A second read-only use must not take the disabled states for the originals.
    dialogs->onModal([&](QWidget* w) {
        w->show();
        w->close();
        return Modal::Close;
    });
    window.AlteraRegistro(table.get());

    server::setWindowRights(conn(), false, false, false);
    dialogs->onModal([&](QWidget* w) {
        w->show();
        EXPECT_TRUE(window.B_Grava->isEnabled());
        EXPECT_TRUE(window.Novo1->isEnabled());
        EXPECT_TRUE(window.freeButton->isEnabled());
        EXPECT_FALSE(window.subGrid->readOnly());
        EXPECT_EQ(table->state(), db::DataSet::State::Insert);
        return Modal::Close;
    });
    window.NovoRegistro(table.get());
    EXPECT_EQ(table->state(), db::DataSet::State::Browse);
    EXPECT_EQ(table->recordCount(), 5);
}

TEST_F(Detail, ExcluiRegistroDeletesOnlyOnYes) {
    table->first();
    window.ExcluiRegistro(table.get(), false, 7);
    EXPECT_EQ(count(), 5);
    dialogs->answer(vorna::Dialogs::No);
    window.ExcluiRegistro(table.get(), true, 6);
    EXPECT_EQ(count(), 5);
    dialogs->answer(vorna::Dialogs::Yes);
    window.ExcluiRegistro(table.get(), true, 7);
    EXPECT_EQ(dialogs->messages().back().text, u"Deseja excluir registro?"_s);
    EXPECT_EQ(count(), 4);
    EXPECT_EQ(count(u"id = 1"_s), 0);
    EXPECT_EQ(table->recordCount(), 4);
}

TEST_F(Detail, GravaJoinsARunningTransactionAndAFailureKeepsTheUsersRecord) {
    // The list's own pending write and the detail's save: the save joins, the caller commits.
    conn().startTransaction();
    conn().execute(u"update vorna_pec.animal_teste set grupo = 9 where id = 2"_s);
    window.MainTable = table.get();
    std::vector<bool> commits;
    window.OnCommit = [&](bool deleting) {
        commits.push_back(deleting);
        EXPECT_TRUE(conn().inTransaction());
    };
    window.Novo();
    table->fieldByName(u"id"_s).setValue(8);
    table->fieldByName(u"nome"_s).setValue(u"Touro"_s);
    window.Grava();
    EXPECT_TRUE(conn().inTransaction());
    EXPECT_EQ(commits, std::vector<bool>{false});

    // A duplicate key: nothing of the save written, the caller's work and transaction intact,
    // the record back in edit state with the user's data.
    window.Novo();
    table->fieldByName(u"id"_s).setValue(3);
    table->fieldByName(u"nome"_s).setValue(u"Duplicado"_s);
    window.OnCommit = [](bool) {};
    EXPECT_THROW(window.Grava(), db::DatabaseError);
    EXPECT_TRUE(conn().inTransaction());
    EXPECT_EQ(table->state(), db::DataSet::State::Edit);
    EXPECT_EQ(table->fieldByName(u"nome"_s).asString(), u"Duplicado"_s);
    EXPECT_EQ(count(u"nome = 'Duplicado'"_s), 0);
    EXPECT_EQ(count(u"grupo = 9"_s), 1);
    conn().commit();
    EXPECT_EQ(count(u"id = 8"_s), 1);
    EXPECT_EQ(count(u"grupo = 9"_s), 1);

    // A validation in OnCommit rolls back what was applied.
    table->fieldByName(u"id"_s).setValue(10);
    window.OnCommit = [](bool) { throw db::ValidationError(u"Peso obrigatório"_s); };
    EXPECT_THROW(window.Grava(), db::ValidationError);
    EXPECT_FALSE(conn().inTransaction());
    EXPECT_EQ(count(u"id = 10"_s), 0);
    window.Cancela();
    EXPECT_EQ(table->recordCount(), 6);
}

namespace {

// A master with two detail rows: the animal and its two weighings, which the window writes
// in OnCommit, inside the save's transaction.
class DetailFaults : public Detail {
protected:
    void SetUp() override {
        Detail::SetUp();
        conn().executeNative(u"CREATE TABLE \"vorna_pec.animal_pesagem_teste\" (id NUMBER(10) PRIMARY KEY, "
                             "id_animal NUMBER(10) NOT NULL, peso NUMBER(12,2))"_s);
        weighings = std::make_unique<db::DataSet>(&conn());
        weighings->setSql(
            u"select id, id_animal, peso from vorna_pec.animal_pesagem_teste where id_animal = :id order by id"_s);
        weighingsUpdate.setInsertSql({u"insert into vorna_pec.animal_pesagem_teste (id, id_animal, peso) "
                                      "values (:id, :id_animal, :peso)"_s});
        weighingsUpdate.setModifySql(
            {u"update vorna_pec.animal_pesagem_teste set peso = :peso where id = :old_id"_s});
        weighingsUpdate.setDeleteSql({u"delete vorna_pec.animal_pesagem_teste where id = :old_id"_s});
        weighings->setUpdateObject(&weighingsUpdate);
        weighings->setCachedUpdates(true);
        window.MainTable = table.get();
        window.OnCommit = [this](bool deleting) {
            if (deleting)
                while (!weighings->isEmpty())
                    weighings->remove();
            weighings->applyUpdates();
        };
    }
    // What the file holds of animal 20 and its weighings, with the caller's mark on animal 2.
    QString stored() {
        const db::QueryResult r =
            conn().query(u"select a.nome, (select count(*) from vorna_pec.animal_pesagem_teste p where "
                         u"p.id_animal = a.id), "
                         "(select sum(peso) from vorna_pec.animal_pesagem_teste p where p.id_animal = a.id) "
                         "from vorna_pec.animal_teste a where a.id = 20"_s);
        QString out = r.rows.empty() ? u"-"_s
                                     : r.rows[0][0].toString() + u'/' + r.rows[0][1].toString() + u'/' +
                                           r.rows[0][2].toString();
        return out + u" grupo9="_s + QString::number(count(u"grupo = 9"_s));
    }
    db::UpdateSql weighingsUpdate;
    std::unique_ptr<db::DataSet> weighings;
};

struct FaultWalk {
    const char* name;
    db::Connection::Fault kind;
    bool insideCallersTransaction;
};

const FaultWalk kWalks[] = {
    {"EveryWrite", db::Connection::Fault::Write, false},
    {"EveryStatement", db::Connection::Fault::Statement, false},
    {"EveryWriteInsideTheCallersTransaction", db::Connection::Fault::Write, true},
};

} // namespace

// Fails the 1st, 2nd, ... statement of the save of a new animal with two weighings, then of
// its delete: each failure leaves the file as it was, keeps what the user entered and puts
// the record back where the user can try again; the first run the fault no longer reaches
// saves (or deletes) everything.
TEST_F(DetailFaults, EveryStatementOfTheSaveAndTheDeleteMayFail) {
    for (const FaultWalk& walk : kWalks) {
        SCOPED_TRACE(walk.name);
        conn().execute(u"delete vorna_pec.animal_pesagem_teste"_s);
        conn().execute(u"delete vorna_pec.animal_teste where id = 20"_s);
        conn().execute(u"update vorna_pec.animal_teste set grupo = 1 where id = 2"_s);
        table->refresh();
        const auto callerBegins = [&] {
            if (!walk.insideCallersTransaction) return;
            conn().startTransaction();
            conn().execute(u"update vorna_pec.animal_teste set grupo = 9 where id = 2"_s);
        };
        const QString callersMark = walk.insideCallersTransaction ? u" grupo9=1"_s : u" grupo9=0"_s;

        window.Novo();
        table->fieldByName(u"id"_s).setValue(20);
        table->fieldByName(u"nome"_s).setValue(u"Garrote"_s);
        weighings->setParam(u"id"_s, 20);
        weighings->open();
        for (int i = 1; i <= 2; ++i) {
            weighings->append();
            weighings->fieldByName(u"id"_s).setValue(200 + i);
            weighings->fieldByName(u"id_animal"_s).setValue(20);
            weighings->fieldByName(u"peso"_s).setValue(100.5 * i);
            weighings->post();
        }

        int n = 1;
        for (;; ++n) {
            SCOPED_TRACE(n);
            callerBegins();
            conn().injectFault(walk.kind, n);
            bool failed = false;
            try {
                window.Grava();
            } catch (const db::DatabaseError&) {
                failed = true;
            }
            const bool fired = conn().faultFired();
            conn().clearFault();
            EXPECT_EQ(failed, fired);
            EXPECT_EQ(conn().inTransaction(), walk.insideCallersTransaction);
            if (!fired) break;
            EXPECT_EQ(stored(), u"-"_s + callersMark);
            EXPECT_EQ(table->state(), db::DataSet::State::Edit);
            EXPECT_EQ(table->fieldByName(u"nome"_s).asString(), u"Garrote"_s);
            EXPECT_TRUE(table->updatesPending());
            EXPECT_EQ(weighings->pendingCount(), 2);
            if (walk.insideCallersTransaction) conn().rollback();
            ASSERT_LT(n, 50);
        }
        // The animal, two weighings and, in a transaction of its own, the commit.
        const int writes = walk.insideCallersTransaction ? 3 : 4;
        EXPECT_GT(n, writes);
        if (walk.insideCallersTransaction) conn().commit();
        weighings->commitUpdates();
        EXPECT_EQ(stored(), u"Garrote/2/301.5"_s + callersMark);
        EXPECT_FALSE(table->updatesPending());

        // The delete of the animal and its weighings.
        ASSERT_TRUE(table->locate(u"id"_s, 20));
        const int records = table->recordCount();
        for (n = 1;; ++n) {
            SCOPED_TRACE(n);
            callerBegins();
            conn().injectFault(walk.kind, n);
            bool failed = false;
            try {
                window.ExcluiRegistro(table.get(), false, TF_DetailGrid5::kYes);
            } catch (const db::DatabaseError&) {
                failed = true;
            }
            const bool fired = conn().faultFired();
            conn().clearFault();
            EXPECT_EQ(failed, fired);
            if (!fired) break;
            EXPECT_EQ(stored(), u"Garrote/2/301.5"_s + callersMark);
            EXPECT_EQ(table->recordCount(), records);
            EXPECT_FALSE(table->updatesPending());
            EXPECT_TRUE(table->locate(u"id"_s, 20));
            // The weighings' deletes, when OnCommit got that far, stay pending for the retry.
            EXPECT_EQ(weighings->pendingCount() + weighings->recordCount(), 2);
            if (walk.insideCallersTransaction) conn().rollback();
            ASSERT_LT(n, 50);
        }
        EXPECT_GT(n, writes);
        if (walk.insideCallersTransaction) conn().commit();
        weighings->commitUpdates();
        EXPECT_EQ(stored(), u"-"_s + callersMark);
        EXPECT_EQ(table->recordCount(), records - 1);
        weighings->close();
    }
}

TEST_F(Detail, ExitHandlerRunsOnceBeforeTheSaveAndItsAbortStopsIt) {
    int exits = 0;
    bool refuse = true;
    window.nome->OnExit = [&](QObject* sender) {
        ++exits;
        EXPECT_EQ(sender, window.nome);
        if (refuse) throw db::Abort();
    };
    dialogs->onModal([&](QWidget* w) {
        w->show();
        type(window.codigo, u"11"_s);
        type(window.nome, u"Bezerra"_s);
        exits = 0;
        EXPECT_FALSE(vorna::runGuarded(w, [&] { window.B_GravaClick(); }));
        EXPECT_TRUE(w->isVisible());
        return Modal::Close;
    });
    window.NovoRegistro(table.get());
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(count(u"id = 11"_s), 0);

    refuse = false;
    dialogs->onModal([&](QWidget* w) {
        w->show();
        type(window.codigo, u"11"_s);
        type(window.nome, u"Bezerra"_s);
        exits = 0;
        window.B_GravaClick();
        EXPECT_EQ(exits, 1);
        EXPECT_FALSE(w->isVisible());
        return Modal::Close;
    });
    window.NovoRegistro(table.get());
    EXPECT_EQ(count(u"id = 11 and nome = 'Bezerra'"_s), 1);
}

TEST_F(Detail, EnterInAMemoBreaksTheLineElsewhereMovesOn) {
    dialogs->onModal([&](QWidget* w) {
        w->show();
        window.codigo->setFocus();
        QTest::keyClicks(window.codigo, u"12"_s);
        QTest::keyClick(window.codigo, Qt::Key_Return);
        EXPECT_EQ(w->focusWidget(), window.nome);
        EXPECT_EQ(table->fieldByName(u"id"_s).asInteger(), 12);
        window.observacao->setFocus();
        QTest::keyClicks(window.observacao, u"linha 1"_s);
        QTest::keyClick(window.observacao, Qt::Key_Return);
        QTest::keyClicks(window.observacao, u"linha 2"_s);
        EXPECT_EQ(w->focusWidget(), window.observacao);
        EXPECT_EQ(window.observacao->toPlainText(), u"linha 1\nlinha 2"_s);
        return Modal::Close;
    });
    window.NovoRegistro(table.get());
}

TEST_F(Detail, ConsultaRegistroLocksSavingAndGivesItBack) {
    dialogs->onModal([&](QWidget*) {
        EXPECT_FALSE(window.B_Grava->isEnabled());
        EXPECT_FALSE(window.Novo1->isEnabled());
        return Modal::Close;
    });
    window.ConsultaRegistro(table.get());
    EXPECT_TRUE(window.Grava1->isEnabled());
    EXPECT_TRUE(window.B_Novo->isEnabled());
}
