#include "integrations/HttpClient.h"

#include "LoopbackServer.h"

#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QMutex>
#include <QStringList>
#include <arpa/inet.h>
#include <chrono>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using integrations::HttpClient;
using integrations::HttpError;
using integrations::HttpRequest;
using integrations::HttpSettings;
using testing_support::LoopbackServer;
using testing_support::SelfSignedCertificate;
using Kind = HttpError::Kind;

namespace {

QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

HttpRequest requestTo(const std::string& url, const char* method = "GET") {
    HttpRequest r;
    r.url = qs(url);
    r.method = method;
    r.connectTimeoutMs = 2000;
    r.readTimeoutMs = 2000;
    return r;
}

HttpError errorOf(const HttpRequest& r) {
    try {
        HttpClient().perform(r);
    } catch (const HttpError& e) {
        return e;
    }
    ADD_FAILURE() << "no error raised";
    return HttpError(Kind::Transfer, QString());
}

// Captures what the vorna.http category writes, with debug output switched on.
class LogCapture {
public:
    LogCapture() {
        QLoggingCategory::setFilterRules(QStringLiteral("vorna.http.debug=true"));
        s_self = this;
        m_previous = qInstallMessageHandler(&LogCapture::handler);
    }
    ~LogCapture() {
        qInstallMessageHandler(m_previous);
        s_self = nullptr;
        QLoggingCategory::setFilterRules(QString());
    }
    QString text() const {
        QMutexLocker lock(&m_mutex);
        return m_lines.join(u'\n');
    }

private:
    static void handler(QtMsgType, const QMessageLogContext& ctx, const QString& msg) {
        if (s_self && ctx.category && QByteArray(ctx.category) == "vorna.http") {
            QMutexLocker lock(&s_self->m_mutex);
            s_self->m_lines << msg;
        }
    }
    static inline LogCapture* s_self = nullptr;
    QtMessageHandler m_previous = nullptr;
    mutable QMutex m_mutex;
    QStringList m_lines;
};

} // namespace

TEST(HttpClient, ReturnsStatusAndBodyAndRaisesProtocolErrorsWithTheirBody) {
    struct Case {
        int status;
        std::string body;
    };
    const std::vector<Case> cases = {
        {200, R"({"result":1,"status":"Recebimento gravado, ação concluída"})"},
        {201, "criado"},
        {204, ""},
        {400, R"({"status":"Requisição inválida: campo \"cnpj\" ausente"})"},
        {404, "Recurso não encontrado"},
        {500, "Erro interno: exceção no serviço de integração"},
        {503, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        LoopbackServer server;
        server.onAny([&](const httplib::Request&, httplib::Response& res) {
            res.status = c.status;
            res.set_content(c.body, "application/json; charset=utf-8");
        });
        server.start();
        const HttpRequest r = requestTo(server.url("/Recebimento"));

        const auto response = HttpClient().perform(r);
        EXPECT_EQ(response.status, c.status);
        EXPECT_EQ(response.text(), qs(c.body));

        if (c.status >= 200 && c.status <= 299) {
            EXPECT_EQ(HttpClient().send(r).text(), qs(c.body));
        } else {
            try {
                HttpClient().send(r);
                ADD_FAILURE() << "send accepted an error status";
            } catch (const HttpError& e) {
                EXPECT_EQ(e.kind(), Kind::Protocol);
                EXPECT_EQ(e.status(), c.status);
                EXPECT_EQ(e.bodyText(), qs(c.body));
                EXPECT_TRUE(e.message().contains(QString::number(c.status))) << e.what();
            }
        }
    }
}

