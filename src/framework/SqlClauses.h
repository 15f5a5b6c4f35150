#pragma once

#include <QString>
#include <QStringList>

namespace db {
class Connection;
class DataSet;
class Field;
} // namespace db

// The statements of list and search windows carry two marker lines that the framework edits
// in place: the filter and the search put their conditions after "/* Clausula WHERE */", the
// title click puts its ordering after "/* Clausula ORDER BY */".
namespace framework {

inline const QString kWhereMarker = QStringLiteral("/* Clausula WHERE */");
inline const QString kOrderByMarker = QStringLiteral("/* Clausula ORDER BY */");

// The index of the last line that contains `marker`, or -1.
int lastLineContaining(const QStringList& lines, const QString& marker);

// A column name as one quoted identifier ("Número Ordem", embedded quotes doubled): names
// from grids and criteria never reach the statement unquoted.
QString quoteIdentifier(const QString& name);

// The ordering of a title click: drops the earlier ordering (the last ORDER BY marker and
// what follows it, unless the marker is the first line), adds the WHERE marker when the
// statement has none, then the ORDER BY marker and "ORDER BY <quoted field>[ <direction>]".
void setOrderBy(QStringList& lines, const QString& fieldName, const QString& direction = {});

// Orders a data set by a column (a title click) and reopens it, with the busy cursor.
void orderDataSetBy(db::DataSet& dataSet, const QString& fieldName, const QString& direction = {});

// The rights the host set in the session for the window it opened.
struct Rights {
    bool NO_Insert = false;
    bool NO_Update = false;
    bool NO_Delete = false;
};
// Runs the rights query of list and detail windows; database failures go to the caller.
Rights readRights(db::Connection& connection);

// True for the field types a listing of a plain grid right-aligns (integers and decimals).
bool isNumericField(const db::Field& field);

} // namespace framework
