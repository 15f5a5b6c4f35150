#pragma once

#include <QHash>
#include <QStringList>

namespace db {

// The statements that write a DataSet's cached changes back to the database, one per kind
// of change, in the Oracle dialect. In them ":COLUMN" is the row's new value of the field
// COLUMN and ":OLD_COLUMN" its value as read from the database. A statement that is empty
// or holds only comments writes nothing (datasets that live only in memory use that).
class UpdateSql {
public:
    enum class Kind { Modify, Insert, Delete };

    const QStringList& modifySql() const { return m_sql[0]; }
    const QStringList& insertSql() const { return m_sql[1]; }
    const QStringList& deleteSql() const { return m_sql[2]; }
    void setModifySql(const QStringList& lines) { set(Kind::Modify, lines); }
    void setInsertSql(const QStringList& lines) { set(Kind::Insert, lines); }
    void setDeleteSql(const QStringList& lines) { set(Kind::Delete, lines); }

    const QStringList& sql(Kind kind) const { return m_sql[int(kind)]; }
    void set(Kind kind, const QStringList& lines) {
        m_sql[int(kind)] = lines;
        ++m_generation;
    }
    // The statement text to run, or empty when the statement writes nothing.
    QString statement(Kind kind) const;
    // Changes whenever a statement changes, so that users can drop what they prepared.
    unsigned generation() const { return m_generation; }

private:
    QStringList m_sql[3];
    unsigned m_generation = 0;
};

// True when the text holds nothing but blanks and comments.
bool isBlankSql(const QString& text);

// The bind names used in a statement (":NAME", or quoted as :"Número Lote", outside quotes
// and comments), normalized and without repeats, in order of appearance.
QStringList sqlParameterNames(const QString& text);

// Statements name fields with spaces and accents as quoted binds (:"OLD_Número Lote"),
// which the engine does not accept: rewrites each as a plain bind (:QP_1 ...) and records,
// under the new normalized name, the normalized original.
QString plainParameterNames(const QString& text, QHash<QString, QString>* originals);

} // namespace db
