#include "db/Connection.h"
#include "db/ConnectionRegistry.h"
#include "db/DataSet.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace db;

namespace {

QString messageOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const Error& e) {
        return e.message();
    }
    return QStringLiteral("(nenhum erro)");
}

class PlantFile : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_host = Connection::open(m_dir.filePath(QStringLiteral("planta.db")));
        m_host->executeNative(QStringLiteral("CREATE TABLE \"vorna_pec.lote\"(id INTEGER PRIMARY KEY, peso "
                                             "NUMBER(12,3));"
                                             "INSERT INTO \"vorna_pec.lote\" VALUES (1, 450.5), (2, 300);"));
        m_host->createSequence(QStringLiteral("vorna_pec.sq_lote"), 10);
    }

    QTemporaryDir m_dir;
    std::unique_ptr<Connection> m_host;
};

// ---- named connections ------------------------------------------------------------------

TEST_F(PlantFile, NamesFindTheirConnectionWithoutRegardToCase) {
    auto other = Connection::open(m_dir.filePath(QStringLiteral("outra.db")));
    {
        ConnectionName dataBase(QStringLiteral("Data_Base"), m_host.get());
        EXPECT_EQ(&connection(), m_host.get());
        EXPECT_EQ(&connection(u"DATA_BASE"), m_host.get());
        EXPECT_EQ(findConnection(u"data_base"), m_host.get());

        // The newest registration of a name answers; the older one answers again when it goes.
        {
            ConnectionName newer(QStringLiteral("data_base"), other.get());
            EXPECT_EQ(&connection(), other.get());
            EXPECT_EQ(connectionNames(), QStringList{QStringLiteral("Data_Base")});
        }
        EXPECT_EQ(&connection(), m_host.get());

        // A registration moved keeps answering; renamed, it answers under the new name only.
        ConnectionName moved = std::move(dataBase);
        EXPECT_FALSE(dataBase.registered());
        EXPECT_EQ(&connection(), m_host.get());
        moved.rename(QStringLiteral("Planta"));
        EXPECT_EQ(moved.name(), QStringLiteral("Planta"));
        EXPECT_EQ(&connection(u"planta"), m_host.get());
        EXPECT_FALSE(hasConnectionName(kDataBase));
    }
    EXPECT_FALSE(hasConnectionName(u"planta"));
    EXPECT_TRUE(connectionNames().isEmpty());
}

TEST_F(PlantFile, UnknownAndClosedNamesRaiseNamingThem) {
    Connection* current = nullptr;
    ConnectionName component(QStringLiteral("Data_Base"), [&current] { return current; });
    struct Case {
        const char16_t* name;
        const char16_t* message;
    } cases[] = {
        {u"Data_Base", u"O banco de dados Data_Base não está conectado"},
        {u"Outro", u"Alias de banco de dados desconhecido: Outro"},
    };
    for (const Case& c : cases) {
        const QString name = QString::fromUtf16(c.name);
        EXPECT_EQ(messageOf([&] { connection(name); }), QString::fromUtf16(c.message));
        EXPECT_EQ(findConnection(name), nullptr);
    }
    // The source is asked at each look-up: a component that connects later answers then.
    current = m_host.get();
    EXPECT_EQ(&connection(), m_host.get());
}

TEST_F(PlantFile, DataSetsGetTheNamedConnectionOnlyWhenTheyHaveNone) {
    auto other = Connection::open(m_dir.filePath(QStringLiteral("outra.db")));
    ConnectionName dataBase(QStringLiteral("Data_Base"), m_host.get());
    DataSet chosen, plain;
    chosen.setConnection(other.get());
    useConnection(chosen);
    useConnection(plain);
    EXPECT_EQ(chosen.connection(), other.get());
    EXPECT_EQ(plain.connection(), m_host.get());
}

// ---- the session a handle carries -------------------------------------------------------