TEST(HttpClient, SendsMethodHeadersUtf8BodyAndBasicAuthenticationOnTheWire) {
    LoopbackServer server;
    server.onAny(
        [](const httplib::Request&, httplib::Response& res) { res.set_content("{}", "application/json"); });
    server.start();

    const QString body = QStringLiteral(R"({"observacao":"Caminhão com 2 bois à espera; ração ok"})");
    for (const char* method : {"PUT", "POST", "DELETE", "PATCH"}) {
        SCOPED_TRACE(method);
        HttpRequest r = requestTo(server.url("/api/Recebimento"), method);
        r.setTextBody(body);
        r.setHeader("Content-Type", "application/json");
        r.setHeader("X-Planta", "Frigorífico 1");
        r.user = QStringLiteral("integracao");
        r.password = QStringLiteral("s3nh@:forte");
        EXPECT_EQ(HttpClient().send(r).status, 200);
    }
    {
        HttpRequest r = requestTo(server.url("/api/consulta"));
        EXPECT_EQ(HttpClient().send(r).status, 200);
    }

    const auto seen = server.requests();
    ASSERT_EQ(seen.size(), 5u);
    const std::vector<std::string> methods = {"PUT", "POST", "DELETE", "PATCH", "GET"};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(methods[i]);
        EXPECT_EQ(seen[i].method, methods[i]);
        EXPECT_EQ(seen[i].path, "/api/Recebimento");
        EXPECT_EQ(seen[i].body, body.toStdString());
        EXPECT_EQ(seen[i].header("Content-Type"), "application/json");
        EXPECT_EQ(seen[i].header("X-Planta"), "Frigorífico 1");
        // base64("integracao:s3nh@:forte"), sent with the first request (no 401 round trip).
        EXPECT_EQ(seen[i].header("Authorization"), "Basic aW50ZWdyYWNhbzpzM25oQDpmb3J0ZQ==");
        EXPECT_EQ(seen[i].header("Expect"), "");
    }
    EXPECT_EQ(seen[4].method, "GET");
    EXPECT_FALSE(seen[4].headers.count("Authorization")) << "no credentials asked, none sent";
}

TEST(HttpClient, RefusedConnectionUnknownHostAndBadAddressesHaveClearTexts) {
    const int port = testing_support::closedPort();
    HttpError refused = errorOf(requestTo("http://127.0.0.1:" + std::to_string(port) + "/x"));
    EXPECT_EQ(refused.kind(), Kind::Refused);
    EXPECT_EQ(
        refused.message(),
        QStringLiteral("Conexão recusada por 127.0.0.1:%1: o serviço não está no ar nessa porta.").arg(port));

    HttpError unknown = errorOf(requestTo("http://servico-quorvane.invalid:8080/x"));
    EXPECT_EQ(unknown.kind(), Kind::UnknownHost);
    EXPECT_EQ(unknown.message(),
              QStringLiteral(
                  "Servidor \"servico-quorvane.invalid\" não encontrado. Verifique o endereço do serviço."));

    HttpRequest viaProxy = requestTo("http://127.0.0.1/x");
    viaProxy.proxyHost = QStringLiteral("proxy-da-planta.invalid");
    viaProxy.proxyPort = 3128;
    HttpError unknownProxy = errorOf(viaProxy);
    EXPECT_EQ(unknownProxy.kind(), Kind::UnknownHost);
    EXPECT_TRUE(unknownProxy.message().contains(u"proxy-da-planta.invalid")) << unknownProxy.what();

    // The service named as its own proxy (the maker's service over http) is reported as the
    // service, not as a proxy the plant never configured.
    viaProxy.proxyHost = QStringLiteral("http://servico-quorvane.invalid");
    viaProxy.proxyIsService = true;
    HttpError unknownService = errorOf(viaProxy);
    EXPECT_EQ(unknownService.kind(), Kind::UnknownHost);
    EXPECT_EQ(unknownService.message(),
              QStringLiteral(
                  "Servidor \"servico-quorvane.invalid\" não encontrado. Verifique o endereço do serviço."));

    for (const char* bad : {"file:///etc/passwd", "ftp://127.0.0.1/x", "", "http://", "nada"}) {
        SCOPED_TRACE(bad);
        HttpError e = errorOf(requestTo(bad));
        EXPECT_EQ(e.kind(), Kind::InvalidUrl);
        EXPECT_TRUE(e.message().startsWith(u"Endereço de serviço inválido")) << e.what();
    }
}

