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
};

size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    t->response.body.append(data, qsizetype(size * count));
    t->lastActivity = SteadyClock::now();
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

struct CurlEasy {
    CURL* h = curl_easy_init();
    curl_slist* headers = nullptr;
    ~CurlEasy() {
        curl_slist_free_all(headers);
        if (h) curl_easy_cleanup(h);
    }
};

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

void setString(CURL* h, CURLoption option, const QByteArray& value) {
    curl_easy_setopt(h, option, value.constData());
}

} // namespace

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

HttpResponse HttpClient::perform(const HttpRequest& r) const {
    globalInit();
    using K = HttpError::Kind;

    const QUrl url(r.url);
    if (!url.isValid() || url.host().isEmpty() || (url.scheme() != u"http" && url.scheme() != u"https"))
        throw HttpError(K::InvalidUrl,
                        QStringLiteral("Endereço de serviço inválido: \"%1\".").arg(maskedUrl(r.url)));

    CurlEasy easy;
    CurlMulti multi;
    if (!easy.h || !multi.m) throw HttpError(K::Transfer, QStringLiteral("Falha ao iniciar o cliente HTTP."));
    CURL* h = easy.h;
    Transfer t;
    char errorText[CURL_ERROR_SIZE] = {0};

    const QByteArray urlBytes = r.url.toUtf8();
    setString(h, CURLOPT_URL, urlBytes);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    // A URL read from the plant's configuration may only ever reach a web service.
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(h, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);

    // Method and body. POSTFIELDS carries any body; the verb is then named explicitly.
    const QByteArray method = r.method.toUpper();
    if (method == "GET" && r.body.isEmpty()) {
        curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    } else if (method == "HEAD") {
        curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
    } else {
        const bool sendsBody = !r.body.isEmpty() || method == "POST" || method == "PUT" || method == "PATCH";
        if (sendsBody) {
            curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(r.body.size()));
            curl_easy_setopt(h, CURLOPT_POSTFIELDS, r.body.constData());
        }
        if (method != "POST") setString(h, CURLOPT_CUSTOMREQUEST, method);
    }

    // Headers: the caller's, plus an empty Expect so that a large body is not held back
    // waiting for a "100 Continue" that some services never send.
    bool hasContentType = false;
    for (const auto& [n, v] : r.headers) {
        if (n.compare("content-type", Qt::CaseInsensitive) == 0) hasContentType = true;
        easy.headers = curl_slist_append(easy.headers, (n + ": " + v).constData());
    }
    if (!hasContentType && !r.body.isEmpty())
        easy.headers = curl_slist_append(easy.headers, "Content-Type: application/octet-stream");
    easy.headers = curl_slist_append(easy.headers, "Expect:");
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, easy.headers);

    const QByteArray user = r.user.toUtf8();
    const QByteArray password = r.password.toUtf8();
    if (!r.user.isEmpty()) {
        curl_easy_setopt(h, CURLOPT_HTTPAUTH, long(CURLAUTH_BASIC));
        setString(h, CURLOPT_USERNAME, user);
        setString(h, CURLOPT_PASSWORD, password);
    }

    // The proxy is what the request says, never the environment's.
    const QByteArray proxy = r.proxyHost.toUtf8();
    setString(h, CURLOPT_PROXY, proxy);
    if (!r.proxyHost.isEmpty()) {
        curl_easy_setopt(h, CURLOPT_NOPROXY, "");
        if (r.proxyPort > 0) curl_easy_setopt(h, CURLOPT_PROXYPORT, long(r.proxyPort));
    }

    // Certificates are always verified, name included.
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    const QString caFile = r.caFile.isEmpty() ? HttpSettings::caFile() : r.caFile;
    if (!caFile.isEmpty()) {
        t.caFile = QFile::encodeName(caFile);
        curl_easy_setopt(h, CURLOPT_SSL_CTX_FUNCTION, onSslContext);
        curl_easy_setopt(h, CURLOPT_SSL_CTX_DATA, &t);
    }

    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, long(std::max(1, r.connectTimeoutMs)));
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &t);
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);

    qCDebug(lcHttp).noquote() << describeForLog(r) << "body" << r.body.size() << "bytes";
    QElapsedTimer elapsed;
    elapsed.start();

    // The read time-out is a silence measured by ourselves: libcurl's low-speed limit counts
    // in whole seconds and its total time-out would also cut a slow but steady answer. The
    // multi interface lets us wake up exactly when the silence runs out.
    const auto start = SteadyClock::now();
    t.lastActivity = start;
    const auto readTimeout = std::chrono::milliseconds(std::max(1, r.readTimeoutMs));
    curl_multi_add_handle(multi.m, h);
    multi.attached = h;
    bool readTimedOut = false;
    bool connected = false;
    for (;;) {
        int running = 0;
        if (curl_multi_perform(multi.m, &running) != CURLM_OK)
            throw HttpError(K::Transfer, QStringLiteral("Falha interna do cliente HTTP."));
        curl_off_t ready = 0;
        curl_easy_getinfo(h, CURLINFO_PRETRANSFER_TIME_T, &ready);
        connected = ready > 0;
        if (!running) break;
        int waitMs = 100; // while connecting libcurl keeps its own time-out
        if (connected) {
            const auto reference = std::max(start + std::chrono::microseconds(ready), t.lastActivity);
            const auto deadline = reference + readTimeout;
            const auto now = SteadyClock::now();
            if (now >= deadline) {
                readTimedOut = true;
                break;
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count() + 1;
            waitMs = int(std::clamp<long long>(left, 1, 1000));
        }
        curl_multi_poll(multi.m, nullptr, 0, waitMs, nullptr);
    }

    if (readTimedOut) {
        qCWarning(lcHttp).noquote() << maskedUrl(r.url) << "read time-out after" << elapsed.elapsed() << "ms";
        throw errorFor(CURLE_OPERATION_TIMEDOUT, nullptr, 0, true, r);
    }

    CURLcode code = CURLE_OK;
    int pending = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi.m, &pending))
        if (msg->msg == CURLMSG_DONE && msg->easy_handle == h) code = msg->data.result;

    if (code != CURLE_OK) {
        long osErrno = 0;
        curl_easy_getinfo(h, CURLINFO_OS_ERRNO, &osErrno);
        HttpError e = errorFor(code, errorText, osErrno, connected, r);
        qCWarning(lcHttp).noquote() << maskedUrl(r.url) << "failed after" << elapsed.elapsed()
                                    << "ms:" << e.message();
        throw e;
    }

    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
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
