#include "integrations/DataSetJson.h"

#include "db/DataSet.h"
#include "db/Value.h"

namespace integrations {

QString dataHoraJson(double dayNumber) {
    return db::fromDayNumber(dayNumber).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

Json valorParaJson(db::FieldType type, const db::Value& value) {
    if (value.isNull()) return Json(Json::value_t::discarded);
    switch (type) {
    case db::FieldType::Text:
        return value.toString().toStdString();
    case db::FieldType::Float:
        return value.toDouble();
    case db::FieldType::Integer:
        return value.toInt();
    case db::FieldType::DateTime:
        return dataHoraJson(value.toDayNumber()).toStdString();
    default:
        return Json(Json::value_t::discarded);
    }
}

Json dataSetParaJson(db::DataSet& query) {
    Json rows = Json::array();
    query.first();
    while (!query.eof()) {
        Json row = Json::object();
        for (int i = 0; i < query.fieldCount(); ++i) {
            const db::Field& f = query.field(i);
            const db::Value value = f.value();
            // A computed column the engine could not type takes the type of its value.
            Json v = valorParaJson(f.type() == db::FieldType::Null ? value.type() : f.type(), value);
            if (!v.is_discarded()) row[f.name().toLower().toStdString()] = std::move(v);
        }
        rows.push_back(std::move(row));
        query.next();
    }
    return rows;
}

QString jsonTexto(const Json& json) {
    // Replace rather than throw on text that is not valid UTF-8: a stray byte from an old
    // row must not stop the call.
    return QString::fromStdString(json.dump(-1, ' ', false, Json::error_handler_t::replace));
}

} // namespace integrations
