#include "frame/DatabaseComponent.h"

#include <sqlite3.h>

namespace vorna {

namespace {
DatabaseComponent::ServerInstaller& installerSlot() {
    static DatabaseComponent::ServerInstaller s;
    return s;
}
} // namespace

DatabaseComponent::DatabaseComponent(QObject* parent)
    : QObject(parent), m_alias(m_databaseName, [this] { return m_connection.get(); }) {}

DatabaseComponent::~DatabaseComponent() {
    detach();
}

void DatabaseComponent::setDatabaseName(const QString& name) {
    m_databaseName = name;
    m_alias.rename(name);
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
    m_connection = db::Connection::wrap(handle);
}

void DatabaseComponent::detach() {
    m_connection.reset();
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
    auto opened = db::Connection::open(file, options);
    if (installerSlot()) installerSlot()(*opened);
    m_connection = std::move(opened);
    try {
        emit afterConnect();
    } catch (...) {
        m_connection.reset();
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

} // namespace vorna
