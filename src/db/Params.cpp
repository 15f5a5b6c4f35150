#include "db/Params.h"

namespace db {

QString Params::normalize(const QString& name) {
    QString n = name;
    if (n.startsWith(QLatin1Char(':')) || n.startsWith(QLatin1Char('?')) || n.startsWith(QLatin1Char('@')))
        n.remove(0, 1);
    return n.toUpper();
}

Params& Params::set(const QString& name, const Value& value) {
    const QString n = normalize(name);
    for (auto& item : m_items) {
        if (item.first == n) {
            item.second = value;
            return *this;
        }
    }
    m_items.emplace_back(n, value);
    return *this;
}

const Value* Params::find(const QString& name) const {
    const QString n = normalize(name);
    for (const auto& item : m_items)
        if (item.first == n) return &item.second;
    return nullptr;
}

} // namespace db
