#pragma once

// A day at the plant as the clerk and the planner live it: a fresh demo plant, the module
// started by the host stand-in through the library's own entry points, the real windows
// offscreen with scripted dialogs answering, the virtual scale program on a pseudo-terminal,
// and one loopback HTTP server playing the maker's service, the webhook, EcoTrace and
// NicePlanet.

#include "../weighing/TestSupport.h"
#include "LoopbackServer.h"
#include "frame/Guard.h"
#include "frame/Module.h"
#include "host/HostWindow.h"
#include "server/Native.h"
#include "support/TempPlant.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QTest>
#include <deque>
#include <functional>
#include <map>
#include <mutex>

namespace e2e {

using vorna::Dialogs;
using Modal = vorna::Dialogs::ModalResult;

// Where each service's calls arrive (absolute-form targets reduced to their path).
inline std::string pathOf(const std::string& target) {
    std::string p = target;
    if (p.rfind("http", 0) == 0) {
        const size_t slash = p.find('/', p.find("//") + 2);
        p = slash == std::string::npos ? "/" : p.substr(slash);
    }
    return p.substr(0, p.find('?'));
}

// The four outside services on one loopback server, answering per path as they answer.
class PlantServices {
public:
    struct Reply {
        int status = 200;
        std::string body;
    };
    static constexpr const char* kMakerReceipt = "/api/recebimento";
    static constexpr const char* kMakerSchedule = "/api/escala-abate";
    static constexpr const char* kWebhook = "/webhooks/recebimento-animais";
    static constexpr const char* kEcoAuth = "/Ecotrace/Autenticacao";
    static constexpr const char* kEcoSchedule = "/escala-abate";

    PlantServices() {
        reply(kMakerReceipt, {200, R"({"result":1,"status":"Recebimento integrado"})"});
        reply(kMakerSchedule, {200, R"({"result":1,"status":"Escala recebida"})"});
        reply(kWebhook, {200, R"({"status":"OK","message":"Recebido"})"});
        reply(kEcoAuth, {200, R"({"token":"tok-eco"})"});
        reply(kEcoSchedule, {200, R"({"msg":"Recebido com sucesso","success":true})"});
        reply("/api/autenticacao", {200, R"({"X-Token":"np-tok-1"})"});
        reply("/api/solicitacao",
              {200, R"({"error":false,"status":"Solicitação registrada","status_solicitacao":"0",)"
                    R"("insert_id":9876,"data_solicitacao":"2026-01-30 09:15:00"})"});
        m_server.onAny([this](const httplib::Request& req, httplib::Response& res) {
            Reply r{404, R"({"message":"caminho desconhecido"})"};
            {
                std::lock_guard lock(m_mutex);
                if (const auto it = m_replies.find(pathOf(req.target)); it != m_replies.end()) r = it->second;
            }
            res.status = r.status;
            res.set_content(r.body, "application/json; charset=utf-8");
        });
        m_server.start();
    }
    ~PlantServices() { m_server.stop(); }

    void reply(const std::string& path, Reply r) {
        std::lock_guard lock(m_mutex);
        m_replies[path] = std::move(r);
    }
    QString base() const { return QString::fromStdString(m_server.url("")); }
    std::vector<std::string> calls() const {
        std::vector<std::string> out;
        for (const auto& r : m_server.requests())
            out.push_back(r.method + " " + pathOf(r.target));
        return out;
    }
    std::vector<testing_support::SeenRequest> to(const std::string& path) const {
        std::vector<testing_support::SeenRequest> out;
        for (const auto& r : m_server.requests())
            if (pathOf(r.target) == path) out.push_back(r);
        return out;
    }

    // The plant's registry moved here: every service at this server, the webhook under
    // /webhooks, absolute resource addresses keeping their path.
    void pointRegistryAt(db::Connection& session) const {
        db::Connection& w = server::integrationWriter(session);
        db::Statement api = w.prepareNative(QStringLiteral(
            "UPDATE \"vorna_mat.integracao_api\" SET url = CASE WHEN id_integracao_api = 2 THEN :U || "
            "'/webhooks' ELSE :U END"));
        api.bind(db::Params{{QStringLiteral("U"), base()}});
        api.execute();
        db::Statement res = w.prepareNative(
            QStringLiteral("UPDATE \"vorna_mat.integracao_recurso\" SET stored_procedure = :U || "
                           "substr(substr(stored_procedure, instr(stored_procedure, '//') + 2), "
                           "instr(substr(stored_procedure, instr(stored_procedure, '//') + 2), '/')) "
                           "WHERE stored_procedure LIKE 'http%'"));
        res.bind(db::Params{{QStringLiteral("U"), base()}});
        res.execute();
    }

private:
    std::mutex m_mutex;
    std::map<std::string, Reply> m_replies;
    testing_support::LoopbackServer m_server;
};

// The virtual scale program serving the generic indicator on a pseudo-terminal, under a link
// that stays the same when it is started again (an indicator switched off and on).
class VirtualScale {
public:
    explicit VirtualScale(QString link) : m_link(std::move(link)) {}
    ~VirtualScale() { unplug(); }

