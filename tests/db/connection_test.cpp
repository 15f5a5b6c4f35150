#include "db/Connection.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace db;

namespace {

class ConnectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_conn = Connection::open(path());
        m_conn->executeNative(
            QStringLiteral("CREATE TABLE lote(id INTEGER PRIMARY KEY, numero NUMBER(10) NOT NULL UNIQUE, "
                           "descricao VARCHAR2(40),"
                           " peso NUMBER(12,3), data_abate DATE, foto BLOB, CHECK (peso >= 0));"
                           "INSERT INTO lote VALUES (1, 10, 'Boi gordo', 450.5, 45000.5, x'0102');"
                           "INSERT INTO lote VALUES (2, 20, NULL, NULL, NULL, NULL);"));
    }
    QString path() const { return m_dir.filePath(QStringLiteral("plant.db")); }
    int64_t count(const QString& sql) { return m_conn->scalar(sql).toInt(); }

    QTemporaryDir m_dir;
    std::unique_ptr<Connection> m_conn;
};

TEST_F(ConnectionTest, NamedAndPositionalParametersBindWithoutRegardToCase) {
    Statement s =
        m_conn->prepare(QStringLiteral("SELECT numero FROM lote WHERE id = :Id_Lote AND numero >= :1"));
    s.bind(Params{{QStringLiteral(":ID_LOTE"), 2}, {QStringLiteral("1"), 5}});
    ASSERT_TRUE(s.next());
    EXPECT_EQ(s.value(0).toInt(), 20);
    EXPECT_FALSE(s.next());

    // The same name twice in one statement is one parameter.
    EXPECT_EQ(m_conn
                  ->scalar(QStringLiteral("SELECT COUNT(*) FROM lote WHERE id = :ID OR numero = :id * 10"),
                           {{QStringLiteral("id"), 1}})
                  .toInt(),
              1);

    try {
        m_conn->query(QStringLiteral("SELECT * FROM lote WHERE id = :FALTA"));
        FAIL() << "a parameter without a value must raise";
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("FALTA"))) << e.what();
    }
}

TEST_F(ConnectionTest, ResultsAreTypedByDeclaredColumnType) {
    const QueryResult r = m_conn->query(QStringLiteral(
        "SELECT id, peso, descricao, data_abate, foto, numero, peso * 2 dobro FROM lote ORDER BY id"));
    ASSERT_EQ(r.rows.size(), 2u);
    const std::vector<FieldType> declared{FieldType::Integer,  FieldType::Float, FieldType::Text,
                                          FieldType::DateTime, FieldType::Blob,  FieldType::Integer,
                                          FieldType::Null};
    EXPECT_EQ(r.types, declared);
    const auto& row = r.rows[0];
    EXPECT_EQ(row[0].type(), FieldType::Integer);
    EXPECT_EQ(row[1].type(), FieldType::Float);
    EXPECT_DOUBLE_EQ(row[1].toDouble(), 450.5);
    EXPECT_EQ(row[2].toString(), QStringLiteral("Boi gordo"));
    ASSERT_EQ(row[3].type(), FieldType::DateTime);
    EXPECT_EQ(row[3].toDateTime(), QDateTime(QDate(2023, 3, 15), QTime(12, 0)));
    EXPECT_EQ(row[4].type(), FieldType::Blob);
    EXPECT_EQ(row[4].toBlob(), QByteArray("\x01\x02", 2));
    EXPECT_EQ(row[6].type(), FieldType::Float); // computed: the engine's own type
    for (int c = 1; c <= 4; ++c)
        EXPECT_TRUE(r.rows[1][size_t(c)].isNull()) << c;
    EXPECT_EQ(r.value(0, QStringLiteral("DESCRICAO")).toString(), QStringLiteral("Boi gordo"));
    EXPECT_THROW(r.value(0, QStringLiteral("nada")), DatabaseError);
}

