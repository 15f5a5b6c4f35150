#include "integrations/HttpClient.h"

#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QSettings>
#include <QUrl>
#include <QUrlQuery>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <curl/curl.h>
#include <mutex>
#include <openssl/ssl.h>
#include <openssl/x509.h>

// Requests are traced at debug level, failures at warning level.
Q_LOGGING_CATEGORY(lcHttp, "vorna.http", QtInfoMsg)

namespace integrations {

namespace {

using SteadyClock = std::chrono::steady_clock;

QMutex g_settingsMutex;
bool g_caFileSet = false;
QString g_caFile;

void globalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool isSecretName(const QByteArray& name) {
    const QByteArray n = name.toLower();
    return n == "authorization" || n == "proxy-authorization" || n == "cookie" || n == "set-cookie" ||
           n.contains("token") || n.contains("secret") || n.contains("password") || n.contains("senha") ||
           n.contains("api-key") || n.contains("apikey");
}

// Per-transfer state reached from libcurl's callbacks.
struct Transfer {
    HttpResponse response;
    SteadyClock::time_point lastActivity;
    curl_off_t uploaded = 0;
    QByteArray caFile;
    qsizetype maxBytes = kMaxResponseBytes;
    bool tooLarge = false;
};

size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const qsizetype n = qsizetype(size * count);
    t->lastActivity = SteadyClock::now();
    if (t->response.body.size() + n > t->maxBytes) {
        // Anything but the full count stops the transfer; the bytes read so far go.
        t->tooLarge = true;
        t->response.body.clear();
        return 0;
    }
    t->response.body.append(data, n);
    return size * count;
}

size_t onHeader(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    t->lastActivity = SteadyClock::now();
    const QByteArray line = QByteArray(data, qsizetype(size * count)).trimmed();
    // A status line starts the headers of a new answer (after "100 Continue" or a proxy's
    // CONNECT reply): only the final answer's headers are kept.
    if (line.startsWith("HTTP/")) {
        t->response.headers.clear();
    } else if (const qsizetype colon = line.indexOf(':'); colon > 0) {
        t->response.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
    return size * count;
}

int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t uploaded) {
    auto* t = static_cast<Transfer*>(user);
    if (uploaded != t->uploaded) {
        t->uploaded = uploaded;
        t->lastActivity = SteadyClock::now();
    }
    return 0;
}

// The plant's CA is trusted on top of the system store, so that one setting serves the
// plant's own services and the public ones alike.
CURLcode onSslContext(CURL*, void* sslContext, void* user) {
    auto* t = static_cast<Transfer*>(user);
    X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(sslContext));
    if (!store || X509_STORE_load_file(store, t->caFile.constData()) != 1) return CURLE_SSL_CACERT_BADFILE;
    return CURLE_OK;
}

// An easy handle whose every option is checked: an option refused by the libcurl at hand
// (one that restricts the protocols, say) must stop the call, not be silently dropped.
struct CurlEasy {
    CURL* h = curl_easy_init();
    curl_slist* headers = nullptr;
    CurlEasy() = default;
    CurlEasy(const CurlEasy&) = delete;
    CurlEasy& operator=(const CurlEasy&) = delete;
    ~CurlEasy() {
        curl_slist_free_all(headers);
        if (h) curl_easy_cleanup(h);
    }
    template <class T> void set(CURLoption option, T value, const char* name) {
        const CURLcode code = curl_easy_setopt(h, option, value);
        if (code != CURLE_OK)
            throw HttpError(HttpError::Kind::Transfer,
                            QStringLiteral("O cliente HTTP não aceitou a opção %1: %2")
                                .arg(QLatin1String(name), QString::fromUtf8(curl_easy_strerror(code))));
    }
};

// The option's own name goes into the error text.
#define VORNA_CURL_SET(easy, option, value) (easy).set(option, value, #option)

struct CurlMulti {
    CURLM* m = curl_multi_init();
    CURL* attached = nullptr;
    ~CurlMulti() {
        if (attached) curl_multi_remove_handle(m, attached);
        curl_multi_cleanup(m);
    }
};

// host:port of where the connection goes, for the error texts (never the user information).
QString endpointOf(const HttpRequest& r) {
    if (!r.proxyHost.isEmpty()) {
        QUrl p = QUrl::fromUserInput(r.proxyHost);
        const QString host = p.host().isEmpty() ? r.proxyHost : p.host();
        const int port = r.proxyPort > 0 ? r.proxyPort : (p.port() > 0 ? p.port() : 1080);
        return QStringLiteral("%1:%2").arg(host).arg(port);
    }
    const QUrl u(r.url);
    const int port = u.port(u.scheme() == u"https" ? 443 : 80);
    return QStringLiteral("%1:%2").arg(u.host()).arg(port);
}