TEST(HttpClient, ReadTimeOutIsASilenceNotATotal) {
    LoopbackServer server;
    server.onAny([&](const httplib::Request& req, httplib::Response& res) {
        if (req.path == "/mudo") {
            server.waitForRelease(); // never answers while the test runs
            res.set_content("tarde demais", "text/plain");
            return;
        }
        // A slow but steady answer: six pieces, 120 ms apart.
        res.set_chunked_content_provider("text/plain", [](size_t offset, httplib::DataSink& sink) {
            if (offset >= 6) {
                sink.done();
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(120));
            sink.write("x", 1);
            return true;
        });
    });
    server.start();

    HttpRequest silent = requestTo(server.url("/mudo"), "POST");
    silent.readTimeoutMs = 300;
    QElapsedTimer timer;
    timer.start();
    HttpError e = errorOf(silent);
    const qint64 waited = timer.elapsed();
    EXPECT_EQ(e.kind(), Kind::ReadTimeout);
    EXPECT_EQ(
        e.message(),
        QStringLiteral("Tempo esgotado aguardando a resposta de 127.0.0.1:%1 (300 ms).").arg(server.port()));
    EXPECT_GE(waited, 300);
    EXPECT_LT(waited, 1500) << "the time-out did not fire before the client gave up on its own";

    // 720 ms in all, never more than 120 ms without data: a 400 ms silence limit lets it in.
    HttpRequest steady = requestTo(server.url("/lento"));
    steady.readTimeoutMs = 400;
    EXPECT_EQ(HttpClient().send(steady).body, QByteArray("xxxxxx"));
    server.release();
}

TEST(HttpClient, ConnectTimeOutWhenTheListenQueueIsFull) {
    // A listener that never accepts, its queue filled: further SYNs are dropped, so the
    // connection hangs in the hand-shake as with an unreachable host.
    int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(listener, 0), 0);
    socklen_t len = sizeof addr;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
    std::vector<int> fillers;
    for (int i = 0; i < 4; ++i) {
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        ::fcntl(fd, F_SETFL, O_NONBLOCK);
        ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        fillers.push_back(fd);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));

    HttpRequest r = requestTo("http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/x");
    r.connectTimeoutMs = 300;
    HttpError e = errorOf(r);
    EXPECT_EQ(e.kind(), Kind::ConnectTimeout) << e.what();
    EXPECT_EQ(
        e.message(),
        QStringLiteral("Tempo esgotado ao conectar a 127.0.0.1:%1 (300 ms).").arg(ntohs(addr.sin_port)));

    for (int fd : fillers)
        ::close(fd);
    ::close(listener);
}

TEST(HttpClient, HttpsVerifiesTheCertificateUnlessThePlantCaIsConfigured) {
    SelfSignedCertificate cert;
    LoopbackServer server(cert);
    server.onAny(
        [](const httplib::Request&, httplib::Response& res) { res.set_content("seguro ✓", "text/plain"); });
    server.start();
    HttpSettings::setCaFile(QString());

    HttpError untrusted = errorOf(requestTo(server.url("/x")));
    EXPECT_EQ(untrusted.kind(), Kind::Tls);
    EXPECT_TRUE(untrusted.message().startsWith(
        QStringLiteral("O certificado do servidor 127.0.0.1:%1 não é confiável").arg(server.port())))
        << untrusted.what();
    EXPECT_EQ(server.requestCount(), 0u) << "nothing may reach an untrusted server";

    HttpRequest withCa = requestTo(server.url("/x"));
    withCa.caFile = cert.certFile();
    EXPECT_EQ(HttpClient().send(withCa).text(), QStringLiteral("seguro ✓"));

    // The installation's setting serves every client that does not name its own file.
    HttpSettings::setCaFile(cert.certFile());
    EXPECT_EQ(HttpClient().send(requestTo(server.url("/x"))).status, 200);

    HttpSettings::setCaFile(QStringLiteral("/nao/existe/ca-da-planta.pem"));
    HttpError badFile = errorOf(requestTo(server.url("/x")));
    EXPECT_EQ(badFile.kind(), Kind::Tls);
    EXPECT_EQ(badFile.message(), QStringLiteral("Não foi possível ler o arquivo da autoridade certificadora "
                                                "\"/nao/existe/ca-da-planta.pem\"."));
    HttpSettings::clearCaFile();
    EXPECT_EQ(server.requestCount(), 2u);
}

