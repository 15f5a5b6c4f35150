#pragma once

// Loopback HTTP and HTTPS servers for the service clients' tests: a real server on
// 127.0.0.1, an ephemeral port, run in a thread; and a self-signed certificate made at run
// time (no key ever stored in the repository).

#include <QString>
#include <QTemporaryDir>
#include <atomic>
#include <condition_variable>
#include <httplib.h>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

// A self-signed certificate for 127.0.0.1 and localhost, written as PEM files into a
// temporary folder that disappears with the object.
class SelfSignedCertificate {
public:
    // `names`: the subject alternative names, in OpenSSL's notation.
    explicit SelfSignedCertificate(const char* names = "IP:127.0.0.1,DNS:localhost");
    QString certFile() const { return m_certFile; }
    QString keyFile() const { return m_keyFile; }

private:
    QTemporaryDir m_dir;
    QString m_certFile;
    QString m_keyFile;
};

// What the server saw of one request.
struct SeenRequest {
    std::string method;
    std::string target; // as on the request line (absolute form when sent to a proxy)
    std::string path;
    std::string body;
    httplib::Headers headers;
    std::string header(const std::string& name) const {
        auto it = headers.find(name);
        return it == headers.end() ? std::string() : it->second;
    }
};

class LoopbackServer {
public:
    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

    // Plain HTTP.
    LoopbackServer();
    // HTTPS with the given certificate.
    explicit LoopbackServer(const SelfSignedCertificate& cert);
    ~LoopbackServer();

    // Every method and path goes to `handler` (installed before start()).
    void onAny(Handler handler);
    void start();
    void stop();

    int port() const { return m_port; }
    std::string url(const std::string& path = "/") const;

    std::vector<SeenRequest> requests() const;
    size_t requestCount() const;

    // A handler may park here until the test ends (a server that does not answer).
    void waitForRelease();
    void release();

private:
    void record(const httplib::Request& req);

    std::unique_ptr<httplib::Server> m_server;
    bool m_tls = false;
    int m_port = 0;
    std::thread m_thread;
    Handler m_handler;
    mutable std::mutex m_mutex;
    std::vector<SeenRequest> m_requests;
    std::condition_variable m_released;
    bool m_releaseFlag = false;
};

// A port on 127.0.0.1 where nobody listens.
int closedPort();

} // namespace testing_support
