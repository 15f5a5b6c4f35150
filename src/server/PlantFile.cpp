#include "server/PlantFile.h"

#include "server/Schema.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace server {

namespace {

void requireVersion(db::Connection& conn, int expected, const QString& notOurs) {
    const int found = schemaVersion(conn);
    if (found == 0) throw db::DatabaseError(notOurs.arg(conn.path()));
    if (found > expected)
        throw SchemaVersionError(
            QStringLiteral("O banco de dados %1 foi criado por uma versão mais nova do programa (esquema %2; "
                           "este programa conhece até o %3).")
                .arg(conn.path())
                .arg(found)
                .arg(expected),
            found, expected);
    if (found < expected)
        throw SchemaVersionError(QStringLiteral("O banco de dados %1 está no esquema %2; este programa usa o "
                                                "esquema %3 e só o atualiza quando pedido.")
                                     .arg(conn.path())
                                     .arg(found)
                                     .arg(expected),
                                 found, expected);
}

} // namespace

int newFileMode() {
    const QString group = qEnvironmentVariable("VORNA_ARQUIVOS_GRUPO").trimmed();
    return group == u"1" ? 0640 : 0600;
}

bool createPrivateFile(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    const mode_t mode = mode_t(newFileMode());
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0) {
        if (errno == EEXIST) return false;
        throw db::DatabaseError(QStringLiteral("Não foi possível criar o arquivo %1: %2")
                                    .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    }
    // The process's umask may have taken bits away; the file gets exactly these.
    const int rc = ::fchmod(fd, mode);
    const int saved = errno;
    ::close(fd);
    if (rc != 0) {
        ::unlink(name.constData());
        throw db::DatabaseError(QStringLiteral("Não foi possível dar as permissões ao arquivo %1: %2")
                                    .arg(path, QString::fromLocal8Bit(std::strerror(saved))));
    }
    return true;
}

std::unique_ptr<db::Connection> openOrCreate(const QString& path, const db::Connection::Options& options) {
    createPrivateFile(path);
    db::Connection::Options o = options;
    o.create = false;
    return db::Connection::open(path, o);
}

void requireCurrentSchema(db::Connection& plant) {
    requireVersion(plant, kSchemaVersion, QStringLiteral("O arquivo %1 não é um banco de dados da planta."));
}

void requireCurrentIntegrationSchema(db::Connection& integration) {
    requireVersion(integration, kIntegrationSchemaVersion,
                   QStringLiteral("O arquivo %1 não é um arquivo de integração da planta."));
}

} // namespace server