QString hostOf(const HttpRequest& r) {
    if (!r.proxyHost.isEmpty()) {
        QUrl p = QUrl::fromUserInput(r.proxyHost);
        return p.host().isEmpty() ? r.proxyHost : p.host();
    }
    return QUrl(r.url).host();
}

HttpError errorFor(CURLcode code, const char* detail, long osErrno, bool connected, const HttpRequest& r) {
    using K = HttpError::Kind;
    const QString where = endpointOf(r);
    const QString why = QString::fromUtf8(detail && *detail ? detail : curl_easy_strerror(code));
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
        return {K::UnknownHost,
                QStringLiteral("Servidor \"%1\" não encontrado. Verifique o endereço do serviço.")
                    .arg(hostOf(r))};
    case CURLE_COULDNT_RESOLVE_PROXY:
        if (r.proxyIsService)
            return {K::UnknownHost,
                    QStringLiteral("Servidor \"%1\" não encontrado. Verifique o endereço do serviço.")
                        .arg(hostOf(r))};
        return {K::UnknownHost,
                QStringLiteral("Servidor proxy \"%1\" não encontrado. Verifique o endereço do proxy.")
                    .arg(hostOf(r))};
    case CURLE_COULDNT_CONNECT:
        if (osErrno == ECONNREFUSED)
            return {
                K::Refused,
                QStringLiteral("Conexão recusada por %1: o serviço não está no ar nessa porta.").arg(where)};
        return {K::ConnectFailed, QStringLiteral("Não foi possível conectar a %1: %2").arg(where, why)};
    case CURLE_OPERATION_TIMEDOUT:
        if (!connected)
            return {K::ConnectTimeout, QStringLiteral("Tempo esgotado ao conectar a %1 (%2 ms).")
                                           .arg(where)
                                           .arg(r.connectTimeoutMs)};
        return {K::ReadTimeout, QStringLiteral("Tempo esgotado aguardando a resposta de %1 (%2 ms).")
                                    .arg(where)
                                    .arg(r.readTimeoutMs)};
    case CURLE_PEER_FAILED_VERIFICATION:
        return {K::Tls,
                QStringLiteral("O certificado do servidor %1 não é confiável (%2). Se o serviço usa um "
                               "certificado da própria planta, configure o arquivo da autoridade "
                               "certificadora da planta.")
                    .arg(where, why)};
    case CURLE_SSL_CACERT_BADFILE:
        return {K::Tls, QStringLiteral("Não foi possível ler o arquivo da autoridade certificadora \"%1\".")
                            .arg(r.caFile.isEmpty() ? HttpSettings::caFile() : r.caFile)};
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_CRL_BADFILE:
        return {K::Tls, QStringLiteral("Falha na conexão segura com %1: %2").arg(where, why)};
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
        return {K::InvalidUrl, QStringLiteral("Endereço de serviço inválido: \"%1\".").arg(maskedUrl(r.url))};
    default:
        return {K::Transfer, QStringLiteral("Falha na comunicação com %1: %2").arg(where, why)};
    }
}

} // namespace

QString truncatedText(const QString& text, qsizetype maxChars) {
    if (text.size() <= maxChars) return text;
    return text.left(maxChars) + QStringLiteral("… [truncado: %1 caracteres]").arg(text.size());
}

HttpCookieJar::HttpCookieJar() {
    globalInit();
    CURLSH* share = curl_share_init();
    if (!share || curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE) != CURLSHE_OK) {
        if (share) curl_share_cleanup(share);
        throw HttpError(HttpError::Kind::Transfer,
                        QStringLiteral("Falha ao iniciar os cookies do cliente HTTP."));
    }
    m_share = share;
}

HttpCookieJar::~HttpCookieJar() {
    curl_share_cleanup(static_cast<CURLSH*>(m_share));
}

void HttpRequest::setHeader(const QByteArray& name, const QByteArray& value) {
    for (auto& [n, v] : headers) {
        if (n.compare(name, Qt::CaseInsensitive) == 0) {
            v = value;
            return;
        }
    }
    headers.append({name, value});
}

QByteArray HttpResponse::header(const QByteArray& name) const {
    for (const auto& [n, v] : headers)
        if (n.compare(name, Qt::CaseInsensitive) == 0) return v;
    return {};
}

