#pragma once

#include "db/Value.h"

#include <QString>
#include <vector>

namespace db {

// Named parameter values of a statement. Names are matched without the leading ':' and
// without regard to case (":ID_Lote" and "ID_LOTE" are one parameter); positional
// parameters are named by their number (":1" is "1").
class Params {
public:
    Params() = default;
    Params(std::initializer_list<std::pair<QString, Value>> init) {
        for (const auto& [n, v] : init)
            set(n, v);
    }

    Params& set(const QString& name, const Value& value);
    const Value* find(const QString& name) const;
    Value value(const QString& name) const {
        const Value* v = find(name);
        return v ? *v : Value();
    }
    bool contains(const QString& name) const { return find(name) != nullptr; }
    bool empty() const { return m_items.empty(); }
    const std::vector<std::pair<QString, Value>>& items() const { return m_items; }

    static QString normalize(const QString& name);

private:
    std::vector<std::pair<QString, Value>> m_items; // normalized name, value
};

} // namespace db
