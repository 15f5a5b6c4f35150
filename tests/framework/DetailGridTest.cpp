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
    // The list's own pending write and the detail's save commit together.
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
    EXPECT_FALSE(conn().inTransaction());
    EXPECT_EQ(count(u"id = 8"_s), 1);
    EXPECT_EQ(count(u"grupo = 9"_s), 1);
    EXPECT_EQ(commits, std::vector<bool>{false});

    // A duplicate key: nothing written, the record back in edit state with the user's data.
    window.Novo();
    table->fieldByName(u"id"_s).setValue(3);
    table->fieldByName(u"nome"_s).setValue(u"Duplicado"_s);
    window.OnCommit = [](bool) {};
    EXPECT_THROW(window.Grava(), db::DatabaseError);
    EXPECT_FALSE(conn().inTransaction());
    EXPECT_EQ(table->state(), db::DataSet::State::Edit);
    EXPECT_EQ(table->fieldByName(u"nome"_s).asString(), u"Duplicado"_s);
    EXPECT_EQ(count(u"nome = 'Duplicado'"_s), 0);

    // A validation in OnCommit rolls back what was applied.
    table->fieldByName(u"id"_s).setValue(10);
    window.OnCommit = [](bool) { throw db::ValidationError(u"Peso obrigatório"_s); };
    EXPECT_THROW(window.Grava(), db::ValidationError);
    EXPECT_EQ(count(u"id = 10"_s), 0);
    window.Cancela();
    EXPECT_EQ(table->recordCount(), 6);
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