QString HttpSettings::caFile() {
    {
        QMutexLocker lock(&g_settingsMutex);
        if (g_caFileSet) return g_caFile;
    }
    const QString env = qEnvironmentVariable("VORNA_CA_FILE");
    if (!env.isEmpty()) return env;
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Vorna"),
                       QStringLiteral("vornapec"));
    return settings.value(QStringLiteral("http/caFile")).toString();
}

void HttpSettings::setCaFile(const QString& path) {
    QMutexLocker lock(&g_settingsMutex);
    g_caFileSet = true;
    g_caFile = path;
}

void HttpSettings::clearCaFile() {
    QMutexLocker lock(&g_settingsMutex);
    g_caFileSet = false;
    g_caFile.clear();
}

QString maskedUrl(const QString& url) {
    QUrl u(url);
    if (!u.isValid()) return QStringLiteral("(endereço inválido)");
    u.setUserInfo(QString());
    if (u.hasQuery()) {
        QUrlQuery q(u);
        auto items = q.queryItems(QUrl::FullyEncoded);
        for (auto& [k, v] : items)
            if (isSecretName(k.toUtf8()) || k.compare(u"key", Qt::CaseInsensitive) == 0)
                v = QStringLiteral("***");
        q.setQueryItems(items);
        u.setQuery(q);
    }
    return u.toString();
}

QByteArray maskedHeaderValue(const QByteArray& name, const QByteArray& value) {
    if (!isSecretName(name)) return value;
    // Keep the scheme ("Basic", "Bearer") so the log still tells which one went out.
    const qsizetype space = value.indexOf(' ');
    return space > 0 && name.toLower().endsWith("authorization") ? value.left(space) + " ***"
                                                                 : QByteArray("***");
}

QString describeForLog(const HttpRequest& r) {
    QString text = QStringLiteral("%1 %2").arg(QString::fromLatin1(r.method), maskedUrl(r.url));
    if (!r.proxyHost.isEmpty()) text += QStringLiteral(" via proxy %1:%2").arg(r.proxyHost).arg(r.proxyPort);
    if (!r.user.isEmpty()) text += QStringLiteral(" user=%1 password=***").arg(r.user);
    for (const auto& [n, v] : r.headers)
        text += QStringLiteral(" [%1: %2]")
                    .arg(QString::fromLatin1(n), QString::fromUtf8(maskedHeaderValue(n, v)));
    return text;
}

