#pragma once

// The maker's integration service and the receipt webhook of the demo registry, both served by
// one loopback server whose answers the test sets; the registry's addresses are moved to it.

#include "LoopbackServer.h"
#include "db/Connection.h"
#include "server/Server.h"

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace receiving::test {

class ClosingServices {
public:
    struct Reply {
        int status = 200;
        std::string body;
        int delayMs = 0;
    };

    ClosingServices() { start(m_http); }
    explicit ClosingServices(const testing_support::SelfSignedCertificate& cert)
        : m_https(std::make_unique<testing_support::LoopbackServer>(cert)) {
        start(*m_https);
    }
    ~ClosingServices() { server().stop(); }

    static Reply makerOk() { return {200, R"({"result":1,"status":"Recebimento integrado"})", 0}; }
    static Reply webhookOk() { return {200, R"({"status":"OK","message":"Recebido"})", 0}; }

    void maker(Reply r) {
        std::lock_guard lock(m_mutex);
        m_maker = std::move(r);
    }
    void webhook(Reply r) {
        std::lock_guard lock(m_mutex);
        m_webhook = std::move(r);
    }

    testing_support::LoopbackServer& server() { return m_https ? *m_https : m_http; }
    int port() { return server().port(); }

    // The registry of the plant's session: QUORVANEAPI and QuorvaneWebhooks at this server,
    // their resource paths as the demo wrote them.
    void pointRegistryAt(db::Connection& session, bool https = false) {
        db::Connection& w = server::integrationWriter(session);
        const QString scheme = https ? QStringLiteral("https") : QStringLiteral("http");
        w.executeNative(QStringLiteral("UPDATE \"vorna_mat.integracao_api\" SET url = '%1://127.0.0.1:%2' "
                                       "WHERE id_integracao_api = 1")
                            .arg(scheme)
                            .arg(port()));
        w.executeNative(
            QStringLiteral("UPDATE \"vorna_mat.integracao_api\" SET url = '%1://127.0.0.1:%2/webhooks' "
                           "WHERE id_integracao_api = 2")
                .arg(scheme)
                .arg(port()));
    }

    // What reached the service, as "METHOD path" (the maker's requests come in absolute form
    // through its host taken as proxy).
    std::vector<std::string> calls() {
        std::vector<std::string> out;
        for (const auto& r : server().requests())
            out.push_back(r.method + " " + pathOf(r.path));
        return out;
    }
    std::vector<testing_support::SeenRequest> requests() { return server().requests(); }

    static std::string pathOf(const std::string& path) {
        const std::string origin = "http://127.0.0.1";
        return path.rfind(origin, 0) == 0 ? path.substr(origin.size()) : path;
    }

private:
    void start(testing_support::LoopbackServer& s) {
        m_maker = makerOk();
        m_webhook = webhookOk();
        s.onAny([this](const httplib::Request& req, httplib::Response& res) {
            Reply r;
            {
                std::lock_guard lock(m_mutex);
                r = pathOf(req.path).rfind("/webhooks", 0) == 0 ? m_webhook : m_maker;
            }
            if (r.delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(r.delayMs));
            res.status = r.status;
            res.set_content(r.body, "application/json");
        });
        s.start();
    }

    // The answers outlive the servers' threads.
    std::mutex m_mutex;
    Reply m_maker;
    Reply m_webhook;
    testing_support::LoopbackServer m_http;
    std::unique_ptr<testing_support::LoopbackServer> m_https;
};

} // namespace receiving::test
