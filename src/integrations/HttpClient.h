#pragma once

#include "db/Errors.h"

#include <QByteArray>
#include <QList>
#include <QLoggingCategory>
#include <QPair>
#include <QString>

Q_DECLARE_LOGGING_CATEGORY(lcHttp)

namespace integrations {

using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

// The largest answer a service client takes: a bigger one is cut off and refused, so that a
// service gone wrong cannot fill the workstation's memory or the log.
inline constexpr qsizetype kMaxResponseBytes = 4 * 1024 * 1024;
// What of an answer goes into a log row, and into an error text a user reads.
inline constexpr qsizetype kMaxLoggedChars = 64 * 1024;
inline constexpr qsizetype kMaxErrorTextChars = 2000;

// `text` cut to `maxChars` characters, saying so at the end.
QString truncatedText(const QString& text, qsizetype maxChars);

// Cookies kept between the calls of one client (libcurl's cookie engine, shared by the
// requests that name the jar). Used by one thread at a time; the cookies go with the jar.
class HttpCookieJar {
public:
    HttpCookieJar();
    ~HttpCookieJar();
    HttpCookieJar(const HttpCookieJar&) = delete;
    HttpCookieJar& operator=(const HttpCookieJar&) = delete;
    void* handle() const { return m_share; }

private:
    void* m_share = nullptr;
};

// One request of a service client. The client sends exactly what is here: no proxy or CA
// taken from the environment, no redirects followed, cookies only through a jar.
struct HttpRequest {
    QByteArray method = QByteArrayLiteral("GET");
    QString url;
    HttpHeaders headers;
    QByteArray body; // sent as is; text bodies are UTF-8 (setTextBody)

    // Basic authentication, sent with the first request when `user` is not empty.
    QString user;
    QString password;

    // An HTTP proxy ("host", "http://host"); port 0 leaves the proxy's own default.
    QString proxyHost;
    int proxyPort = 0;
    // The proxy is the service itself (it takes absolute-form requests on its own port):
    // failures name it as the service's address.
    bool proxyIsService = false;

    // Connect: name resolution, TCP and TLS hand-shake. Read: the longest silence while
    // waiting for (or receiving) the answer once connected.
    int connectTimeoutMs = 30000;
    int readTimeoutMs = 60000;

    // A CA certificate file trusted in addition to the system's; empty takes the
    // installation's setting (HttpSettings::caFile).
    QString caFile;

    // An answer body larger than this is refused (HttpError of kind TooLarge).
    qsizetype maxResponseBytes = kMaxResponseBytes;

    // Cookies of earlier calls go with this request, and those it gets are kept there.
    HttpCookieJar* cookies = nullptr;

    // Replaces a header of that name (case-insensitive) or adds it.
    void setHeader(const QByteArray& name, const QByteArray& value);
    void setTextBody(const QString& text) { body = text.toUtf8(); }
};

struct HttpResponse {
    int status = 0;
    QByteArray body;
    HttpHeaders headers; // of the final answer only

    QByteArray header(const QByteArray& name) const;
    QString text() const { return QString::fromUtf8(body); }
    bool success() const { return status >= 200 && status <= 299; }
};

// A failed call. The message is the Portuguese text shown to the user; it never carries the
// password or a token of the request.
class HttpError : public db::Error {
public:
    enum class Kind {
        Refused,       // nobody listens on the port
        UnknownHost,   // the name (of the service or of the proxy) does not resolve
        ConnectFailed, // network unreachable and the like
        ConnectTimeout,
        ReadTimeout,
        Tls, // certificate not trusted, hand-shake failure, CA file unreadable
        InvalidUrl,
        Protocol, // the service answered with an error status: see status() and body()
        TooLarge, // the answer passed the request's size limit
        Transfer, // connection dropped, garbled answer, anything else
    };

    HttpError(Kind kind, QString message, int status = 0, QByteArray body = {})
        : db::Error(std::move(message)), m_kind(kind), m_status(status), m_body(std::move(body)) {}

    Kind kind() const noexcept { return m_kind; }
    int status() const noexcept { return m_status; }
    const QByteArray& body() const noexcept { return m_body; }
    QString bodyText() const { return QString::fromUtf8(m_body); }

private:
    Kind m_kind;
    int m_status;
    QByteArray m_body;
};

// Installation settings of the HTTP clients. The CA file comes, in this order, from
// setCaFile() (the host or a test), the environment variable VORNA_CA_FILE, or the key
// "http/caFile" of the user's "Vorna/vornapec" ini settings.
class HttpSettings {
public:
    static QString caFile();
    static void setCaFile(const QString& path);
    static void clearCaFile(); // back to environment and settings file
};

// The synchronous HTTP(S) client all service clients use. Holds no connection between
// calls: each call opens, uses and closes its own. Certificates are always verified; only
// http and https are spoken.
class HttpClient {
public:
    // Sends the request and returns whatever status the service answered. Raises HttpError
    // when no answer came (refused, unknown host, time-out, TLS, transfer failure).
    HttpResponse perform(const HttpRequest& request) const;
    // As perform(), and raises HttpError of kind Protocol, with the status and the body of
    // the answer, when the status is not 2xx.
    HttpResponse send(const HttpRequest& request) const;
};

// The text of a request for the log: the URL without user information and with secret
// query values masked, and the headers with credentials masked.
QString describeForLog(const HttpRequest& request);
QString maskedUrl(const QString& url);
QByteArray maskedHeaderValue(const QByteArray& name, const QByteArray& value);

} // namespace integrations
