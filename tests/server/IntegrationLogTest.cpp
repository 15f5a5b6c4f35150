#include "server/Native.h"
#include "server/Schema.h"
#include "support/TempPlant.h"

#include <QElapsedTimer>
#include <QFileInfo>

class IntegrationLogTest : public vorna::test::TempPlant {
protected:
    server::LogEntry entry(const QString& chave) {
        server::LogEntry e;
        e.idIntegracaoRecurso = 3;
        e.identificador = QStringLiteral("INCLUSÃO");
        e.chave = chave;
        e.situacao = QStringLiteral("Integração Concluida");
        e.jsonEnvio = QStringLiteral("{\"a\":1}");
        return e;
    }
    int64_t logRows() {
        return server::nativeScalar(*m_conn,
                                    QStringLiteral("SELECT COUNT(*) FROM \"vorna_mat.integracao_log\""))
            .toInt();
    }
};

TEST_F(IntegrationLogTest, LivesInItsOwnFileBesideThePlant) {
    const QString integ = server::integrationPathFor(m_path);
    EXPECT_EQ(QFileInfo(integ).fileName(), QStringLiteral("planta-integracao.db"));
    EXPECT_TRUE(QFileInfo::exists(integ));
}

TEST_F(IntegrationLogTest, RowWrittenDuringARolledBackTransactionStays) {
    m_conn->startTransaction();
    m_conn->executeNative(
        QStringLiteral("INSERT INTO \"vorna_fis.empresa\"(codigo_empresa, razao_social) VALUES (1, 'X')"));
    const int64_t id = server::writeLogAutonomous(*m_conn, entry(QStringLiteral("1001")));
    EXPECT_GT(id, 0);
    m_conn->rollback();
    EXPECT_EQ(
        server::nativeScalar(*m_conn, QStringLiteral("SELECT COUNT(*) FROM \"vorna_fis.empresa\"")).toInt(),
        0);
    EXPECT_EQ(logRows(), 1);
    EXPECT_EQ(
        server::nativeScalar(
            *m_conn,
            QStringLiteral("SELECT chave FROM \"vorna_mat.integracao_log\" WHERE id_integracao_log = :I"),
            db::Params{{QStringLiteral("I"), db::Value(id)}})
            .toString(),
        QStringLiteral("1001"));
}

TEST_F(IntegrationLogTest, SecondConnectionWritesWhileTheFirstHoldsAWriteTransaction) {
    auto second = openSecond();
    m_conn->startTransaction();
    m_conn->executeNative(
        QStringLiteral("INSERT INTO \"vorna_fis.empresa\"(codigo_empresa, razao_social) VALUES (1, 'X')"));
    QElapsedTimer t;
    t.start();
    server::writeLogAutonomous(*second, entry(QStringLiteral("1")));
    server::writeLogAutonomous(*m_conn, entry(QStringLiteral("2")));
    // Far below the busy time-out: nobody waited for the open transaction.
    EXPECT_LT(t.elapsed(), 2000);
    m_conn->commit();
    EXPECT_EQ(logRows(), 2);
    // Both connections drew from the one sequence.
    const auto ids = server::nativeQuery(
        *m_conn, QStringLiteral("SELECT id_integracao_log FROM \"vorna_mat.integracao_log\" ORDER BY 1"));
    EXPECT_NE(ids.rows[0][0].toInt(), ids.rows[1][0].toInt());
}

TEST_F(IntegrationLogTest, SessionReadsButDoesNotWriteTheLogInItsTransaction) {
    EXPECT_THROW(m_conn->executeNative(QStringLiteral(
                     "INSERT INTO \"vorna_mat.integracao_log\"(id_integracao_log) VALUES (-1)")),
                 db::DatabaseError);
    // The registry is written through the log's own connection and read by the session.
    db::Connection& w = server::integrationWriter(*m_conn);
    w.executeNative(QStringLiteral("INSERT INTO \"vorna_mat.integracao_api\"(id_integracao_api, nome, url) "
                                   "VALUES (1, 'ECOTRACE', 'http://127.0.0.1:1');"
                                   "INSERT INTO \"vorna_mat.integracao_recurso\"(id_integracao_recurso, "
                                   "id_integracao_api, nome_recurso) VALUES (1, 1, 'EscalaAbate');"));
    EXPECT_EQ(
        server::nativeScalar(
            *m_conn, QStringLiteral("SELECT r.nome_recurso FROM \"vorna_mat.integracao_api\" a JOIN "
                                    "\"vorna_mat.integracao_recurso\" r "
                                    "ON r.id_integracao_api = a.id_integracao_api WHERE a.nome = 'ECOTRACE'"))
            .toString(),
        QStringLiteral("EscalaAbate"));
}

TEST_F(IntegrationLogTest, LogSequenceThroughTheSessionUsesTheLogFile) {
    const int64_t a =
        server::nativeScalar(*m_conn, QStringLiteral("SELECT vorna_nextval('VORNA_MAT.SQ_INTEGRACAO_LOG')"))
            .toInt();
    const int64_t b = server::writeLogAutonomous(*m_conn, entry(QStringLiteral("x")));
    EXPECT_EQ(b, a + 1);
}

TEST_F(IntegrationLogTest, OwnConnectionOnTheIntegrationFileSeesThePlant) {
    m_conn->executeNative(
        QStringLiteral("INSERT INTO \"vorna_fis.empresa\"(codigo_empresa, razao_social) VALUES (4, 'Y')"));
    auto c = server::openIntegrationConnection(m_path);
    c->executeNative(QStringLiteral(
        "INSERT INTO \"vorna_mat.integracao_log\"(id_integracao_log, chave) VALUES (77, 'k')"));
    EXPECT_EQ(
        server::nativeScalar(*c, QStringLiteral("SELECT razao_social FROM \"vorna_fis.empresa\"")).toString(),
        QStringLiteral("Y"));
    EXPECT_EQ(logRows(), 1);
}
