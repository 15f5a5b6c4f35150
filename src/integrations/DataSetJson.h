#pragma once

#include <QString>
#include <nlohmann/json.hpp>

namespace db {
class DataSet;
class Value;
enum class FieldType;
} // namespace db

namespace integrations {

using Json = nlohmann::ordered_json;

// The rows of an open DataSet as a JSON array, from its first record: one object per row,
// keys the field names in lower case, in field order. Null fields are left out; text goes
// as a string, integers and floats as numbers, dates as "yyyy-mm-dd hh:nn:ss"; fields of
// any other type (blobs) are left out. The DataSet is left on its last record.
Json dataSetParaJson(db::DataSet& query);

// One value as dataSetParaJson writes it; a discarded JSON value when it is left out.
Json valorParaJson(db::FieldType type, const db::Value& value);

// A date as the maker's service expects it: "yyyy-mm-dd hh:nn:ss".
QString dataHoraJson(double dayNumber);

// JSON text for the wire and the log: compact, UTF-8.
QString jsonTexto(const Json& json);

} // namespace integrations