TEST(HttpClient, HttpsRefusesACertificateIssuedForAnotherName) {
    SelfSignedCertificate cert("DNS:outro-servidor.example");
    LoopbackServer server(cert);
    server.onAny([](const httplib::Request&, httplib::Response& res) { res.set_content("x", "text/plain"); });
    server.start();
    HttpRequest r = requestTo(server.url("/x"));
    r.caFile = cert.certFile();
    HttpError e = errorOf(r);
    EXPECT_EQ(e.kind(), Kind::Tls) << e.what();
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST(HttpClient, ProxyReceivesTheAbsoluteFormAndTheEnvironmentProxyIsIgnored) {
    LoopbackServer proxy;
    proxy.onAny(
        [](const httplib::Request&, httplib::Response& res) { res.set_content("via proxy", "text/plain"); });
    proxy.start();

    // The service name need not resolve here: the proxy does the resolving.
    HttpRequest r = requestTo("http://servico.invalid/Recebimento?dia=1", "PUT");
    r.setTextBody(QStringLiteral("{}"));
    r.proxyHost = QStringLiteral("http://127.0.0.1");
    r.proxyPort = proxy.port();
    EXPECT_EQ(HttpClient().send(r).text(), QStringLiteral("via proxy"));
    auto seen = proxy.requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "PUT");
    EXPECT_EQ(seen[0].target, "http://servico.invalid/Recebimento?dia=1");
    EXPECT_EQ(seen[0].header("Host"), "servico.invalid");

    // An inherited proxy variable must not divert the plant's calls.
    LoopbackServer direct;
    direct.onAny(
        [](const httplib::Request&, httplib::Response& res) { res.set_content("direto", "text/plain"); });
    direct.start();
    const std::string dead = "http://127.0.0.1:" + std::to_string(testing_support::closedPort());
    ::setenv("http_proxy", dead.c_str(), 1);
    ::setenv("HTTP_PROXY", dead.c_str(), 1);
    ::setenv("no_proxy", "127.0.0.1", 1);
    const auto viaEnv = HttpClient().perform(requestTo(direct.url("/x")));
    HttpRequest explicitProxy = requestTo("http://127.0.0.1:1/y");
    explicitProxy.proxyHost = QStringLiteral("127.0.0.1");
    explicitProxy.proxyPort = proxy.port();
    const auto noProxyIgnored = HttpClient().perform(explicitProxy);
    ::unsetenv("http_proxy");
    ::unsetenv("HTTP_PROXY");
    ::unsetenv("no_proxy");
    EXPECT_EQ(viaEnv.text(), QStringLiteral("direto"));
    EXPECT_EQ(noProxyIgnored.text(), QStringLiteral("via proxy"));
}

TEST(HttpClient, PasswordsAndTokensNeverReachTheLog) {
    LogCapture log;
    LoopbackServer server;
    server.onAny([](const httplib::Request&, httplib::Response& res) {
        res.status = 401;
        res.set_content("negado", "text/plain");
    });
    server.start();

    HttpRequest r = requestTo(server.url("/api?token=tok-na-url-123&dia=5"), "POST");
    r.user = QStringLiteral("integracao");
    r.password = QStringLiteral("SenhaMuitoSecreta!");
    r.setHeader("Authorization", "Bearer tok-no-cabecalho-456");
    r.setHeader("X-Api-Key", "chave-789");
    r.setTextBody(QStringLiteral("{}"));
    EXPECT_EQ(HttpClient().perform(r).status, 401);
    r.url = QStringLiteral("http://usuario:SenhaNaUrl@127.0.0.1:%1/x").arg(testing_support::closedPort());
    HttpError refused = errorOf(r);
    EXPECT_FALSE(refused.message().contains(u"SenhaNaUrl")) << refused.what();

    const QString text = log.text();
    EXPECT_TRUE(text.contains(u"POST")) << "the category logged nothing: " << text.toStdString();
    for (const char* secret :
         {"SenhaMuitoSecreta", "tok-na-url-123", "tok-no-cabecalho-456", "chave-789", "SenhaNaUrl"})
        EXPECT_FALSE(text.contains(QLatin1String(secret))) << secret << " in:\n" << text.toStdString();
    EXPECT_TRUE(text.contains(u"Bearer ***")) << text.toStdString();
}