TEST_F(ConnectionTest, DatesAndBlobsRoundTripThroughParameters) {
    const QDateTime when(QDate(2024, 2, 29), QTime(23, 59, 30));
    const QByteArray bytes("\x00\xff\x10", 3);
    m_conn->execute(QStringLiteral("INSERT INTO lote(id, numero, data_abate, foto) VALUES (3, 30, :D, :B)"),
                    {{QStringLiteral("D"), when}, {QStringLiteral("B"), Value::blob(bytes)}});
    const QueryResult r = m_conn->query(QStringLiteral("SELECT data_abate, foto FROM lote WHERE id = 3"));
    EXPECT_EQ(r.rows[0][0].toDateTime(), when);
    EXPECT_EQ(r.rows[0][1].toBlob(), bytes);
}

TEST_F(ConnectionTest, EmptyTextBindsAsNull) {
    m_conn->execute(QStringLiteral("UPDATE lote SET descricao = :D WHERE id = 1"),
                    {{QStringLiteral("D"), u""}});
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM lote WHERE descricao IS NULL")), 2);
}

TEST_F(ConnectionTest, TransactionsCommitRollBackAndJoin) {
    EXPECT_FALSE(m_conn->inTransaction());
    m_conn->startTransaction();
    EXPECT_TRUE(m_conn->inTransaction());
    EXPECT_THROW(m_conn->startTransaction(), DatabaseError);
    m_conn->execute(QStringLiteral("DELETE FROM lote WHERE id = 2"));
    m_conn->rollback();
    EXPECT_FALSE(m_conn->inTransaction());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM lote")), 2);

    m_conn->startTransaction();
    m_conn->execute(QStringLiteral("DELETE FROM lote WHERE id = 2"));
    m_conn->commit();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM lote")), 1);

    {
        Transaction tx(*m_conn);
        EXPECT_TRUE(tx.owner());
        m_conn->execute(QStringLiteral("DELETE FROM lote"));
        // no commit: the destructor rolls back
    }
    EXPECT_FALSE(m_conn->inTransaction());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM lote")), 1);

    // An inner Transaction joins the running one and leaves the decision to its owner.
    m_conn->startTransaction();
    {
        Transaction inner(*m_conn);
        EXPECT_FALSE(inner.owner());
        m_conn->execute(QStringLiteral("DELETE FROM lote"));
        inner.commit();
    }
    EXPECT_TRUE(m_conn->inTransaction());
    m_conn->rollback();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM lote")), 1);
}

TEST_F(ConnectionTest, ServerFunctionsRunInsideQueriesAndTheirErrorsReachTheCaller) {
    m_conn->registerFunction(QStringLiteral("vorna_pec.pkg_lote.descricao"), 1,
                             [](Connection&, const std::vector<Value>& a) {
                                 if (a[0].toInt() == 2)
                                     throw ValidationError(QStringLiteral("Lote 2 está bloqueado"));
                                 return Value(QStringLiteral("Lote %1").arg(a[0].toInt()));
                             });
    EXPECT_TRUE(m_conn->hasFunction(QStringLiteral("VORNA_PEC.PKG_LOTE.DESCRICAO")));
    EXPECT_EQ(m_conn->scalar(QStringLiteral("SELECT VORNA_PEC.PKG_LOTE.DESCRICAO(id) FROM lote WHERE id = 1"))
                  .toString(),
              QStringLiteral("Lote 1"));
    try {
        m_conn->query(QStringLiteral("SELECT VORNA_PEC.PKG_LOTE.DESCRICAO(id) FROM lote"));
        FAIL() << "the function's error must reach the caller";
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("Lote 2 está bloqueado"))) << e.what();
    }
}

