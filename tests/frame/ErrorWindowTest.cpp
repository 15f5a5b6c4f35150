#include "frame/Guard.h"
#include "frame/TF_Erro.h"
#include "frame/TF_ProcessarContabilizacaoInconsistencia.h"
#include "frame/WidgetDialogs.h"
#include "support/TempPlant.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTextDocument>
#include <functional>
#include <sqlite3.h>
#include <stdexcept>

using namespace vorna;
using Shown = test::ScriptedDialogs::Shown;

namespace {

// Calls `f` with the text of every statement the session finishes, while it lives.
class AfterEachStatement {
public:
    AfterEachStatement(db::Connection& conn, std::function<void(const QString&)> f)
        : m_handle(conn.handle()), m_f(std::move(f)) {
        sqlite3_trace_v2(m_handle, SQLITE_TRACE_PROFILE, &AfterEachStatement::traced, this);
    }
    ~AfterEachStatement() { sqlite3_trace_v2(m_handle, 0, nullptr, nullptr); }

private:
    static int traced(unsigned, void* self, void* stmt, void*) {
        static_cast<AfterEachStatement*>(self)->m_f(
            QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt*>(stmt))));
        return 0;
    }
    sqlite3* m_handle;
    std::function<void(const QString&)> m_f;
};

} // namespace

class ErrorWindowTest : public vorna::test::TempPlant {
protected:
    ErrorWindowTest() : TempPlant({.module = true}) {}
    void SetUp() override {
        TempPlant::SetUp();
        if (HasFatalFailure()) return;
        sync();
    }
    int inconsistencies() {
        return int(
            m_conn->scalar(QStringLiteral("SELECT COUNT(*) FROM \"vorna_fis.inconsistencia_contabilizacao\""))
                .toInt());
    }
    // A handler of a window, run the way the event loop runs it.
    void handler(const std::function<void()>& f) { EXPECT_FALSE(runGuarded(nullptr, f)); }
};

TEST_F(ErrorWindowTest, DatabaseErrorShowsTheServersTextAndKeepsTheRawOne) {
    m_conn->executeNative(
        QStringLiteral("INSERT INTO \"vorna_fis.empresa\"(codigo_empresa, razao_social) VALUES (1, 'A')"));
    QString clipboard;
    m_dialogs->onModal([&clipboard](QWidget* w) {
        auto* erro = qobject_cast<TF_Erro*>(w);
        erro->Copiarinformaestcnicas1Click();
        clipboard = QGuiApplication::clipboard()->text();
        erro->SpeedButton1Click();
        return modalResultOf(w);
    });
    QString raw;
    handler([&] {
        try {
            m_conn->executeNative(QStringLiteral(
                "INSERT INTO \"vorna_fis.empresa\"(codigo_empresa, razao_social) VALUES (1, 'B')"));
        } catch (const db::DatabaseError& e) {
            raw = e.message();
            throw;
        }
    });
    ASSERT_FALSE(raw.isEmpty());
    const QString expected =
        m_conn
            ->scalar(QStringLiteral("select vorna.pkg_erro.mensagem_erro(:1) mensagem from dual"),
                     db::Params{{QStringLiteral("1"), raw}})
            .toString();
    const auto modals = m_dialogs->modals();
    ASSERT_EQ(modals.size(), 1u);
    EXPECT_EQ(modals[0].caption, QStringLiteral("F_Erro"));
    EXPECT_EQ(modals[0].text, QStringLiteral("Mensagem"));
    EXPECT_EQ(modals[0].detail, expected);
    EXPECT_NE(expected, raw);
    EXPECT_EQ(F_Erro()->sMensagemTecnica, raw);
    EXPECT_EQ(clipboard, QStringLiteral("****** Mensagem Exibida ******\n") + expected +
                             QStringLiteral("\n\n****** Mensagem Técnica ******\n") + raw);
}

TEST_F(ErrorWindowTest, GuardEndsAbortQuietlyAndRoutesTheRest) {
    handler([] { throw db::Abort{}; });
    EXPECT_TRUE(m_dialogs->shown().empty());
    // Our own messages (validation, conversion, plain exceptions) pass through the server's
    // translation unchanged.
    handler([] { throw db::ValidationError(QStringLiteral("Informe o fornecedor.")); });
    handler([] { throw std::runtime_error("falhou"); });
    const auto modals = m_dialogs->modals();
    ASSERT_EQ(modals.size(), 2u);
    EXPECT_EQ(modals[0].detail, QStringLiteral("Informe o fornecedor."));
    EXPECT_EQ(modals[1].detail, QStringLiteral("falhou"));
    EXPECT_TRUE(runGuarded(nullptr, [] {}));
}

TEST_F(ErrorWindowTest, FailureOfTheHandlerItselfIsNotShown) {
    // The connection is gone: the translation fails, nothing is shown, nothing escapes.
    dm().Database1.close();
    handler([] { throw db::ValidationError(QStringLiteral("x")); });
    EXPECT_TRUE(m_dialogs->shown().empty());
}

