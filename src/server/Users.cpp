#include "server/Users.h"

#include "server/Server.h"

#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <sqlite3.h>

namespace server {

namespace {

constexpr int kIterations = 60000;
constexpr int kSaltBytes = 16;

QByteArray pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations) {
    // One block is enough: the derived key is as long as the hash.
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, password);
    mac.addData(salt);
    mac.addData(QByteArray("\x00\x00\x00\x01", 4));
    QByteArray u = mac.result();
    QByteArray out = u;
    for (int i = 1; i < iterations; ++i) {
        mac.reset();
        mac.addData(u);
        u = mac.result();
        for (qsizetype b = 0; b < out.size(); ++b)
            out[b] = char(out[b] ^ u[b]);
    }
    return out;
}

bool constantTimeEquals(const QByteArray& a, const QByteArray& b) {
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

QString normalizedName(const QString& name) {
    const QString n = name.trimmed().toUpper();
    if (n.isEmpty()) throw db::ValidationError(QStringLiteral("Informe o nome do usuário."));
    return n;
}

// A new user's name as the server takes it (an unquoted database user name): up to 30
// characters (the username column), a letter first, then letters, digits, _, $ or #.
QString validNewName(const QString& name) {
    const QString n = normalizedName(name);
    if (n.size() > kUserNameLength)
        throw db::ValidationError(
            QStringLiteral("O nome do usuário tem no máximo %1 caracteres (informado: %2).")
                .arg(kUserNameLength)
                .arg(n.size()));
    static const QRegularExpression valid(QStringLiteral("^[A-Z][A-Z0-9_$#]*$"));
    if (!valid.match(n).hasMatch())
        throw db::ValidationError(
            QStringLiteral("Nome de usuário inválido: %1. Use uma letra no início e depois só "
                           "letras sem acento, números e os sinais _ $ #, sem espaços.")
                .arg(n));
    return n;
}

} // namespace

QString hashPassword(const QString& password) {
    QByteArray salt(kSaltBytes, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()), kSaltBytes / 4);
    const QByteArray hash = pbkdf2Sha256(password.toUtf8(), salt, kIterations);
    return QStringLiteral("pbkdf2-sha256$%1$%2$%3")
        .arg(kIterations)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(hash.toBase64()));
}

bool verifyPassword(const QString& password, const QString& stored) {
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts[0] != u"pbkdf2-sha256") return false;
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    if (!ok || iterations < 1 || iterations > 10'000'000) return false;
    const QByteArray salt = QByteArray::fromBase64(parts[2].toLatin1());
    const QByteArray expected = QByteArray::fromBase64(parts[3].toLatin1());
    return constantTimeEquals(pbkdf2Sha256(password.toUtf8(), salt, iterations), expected);
}

bool userExists(db::Connection& conn, const QString& name) {
    db::Statement s =
        conn.prepareNative(QStringLiteral("SELECT 1 FROM \"vorna.usuario\" WHERE username = :N"));
    s.bind(db::Params{{QStringLiteral("N"), name.trimmed().toUpper()}});
    return s.next();
}

int64_t addUser(db::Connection& conn, const QString& name, const QString& password, bool supervisor) {
    const QString n = validNewName(name);
    const auto exists = [&n] {
        return db::ValidationError(QStringLiteral("O usuário %1 já existe.").arg(n));
    };
    // The slow hash first, outside the write lock.
    const db::Value hash = password.isEmpty() ? db::Value() : db::Value(hashPassword(password));
    // The check and the insert in one write transaction: a second program adding the same name
    // waits for this one and then finds the user.
    db::Transaction tx(conn);
    if (userExists(conn, n)) throw exists();
    const int64_t id = conn.nextValue(QStringLiteral("vorna.sq_usuario"));
    db::Statement s =
        conn.prepareNative(QStringLiteral("INSERT INTO \"vorna.usuario\"(user_id, username, senha_hash, "
                                          "supervisor, created) VALUES (:I, :N, :H, :S, :D)"));
    s.bind(db::Params{{QStringLiteral("I"), db::Value(id)},
                      {QStringLiteral("N"), n},
                      {QStringLiteral("H"), hash},
                      {QStringLiteral("S"), supervisor ? 1 : 0},
                      {QStringLiteral("D"), db::Value::dateTime(conn.serverNow())}});
    try {
        s.execute();
    } catch (const db::DatabaseError& e) {
        // The unique name: whatever way the same name got there first, the user hears it plainly.
        if (e.code() == SQLITE_CONSTRAINT_UNIQUE) throw exists();
        throw;
    }
    tx.commit();
    return id;
}

void setPassword(db::Connection& conn, const QString& name, const QString& password) {
    const QString n = normalizedName(name);
    if (password.isEmpty()) throw db::ValidationError(QStringLiteral("A senha não pode ser vazia."));
    db::Statement s = conn.prepareNative(
        QStringLiteral("UPDATE \"vorna.usuario\" SET senha_hash = :H WHERE username = :N"));
    s.bind(db::Params{{QStringLiteral("H"), hashPassword(password)}, {QStringLiteral("N"), n}});
    if (s.execute() == 0) throw db::ValidationError(QStringLiteral("O usuário %1 não existe.").arg(n));
}

bool checkLogin(db::Connection& conn, const QString& name, const QString& password) {
    db::Statement s =
        conn.prepareNative(QStringLiteral("SELECT senha_hash FROM \"vorna.usuario\" WHERE username = :N"));
    s.bind(db::Params{{QStringLiteral("N"), name.trimmed().toUpper()}});
    if (!s.next()) {
        // Spend the same time as for a known user, so that the answer does not tell which
        // names exist.
        verifyPassword(password,
                       QStringLiteral("pbkdf2-sha256$%1$AAAAAAAAAAAAAAAAAAAAAA==$").arg(kIterations));
        return false;
    }
    const db::Value stored = s.value(0);
    if (stored.isNull()) return false;
    return verifyPassword(password, stored.toString());
}

void grantCompany(db::Connection& conn, const QString& name, int64_t codigoEmpresa) {
    db::Statement s =
        conn.prepareNative(QStringLiteral("INSERT INTO \"vorna.usuario_empresa\"(username, codigo_empresa) "
                                          "VALUES (:N, :E) ON CONFLICT DO NOTHING"));
    s.bind(db::Params{{QStringLiteral("N"), normalizedName(name)},
                      {QStringLiteral("E"), db::Value(codigoEmpresa)}});
    s.execute();
}

std::unique_ptr<db::Connection> logIn(const QString& plantPath, const QString& name,
                                      const QString& password) {
    db::Connection::Options o;
    o.create = false;
    o.user = name.trimmed().toUpper();
    auto c = db::Connection::open(plantPath, o);
    if (!checkLogin(*c, name, password))
        throw db::DatabaseError(QStringLiteral("ORA-01017: nome do usuário/senha inválido; logon negado"),
                                1017);
    InstallOptions io;
    io.createOrUpgrade = false;
    install(*c, io);
    return c;
}

} // namespace server
