// The supervisor's confirmation (TF_LoginOrdemCompra) on the demo plant: the plant's users and
// their hashed passwords decide, nothing of the password stays anywhere, and repeated failures
// make each next attempt wait longer.
#include "receiving/TF_LoginOrdemCompra.h"
#include "support/ManualClock.h"
#include "support/TempPlant.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

namespace receiving::test {

namespace {

const QString kNaoCombinam = QStringLiteral("Senha e usuário não combinam !");

// Every message Qt and the module log while alive.
class LogCapture {
public:
    LogCapture() { m_previous = qInstallMessageHandler(&LogCapture::handler); }
    ~LogCapture() { qInstallMessageHandler(m_previous); }
    static QStringList& lines() {
        static QStringList l;
        return l;
    }

private:
    static void handler(QtMsgType, const QMessageLogContext&, const QString& message) { lines() << message; }
    QtMessageHandler m_previous = nullptr;
};

class ClockScope {
public:
    ClockScope()
        : m_clock(new vorna::test::ManualClock(QDateTime(QDate(2026, 12, 15), QTime(5, 0)))),
          m_previous(vorna::installClock(std::unique_ptr<vorna::Clock>(m_clock))) {}
    ~ClockScope() { vorna::installClock(std::move(m_previous)); }
    qint64 elapsedMs() const { return QDateTime(QDate(2026, 12, 15), QTime(5, 0)).msecsTo(m_clock->now()); }

private:
    vorna::test::ManualClock* m_clock;
    std::unique_ptr<vorna::Clock> m_previous;
};

} // namespace

class LoginOrdemCompraTest : public vorna::test::TempPlant {
protected:
    LoginOrdemCompraTest() : TempPlant({.demo = true, .windows = true, .company = 1}) {}

    std::unique_ptr<TF_LoginOrdemCompra> open() {
        auto w = std::make_unique<TF_LoginOrdemCompra>();
        w->show();
        QApplication::processEvents();
        return w;
    }

    // The user types a name (when given) and a password and presses OK.
    void attempt(TF_LoginOrdemCompra& w, const QString& password, const QString& user = {}) {
        if (!user.isNull()) {
            w.Edit1->selectAll();
            QTest::keyClick(w.Edit1, Qt::Key_Backspace);
            QTest::keyClicks(w.Edit1, user);
        }
        QTest::keyClicks(w.Edit2, password);
        QTest::mouseClick(w.B_Ok, Qt::LeftButton);
        QApplication::processEvents();
    }

    // Brings the module's count of failures in a row back to none, as a success does.
    void succeedOnce() {
        auto w = open();
        attempt(*w, QStringLiteral("teste-supervisor"), QStringLiteral("SUPERVISOR"));
        ASSERT_TRUE(w->conectou);
        dialogs->clear();
    }
};

TEST_F(LoginOrdemCompraTest, OpensOnTheSessionsUserWithTheHiddenPasswordFocused) {
    auto w = open();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Login"));
    EXPECT_EQ(w->Label_Titulo->text(), QStringLiteral("Digite o nome e a Senha do Usuário"));
    EXPECT_EQ(w->Edit1->text(), QStringLiteral("VORNA"));
    EXPECT_EQ(w->Edit2->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(w->Edit2->text().isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), w->Edit2);
    EXPECT_EQ(w->B_Ok->text(), QStringLiteral("&OK"));
    EXPECT_EQ(w->B_Cancel->text(), QStringLiteral("&Cancel"));
    EXPECT_FALSE(w->conectou);
    EXPECT_TRUE(w->Database_Login->params().isEmpty());
}

TEST_F(LoginOrdemCompraTest, OnlyAPlantUserWithItsOwnPasswordConfirms) {
    struct Case {
        const char* user; // null: the name the window offers (the session's user)
        const char* password;
        bool confirms;
        int userId;
    } cases[] = {
        {"SUPERVISOR", "teste-supervisor", true, 2},
        {"supervisor", "teste-supervisor", true, 2},  // names are the server's, in any case
        {nullptr, "teste-modulo", true, 1},           // the session's own user may confirm
        {"SUPERVISOR", "teste-modulo", false, 0},     // a wrong password (another user's)
        {"SUPERVISOR", "Teste-Supervisor", false, 0}, // passwords keep their case
        {"SUPERVISOR", "", false, 0},                 // an empty password
        {"FULANO", "teste-supervisor", false, 0},     // an unknown user
        {"", "teste-supervisor", false, 0},           // no user
        {"INAC", "", false, 0},                       // a user without a password
        {"INAC", "qualquer", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.user ? c.user : "(sessão)") + " / " + c.password);
        dialogs->clear();
        auto w = open();
        attempt(*w, QString::fromUtf8(c.password), c.user ? QString::fromUtf8(c.user) : QString());
        EXPECT_EQ(w->conectou, c.confirms);
        // The password never stays in the editor, whatever the outcome.
        EXPECT_TRUE(w->Edit2->text().isEmpty());
        EXPECT_TRUE(
            w->Database_Login->params().filter(QStringLiteral("PASSWORD"), Qt::CaseInsensitive).isEmpty());
        if (c.confirms) {
            EXPECT_TRUE(dialogs->messages().empty());
            EXPECT_FALSE(w->isVisible());
            EXPECT_EQ(w->current_user, c.user ? QString::fromUtf8(c.user) : QStringLiteral("VORNA"));
            EXPECT_EQ(w->codigo_user, c.userId);
            EXPECT_TRUE(w->Database_Login->connected());
            EXPECT_EQ(w->Database_Login->connection().user(), w->current_user.toUpper());
        } else {
            ASSERT_EQ(dialogs->messages().size(), 1u);
            EXPECT_EQ(dialogs->messages()[0].text, kNaoCombinam);
            EXPECT_EQ(dialogs->messages()[0].icon, vorna::Dialogs::Icon::Error);
            EXPECT_TRUE(w->isVisible());
            EXPECT_TRUE(w->current_user.isEmpty());
            EXPECT_FALSE(w->Database_Login->connected());
            EXPECT_EQ(QApplication::focusWidget(), w->Edit2);
        }
    }
}