TEST_F(ErrorWindowTest, AccountingErrorWithoutRowsShowsNothingAndCleansUp) {
    // Once the handler has read its (empty) list, another run leaves a row in the table and an
    // inconsistency pending: the handler's cleanup must forget both.
    auto other = db::Connection::open(m_path);
    bool listRead = false;
    AfterEachStatement hook(*m_conn, [&](const QString& sql) {
        if (listRead || !sql.startsWith(u"select", Qt::CaseInsensitive) ||
            !sql.contains(u"inconsistencia_contabilizacao"))
            return;
        listRead = true;
        other->executeNative(
            QStringLiteral("INSERT INTO \"vorna_fis.inconsistencia_contabilizacao\"(id_inconsistencia, "
                           "especie, descricao_erro) "
                           "VALUES (9001, 'NFE', 'de outra execução')"));
        server::addPendingInconsistency(*m_conn, QStringLiteral("NF"), QStringLiteral("1"), {},
                                        QStringLiteral("antiga"));
    });
    handler([] { throw db::DatabaseError(QStringLiteral("ORA-20000: CTB_ONLINE conta não encontrada")); });
    ASSERT_TRUE(listRead);
    EXPECT_TRUE(m_dialogs->shown().empty());
    EXPECT_EQ(inconsistencies(), 0) << "the cleanup deletes the rows";
    // The next accounting error finds nothing pending from this one.
    listRead = true;
    handler([] { throw db::DatabaseError(QStringLiteral("CTB_ONLINE")); });
    EXPECT_TRUE(m_dialogs->shown().empty()) << "zera_inconsistencia forgot what was pending";
    EXPECT_EQ(inconsistencies(), 0);
}

TEST_F(ErrorWindowTest, AccountingErrorListsTheInconsistencies) {
    m_conn->executeNative(QStringLiteral(
        "INSERT INTO \"vorna_fis.empresa\"(codigo_empresa, razao_social) VALUES (1, 'Frigorífico')"));
    dm().SetEmpresa(1);
    server::addPendingInconsistency(*m_conn, QStringLiteral("NFE"), QStringLiteral("123"),
                                    QStringLiteral("K1"), QStringLiteral("Conta contábil não parametrizada"));
    server::addPendingInconsistency(*m_conn, QStringLiteral("CTE"), QStringLiteral("9"), QStringLiteral("K2"),
                                    QString(1000, u'x'));
    int rows = 0;
    QStringList firstRow;
    QString report;
    m_dialogs->onModal([&](QWidget* w) {
        auto* window = qobject_cast<TF_ProcessarContabilizacaoInconsistencia*>(w);
        rows = window->Grid->rowCount();
        for (int c = 0; c < window->Grid->columnCount(); ++c)
            firstRow << window->Grid->item(0, c)->text();
        report = window->Relatorio()->toPlainText();
        return Dialogs::ModalResult::Ok;
    });
    handler([] { throw db::DatabaseError(QStringLiteral("CTB_ONLINE")); });
    const auto modals = m_dialogs->modals();
    ASSERT_EQ(modals.size(), 1u);
    EXPECT_EQ(modals[0].text, QStringLiteral("Inconsistências Contábeis"));
    EXPECT_EQ(rows, 2);
    ASSERT_EQ(firstRow.size(), 6);
    EXPECT_TRUE(report.contains(QStringLiteral("FRIGORÍFICO")));
    const QString today = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    EXPECT_TRUE(report.contains(today + QStringLiteral(" a ") + today));
    EXPECT_TRUE(report.contains(QStringLiteral("Conta contábil não parametrizada")));
    // The description is cut at 250 characters.
    EXPECT_FALSE(report.contains(QString(251, u'x')));
    EXPECT_EQ(inconsistencies(), 0);
}

TEST_F(ErrorWindowTest, CleanupRunsWhenTheListFails) {
    server::addPendingInconsistency(*m_conn, QStringLiteral("NFE"), QStringLiteral("1"), {},
                                    QStringLiteral("x"));
    m_dialogs->onModal([](QWidget*) -> Dialogs::ModalResult {
        throw db::DatabaseError(QStringLiteral("falha ao mostrar"));
    });
    handler([] { throw db::DatabaseError(QStringLiteral("CTB_ONLINE")); });
    EXPECT_EQ(inconsistencies(), 0);
}

TEST(ErrorWindowForm, ComponentsAsTheUsersKnowThem) {
    test::ensureApplication();
    TF_Erro w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Mensagem"));
    EXPECT_TRUE(w.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(w.Memo1->isReadOnly());
    EXPECT_EQ(w.SpeedButton1->text(), QStringLiteral("&OK"));
    EXPECT_EQ(w.Copiarinformaestcnicas1->text(), QStringLiteral("Copiar informações técnicas"));
    EXPECT_EQ(w.Fechar1->text(), QStringLiteral("Fechar"));
    EXPECT_EQ(w.Fechar1->shortcut(), QKeySequence(Qt::Key_Return));
    w.Fechar1->trigger();
    EXPECT_EQ(modalResultOf(&w), Dialogs::ModalResult::Ok);
}
