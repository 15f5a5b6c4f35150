#include "server/LogonPackage.h"

#include "db/Logon.h"
#include "server/Users.h"

namespace server {

void registerLogon(db::Connection& conn) {
    conn.registerFunction(QString::fromLatin1(db::logon::kFunction), 2,
                          [](db::Connection& c, const std::vector<db::Value>& a) -> db::Value {
                              const QString user = a[0].toString().trimmed();
                              if (user.isEmpty() || !checkLogin(c, user, a[1].toString())) return {};
                              db::Statement s = c.prepareNative(
                                  QStringLiteral("SELECT user_id FROM all_users WHERE username = :N"));
                              s.bind(db::Params{{QStringLiteral("N"), user.toUpper()}});
                              return s.next() ? s.value(0) : db::Value();
                          });
}

} // namespace server