TEST_F(ConnectionTest, BlockRunsARegisteredProcedureAndWritesOutArgumentsBack) {
    const QString block = QStringLiteral("BEGIN\n  VORNA_PEC.PKG_LOTE.PESO_TOTAL(:ID, :TOTAL);\nEND;");
    m_conn->registerProcedure(QStringLiteral("vorna_pec.pkg_lote.peso_total"), [](Connection& c,
                                                                                  CallArgs& args) {
        const Value peso =
            c.scalar(QStringLiteral("SELECT peso FROM lote WHERE id = :I"), {{QStringLiteral("I"), args[0]}});
        args.setOut(1, Value(peso.toDouble() * 2));
    });
    ASSERT_EQ(m_conn->translator().translate(block)->kind, Translation::Kind::Block);
    Params p{{QStringLiteral("ID"), 1}, {QStringLiteral("TOTAL"), Value()}};
    m_conn->execute(block, p);
    EXPECT_DOUBLE_EQ(p.value(QStringLiteral("total")).toDouble(), 901.0);

    // An unknown procedure is the server's "must be declared".
    try {
        m_conn->execute(QStringLiteral("BEGIN VORNA_PEC.PKG_LOTE.NAO_EXISTE(1); END;"));
        FAIL();
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("PLS-00201"))) << e.what();
    }
}

TEST_F(ConnectionTest, CallArgsWriteBackOnlyWrittenBareBinds) {
    // The block runner's contract with procedures, independent of the block syntax.
    CallArgs args({Value(1), Value(2), Value(3)}, {QStringLiteral("A"), QString(), QStringLiteral("C")});
    args.setOut(0, Value(10));
    args.setOut(1, Value(20)); // not a bare bind: nowhere to write
    Params p{{QStringLiteral("A"), 1}, {QStringLiteral("C"), 3}};
    args.writeBack(p);
    EXPECT_EQ(p.value(QStringLiteral("A")).toInt(), 10);
    EXPECT_EQ(p.value(QStringLiteral("C")).toInt(), 3);
    EXPECT_EQ(p.items().size(), 2u);
}

TEST_F(ConnectionTest, SequencesIncrementAndAMissingOneRaises) {
    m_conn->createSequence(QStringLiteral("VORNA_PEC.SEQ_LOTE"), 100, 5);
    EXPECT_EQ(m_conn->nextValue(QStringLiteral("vorna_pec.seq_lote")), 100);
    EXPECT_EQ(m_conn->nextValue(QStringLiteral("VORNA_PEC.SEQ_LOTE")), 105);
    EXPECT_EQ(m_conn->scalar(QStringLiteral("SELECT VORNA_PEC.SEQ_LOTE.NEXTVAL FROM DUAL")).toInt(), 110);
    // Creating it again does not restart it.
    m_conn->createSequence(QStringLiteral("VORNA_PEC.SEQ_LOTE"), 100, 5);
    EXPECT_EQ(m_conn->nextValue(QStringLiteral("VORNA_PEC.SEQ_LOTE")), 115);

    for (const QString& call : {QStringLiteral("direct"), QStringLiteral("query")}) {
        try {
            if (call == u"direct")
                m_conn->nextValue(QStringLiteral("VORNA_PEC.SEQ_NADA"));
            else
                m_conn->scalar(QStringLiteral("SELECT VORNA_PEC.SEQ_NADA.NEXTVAL FROM DUAL"));
            FAIL() << call.toStdString();
        } catch (const DatabaseError& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("ORA-02289"))) << e.what();
        }
    }
}

TEST_F(ConnectionTest, SequenceTableMissingAltogetherRaisesTheSameError) {
    auto fresh = Connection::open(m_dir.filePath(QStringLiteral("empty.db")));
    try {
        fresh->nextValue(QStringLiteral("VORNA.SEQ_X"));
        FAIL();
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("ORA-02289"))) << e.what();
    }
}

