#include "server/Users.h"

#include "server/Native.h"
#include "support/TempPlant.h"

class UsersTest : public vorna::test::TempPlant {};

TEST_F(UsersTest, PasswordsAreStoredOnlyAsSaltedHashes) {
    server::addUser(*m_conn, QStringLiteral("supervisor"), QStringLiteral("segredo1"), true);
    server::addUser(*m_conn, QStringLiteral("outro"), QStringLiteral("segredo1"));
    const auto r = server::nativeQuery(
        *m_conn, QStringLiteral("SELECT senha_hash FROM \"vorna.usuario\" ORDER BY user_id"));
    ASSERT_EQ(r.rows.size(), 2u);
    const QString a = r.rows[0][0].toString(), b = r.rows[1][0].toString();
    EXPECT_FALSE(a.contains(QStringLiteral("segredo1")));
    EXPECT_NE(a, b); // same password, different salt
    EXPECT_TRUE(a.startsWith(QStringLiteral("pbkdf2-sha256$")));
}

TEST_F(UsersTest, LoginIsCheckedAgainstTheStoredHash) {
    server::addUser(*m_conn, QStringLiteral("Supervisor"), QStringLiteral("segredo1"), true);
    server::addUser(*m_conn, QStringLiteral("SEMSENHA"), QString());
    struct Case {
        QString user;
        QString password;
        bool ok;
    };
    const Case cases[] = {
        {QStringLiteral("SUPERVISOR"), QStringLiteral("segredo1"), true},
        {QStringLiteral("supervisor"), QStringLiteral("segredo1"), true},
        {QStringLiteral("SUPERVISOR"), QStringLiteral("Segredo1"), false},
        {QStringLiteral("SUPERVISOR"), QString(), false},
        {QStringLiteral("NINGUEM"), QStringLiteral("segredo1"), false},
        {QStringLiteral("SEMSENHA"), QString(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.user + QLatin1Char('/') + c.password).toStdString());
        EXPECT_EQ(server::checkLogin(*m_conn, c.user, c.password), c.ok);
    }
    server::setPassword(*m_conn, QStringLiteral("supervisor"), QStringLiteral("nova"));
    EXPECT_FALSE(server::checkLogin(*m_conn, QStringLiteral("SUPERVISOR"), QStringLiteral("segredo1")));
    EXPECT_TRUE(server::checkLogin(*m_conn, QStringLiteral("SUPERVISOR"), QStringLiteral("nova")));
    EXPECT_THROW(server::setPassword(*m_conn, QStringLiteral("ninguem"), QStringLiteral("x")),
                 db::ValidationError);
    EXPECT_THROW(server::addUser(*m_conn, QStringLiteral("SUPERVISOR"), QStringLiteral("x")),
                 db::ValidationError);
}

TEST_F(UsersTest, SecondConnectionLogsInWithUserAndPassword) {
    const int64_t id =
        server::addUser(*m_conn, QStringLiteral("SUPERVISOR"), QStringLiteral("segredo1"), true);
    auto c = server::logIn(m_path, QStringLiteral("supervisor"), QStringLiteral("segredo1"));
    EXPECT_EQ(c->user(), QStringLiteral("SUPERVISOR"));
    EXPECT_EQ(server::nativeScalar(*c, QStringLiteral("SELECT user_id FROM all_users WHERE username = :U"),
                                   db::Params{{QStringLiteral("U"), c->user()}})
                  .toInt(),
              id);
    try {
        server::logIn(m_path, QStringLiteral("SUPERVISOR"), QStringLiteral("errada"));
        FAIL() << "logged in with a wrong password";
    } catch (const db::DatabaseError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("ORA-01017")));
    }
    EXPECT_THROW(server::logIn(m_dir.filePath(QStringLiteral("nao-existe.db")), QStringLiteral("SUPERVISOR"),
                               QStringLiteral("segredo1")),
                 db::DatabaseError);
}

TEST_F(UsersTest, AllUsersAnswersTheExportQuestion) {
    const QString q = QStringLiteral("Select /*PRG#3281*/ *\n  From All_users\n Where username = 'INAC'");
    EXPECT_TRUE(m_conn->query(q).empty());
    server::addUser(*m_conn, QStringLiteral("INAC"), QString());
    EXPECT_EQ(m_conn->query(q).rows.size(), 1u);
}
