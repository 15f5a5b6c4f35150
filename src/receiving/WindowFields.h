#pragma once
// The small field and statement helpers the receiving windows' behaviour files share.

#include "db/ConnectionRegistry.h"
#include "db/DataSet.h"
#include "db/Params.h"

#include <initializer_list>
#include <utility>

namespace receiving::fields {

// The module's connection ("Data_Base").
inline db::Connection& base() {
    return db::connection();
}

inline bool editing(const db::DataSet* q) {
    return q && (q->state() == db::DataSet::State::Edit || q->state() == db::DataSet::State::Insert);
}

inline double number(const db::Value& v) {
    return v.isNull() ? 0.0 : v.toDouble();
}

// The field's value; null for a closed or empty query (a row being inserted counts) or a field
// the query does not have.
inline db::Value valueOf(const db::DataSet* q, const QString& field) {
    if (!q || !q->active() || (q->isEmpty() && !editing(q))) return {};
    const db::Field* f = q->findField(field);
    return f ? f->value() : db::Value();
}

inline void set(db::DataSet* q, const QString& field, const db::Value& v) {
    q->fieldByName(field).setValue(v);
}

inline db::Params params(std::initializer_list<std::pair<QString, db::Value>> list) {
    db::Params p;
    for (const auto& [name, value] : list)
        p.set(name, value);
    return p;
}

} // namespace receiving::fields
