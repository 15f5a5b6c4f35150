#include "db/OracleTranslator.h"

namespace db {

OracleTranslator::OracleTranslator(FunctionLookup isFunction) : m_isFunction(std::move(isFunction)) {}

std::shared_ptr<const Translation> OracleTranslator::translate(const QString& oracleSql) {
    auto it = m_cache.constFind(oracleSql);
    if (it != m_cache.constEnd()) return it.value();
    auto t = std::make_shared<const Translation>(translateUncached(oracleSql));
    m_cache.insert(oracleSql, t);
    return t;
}

Translation OracleTranslator::translateUncached(const QString& oracleSql) const {
    Translation t;
    t.sql = oracleSql;
    const QString head = oracleSql.trimmed().left(6).toUpper();
    t.kind = head.startsWith(u"SELECT") || head.startsWith(u"WITH") ? Translation::Kind::Query : Translation::Kind::Dml;
    return t;
}

} // namespace db