TEST_F(LoginOrdemCompraTest, CancelKeepsWhatTheLastAttemptSaid) {
    auto w = open();
    QTest::keyClicks(w->Edit2, QStringLiteral("teste-modulo"));
    QTest::mouseClick(w->B_Cancel, Qt::LeftButton);
    EXPECT_FALSE(w->conectou);
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(w->Edit2->text().isEmpty());
    EXPECT_TRUE(dialogs->messages().empty());

    // Enter is OK, Escape is Cancel; a confirmation stays confirmed through a later Cancel.
    w = open();
    QTest::keyClicks(w->Edit2, QStringLiteral("teste-modulo"));
    QTest::keyClick(w->Edit2, Qt::Key_Return);
    EXPECT_TRUE(w->conectou);
    w->show();
    QApplication::processEvents();
    QTest::keyClick(w->Edit2, Qt::Key_Escape);
    EXPECT_TRUE(w->conectou);
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(w->Database_Login->connected());
}

TEST_F(LoginOrdemCompraTest, ThePasswordIsNeitherStoredNorLogged) {
    const QString secret = QStringLiteral("teste-supervisor");
    const QString wrong = QStringLiteral("senha-errada-7319");
    {
        LogCapture log;
        LogCapture::lines().clear();
        auto w = open();
        attempt(*w, wrong, QStringLiteral("SUPERVISOR"));
        attempt(*w, secret, QStringLiteral("SUPERVISOR"));
        ASSERT_TRUE(w->conectou);
        for (const QString& line : LogCapture::lines()) {
            EXPECT_FALSE(line.contains(secret)) << line.toStdString();
            EXPECT_FALSE(line.contains(wrong)) << line.toStdString();
        }
        for (const auto& m : dialogs->shown()) {
            EXPECT_FALSE(m.text.contains(secret) || m.detail.contains(secret) || m.text.contains(wrong));
        }
    }
    // Neither password reached the plant's files (the hash of the right one is there, salted).
    conn().execute(QStringLiteral("COMMIT"));
    for (const QString& suffix : {QString(), QStringLiteral("-wal")}) {
        QFile f(m_path + suffix);
        if (!f.exists()) continue;
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        for (const QString& p : {secret, wrong}) {
            EXPECT_FALSE(bytes.contains(p.toUtf8())) << suffix.toStdString();
            const QByteArray utf16(reinterpret_cast<const char*>(p.utf16()), p.size() * 2);
            EXPECT_FALSE(bytes.contains(utf16)) << suffix.toStdString();
        }
    }
}

TEST_F(LoginOrdemCompraTest, AfterFiveFailuresInARowEachAttemptWaitsLonger) {
    succeedOnce();
    ClockScope clock;
    // Attempts 1 to 5 do not wait; then 1 s, 2 s, 4 s, 8 s, 16 s and at most 30 s.
    const int expected[] = {0, 0, 0, 0, 0, 1000, 2000, 4000, 8000, 16000, 30000, 30000};
    auto w = open();
    qint64 before = clock.elapsedMs();
    for (int i = 0; i < int(std::size(expected)); ++i) {
        attempt(*w, QStringLiteral("errada"), QStringLiteral("SUPERVISOR"));
        EXPECT_EQ(clock.elapsedMs() - before, expected[i]) << "tentativa " << i + 1;
        EXPECT_EQ(TF_LoginOrdemCompra::falhasSeguidas(), i + 1);
        before = clock.elapsedMs();
        // A new window does not start the count over.
        if (i == 6) w = open();
    }
    EXPECT_TRUE(w->B_Ok->isEnabled());

    // The right password still gets through (after its wait), and starts the count over.
    attempt(*w, QStringLiteral("teste-supervisor"), QStringLiteral("SUPERVISOR"));
    EXPECT_TRUE(w->conectou);
    EXPECT_EQ(clock.elapsedMs() - before, 30000);
    EXPECT_EQ(TF_LoginOrdemCompra::falhasSeguidas(), 0);
    w = open();
    before = clock.elapsedMs();
    attempt(*w, QStringLiteral("errada"), QStringLiteral("SUPERVISOR"));
    EXPECT_EQ(clock.elapsedMs(), before);
}

} // namespace receiving::test
