#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <functional>

namespace db {

class Connection;
class DataSet;

// The name every statement of the module's windows runs under: the plant session the host
// handed over.
inline constexpr QStringView kDataBase = u"Data_Base";

// Code finds a connection by name, as Qt code finds QSqlDatabase::database(name): the
// module's database component registers "Data_Base" while it lives, a tool or a test
// registers the connection it opened. Names are compared without regard to case; while two
// registrations share a name, the newest answers (a re-created data module replaces the old
// one until it goes).
//
// A registration lasts as long as its ConnectionName object. The source is asked each time a
// caller looks the name up, so a component that connects and disconnects registers once.
using ConnectionSource = std::function<Connection*()>;

class ConnectionName {
public:
    ConnectionName() = default;
    ConnectionName(const QString& name, ConnectionSource source);
    // A connection that stays open for as long as the registration lives.
    ConnectionName(const QString& name, Connection* connection);
    ConnectionName(ConnectionName&& other) noexcept;
    ConnectionName& operator=(ConnectionName&& other) noexcept;
    ConnectionName(const ConnectionName&) = delete;
    ConnectionName& operator=(const ConnectionName&) = delete;
    ~ConnectionName();

    // The registration keeps its place among the newest ones of its new name.
    void rename(const QString& name);
    QString name() const;
    bool registered() const { return m_id != 0; }

private:
    void release() noexcept;
    quint64 m_id = 0;
};

// The open connection registered under `name`; raises db::DatabaseError naming it when the
// name is unknown or its connection is closed.
Connection& connection(QStringView name = kDataBase);
// The same, null instead of an error.
Connection* findConnection(QStringView name = kDataBase);
// True when something is registered under `name`, open or not.
bool hasConnectionName(QStringView name);
// The registered names, oldest first, each once.
QStringList connectionNames();

// Gives a data set the connection registered under `name` when its code chose none.
void useConnection(DataSet& dataSet, QStringView name = kDataBase);

} // namespace db