// The host installs its server objects on its own connection; the module gets only the
// handle and joins the session on it.
class SharedHandle : public PlantFile {
protected:
    void SetUp() override {
        PlantFile::SetUp();
        m_host->registerFunction(QStringLiteral("vorna_pec.pkg_lote.empresa_lote"), 0,
                                 [](Connection& c, const std::vector<Value>&) {
                                     return c.sessionValue(QStringLiteral("EMPRESA"));
                                 });
        m_host->registerProcedure(
            QStringLiteral("vorna.pkg_vorna.set_empresa"),
            [](Connection& c, CallArgs& a) { c.setSessionValue(QStringLiteral("EMPRESA"), a.at(0)); });
        // OUT arguments of every kind, and a failure with the server's text.
        m_host->registerProcedure(QStringLiteral("vorna_pec.pkg_lote.dados"), [](Connection& c, CallArgs& a) {
            if (a.at(0).isNull()) throw DatabaseError(QStringLiteral("ORA-20001: Lote não informado"));
            a.setOut(1, c.scalar(QStringLiteral("SELECT peso FROM vorna_pec.lote WHERE id = :1"),
                                 {{QStringLiteral("1"), a.at(0)}}));
            a.setOut(2, Value(QStringLiteral("Lote ") + a.at(0).toString()));
            a.setOut(3, Value::dateTime(46000.25));
            a.setOut(4, Value());
            a.setOut(5, Value::blob(QByteArray("\x01\x00\x02", 3)));
        });
        m_module = Connection::wrap(m_host->handle());
    }

    std::unique_ptr<Connection> m_module;
};

TEST_F(SharedHandle, TheModuleWorksInTheHostsSession) {
    ASSERT_TRUE(m_module->joinedSession());
    EXPECT_FALSE(m_host->joinedSession());
    EXPECT_EQ(m_module->handle(), m_host->handle());

    // Session values, the user and the clock, in both directions.
    m_host->setSessionValue(QStringLiteral("empresa"), 3);
    EXPECT_EQ(m_module->sessionValue(QStringLiteral("EMPRESA")).toInt(), 3);
    EXPECT_EQ(m_module->scalar(QStringLiteral("SELECT VORNA_PEC.PKG_LOTE.EMPRESA_LOTE FROM DUAL")).toInt(),
              3);
    m_module->execute(QStringLiteral("BEGIN VORNA.PKG_VORNA.SET_EMPRESA(:E); END;"),
                      {{QStringLiteral("E"), 7}});
    EXPECT_EQ(m_host->sessionValue(QStringLiteral("EMPRESA")).toInt(), 7);

    m_host->setUser(QStringLiteral("balanca"));
    EXPECT_EQ(m_module->user(), QStringLiteral("BALANCA"));
    EXPECT_EQ(m_module->scalar(QStringLiteral("SELECT USER FROM DUAL")).toString(),
              QStringLiteral("BALANCA"));
    m_module->setUser(QStringLiteral("vorna"));
    EXPECT_EQ(m_host->user(), QStringLiteral("VORNA"));

    m_host->setClockOffsetDays(0.5);
    EXPECT_DOUBLE_EQ(m_module->clockOffsetDays(), 0.5);
    EXPECT_NEAR(m_module->serverNow(), m_host->serverNow(), 0.001);
    EXPECT_NEAR(m_module->scalar(QStringLiteral("SELECT SYSDATE FROM DUAL")).toDouble(), m_host->serverNow(),
                0.001);
    m_module->setClockOffsetDays(-1);
    EXPECT_DOUBLE_EQ(m_host->clockOffsetDays(), -1);

    // Sequences are the host's, and CURRVAL is one per session.
    EXPECT_EQ(m_module->scalar(QStringLiteral("SELECT VORNA_PEC.SQ_LOTE.NEXTVAL FROM DUAL")).toInt(), 10);
    EXPECT_EQ(m_host->scalar(QStringLiteral("SELECT VORNA_PEC.SQ_LOTE.CURRVAL FROM DUAL")).toInt(), 10);

    // Package variables are no transaction's business.
    m_module->startTransaction();
    m_module->execute(QStringLiteral("BEGIN VORNA.PKG_VORNA.SET_EMPRESA(9); END;"));
    m_module->rollback();
    EXPECT_EQ(m_host->sessionValue(QStringLiteral("EMPRESA")).toInt(), 9);
}

