#pragma once

#include "db/Connection.h"
#include "db/ConnectionRegistry.h"

#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>

struct sqlite3;

namespace vorna {

// The module's database component (`Database1`): the connection every query of the module
// finds under its alias (db::connection("Data_Base"), names without regard to case).
// Normally attached to the host's handle; it connects by its own parameters only outside the
// host (tools, tests).
class DatabaseComponent : public QObject {
    Q_OBJECT
public:
    explicit DatabaseComponent(QObject* parent = nullptr);
    ~DatabaseComponent() override;

    QString databaseName() const { return m_databaseName; }
    void setDatabaseName(const QString& name);
    QString driverName() const { return QStringLiteral("ORACLE"); }
    bool loginPrompt() const { return false; }

    // The parameter list, one "KEY=VALUE" line each. It can be replaced only while the
    // component is neither connected nor attached.
    QStringList params() const { return m_params; }
    void setParams(const QStringList& params);
    // The value of a parameter (key without regard to case), empty when missing.
    QString param(const QString& key) const;

    // Shares a connection that somebody else opened (the host's): the component works in the
    // session the handle carries (see db::Connection::wrap). Closing the component never ends
    // it. Does not run afterConnect.
    void attach(sqlite3* handle);
    void detach();
    sqlite3* handle() const;

    // Connects by its own parameters ("SERVER NAME" = the plant database file, "USER NAME")
    // and then emits afterConnect.
    void open();
    // Closes every data set on the component first, then the connection.
    void close();
    bool connected() const { return m_connection != nullptr; }

    // What a database server holds for every new session: the embedded engine's server
    // packages. Run on a session the component opens itself, before afterConnect (tools and
    // tests set it; the host's handle already has them).
    using ServerInstaller = std::function<void(db::Connection&)>;
    static void setServerInstaller(ServerInstaller installer);

    // The session; raises when the component is not connected.
    db::Connection& connection() const;

signals:
    // Data sets that use this component connect here and close themselves.
    void closingDataSets();
    void afterConnect();

private:
    QString m_databaseName = db::kDataBase.toString();
    QStringList m_params;
    std::unique_ptr<db::Connection> m_connection; // opened by us, or the host's handle wrapped
    db::ConnectionName m_alias;
};

} // namespace vorna
