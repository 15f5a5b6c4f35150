#include "server/Server.h"

#include "db/IntegrationLog.h"
#include "server/IntegrationLogPackage.h"
#include "server/LogonPackage.h"
#include "server/PlantFile.h"
#include "server/ProducerInvoicePackages.h"
#include "server/ReceiptClosingPackages.h"
#include "server/ReceiptEntryPackages.h"
#include "server/ReceivingPackages.h"
#include "server/ScalePackages.h"
#include "server/ScheduleClosingPackages.h"
#include "server/SchedulePackages.h"
#include "server/ScheduleReportPackages.h"
#include "server/Schema.h"
#include "server/ServerState.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QUrl>

namespace server {

namespace detail {

namespace {

QMutex gStatesMutex;
QHash<db::Connection*, std::weak_ptr<ServerState>>& states() {
    static QHash<db::Connection*, std::weak_ptr<ServerState>> s;
    return s;
}

} // namespace

std::shared_ptr<ServerState> stateOf(db::Connection& conn) {
    QMutexLocker lock(&gStatesMutex);
    auto& s = states();
    for (auto it = s.begin(); it != s.end();) {
        if (it.value().expired())
            it = s.erase(it);
        else
            ++it;
    }
    return s.value(&conn).lock();
}

} // namespace detail

namespace {

constexpr auto kIntegrationSchema = "integ";

bool isAttached(db::Connection& conn, const QString& schema) {
    db::Statement s =
        conn.prepareNative(QStringLiteral("SELECT 1 FROM pragma_database_list WHERE name = :N"));
    s.bind(db::Params{{QStringLiteral("N"), schema}});
    return s.next();
}

// URI form of a path for ATTACH with query options; the path is escaped, never spliced raw.
QString fileUri(const QString& path, const QString& query) {
    const QString absolute = QFileInfo(path).absoluteFilePath();
    return QStringLiteral("file:") + QString::fromLatin1(QUrl::toPercentEncoding(absolute, "/")) +
           QLatin1Char('?') + query;
}

void attach(db::Connection& conn, const QString& path, const QString& schema, bool readOnly) {
    if (isAttached(conn, schema)) return;
    db::Statement s = conn.prepareNative(QStringLiteral("ATTACH DATABASE :P AS ") + schema);
    s.bind(db::Params{{QStringLiteral("P"), readOnly ? fileUri(path, QStringLiteral("mode=ro")) : path}});
    s.execute();
}

// The integration file of a plant: created (readable by its owner only) or upgraded when
// asked to, else it must be there at this program's version.
std::unique_ptr<db::Connection> openIntegrationFile(const QString& plantPath, bool createOrUpgrade) {
    const QString path = integrationPathFor(plantPath);
    if (createOrUpgrade) {
        auto c = openOrCreate(path);
        createOrUpgradeIntegration(*c);
        return c;
    }
    if (!QFileInfo::exists(path))
        throw MissingFileError(QStringLiteral("O arquivo de integração %1 não existe.").arg(path));
    db::Connection::Options o;
    o.create = false;
    auto c = db::Connection::open(path, o);
    requireCurrentIntegrationSchema(*c);
    return c;
}

void installIntegration(db::Connection& conn, detail::ServerState& state, bool createOrUpgrade) {
    const QString plant = conn.path();
    if (plant.isEmpty()) {
        // A plant without a file (in-memory, for quick checks): the registry and log live in
        // it and are written by the session itself.
        createOrUpgradeIntegration(conn);
        state.writer = &conn;
        return;
    }
    state.ownWriter = openIntegrationFile(plant, createOrUpgrade);
    state.writer = state.ownWriter.get();
    // Read-only for the session: its BEGIN IMMEDIATE then takes no write lock on the log
    // file, so the log's own connection never waits for the session's open transaction.
    attach(conn, integrationPathFor(plant), QString::fromLatin1(kIntegrationSchema), true);
}

// Sequence values are drawn by the integration file's own connection: committed at once,
// outside the session's transaction, so that a key handed out before a rollback (and kept in
// a window's pending changes) is never handed out again to anybody. The plant file's own
// sequence table is where a new file and older programs keep them; its values are carried
// over (never backwards) every time the server is installed.
void routeSequences(db::Connection& conn, const std::shared_ptr<detail::ServerState>& state) {
    db::Connection* keeper = state->writer;
    if (keeper == &conn) return; // a plant without a file keeps its sequences itself
    keeper->executeNative(
        QStringLiteral("CREATE TABLE IF NOT EXISTS \"vorna.sequences\"("
                       "name TEXT PRIMARY KEY, last_value INTEGER NOT NULL, increment INTEGER NOT NULL)"));
    db::Statement plant = conn.prepareNative(QStringLiteral(
        "SELECT name, last_value, increment FROM main.\"vorna.sequences\" WHERE name IS NOT NULL"));
    db::Statement carry = keeper->prepareNative(
        QStringLiteral("INSERT INTO \"vorna.sequences\"(name, last_value, increment) VALUES (:N, :V, :I) "
                       "ON CONFLICT(name) DO UPDATE SET last_value = MAX(last_value, excluded.last_value)"));
    db::Transaction tx(*keeper);
    while (plant.next()) {
        carry.bind(db::Params{{QStringLiteral("N"), plant.value(0)},
                              {QStringLiteral("V"), plant.value(1)},
                              {QStringLiteral("I"), plant.value(2)}});
        carry.execute();
    }
    detail::moveSequencesPastKeys(conn, *keeper);
    tx.commit();
    conn.setSequenceSource({[state](const QString& name) { return state->writer->nextLocalValue(name); },
                            [state](const QString& name, int64_t start, int64_t increment) {
                                state->writer->createLocalSequence(name, start, increment);
                            }});
}

// The clients' own session for the log: a connection on the log's file of the session's plant.
std::unique_ptr<db::Connection> autonomousSessionFor(db::Connection& session) {
    const QString plant = session.path();
    if (plant.isEmpty())
        throw db::DatabaseError(QStringLiteral("Uma planta sem arquivo não tem sessão própria para o log de "
                                               "integração."));
    return openIntegrationConnection(plant);
}

double clockOffsetSetting(db::Connection& conn) {
    const db::Value v = conn.scalar(
        QStringLiteral("SELECT VALOR FROM VORNA.SERVIDOR_CONFIG WHERE CHAVE = 'CLOCK_OFFSET_DAYS'"));
    bool ok = false;
    const double d = v.toString().toDouble(&ok);
    return ok ? d : 0.0;
}

} // namespace

void install(db::Connection& conn, const InstallOptions& options) {
    if (options.createOrUpgrade)
        createOrUpgrade(conn);
    else
        requireCurrentSchema(conn);

    auto state = std::make_shared<detail::ServerState>();
    installIntegration(conn, *state, options.createOrUpgrade);
    routeSequences(conn, state);
    detail::registerCorePackages(conn);
    detail::registerCattlePackages(conn);
    registerScalePackages(conn);
    registerIntegrationLogPackage(conn);
    registerReceivingPackages(conn);
    registerLogon(conn);
    registerReceiptClosingPackages(conn);
    registerReceiptEntryPackages(conn);
    db::integration_log::setAutonomousSessionFactory(autonomousSessionFor);
    detail::registerSchedulePackages(conn);
    registerProducerInvoicePackages(conn);
    detail::registerScheduleClosingPackages(conn);
    detail::registerScheduleReportPackages(conn);
    if (!options.user.isEmpty()) conn.setUser(options.user);
    if (schemaVersion(conn) >= 2) conn.setClockOffsetDays(clockOffsetSetting(conn));
    {
        QMutexLocker lock(&detail::gStatesMutex);
        detail::states().insert(&conn, state);
    }
}

db::Connection& integrationWriter(db::Connection& conn) {
    const auto state = detail::stateOf(conn);
    if (!state) throw db::DatabaseError(QStringLiteral("Servidor não instalado nesta conexão."));
    return *state->writer;
}

std::unique_ptr<db::Connection> openIntegrationConnection(const QString& plantPath) {
    auto c = openIntegrationFile(plantPath, true);
    attach(*c, plantPath, QStringLiteral("planta"), true);
    return c;
}

int64_t writeLogAutonomous(db::Connection& conn, const LogEntry& e) {
    db::Connection& w = integrationWriter(conn);
    const int64_t id = w.nextValue(QStringLiteral("vorna_mat.sq_integracao_log"));
    const QString stamp =
        e.timestampLog.isEmpty()
            ? db::fromDayNumber(conn.serverNow()).toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"))
            : e.timestampLog;
    w.execute(
        QStringLiteral(
            "INSERT INTO VORNA_MAT.INTEGRACAO_LOG (ID_INTEGRACAO_LOG, ID_INTEGRACAO_RECURSO, TIMESTAMP_LOG, "
            "DATA_LOG, IDENTIFICADOR, CHAVE, CHAVE_CARACTER, SITUACAO, JSON_ENVIO, JSON_RETORNO, "
            "MENSAGEM_RETORNO, RESOLVE_INTEGRACAO, ID_QUORVANEAPI_CONTINGENCIA, USUARIO) "
            "VALUES (:ID, :REC, :TS, :DT, :IDENT, :CHAVE, :CHAVEC, :SIT, :ENV, :RET, :MSG, :RES, :CONT, "
            ":USR)"),
        db::Params{
            {QStringLiteral("ID"), db::Value(id)},
            {QStringLiteral("REC"), e.idIntegracaoRecurso ? db::Value(e.idIntegracaoRecurso) : db::Value()},
            {QStringLiteral("TS"), stamp},
            {QStringLiteral("DT"), db::Value::dateTime(conn.serverNow())},
            {QStringLiteral("IDENT"), e.identificador},
            {QStringLiteral("CHAVE"), e.chave},
            {QStringLiteral("CHAVEC"), e.chaveCaracter},
            {QStringLiteral("SIT"), e.situacao},
            {QStringLiteral("ENV"), e.jsonEnvio},
            {QStringLiteral("RET"), e.jsonRetorno},
            {QStringLiteral("MSG"), e.mensagemRetorno},
            {QStringLiteral("RES"), e.resolveIntegracao},
            {QStringLiteral("CONT"), db::Value(e.idQuorvaneapiContingencia)},
            {QStringLiteral("USR"), conn.user()}});
    return id;
}

void setWindowRights(db::Connection& conn, bool noInsert, bool noUpdate, bool noDelete) {
    conn.setSessionValue(QStringLiteral("NO_INSERT"), noInsert ? 1 : 0);
    conn.setSessionValue(QStringLiteral("NO_UPDATE"), noUpdate ? 1 : 0);
    conn.setSessionValue(QStringLiteral("NO_DELETE"), noDelete ? 1 : 0);
}

void addPendingInconsistency(db::Connection& conn, const QString& especie, const QString& documento,
                             const QString& chave, const QString& descricao) {
    if (!detail::stateOf(conn))
        throw db::DatabaseError(QStringLiteral("Servidor não instalado nesta conexão."));
    detail::addPendingInconsistency(conn, {especie, documento, chave, descricao});
}

void setClockOffsetSetting(db::Connection& conn, double days) {
    const db::Params value{{QStringLiteral("V"), QString::number(days, 'g', 17)}};
    if (conn.execute(QStringLiteral("UPDATE VORNA.SERVIDOR_CONFIG SET VALOR = :V WHERE CHAVE = "
                                    "'CLOCK_OFFSET_DAYS'"),
                     value) == 0)
        conn.execute(QStringLiteral(
                         "INSERT INTO VORNA.SERVIDOR_CONFIG (CHAVE, VALOR) VALUES ('CLOCK_OFFSET_DAYS', :V)"),
                     value);
    conn.setClockOffsetDays(days);
}

} // namespace server
