#pragma once

#include "db/Errors.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace db {

// One step of a BEGIN ... END; block.
struct BlockStep {
    enum class Kind { Sql, Call, Commit, Rollback };
    Kind kind = Kind::Sql;
    QString sql;               // Sql: the translated statement
    QString procedure;         // Call: qualified name, lower case ("vorna_pec.pkg_x.proc")
    QStringList argumentExprs; // Call: each argument as a translated SQLite expression
    QStringList argumentBinds; // Call: the bind name when the argument is a bare ":NAME"
                               // (an OUT argument writes back there), else empty
};

// An Oracle statement made ready for the embedded engine.
struct Translation {
    enum class Kind { Query, Dml, Ddl, Block, Commit, Rollback };
    Kind kind = Kind::Query;
    QString sql;                  // Query, Dml, Ddl: the SQLite statement
    std::vector<BlockStep> steps; // Block (a statement of comments only is a Block without steps)
};

// Translates the Oracle dialect that the module writes into SQLite, once per distinct
// statement text. `isFunction` tells whether a qualified name is a server function (so that
// "VORNA.PKG_VORNA.GET_EMPRESA" without parentheses becomes a call) as opposed to a table.
// Whatever it cannot translate faithfully raises TranslationError naming the construct.
// docs/sql-dialect.md lists what is translated and what is refused.
class OracleTranslator {
public:
    using FunctionLookup = std::function<bool(const QString& lowerQualifiedName)>;
    // The columns of a table in their order, each with its declared type ("DATE",
    // "VARCHAR2(30)", "NUMBER(10)"); empty when the table is unknown. A value written into a
    // column takes the column's type, as the server converts it: 'dd/mm/yyyy' into a DATE
    // column is the date, into a VARCHAR2 column the text; text that is no number for a NUMBER
    // column (no date for a DATE column) raises ORA-01722 (ORA-01858/ORA-01861) naming the
    // column.
    struct Column {
        QString name; // lower case
        QString type; // upper case
    };
    using TableColumnsLookup = std::function<std::vector<Column>(const QString& physicalTable)>;

    explicit OracleTranslator(FunctionLookup isFunction = {}, TableColumnsLookup tableColumns = {});

    std::shared_ptr<const Translation> translate(const QString& oracleSql);
    void clearCache() { m_cache.clear(); }
    qsizetype cacheSize() const { return m_cache.size(); }

    // Uncached translation (the fuzz target and the tests call it directly).
    Translation translateUncached(const QString& oracleSql) const;

    // The schemas whose qualified names become one quoted lower-case identifier.
    static bool isSchemaName(const QString& upperName);

private:
    // Statements built with literal values are all different: past this many, start over
    // rather than grow without end.
    static constexpr qsizetype kMaxCached = 4096;

    FunctionLookup m_isFunction;
    TableColumnsLookup m_tableColumns;
    QHash<QString, std::shared_ptr<const Translation>> m_cache;
};

} // namespace db
