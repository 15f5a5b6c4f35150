#include "db/Logon.h"

namespace db::logon {

Value check(Connection& session, const QString& user, const QString& password) {
    Statement s = [&] {
        try {
            return session.prepareNative(QStringLiteral("SELECT %1(:U, :P)").arg(QLatin1String(kFunction)));
        } catch (const DatabaseError&) {
            throw DatabaseError(QStringLiteral("O servidor da planta não atende logon nesta sessão."));
        }
    }();
    s.bind(Params{{QStringLiteral("U"), user}, {QStringLiteral("P"), password}});
    return s.next() ? s.value(0) : Value();
}

} // namespace db::logon
