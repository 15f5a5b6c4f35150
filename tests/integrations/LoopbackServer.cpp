#include "LoopbackServer.h"

#include <QFile>
#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace testing_support {

namespace {

void check(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string("certificate: ") + what);
}

void addExtension(X509* cert, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    check(ext != nullptr, "extension");
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

} // namespace

SelfSignedCertificate::SelfSignedCertificate(const char* names) {
    check(m_dir.isValid(), "temporary folder");
    EVP_PKEY* key = EVP_EC_gen("P-256");
    check(key != nullptr, "key");
    X509* cert = X509_new();
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 20261215);
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 7 * 24 * 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("Frigorifico de Teste"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"),
                               -1, -1, 0);
    X509_set_issuer_name(cert, name);
    addExtension(cert, NID_basic_constraints, "critical,CA:TRUE");
    addExtension(cert, NID_subject_alt_name, names);
    addExtension(cert, NID_subject_key_identifier, "hash");
    check(X509_sign(cert, key, EVP_sha256()) > 0, "sign");

    m_certFile = m_dir.filePath(QStringLiteral("servico.crt"));
    m_keyFile = m_dir.filePath(QStringLiteral("servico.key"));
    FILE* f = fopen(QFile::encodeName(m_certFile).constData(), "w");
    check(f && PEM_write_X509(f, cert) == 1, "write certificate");
    fclose(f);
    f = fopen(QFile::encodeName(m_keyFile).constData(), "w");
    check(f && PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr) == 1, "write key");
    fclose(f);
    X509_free(cert);
    EVP_PKEY_free(key);
}

LoopbackServer::LoopbackServer() : m_server(std::make_unique<httplib::Server>()) {}

LoopbackServer::LoopbackServer(const SelfSignedCertificate& cert)
    : m_server(std::make_unique<httplib::SSLServer>(QFile::encodeName(cert.certFile()).constData(),
                                                    QFile::encodeName(cert.keyFile()).constData())),
      m_tls(true) {
    if (!m_server->is_valid()) throw std::runtime_error("SSL server not valid");
}

LoopbackServer::~LoopbackServer() {
    stop();
}

void LoopbackServer::onAny(Handler handler) {
    m_handler = std::move(handler);
}

void LoopbackServer::record(const httplib::Request& req) {
    SeenRequest seen{req.method, req.target, req.path, req.body, req.headers};
    std::lock_guard lock(m_mutex);
    m_requests.push_back(std::move(seen));
}

void LoopbackServer::start() {
    auto dispatch = [this](const httplib::Request& req, httplib::Response& res) {
        record(req);
        if (m_handler) m_handler(req, res);
    };
    const char* any = R"(.*)";
    m_server->Get(any, dispatch);
    m_server->Post(any, dispatch);
    m_server->Put(any, dispatch);
    m_server->Patch(any, dispatch);
    m_server->Delete(any, dispatch);
    m_server->Options(any, dispatch);
    m_server->set_read_timeout(5, 0);
    m_port = m_server->bind_to_any_port("127.0.0.1");
    if (m_port <= 0) throw std::runtime_error("could not bind a loopback port");
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    // The socket already listens; connections made before the accept loop runs just wait.
    for (int i = 0; i < 200 && !m_server->is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

void LoopbackServer::stop() {
    release();
    if (m_thread.joinable()) {
        m_server->stop();
        m_thread.join();
    }
}

std::string LoopbackServer::url(const std::string& path) const {
    return std::string(m_tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(m_port) + path;
}

std::vector<SeenRequest> LoopbackServer::requests() const {
    std::lock_guard lock(m_mutex);
    return m_requests;
}

size_t LoopbackServer::requestCount() const {
    std::lock_guard lock(m_mutex);
    return m_requests.size();
}

void LoopbackServer::waitForRelease() {
    std::unique_lock lock(m_mutex);
    m_released.wait(lock, [this] { return m_releaseFlag; });
}

void LoopbackServer::release() {
    {
        std::lock_guard lock(m_mutex);
        m_releaseFlag = true;
    }
    m_released.notify_all();
}

int closedPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
}

} // namespace testing_support
