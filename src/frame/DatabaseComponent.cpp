#include "frame/DatabaseComponent.h"

#include "frame/HostSession.h"

#include <QPointer>
#include <sqlite3.h>
#include <vector>

namespace vorna {

namespace {
DatabaseComponent::ServerInstaller& installerSlot() {
    static DatabaseComponent::ServerInstaller s;
    return s;
}

std::vector<QPointer<DatabaseComponent>>& aliases() {
    static std::vector<QPointer<DatabaseComponent>> s;
    return s;
}
} // namespace

db::Connection* sessionOwnerOf(sqlite3* handle) {
    if (!handle) return nullptr;
    sqlite3_stmt* stmt = nullptr;
    const QByteArray sql = QByteArray("SELECT ") + host::kSessionOwnerFunction + "()";
    if (sqlite3_prepare_v2(handle, sql.constData(), -1, &stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return nullptr;
    }
    db::Connection* owner = nullptr;
    if (sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_type(stmt, 0) == SQLITE_INTEGER)
        owner = reinterpret_cast<db::Connection*>(intptr_t(sqlite3_column_int64(stmt, 0)));
    sqlite3_finalize(stmt);
    // Only a connection that owns exactly this handle is the session.
    return owner && owner->handle() == handle ? owner : nullptr;
}

DatabaseComponent::DatabaseComponent(QObject* parent) : QObject(parent) {
    registerDatabaseAlias(this);
}

DatabaseComponent::~DatabaseComponent() {
    detach();
    unregisterDatabaseAlias(this);
}

void DatabaseComponent::setParams(const QStringList& params) {
    if (connected())
        throw db::DatabaseError(
            QStringLiteral("Os parâmetros de %1 só podem ser trocados com a conexão fechada")
                .arg(m_databaseName));
    m_params = params;
}

QString DatabaseComponent::param(const QString& key) const {
    for (const QString& line : m_params) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0) continue;
        if (line.left(eq).compare(key, Qt::CaseInsensitive) == 0) return line.mid(eq + 1);
    }
    return {};
}

void DatabaseComponent::attach(sqlite3* handle) {
    if (!handle) throw db::DatabaseError(QStringLiteral("Conexão com o banco de dados não informada"));
    if (connected()) detach();
    if (db::Connection* owner = sessionOwnerOf(handle)) {
        m_connection = owner;
    } else {
        m_owned = db::Connection::wrap(handle);
        m_connection = m_owned.get();
    }
    m_attached = handle;
}

void DatabaseComponent::detach() {
    // Statements this module translated sit in the host's cache as objects made by the
    // module's code; they must go before the library can be unloaded.
    if (m_connection && !m_owned) m_connection->translator().clearCache();
    m_connection = nullptr;
    m_owned.reset();
    m_attached = nullptr;
}

sqlite3* DatabaseComponent::handle() const {
    return m_connection ? m_connection->handle() : nullptr;
}

void DatabaseComponent::open() {
    if (connected()) return;
    const QString file = param(QStringLiteral("SERVER NAME"));
    if (file.isEmpty())
        throw db::DatabaseError(
            QStringLiteral("Parâmetro SERVER NAME não informado para %1").arg(m_databaseName));
    db::Connection::Options options;
    options.create = false;
    const QString user = param(QStringLiteral("USER NAME"));
    if (!user.isEmpty()) options.user = user;
    m_owned = db::Connection::open(file, options);
    m_connection = m_owned.get();
    try {
        if (installerSlot()) installerSlot()(*m_owned);
        emit afterConnect();
    } catch (...) {
        m_connection = nullptr;
        m_owned.reset();
        throw;
    }
}

void DatabaseComponent::close() {
    emit closingDataSets();
    detach();
}

db::Connection& DatabaseComponent::connection() const {
    if (!m_connection)
        throw db::DatabaseError(QStringLiteral("O banco de dados %1 não está conectado").arg(m_databaseName));
    return *m_connection;
}

void DatabaseComponent::setServerInstaller(ServerInstaller installer) {
    installerSlot() = std::move(installer);
}

void registerDatabaseAlias(DatabaseComponent* component) {
    aliases().push_back(component);
}

void unregisterDatabaseAlias(DatabaseComponent* component) {
    auto& list = aliases();
    std::erase_if(list, [component](const QPointer<DatabaseComponent>& p) { return !p || p == component; });
}

db::Connection& database(const QString& alias) {
    // The newest component under a name wins, as a re-created data module replaces the old one.
    const auto& list = aliases();
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (*it && (*it)->databaseName().compare(alias, Qt::CaseInsensitive) == 0) return (*it)->connection();
    throw db::DatabaseError(QStringLiteral("Alias de banco de dados desconhecido: %1").arg(alias));
}

} // namespace vorna