namespace {

// Method and body. POSTFIELDS carries any body; the verb is then named explicitly.
void configureMethod(CurlEasy& easy, const HttpRequest& r, const QByteArray& method) {
    if (method == "GET" && r.body.isEmpty()) {
        VORNA_CURL_SET(easy, CURLOPT_HTTPGET, 1L);
    } else if (method == "HEAD") {
        VORNA_CURL_SET(easy, CURLOPT_NOBODY, 1L);
    } else {
        const bool sendsBody = !r.body.isEmpty() || method == "POST" || method == "PUT" || method == "PATCH";
        if (sendsBody) {
            VORNA_CURL_SET(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(r.body.size()));
            VORNA_CURL_SET(easy, CURLOPT_POSTFIELDS, r.body.constData());
        }
        if (method != "POST") VORNA_CURL_SET(easy, CURLOPT_CUSTOMREQUEST, method.constData());
    }
}

// The caller's headers, plus an empty Expect so that a large body is not held back waiting
// for a "100 Continue" that some services never send.
void configureHeaders(CurlEasy& easy, const HttpRequest& r) {
    bool hasContentType = false;
    for (const auto& [n, v] : r.headers) {
        if (n.compare("content-type", Qt::CaseInsensitive) == 0) hasContentType = true;
        easy.headers = curl_slist_append(easy.headers, (n + ": " + v).constData());
    }
    if (!hasContentType && !r.body.isEmpty())
        easy.headers = curl_slist_append(easy.headers, "Content-Type: application/octet-stream");
    easy.headers = curl_slist_append(easy.headers, "Expect:");
    VORNA_CURL_SET(easy, CURLOPT_HTTPHEADER, easy.headers);
}

// Texts handed to libcurl must live until the transfer ends: they are kept here.
struct RequestTexts {
    QByteArray url;
    QByteArray method;
    QByteArray user;
    QByteArray password;
    QByteArray proxy;
};

void configureAuthentication(CurlEasy& easy, const HttpRequest& r, const RequestTexts& texts) {
    if (r.user.isEmpty()) return;
    VORNA_CURL_SET(easy, CURLOPT_HTTPAUTH, long(CURLAUTH_BASIC));
    VORNA_CURL_SET(easy, CURLOPT_USERNAME, texts.user.constData());
    VORNA_CURL_SET(easy, CURLOPT_PASSWORD, texts.password.constData());
}

// The proxy is what the request says, never the environment's (an empty one turns the
// environment's off).
void configureProxy(CurlEasy& easy, const HttpRequest& r, const RequestTexts& texts) {
    VORNA_CURL_SET(easy, CURLOPT_PROXY, texts.proxy.constData());
    if (r.proxyHost.isEmpty()) return;
    VORNA_CURL_SET(easy, CURLOPT_NOPROXY, "");
    if (r.proxyPort > 0) VORNA_CURL_SET(easy, CURLOPT_PROXYPORT, long(r.proxyPort));
}

// Certificates are always verified, name included; the plant's CA file is trusted on top.
void configureTls(CurlEasy& easy, const HttpRequest& r, Transfer& t) {
    VORNA_CURL_SET(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    VORNA_CURL_SET(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    const QString caFile = r.caFile.isEmpty() ? HttpSettings::caFile() : r.caFile;
    if (caFile.isEmpty()) return;
    t.caFile = QFile::encodeName(caFile);
    VORNA_CURL_SET(easy, CURLOPT_SSL_CTX_FUNCTION, onSslContext);
    VORNA_CURL_SET(easy, CURLOPT_SSL_CTX_DATA, static_cast<void*>(&t));
}

void configureTransfer(CurlEasy& easy, const HttpRequest& r, Transfer& t) {
    VORNA_CURL_SET(easy, CURLOPT_CONNECTTIMEOUT_MS, long(std::max(1, r.connectTimeoutMs)));
    VORNA_CURL_SET(easy, CURLOPT_WRITEFUNCTION, onBody);
    VORNA_CURL_SET(easy, CURLOPT_WRITEDATA, static_cast<void*>(&t));
    VORNA_CURL_SET(easy, CURLOPT_HEADERFUNCTION, onHeader);
    VORNA_CURL_SET(easy, CURLOPT_HEADERDATA, static_cast<void*>(&t));
    VORNA_CURL_SET(easy, CURLOPT_XFERINFOFUNCTION, onProgress);
    VORNA_CURL_SET(easy, CURLOPT_XFERINFODATA, static_cast<void*>(&t));
    VORNA_CURL_SET(easy, CURLOPT_NOPROGRESS, 0L);
    if (r.cookies) {
        // An empty cookie file turns the engine on without reading any file.
        VORNA_CURL_SET(easy, CURLOPT_SHARE, static_cast<CURLSH*>(r.cookies->handle()));
        VORNA_CURL_SET(easy, CURLOPT_COOKIEFILE, "");
    }
    t.maxBytes = std::max<qsizetype>(0, r.maxResponseBytes);
}

void configure(CurlEasy& easy, const HttpRequest& r, const RequestTexts& texts, Transfer& t,
               char* errorText) {
    VORNA_CURL_SET(easy, CURLOPT_URL, texts.url.constData());
    VORNA_CURL_SET(easy, CURLOPT_ERRORBUFFER, errorText);
    VORNA_CURL_SET(easy, CURLOPT_NOSIGNAL, 1L);
    // A URL read from the plant's configuration may only ever reach a web service.
    VORNA_CURL_SET(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    VORNA_CURL_SET(easy, CURLOPT_FOLLOWLOCATION, 0L);
    VORNA_CURL_SET(easy, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
    configureMethod(easy, r, texts.method);
    configureHeaders(easy, r);
    configureAuthentication(easy, r, texts);
    configureProxy(easy, r, texts);
    configureTls(easy, r, t);
    configureTransfer(easy, r, t);
}

struct Outcome {
    CURLcode code = CURLE_OK;
    bool connected = false;
    bool readTimedOut = false;
};

// Runs the transfer. The read time-out is a silence measured by ourselves: libcurl's
// low-speed limit counts in whole seconds and its total time-out would also cut a slow but
// steady answer. The multi interface lets us wake up exactly when the silence runs out.
Outcome run(CURL* h, const HttpRequest& r, Transfer& t) {
    CurlMulti multi;
    if (!multi.m)
        throw HttpError(HttpError::Kind::Transfer, QStringLiteral("Falha ao iniciar o cliente HTTP."));
    Outcome o;
    const auto start = SteadyClock::now();
    t.lastActivity = start;
    const auto readTimeout = std::chrono::milliseconds(std::max(1, r.readTimeoutMs));
    if (curl_multi_add_handle(multi.m, h) != CURLM_OK)
        throw HttpError(HttpError::Kind::Transfer, QStringLiteral("Falha interna do cliente HTTP."));
    multi.attached = h;
    for (;;) {
        int running = 0;
        if (curl_multi_perform(multi.m, &running) != CURLM_OK)
            throw HttpError(HttpError::Kind::Transfer, QStringLiteral("Falha interna do cliente HTTP."));
        curl_off_t ready = 0;
        curl_easy_getinfo(h, CURLINFO_PRETRANSFER_TIME_T, &ready);
        o.connected = ready > 0;
        if (!running) break;
        int waitMs = 100; // while connecting libcurl keeps its own time-out
        if (o.connected) {
            const auto reference = std::max(start + std::chrono::microseconds(ready), t.lastActivity);
            const auto deadline = reference + readTimeout;
            const auto now = SteadyClock::now();
            if (now >= deadline) {
                o.readTimedOut = true;
                return o;
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count() + 1;
            waitMs = int(std::clamp<long long>(left, 1, 1000));
        }
        curl_multi_poll(multi.m, nullptr, 0, waitMs, nullptr);
    }
    int pending = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi.m, &pending))
        if (msg->msg == CURLMSG_DONE && msg->easy_handle == h) o.code = msg->data.result;
    return o;
}

} // namespace

HttpResponse HttpClient::perform(const HttpRequest& r) const {
    globalInit();
    const QUrl url(r.url);
    if (!url.isValid() || url.host().isEmpty() || (url.scheme() != u"http" && url.scheme() != u"https"))
        throw HttpError(HttpError::Kind::InvalidUrl,
                        QStringLiteral("Endereço de serviço inválido: \"%1\".").arg(maskedUrl(r.url)));

    CurlEasy easy;
    if (!easy.h)
        throw HttpError(HttpError::Kind::Transfer, QStringLiteral("Falha ao iniciar o cliente HTTP."));
    Transfer t;
    char errorText[CURL_ERROR_SIZE] = {0};
    const RequestTexts texts{r.url.toUtf8(), r.method.toUpper(), r.user.toUtf8(), r.password.toUtf8(),
                             r.proxyHost.toUtf8()};
    configure(easy, r, texts, t, errorText);

    qCDebug(lcHttp).noquote() << describeForLog(r) << "body" << r.body.size() << "bytes";
    QElapsedTimer elapsed;
    elapsed.start();
    const Outcome o = run(easy.h, r, t);

    if (o.readTimedOut) {
        qCWarning(lcHttp).noquote() << maskedUrl(r.url) << "read time-out after" << elapsed.elapsed() << "ms";
        throw errorFor(CURLE_OPERATION_TIMEDOUT, nullptr, 0, true, r);
    }
    if (t.tooLarge) {
        qCWarning(lcHttp).noquote() << maskedUrl(r.url) << "answer over" << t.maxBytes << "bytes refused";
        throw HttpError(HttpError::Kind::TooLarge,
                        QStringLiteral("A resposta de %1 passou do limite de %2 KB e foi descartada.")
                            .arg(endpointOf(r))
                            .arg(t.maxBytes / 1024));
    }
    if (o.code != CURLE_OK) {
        long osErrno = 0;
        curl_easy_getinfo(easy.h, CURLINFO_OS_ERRNO, &osErrno);
        HttpError e = errorFor(o.code, errorText, osErrno, o.connected, r);
        qCWarning(lcHttp).noquote() << maskedUrl(r.url) << "failed after" << elapsed.elapsed()
                                    << "ms:" << e.message();
        throw e;
    }

    long status = 0;
    curl_easy_getinfo(easy.h, CURLINFO_RESPONSE_CODE, &status);
    t.response.status = int(status);
    qCDebug(lcHttp).noquote() << maskedUrl(r.url) << "->" << status << "in" << elapsed.elapsed() << "ms,"
                              << t.response.body.size() << "bytes";
    return std::move(t.response);
}
HttpResponse HttpClient::send(const HttpRequest& request) const {
    HttpResponse response = perform(request);
    if (!response.success()) {
        throw HttpError(HttpError::Kind::Protocol,
                        QStringLiteral("O serviço %1 respondeu com o erro HTTP %2.")
                            .arg(maskedUrl(request.url))
                            .arg(response.status),
                        response.status, response.body);
    }
    return response;
}

} // namespace integrations
