#pragma once

#include "db/Connection.h"
#include "frame/ModuleExports.h"

#include <QMainWindow>
#include <memory>

class QLabel;

namespace vorna::host {

// The loaded module: its handle and its four entry points.
struct LoadedModule {
    void* handle = nullptr;
    VornaDBSyncFn DBSync = nullptr;
    VornaShowWindowFn Ex_F_RecebimentoGado = nullptr;
    VornaShowWindowFn Ex_F_AlteraEscalaAbate = nullptr;
    VornaLibExitFn LibExit = nullptr;

    // Loads the library and resolves the exports; raises with the loader's message.
    static LoadedModule load(const QString& path);
    // LibExit (once), then unload.
    void release();
    bool exited = false;
};

// Where the module lies: beside the host, or in the build's lib folder.
QString findModule(const QString& hostDir);
// Where the plant database tool lies, to build the demo plant.
QString findDbTool(const QString& hostDir);

struct Session {
    QString file;
    QString user;
    QString password; // from the environment only
    int language = 1;
    int company = 1;
};

// The text for the user of a failure: a database message goes through the server's
// translation (vorna.pkg_erro.mensagem_erro on `conn` when it answers, the same translation
// directly otherwise), as the module's error window does.
QString readableMessage(db::Connection* conn, const std::exception& e);

// Writes the hand-over rows of the host to vorna.vorna_session, replacing older ones.
void writeHandOver(db::Connection& conn, const Session& session);

// The host's log-in makes the user's company current on its session before the module gets
// it: the module never sets the company on a session it is handed (its DEFAULT COMPANY
// serves only when it connects by itself), and its windows read the session's company.
void enterCompany(db::Connection& conn, int company);

// The host stand-in: opens the plant database, hands the session to the module and offers
// the module's two windows in its menu.
class HostWindow : public QMainWindow {
    Q_OBJECT
public:
    HostWindow(db::Connection& conn, LoadedModule& module, Session session);

    // Opens one of the module's windows ("recebimento" or "escala") with the rights of its
    // menu entry set in the session.
    void openWindow(const QString& which, bool modal);

private:
    db::Connection& m_conn;
    LoadedModule& m_module;
    Session m_session;
    QLabel* m_status = nullptr;
};

} // namespace vorna::host