    // Starts serving `script` (the simulator's steps); false when it did not come up.
    bool plug(const QString& script) {
        unplug();
        m_process.start(QStringLiteral(VORNA_SCALE_SIM),
                        {QStringLiteral("serve"), QStringLiteral("--serial"), QStringLiteral("--link"),
                         m_link, QStringLiteral("--interval"), QStringLiteral("20"),
                         QStringLiteral("--script"), script});
        return m_process.waitForStarted(5000) && m_process.waitForReadyRead(5000) &&
               m_process.readLine().trimmed() == m_link.toLocal8Bit();
    }
    // The cable pulled: the simulator stops and its pseudo-terminal goes.
    void unplug() {
        if (m_process.state() == QProcess::NotRunning) return;
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    const QString& link() const { return m_link; }

private:
    QString m_link;
    QProcess m_process;
};

// The plant file, the module started by the host stand-in, the services and the scale.
class PlantDay : public vorna::test::TempPlant {
protected:
    PlantDay() : TempPlant({.demo = true}) { vorna::test::ensureApplication(); }

    void SetUp() override;
    void TearDown() override;

    // The module's window the host opened last ("recebimento" or "escala").
    QWidget* openFromHostMenu(const QString& which);

    // What the next modal window does, in the order the windows are shown.
    void onModal(std::function<void(QWidget*)> script, Modal result = Modal::Ok) {
        dialogs->onModal([script = std::move(script), result](QWidget* w) {
            script(w);
            return result;
        });
    }
    template <class W> static W& as(QWidget* w) {
        auto* typed = qobject_cast<W*>(w);
        EXPECT_NE(typed, nullptr) << (w ? w->metaObject()->className() : "nada");
        if (!typed) throw std::runtime_error("janela inesperada");
        return *typed;
    }
    static void click(QWidget* window, const char* action) {
        auto* a = window->findChild<QAction*>(QString::fromLatin1(action));
        ASSERT_NE(a, nullptr) << action;
        a->trigger();
        QApplication::processEvents();
    }
    // Replaces what an editor holds by what the user types.
    static void type(QLineEdit* editor, const QString& text);
    // The user types into an editor and leaves it (its exit step runs).
    static void leave(QLineEdit* editor, const QString& text);

    db::Value scalar(const QString& sqliteSql) { return server::nativeScalar(*m_conn, sqliteSql); }
    db::QueryResult rows(const QString& sqliteSql) { return server::nativeQuery(*m_conn, sqliteSql); }
    QStringList messageTexts();
    // Every message and window shown so far, for a failure's report.
    QString shownSoFar();

    // The station's scale: the generic indicator on COM1, which the work folder's port table
    // maps to the virtual scale's link.
    void stationOnVirtualScale();
    // The module's work folder, and its port table: COM1 the virtual scale, LPT1 the ticket
    // printer (a file standing for the device).
    QString workFolder() const;
    void mapPorts();
    QString ticketPrinter() const { return QDir(m_dir.path()).filePath(QStringLiteral("lp0")); }

    // From now on, the n-th statement that writes (on the session the module shares with the
    // host) kills this process with SIGKILL before it runs, as a power cut would; 0: off. With
    // `of`, only writes whose text names it count (a table: "vorna_pec.lote_abate_pesagem").
    // A trigger's statements count as writes of the statement that fired them.
    void killAtWrite(int n, const QByteArray& of = {});
    static int writesSeen();

    // With VORNA_TOUR_DIR set, a picture of the window as the user sees it now, for the
    // documentation's tour (NAME.png); nothing otherwise.
    static void snap(QWidget* window, const char* name);

    // vorna-db run as the plant's IT staff runs it; returns its exit code and output.
    int dbTool(const QStringList& args, QString* out = nullptr);

    std::unique_ptr<PlantServices> services;
    std::unique_ptr<VirtualScale> scale;
    std::vector<QString> errors;

private:
    vorna::host::LoadedModule m_module;
    std::unique_ptr<vorna::host::HostWindow> m_host;
    vorna::UnhandledExceptionHandler m_previousHandler;
    QByteArray m_savedTmp;
};

} // namespace e2e
