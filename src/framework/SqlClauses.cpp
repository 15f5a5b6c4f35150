#include "framework/SqlClauses.h"

#include "db/Connection.h"
#include "db/DataSet.h"

#include <QApplication>

namespace framework {

int lastLineContaining(const QStringList& lines, const QString& marker) {
    for (int i = int(lines.size()) - 1; i >= 0; --i)
        if (lines[i].contains(marker)) return i;
    return -1;
}

QString quoteIdentifier(const QString& name) {
    QString inner = name;
    inner.replace(u'"', QStringLiteral("\"\""));
    return u'"' + inner + u'"';
}

void setOrderBy(QStringList& lines, const QString& fieldName, const QString& direction) {
    const int order = lastLineContaining(lines, kOrderByMarker);
    if (order > 0) lines.erase(lines.begin() + order, lines.end());
    if (!lines.join(u'\n').contains(kWhereMarker)) lines << kWhereMarker;
    QString orderBy = QStringLiteral("ORDER BY ") + quoteIdentifier(fieldName);
    if (!direction.isEmpty()) orderBy += u' ' + direction;
    lines << kOrderByMarker << orderBy;
}

void orderDataSetBy(db::DataSet& dataSet, const QString& fieldName, const QString& direction) {
    struct BusyCursor {
        BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
        ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    } busy;
    dataSet.editSql([&](QStringList& lines) { setOrderBy(lines, fieldName, direction); });
    dataSet.open();
}

Rights readRights(db::Connection& connection) {
    const db::QueryResult r = connection.query(QStringLiteral(
        "SELECT NVL(vorna.pkg_vorna.get_NO_INSERT,0) NO_INSERT, NVL(vorna.pkg_vorna.get_NO_UPDATE,0) "
        "NO_UPDATE, NVL(vorna.pkg_vorna.get_NO_DELETE,0) NO_DELETE from DUAL"));
    Rights rights;
    if (r.empty()) return rights;
    rights.NO_Insert = r.value(0, QStringLiteral("NO_INSERT")).toInt() == 1;
    rights.NO_Update = r.value(0, QStringLiteral("NO_UPDATE")).toInt() == 1;
    rights.NO_Delete = r.value(0, QStringLiteral("NO_DELETE")).toInt() == 1;
    return rights;
}

bool isNumericField(const db::Field& field) {
    return field.type() == db::FieldType::Integer || field.type() == db::FieldType::Float;
}

} // namespace framework
