#include "integrations/DatabaseAliases.h"

#include <QMutex>

namespace integrations {

namespace {

QMutex gMutex;
DatabaseAliasResolver& resolverSlot() {
    static DatabaseAliasResolver r;
    return r;
}

} // namespace

DatabaseAliasResolver setDatabaseAliasResolver(DatabaseAliasResolver resolver) {
    QMutexLocker lock(&gMutex);
    DatabaseAliasResolver previous = std::move(resolverSlot());
    resolverSlot() = std::move(resolver);
    return previous;
}

db::Connection& connectionForAlias(const QString& alias) {
    DatabaseAliasResolver resolver;
    {
        QMutexLocker lock(&gMutex);
        resolver = resolverSlot();
    }
    db::Connection* c = resolver ? resolver(alias) : nullptr;
    if (!c)
        throw db::DatabaseError(
            QStringLiteral("O banco de dados \"%1\" não está disponível para a integração.").arg(alias));
    return *c;
}

} // namespace integrations
