#pragma once

// A plant file with the server installed (the log procedures of the traceability clients
// among its packages), the alias "Data_Base" pointing at it, and a loopback service whose
// answers the test scripts per path.

#include "LoopbackServer.h"
#include "db/Connection.h"
#include "db/ConnectionRegistry.h"
#include "integrations/HttpClient.h"
#include "server/Server.h"
#include "support/TempPlant.h"

#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace traceability_test {

using Json = nlohmann::ordered_json;

inline QString qs(const std::string& s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}
inline std::string ss(const QString& s) {
    return s.toUtf8().toStdString();
}

// What the loopback service answers, per path: queued answers first (one each), then the
// path's standing answer, else 404. An answer may also park the request (no answer until
// the test ends).
struct Answer {
    int status = 200;
    std::string body;
    bool park = false;
};

class ScriptedService {
public:
    explicit ScriptedService(bool tls) {
        if (tls) {
            m_cert = std::make_unique<testing_support::SelfSignedCertificate>();
            m_server = std::make_unique<testing_support::LoopbackServer>(*m_cert);
            integrations::HttpSettings::setCaFile(m_cert->certFile());
        } else {
            m_server = std::make_unique<testing_support::LoopbackServer>();
        }
        m_server->onAny([this](const httplib::Request& req, httplib::Response& res) {
            const Answer a = next(req.path);
            if (a.park) {
                m_server->waitForRelease();
                return;
            }
            res.status = a.status;
            if (const std::string c = cookieFor(req.path); !c.empty()) res.set_header("Set-Cookie", c);
            res.set_content(a.body, "application/json; charset=utf-8");
        });
        m_server->start();
    }
    ~ScriptedService() {
        m_server->stop();
        integrations::HttpSettings::clearCaFile();
    }

    void answer(const std::string& path, Answer a) {
        std::lock_guard lock(m_mutex);
        m_fixed[path] = std::move(a);
    }
    void answer(const std::string& path, int status, const std::string& body) {
        answer(path, Answer{status, body});
    }
    // Every answer of the path carries this Set-Cookie header.
    void setCookie(const std::string& path, const std::string& cookie) {
        std::lock_guard lock(m_mutex);
        m_cookies[path] = cookie;
    }
    void queue(const std::string& path, Answer a) {
        std::lock_guard lock(m_mutex);
        m_queued[path].push_back(std::move(a));
    }

    std::string url(const std::string& path = "") const { return m_server->url(path); }
    std::vector<testing_support::SeenRequest> requests() const { return m_server->requests(); }
    std::vector<testing_support::SeenRequest> requestsTo(const std::string& path) const {
        std::vector<testing_support::SeenRequest> r;
        for (auto& q : m_server->requests())
            if (q.path == path) r.push_back(q);
        return r;
    }

private:
    std::string cookieFor(const std::string& path) {
        std::lock_guard lock(m_mutex);
        const auto c = m_cookies.find(path);
        return c == m_cookies.end() ? std::string() : c->second;
    }
    Answer next(const std::string& path) {
        std::lock_guard lock(m_mutex);
        auto q = m_queued.find(path);
        if (q != m_queued.end() && !q->second.empty()) {
            Answer a = q->second.front();
            q->second.pop_front();
            return a;
        }
        auto f = m_fixed.find(path);
        if (f != m_fixed.end()) return f->second;
        return Answer{404, R"({"message":"caminho desconhecido"})"};
    }

    std::unique_ptr<testing_support::SelfSignedCertificate> m_cert;
    std::unique_ptr<testing_support::LoopbackServer> m_server;
    std::mutex m_mutex;
    std::map<std::string, std::deque<Answer>> m_queued;
    std::map<std::string, Answer> m_fixed;
    std::map<std::string, std::string> m_cookies;
};

// One row of the integration log, as the tests read it back.
struct LogRow {
    QString recurso;
    QString timestamp;
    QString identificador;
    QString chave;
    QString situacao;
    QString jsonEnvio;
    QString jsonRetorno;
    QString mensagemRetorno;
};

class PlantFixture : public vorna::test::TempPlant {
protected:
    void SetUp() override {
        TempPlant::SetUp();
        if (HasFatalFailure()) return;
        m_dataBase = db::ConnectionName(db::kDataBase.toString(), m_conn.get());
    }
    void TearDown() override {
        m_dataBase = db::ConnectionName();
        TempPlant::TearDown();
    }

    db::Connection& registry() { return server::integrationWriter(*m_conn); }

    void addApi(int id, const QString& nome, const QString& url, const QString& usuario, const QString& senha,
                const QString& dominio = {}, std::optional<int> principal = std::nullopt) {
        db::Statement s = registry().prepareNative(QStringLiteral(
            "INSERT INTO \"vorna_mat.integracao_api\"(id_integracao_api, nome, url, usuario, senha, dominio, "
            "id_integracao_api_principal) VALUES (:ID, :NOME, :URL, :USR, :SENHA, :DOM, :PRINC)"));
        s.bind(db::Params{{QStringLiteral("ID"), id},
                          {QStringLiteral("NOME"), nome},
                          {QStringLiteral("URL"), url},
                          {QStringLiteral("USR"), usuario},
                          {QStringLiteral("SENHA"), senha},
                          {QStringLiteral("DOM"), dominio},
                          {QStringLiteral("PRINC"), principal ? db::Value(*principal) : db::Value()}});
        s.execute();
    }
    void addResource(int id, int idApi, const QString& nome, const QString& endereco) {
        db::Statement s = registry().prepareNative(
            QStringLiteral("INSERT INTO \"vorna_mat.integracao_recurso\"(id_integracao_recurso, "
                           "id_integracao_api, nome_recurso, "
                           "stored_procedure) VALUES (:ID, :API, :NOME, :SP)"));
        s.bind(db::Params{{QStringLiteral("ID"), id},
                          {QStringLiteral("API"), idApi},
                          {QStringLiteral("NOME"), nome},
                          {QStringLiteral("SP"), endereco}});
        s.execute();
    }
    void addCompany(int codigo, const QString& cgc) {
        db::Statement s = m_conn->prepareNative(
            QStringLiteral("INSERT INTO \"vorna_fis.empresa\"(codigo_empresa, razao_social, cgc) VALUES (:C, "
                           "'Frigorífico Teste', :CGC)"));
        s.bind(db::Params{{QStringLiteral("C"), codigo}, {QStringLiteral("CGC"), cgc}});
        s.execute();
    }

    std::vector<LogRow> logRows() {
        std::vector<LogRow> rows;
        db::Statement s = m_conn->prepareNative(
            QStringLiteral("SELECT id_integracao_recurso, timestamp_log, identificador, chave, situacao, "
                           "json_envio, json_retorno, "
                           "mensagem_retorno FROM \"vorna_mat.integracao_log\" ORDER BY id_integracao_log"));
        while (s.next())
            rows.push_back({s.value(0).toString(), s.value(1).toString(), s.value(2).toString(),
                            s.value(3).toString(), s.value(4).toString(), s.value(5).toString(),
                            s.value(6).toString(), s.value(7).toString()});
        return rows;
    }
    void clearLog() { registry().executeNative(QStringLiteral("DELETE FROM \"vorna_mat.integracao_log\"")); }

    db::ConnectionName m_dataBase;
};

} // namespace traceability_test