TEST(HttpClient, AnswersOverTheSizeLimitAreRefusedWhateverTheirForm) {
    LoopbackServer server;
    const std::string big(5 * 1024 * 1024, 'x');
    server.onAny([&](const httplib::Request& req, httplib::Response& res) {
        if (req.path == "/fluxo") {
            // No Content-Length: the limit holds while the answer streams in.
            res.set_chunked_content_provider("application/json", [](size_t, httplib::DataSink& sink) {
                const std::string chunk(64 * 1024, 'y');
                for (int i = 0; i < 40; ++i)
                    if (!sink.write(chunk.data(), chunk.size())) return false;
                sink.done();
                return true;
            });
        } else if (req.path == "/exato") {
            res.set_content(std::string(1000, 'z'), "text/plain");
        } else {
            res.status = 500;
            res.set_content(big, "text/plain");
        }
    });
    server.start();

    struct Case {
        const char* path;
        qsizetype limit;
        bool refused;
    };
    const Case cases[] = {
        {"/grande", integrations::kMaxResponseBytes, true}, // an error answer is no exception
        {"/fluxo", 1024 * 1024, true},
        {"/exato", 1000, false},
        {"/exato", 999, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " " + std::to_string(c.limit));
        HttpRequest r = requestTo(server.url(c.path));
        r.maxResponseBytes = c.limit;
        if (!c.refused) {
            EXPECT_EQ(HttpClient().perform(r).body.size(), 1000);
            continue;
        }
        const HttpError e = errorOf(r);
        EXPECT_EQ(e.kind(), Kind::TooLarge);
        EXPECT_EQ(e.message(), QStringLiteral("A resposta de 127.0.0.1:%1 passou do limite de %2 KB e foi "
                                              "descartada.")
                                   .arg(server.port())
                                   .arg(c.limit / 1024));
        EXPECT_TRUE(e.body().isEmpty());
    }
}

TEST(HttpClient, CookiesGoOnlyWithTheirJar) {
    LoopbackServer server;
    server.onAny([](const httplib::Request& req, httplib::Response& res) {
        if (req.path == "/entrar") res.set_header("Set-Cookie", "sessao=abc123; Path=/");
        res.set_content("{}", "application/json");
    });
    server.start();

    integrations::HttpCookieJar jar;
    HttpRequest login = requestTo(server.url("/entrar"), "POST");
    login.cookies = &jar;
    HttpClient().perform(login);
    HttpRequest next = requestTo(server.url("/consulta"));
    next.cookies = &jar;
    HttpClient().perform(next);
    HttpClient().perform(requestTo(server.url("/sem-jarra")));
    integrations::HttpCookieJar other;
    HttpRequest otherJar = requestTo(server.url("/outra-jarra"));
    otherJar.cookies = &other;
    HttpClient().perform(otherJar);

    const auto seen = server.requests();
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].header("Cookie"), "");
    EXPECT_EQ(seen[1].header("Cookie"), "sessao=abc123");
    EXPECT_EQ(seen[2].header("Cookie"), "") << "a call without the jar carries no cookie";
    EXPECT_EQ(seen[3].header("Cookie"), "") << "each client its own cookies";
}

TEST(HttpClient, TruncatedTextSaysHowLongItWas) {
    EXPECT_EQ(integrations::truncatedText(QStringLiteral("curto"), 5), QStringLiteral("curto"));
    EXPECT_EQ(integrations::truncatedText(QStringLiteral("comprido"), 3),
              QStringLiteral("com… [truncado: 8 caracteres]"));
    EXPECT_EQ(integrations::truncatedText(QString(), 0), QString());
}
