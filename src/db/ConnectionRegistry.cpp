/*
 * Keeps a process-wide, mutex-guarded list that maps names to functions yielding a Connection. A
 * ConnectionName adds an entry when built and erases it by id when released, while the lookup
 * functions search the list from its newest end. The connection itself is never stored, so each
 * lookup that needs one runs the source again and sees whether it is open at that moment.
 */
#include "db/ConnectionRegistry.h"

#include "db/Connection.h"
#include "db/DataSet.h"

#include <QMutex>
#include <vector>

namespace db {

namespace {

struct Entry {
    quint64 id;
    QString name;
    ConnectionSource source;
};

// Lookups copy the source out and call it unlocked: a source may itself look a name up.
struct Registry {
    QMutex mutex;
    // Ids start at 1 and are not reused, which leaves 0 free to mean "no registration" in
    // ConnectionName::m_id.
    quint64 lastId = 0;
    std::vector<Entry> entries; // oldest first
};

Registry& registry() {
    static Registry r;
    return r;
}

bool sameName(QStringView a, QStringView b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The newest source under `name`; empty when none.
ConnectionSource sourceOf(QStringView name, bool* known) {
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    // Walks backwards, so with two entries "Data_Base" (ids 1 and 4) id 4 answers, and id 1
    // answers again once 4 is erased.
    for (auto it = r.entries.rbegin(); it != r.entries.rend(); ++it)
        if (sameName(it->name, name)) {
            *known = true;
            return it->source;
        }
    *known = false;
    return {};
}

quint64 add(const QString& name, ConnectionSource source) {
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    const quint64 id = ++r.lastId;
    r.entries.push_back({id, name, std::move(source)});
    return id;
}

} // namespace

ConnectionName::ConnectionName(const QString& name, ConnectionSource source)
    : m_id(add(name, std::move(source))) {}

// The lambda keeps a bare pointer, so the connection must outlive the registration.
ConnectionName::ConnectionName(const QString& name, Connection* connection)
    : ConnectionName(name, [connection] { return connection; }) {}

ConnectionName::ConnectionName(ConnectionName&& other) noexcept : m_id(other.m_id) {
    other.m_id = 0;
}

ConnectionName& ConnectionName::operator=(ConnectionName&& other) noexcept {
    if (this != &other) {
        // Drops the registration held so far; without this its entry would stay in the list with
        // no owner to erase it.
        release();
        m_id = other.m_id;
        other.m_id = 0;
    }
    return *this;
}

ConnectionName::~ConnectionName() {
    release();
}

void ConnectionName::release() noexcept {
    if (!m_id) return;
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    std::erase_if(r.entries, [id = m_id](const Entry& e) { return e.id == id; });
    m_id = 0;
}

void ConnectionName::rename(const QString& name) {
    if (!m_id) return;
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    for (Entry& e : r.entries)
        if (e.id == m_id) e.name = name;
}

QString ConnectionName::name() const {
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    for (const Entry& e : r.entries)
        if (e.id == m_id) return e.name;
    return {};
}

Connection* findConnection(QStringView name) {
    bool known = false;
    const ConnectionSource source = sourceOf(name, &known);
    // An unknown name yields an empty source, so it ends in null just like a closed connection.
    return source ? source() : nullptr;
}

Connection& connection(QStringView name) {
    bool known = false;
    const ConnectionSource source = sourceOf(name, &known);
    if (!known) throw DatabaseError(QStringLiteral("Alias de banco de dados desconhecido: %1").arg(name));
    // Runs after sourceOf() has released the mutex, which is not recursive.
    Connection* c = source ? source() : nullptr;
    if (!c) throw DatabaseError(QStringLiteral("O banco de dados %1 não está conectado").arg(name));
    return *c;
}

bool hasConnectionName(QStringView name) {
    bool known = false;
    sourceOf(name, &known);
    return known;
}

QStringList connectionNames() {
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    QStringList names;
    for (const Entry& e : r.entries) {
        bool seen = false;
        for (const QString& n : names)
            seen = seen || sameName(n, e.name);
        if (!seen) names << e.name;
    }
    return names;
}

void useConnection(DataSet& dataSet, QStringView name) {
    // A data set that already has a connection keeps it, and the name is then not even looked up.
    if (!dataSet.connection()) dataSet.setConnection(&connection(name));
}

} // namespace db