TEST_F(SharedHandle, ProceduresOfTheSessionAnswerWithTheirOutArguments) {
    EXPECT_TRUE(m_module->hasProcedure(QStringLiteral("VORNA_PEC.PKG_LOTE.DADOS")));
    EXPECT_FALSE(m_module->hasProcedure(QStringLiteral("vorna_pec.pkg_lote.nada")));

    Params p{{QStringLiteral("ID"), 1}};
    for (const char* out : {"PESO", "NOME", "DATA", "NULO", "FOTO"})
        p.set(QString::fromLatin1(out), Value(QStringLiteral("antes")));
    m_module->execute(
        QStringLiteral("BEGIN VORNA_PEC.PKG_LOTE.DADOS(:ID, :PESO, :NOME, :DATA, :NULO, :FOTO); END;"), p);
    EXPECT_DOUBLE_EQ(p.value(QStringLiteral("PESO")).toDouble(), 450.5);
    EXPECT_EQ(p.value(QStringLiteral("NOME")), Value(QStringLiteral("Lote 1")));
    EXPECT_EQ(p.value(QStringLiteral("DATA")), Value::dateTime(46000.25));
    EXPECT_TRUE(p.value(QStringLiteral("NULO")).isNull());
    EXPECT_EQ(p.value(QStringLiteral("FOTO")).toBlob(), QByteArray("\x01\x00\x02", 3));

    // The server's own message reaches the caller as a direct call raises it, without the
    // statement that carried the call.
    try {
        Params none{{QStringLiteral("ID"), Value()}, {QStringLiteral("PESO"), Value()}};
        m_module->execute(QStringLiteral("BEGIN VORNA_PEC.PKG_LOTE.DADOS(:ID, :PESO); END;"), none);
        FAIL();
    } catch (const DatabaseError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("ORA-20001: Lote não informado"));
        EXPECT_TRUE(e.statement().isEmpty()) << e.statement().toStdString();
    }
    EXPECT_TRUE(messageOf([&] {
                    m_module->execute(QStringLiteral("BEGIN VORNA_PEC.PKG_LOTE.NADA(1); END;"));
                }).contains(QStringLiteral("PLS-00201")));
}

TEST_F(SharedHandle, TheHostsSessionOutlivesTheModule) {
    m_module->registerFunction(QStringLiteral("vorna_pec.f_modulo"), 0,
                               [](Connection&, const std::vector<Value>&) { return Value(1); });
    EXPECT_EQ(m_module->scalar(QStringLiteral("SELECT VORNA_PEC.F_MODULO FROM DUAL")).toInt(), 1);
    m_host->setClockOffsetDays(2);
    m_module.reset();
    // The host's builtins, functions and session are untouched; only the module's own
    // function went with it.
    EXPECT_NEAR(m_host->scalar(QStringLiteral("SELECT SYSDATE - 2 FROM DUAL")).toDouble(),
                toDayNumber(QDateTime::currentDateTime()), 0.001);
    EXPECT_EQ(m_host->scalar(QStringLiteral("SELECT VORNA_PEC.SQ_LOTE.NEXTVAL FROM DUAL")).toInt(), 10);
    EXPECT_EQ(m_host->scalar(QStringLiteral("SELECT UPPER('ação') FROM DUAL")).toString(),
              QStringLiteral("AÇÃO"));
    EXPECT_FALSE(m_host->hasFunction(QStringLiteral("vorna_pec.f_modulo")));
    // A module that comes back joins again.
    m_module = Connection::wrap(m_host->handle());
    EXPECT_TRUE(m_module->joinedSession());
    EXPECT_DOUBLE_EQ(m_module->clockOffsetDays(), 2);
}

TEST(ForeignHandle, AHandleWithoutASessionGetsOneFromItsFirstWrapper) {
    QTemporaryDir dir;
    sqlite3* foreign = nullptr;
    ASSERT_EQ(sqlite3_open_v2(dir.filePath(QStringLiteral("x.db")).toUtf8().constData(), &foreign,
                              SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
              SQLITE_OK);
    {
        auto first = Connection::wrap(foreign, QStringLiteral("operador"));
        EXPECT_FALSE(first->joinedSession());
        first->setSessionValue(QStringLiteral("EMPRESA"), 4);
        auto second = Connection::wrap(foreign);
        EXPECT_TRUE(second->joinedSession());
        EXPECT_EQ(second->user(), QStringLiteral("OPERADOR"));
        EXPECT_EQ(second->sessionValue(QStringLiteral("EMPRESA")).toInt(), 4);
    }
    // Gone with its wrappers: nothing on the handle points at them.
    sqlite3_stmt* st = nullptr;
    EXPECT_NE(sqlite3_prepare_v2(foreign, "SELECT vorna_session_value('EMPRESA')", -1, &st, nullptr),
              SQLITE_OK);
    sqlite3_finalize(st);
    EXPECT_EQ(sqlite3_close(foreign), SQLITE_OK);
}

} // namespace