TEST_F(ConnectionTest, ErrorsCarryTheDatabaseMessage) {
    struct Case {
        const char* what;
        QString sql;
        QString expected;
    };
    const Case cases[] = {
        {"unknown table", QStringLiteral("SELECT * FROM nao_existe"), QStringLiteral("no such table")},
        {"unknown column", QStringLiteral("SELECT coluna_x FROM lote"), QStringLiteral("no such column")},
        {"unique key", QStringLiteral("INSERT INTO lote(id, numero) VALUES (9, 10)"),
         QStringLiteral("UNIQUE")},
        {"not null", QStringLiteral("INSERT INTO lote(id) VALUES (9)"), QStringLiteral("NOT NULL")},
        {"check", QStringLiteral("UPDATE lote SET peso = -1 WHERE id = 1"), QStringLiteral("CHECK")},
        {"type", QStringLiteral("SELECT 1 FROM lote WHERE id IN (SELECT 1, 2 FROM DUAL)"),
         QStringLiteral("columns")},
        {"syntax", QStringLiteral("SELECT numero lote WHERE id = 1"), QStringLiteral("ORA-00900")},
    };
    for (const Case& c : cases) {
        try {
            m_conn->execute(c.sql);
            ADD_FAILURE() << c.what << ": no error";
        } catch (const DatabaseError& e) {
            EXPECT_TRUE(e.message().contains(c.expected, Qt::CaseInsensitive)) << c.what << ": " << e.what();
            EXPECT_EQ(e.statement(), c.sql) << c.what;
        }
    }
    // The failed statements left nothing behind.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM lote")), 2);
    EXPECT_DOUBLE_EQ(m_conn->scalar(QStringLiteral("SELECT peso FROM lote WHERE id = 1")).toDouble(), 450.5);
}

TEST_F(ConnectionTest, OpensInWalMode) {
    Statement mode = m_conn->prepareNative(QStringLiteral("PRAGMA journal_mode"));
    ASSERT_TRUE(mode.next());
    EXPECT_EQ(mode.value(0).toString(), QStringLiteral("wal"));
    EXPECT_TRUE(m_conn->ownsHandle());
    EXPECT_EQ(QFileInfo(m_conn->path()).fileName(), QStringLiteral("plant.db"));
}

TEST_F(ConnectionTest, WrappedHandleOutlivesTheConnection) {
    sqlite3* host = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path().toUtf8().constData(), &host, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    {
        auto c = Connection::wrap(host, QStringLiteral("operador"));
        EXPECT_FALSE(c->ownsHandle());
        EXPECT_EQ(c->user(), QStringLiteral("OPERADOR"));
        c->registerFunction(QStringLiteral("vorna_pec.f_dobro"), 1,
                            [](Connection&, const std::vector<Value>& a) { return Value(a[0].toInt() * 2); });
        EXPECT_EQ(c->scalar(QStringLiteral("SELECT VORNA_PEC.F_DOBRO(21) FROM DUAL")).toInt(), 42);
        EXPECT_EQ(c->scalar(QStringLiteral("SELECT USER FROM DUAL")).toString(), QStringLiteral("OPERADOR"));
    }
    // The host's handle still works, and none of our functions is left pointing at the
    // destroyed Connection (calling one must fail cleanly, not crash).
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(host, "SELECT COUNT(*) FROM lote", -1, &st, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(st, 0), 2);
    sqlite3_finalize(st);
    for (const char* sql : {"SELECT vorna_sysdate()", "SELECT vorna_user()", "SELECT vorna_nextval('x')",
                            "SELECT \"vorna_pec.f_dobro\"(1)"}) {
        EXPECT_NE(sqlite3_prepare_v2(host, sql, -1, &st, nullptr), SQLITE_OK) << sql;
        sqlite3_finalize(st);
        st = nullptr;
    }
    EXPECT_EQ(sqlite3_close(host), SQLITE_OK);
}

TEST_F(ConnectionTest, ServerClockUserAndSessionValues) {
    const double before = m_conn->serverNow();
    m_conn->setClockOffsetDays(0.5);
    EXPECT_NEAR(m_conn->serverNow() - before, 0.5, 0.01);
    EXPECT_NEAR(m_conn->scalar(QStringLiteral("SELECT SYSDATE FROM DUAL")).toDouble(), m_conn->serverNow(),
                0.01);
    m_conn->setUser(QStringLiteral("balanca"));
    EXPECT_EQ(m_conn->scalar(QStringLiteral("SELECT USER FROM DUAL")).toString(), QStringLiteral("BALANCA"));
    m_conn->setSessionValue(QStringLiteral("empresa"), 7);
    EXPECT_EQ(m_conn->sessionValue(QStringLiteral("EMPRESA")).toInt(), 7);
}

} // namespace
