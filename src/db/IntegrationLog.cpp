#include "db/IntegrationLog.h"

#include "db/Errors.h"

#include <QMutex>

namespace db::integration_log {

namespace {

QMutex g_mutex;

AutonomousSessionFactory& factory() {
    static AutonomousSessionFactory f;
    return f;
}

} // namespace

void setAutonomousSessionFactory(AutonomousSessionFactory f) {
    QMutexLocker lock(&g_mutex);
    factory() = std::move(f);
}

std::unique_ptr<Connection> openAutonomousSession(Connection& session) {
    AutonomousSessionFactory f;
    {
        QMutexLocker lock(&g_mutex);
        f = factory();
    }
    if (!f)
        throw DatabaseError(QStringLiteral("O servidor da planta não está instalado nesta sessão: o log de "
                                           "integração não tem uma sessão própria para ser gravado."));
    std::unique_ptr<Connection> c = f(session);
    c->setUser(session.user());
    return c;
}

} // namespace db::integration_log
