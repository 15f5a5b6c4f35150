/*
 * Turns one Oracle statement into SQLite text, or a PL/SQL block into a list of steps. translate()
 * answers from a cache or has the text split into tokens and read by a new Parser, whose
 * statement() picks the grammar rule from the first word. The rules move one shared cursor forward
 * and return finished SQL, while a stack of query blocks and a ROWNUM flag carry facts from deep
 * inside an expression back to the SELECT around it. Statements in a block go through a second
 * Parser over their own tokens. A statement that throws is not cached.
 */
#include "db/OracleTranslator.h"

#include "db/OracleFormat.h"
#include "db/OracleLexer.h"

#include <QSet>
#include <algorithm>
#include <cmath>
#include <cstdio>

// The translator is a recursive-descent parser over the tokens of one statement that writes
// the SQLite text as it goes. Expressions come back with a kind (literal, column, text,
// date ...) so that the rules that depend on an operand (a 'dd/mm/yyyy' literal compared with
// a date, LIKE with a literal pattern, ROWNUM, constant division) can be applied where the
// operator is met. Oracle semantics that SQLite lacks go to the vorna_* SQL functions of
// OracleFunctions.cpp.

namespace db {

using oracle::Token;
using oracle::TokenKind;

namespace {

// The kind is worked out from the syntax alone, so a plain column that holds dates is Column and
// not Date. Rules that look for a date treat Other and Column as possible dates and leave out the
// kinds known to be something else.
enum class Kind : uint8_t {
    Other,
    Column, // a column reference: SQLite names the result column after it
    String, // a text literal (non-empty)
    Number, // a numeric literal
    Null,   // NULL, also the '' literal
    Bind,
    Text,   // known to be text (UPPER, ||, TO_CHAR ...)
    Date,   // known to be a date (SYSDATE, TO_DATE ...)
    Rownum, // the ROWNUM pseudo-column, only valid in WHERE ROWNUM <= n
};

// sql is ready to be pasted into the output; literal is the text without its quotes, so 'D''A' has
// the literal D'A. Code that builds on a literal must change the kind and clear the text, or a
// later rule would take the combined value for the old literal.
struct Expr {
    QString sql;
    Kind kind = Kind::Other;
    QString literal; // String: the text
};

// A name as written: FOO, "Foo", VORNA_PEC.LOTE_ABATE.
struct NamePart {
    QString text; // upper case for words, the content for quoted names
    bool quoted = false;
};

const QSet<QString>& schemaNames() {
    static const QSet<QString> kSet = {QStringLiteral("VORNA"),     QStringLiteral("VORNA_PEC"),
                                       QStringLiteral("VORNA_VEN"), QStringLiteral("VORNA_FIN"),
                                       QStringLiteral("VORNA_FIS"), QStringLiteral("VORNA_MAT"),
                                       QStringLiteral("VORNA_PCP"), QStringLiteral("VORNA_RH"),
                                       QStringLiteral("VORNA_FRO"), QStringLiteral("INAC")};
    return kSet;
}

// Words that end an expression or a table: never taken as an alias. Oracle's reserved words
// and the clause words of the statements we read.
const QSet<QString>& notAliasWords() {
    // Without WHERE in this set, FROM T WHERE would take WHERE as the alias of T. blockStatement()
    // also uses the set, to refuse an unquoted word that cannot begin a procedure call. It is
    // built on the first call and shared afterwards.
    static const QSet<QString> kSet = [] {
        QSet<QString> s;
        for (const char16_t* w :
             {u"ACCESS",       u"ADD",        u"ALL",     u"ALTER",      u"AND",        u"ANY",
              u"AS",           u"ASC",        u"AUDIT",   u"BETWEEN",    u"BY",         u"CHECK",
              u"CLUSTER",      u"COLUMN",     u"COMMENT", u"COMPRESS",   u"CONNECT",    u"CREATE",
              u"CURRENT",      u"DEFAULT",    u"DELETE",  u"DESC",       u"DISTINCT",   u"DROP",
              u"ELSE",         u"EXCLUSIVE",  u"EXISTS",  u"FILE",       u"FOR",        u"FROM",
              u"GRANT",        u"GROUP",      u"HAVING",  u"IDENTIFIED", u"IMMEDIATE",  u"IN",
              u"INCREMENT",    u"INDEX",      u"INITIAL", u"INSERT",     u"INTERSECT",  u"INTO",
              u"IS",           u"LEVEL",      u"LIKE",    u"LOCK",       u"MAXEXTENTS", u"MINUS",
              u"MODE",         u"MODIFY",     u"NOAUDIT", u"NOCOMPRESS", u"NOT",        u"NOWAIT",
              u"NULL",         u"OF",         u"OFFLINE", u"ON",         u"ONLINE",     u"OPTION",
              u"OR",           u"ORDER",      u"PCTFREE", u"PRIOR",      u"PRIVILEGES", u"PUBLIC",
              u"RENAME",       u"RESOURCE",   u"REVOKE",  u"ROW",        u"ROWID",      u"ROWNUM",
              u"ROWS",         u"SELECT",     u"SESSION", u"SET",        u"SHARE",      u"SIZE",
              u"START",        u"SUCCESSFUL", u"SYNONYM", u"SYSDATE",    u"TABLE",      u"THEN",
              u"TO",           u"TRIGGER",    u"UID",     u"UNION",      u"UNIQUE",     u"UPDATE",
              u"USER",         u"VALIDATE",   u"VALUES",  u"VIEW",       u"WHENEVER",   u"WHERE",
              u"WITH",         u"JOIN",       u"INNER",   u"LEFT",       u"RIGHT",      u"FULL",
              u"OUTER",        u"CROSS",      u"NATURAL", u"USING",      u"WHEN",       u"END",
              u"CASE",         u"EXCEPT",     u"FETCH",   u"OFFSET",     u"RETURNING",  u"RETURN",
              u"LOG",          u"PARTITION",  u"SAMPLE",  u"MODEL",      u"PIVOT",      u"UNPIVOT",
              u"WINDOW",       u"LIMIT",      u"NULLS",   u"OVER",       u"KEEP",       u"WITHIN",
              u"ESCAPE",       u"LIKE2",      u"LIKE4",   u"LIKEC",      u"APPLY",      u"LATERAL",
              u"SUBPARTITION", u"DATE",       u"NUMBER",  u"CHAR",       u"VARCHAR2",   u"INTEGER",
              u"LONG",         u"RAW"})
            s.insert(QString::fromUtf16(w));
        return s;
    }();
    return kSet;
}

// Oracle's reserved words: never a column or a table.
const QSet<QString>& oracleReserved() {
    // Not the same list as notAliasWords(): JOIN, LEFT or LIMIT are absent because Oracle accepts
    // them as names. Since these words are refused when unquoted, a missing expression as in
    // SELECT FROM T is reported at FROM instead of FROM being read as a column.
    static const QSet<QString> kSet = [] {
        QSet<QString> s;
        for (const char16_t* w :
             {u"ACCESS",     u"ADD",        u"ALL",       u"ALTER",     u"AND",        u"ANY",
              u"AS",         u"ASC",        u"AUDIT",     u"BETWEEN",   u"BY",         u"CHAR",
              u"CHECK",      u"CLUSTER",    u"COLUMN",    u"COMMENT",   u"COMPRESS",   u"CONNECT",
              u"CREATE",     u"CURRENT",    u"DATE",      u"DECIMAL",   u"DEFAULT",    u"DELETE",
              u"DESC",       u"DISTINCT",   u"DROP",      u"ELSE",      u"EXCLUSIVE",  u"EXISTS",
              u"FILE",       u"FLOAT",      u"FOR",       u"FROM",      u"GRANT",      u"GROUP",
              u"HAVING",     u"IDENTIFIED", u"IMMEDIATE", u"IN",        u"INCREMENT",  u"INDEX",
              u"INITIAL",    u"INSERT",     u"INTEGER",   u"INTERSECT", u"INTO",       u"IS",
              u"LEVEL",      u"LIKE",       u"LOCK",      u"LONG",      u"MAXEXTENTS", u"MINUS",
              u"MLSLABEL",   u"MODE",       u"MODIFY",    u"NOAUDIT",   u"NOCOMPRESS", u"NOT",
              u"NOWAIT",     u"NULL",       u"NUMBER",    u"OF",        u"OFFLINE",    u"ON",
              u"ONLINE",     u"OPTION",     u"OR",        u"ORDER",     u"PCTFREE",    u"PRIOR",
              u"PRIVILEGES", u"PUBLIC",     u"RAW",       u"RENAME",    u"RESOURCE",   u"REVOKE",
              u"ROW",        u"ROWID",      u"ROWNUM",    u"ROWS",      u"SELECT",     u"SESSION",
              u"SET",        u"SHARE",      u"SIZE",      u"SMALLINT",  u"START",      u"SUCCESSFUL",
              u"SYNONYM",    u"SYSDATE",    u"TABLE",     u"THEN",      u"TO",         u"TRIGGER",
              u"UID",        u"UNION",      u"UNIQUE",    u"UPDATE",    u"USER",       u"VALIDATE",
              u"VALUES",     u"VARCHAR",    u"VARCHAR2",  u"VIEW",      u"WHENEVER",   u"WHERE",
              u"WITH",       u"END",        u"WHEN"})
            s.insert(QString::fromUtf16(w));
        return s;
    }();
    return kSet;
}

// SQLite keywords that cannot name a column unquoted: quoted on the way out.
const QSet<QString>& sqliteReserved() {
    // These matter for names that Oracle accepts and SQLite does not: a column LIMIT leaves
    // identifier() as "LIMIT". Quoting does not change which column is meant, because SQLite
    // compares names without regard to case even inside quotes.
    static const QSet<QString> kSet = [] {
        QSet<QString> s;
        for (const char16_t* w : {u"ADD",
                                  u"ALL",
                                  u"ALTER",
                                  u"AND",
                                  u"AS",
                                  u"AUTOINCREMENT",
                                  u"BETWEEN",
                                  u"CASE",
                                  u"CAST",
                                  u"CHECK",
                                  u"COLLATE",
                                  u"COMMIT",
                                  u"CONSTRAINT",
                                  u"CREATE",
                                  u"CURRENT_DATE",
                                  u"CURRENT_TIME",
                                  u"CURRENT_TIMESTAMP",
                                  u"DEFAULT",
                                  u"DEFERRABLE",
                                  u"DELETE",
                                  u"DISTINCT",
                                  u"DROP",
                                  u"ELSE",
                                  u"ESCAPE",
                                  u"EXCEPT",
                                  u"EXISTS",
                                  u"FOREIGN",
                                  u"FROM",
                                  u"GROUP",
                                  u"HAVING",
                                  u"IN",
                                  u"INDEX",
                                  u"INSERT",
                                  u"INTERSECT",
                                  u"INTO",
                                  u"IS",
                                  u"ISNULL",
                                  u"JOIN",
                                  u"LIMIT",
                                  u"NOT",
                                  u"NOTHING",
                                  u"NOTNULL",
                                  u"NULL",
                                  u"ON",
                                  u"OR",
                                  u"ORDER",
                                  u"PRIMARY",
                                  u"RAISE",
                                  u"REFERENCES",
                                  u"RETURNING",
                                  u"SELECT",
                                  u"SET",
                                  u"TABLE",
                                  u"THEN",
                                  u"TO",
                                  u"TRANSACTION",
                                  u"UNION",
                                  u"UNIQUE",
                                  u"UPDATE",
                                  u"USING",
                                  u"VALUES",
                                  u"WHEN",
                                  u"WHERE"})
            s.insert(QString::fromUtf16(w));
        return s;
    }();
    return kSet;
}

// Bits of Builtin::flags. An Aggregate may stand alone or with OVER, a WindowOnly function must
// have OVER, and a function with neither bit is refused when OVER follows it.
enum FnFlag : uint8_t { None = 0, Aggregate = 1, WindowOnly = 2 };

// minArgs and maxArgs are inclusive and are compared after the arguments have been read. result is
// the kind when nothing is known of the arguments; functionCall() changes it to Date for TRUNC and
// ROUND when their first argument is a date.
struct Builtin {
    const char16_t* target;
    int minArgs;
    int maxArgs;
    Kind result;
    uint8_t flags;
};

// Oracle built-in functions and what they become. The vorna_* functions live in
// OracleFunctions.cpp; the others are SQLite's own where they behave as Oracle's do.
const QHash<QString, Builtin>& builtins() {
    static const QHash<QString, Builtin> kMap = [] {
        QHash<QString, Builtin> m;
        // DECODE, NVL2, TRIM and EXTRACT are not in the table: functionCall() handles them before
        // it looks here, because they become CASE or have keywords between their arguments. A name
        // that is absent is looked up among the registered functions and refused if it is not
        // there either.
        auto add = [&](const char16_t* name, const char16_t* target, int minArgs, int maxArgs,
                       Kind k = Kind::Other, uint8_t flags = None) {
            m.insert(QString::fromUtf16(name), {target, minArgs, maxArgs, k, flags});
        };
        add(u"NVL", u"coalesce", 2, 2);
        add(u"COALESCE", u"coalesce", 1, 255);
        add(u"NULLIF", u"nullif", 2, 2);
        add(u"SUBSTR", u"vorna_substr", 2, 3, Kind::Text);
        add(u"INSTR", u"vorna_instr", 2, 4);
        add(u"LENGTH", u"vorna_length", 1, 1);
        add(u"UPPER", u"vorna_upper", 1, 1, Kind::Text);
        add(u"LOWER", u"vorna_lower", 1, 1, Kind::Text);
        add(u"INITCAP", u"vorna_initcap", 1, 1, Kind::Text);
        add(u"LTRIM", u"vorna_ltrim", 1, 2, Kind::Text);
        add(u"RTRIM", u"vorna_rtrim", 1, 2, Kind::Text);
        add(u"REPLACE", u"vorna_replace", 2, 3, Kind::Text);
        add(u"TRANSLATE", u"vorna_translate", 3, 3, Kind::Text);
        add(u"LPAD", u"vorna_lpad", 2, 3, Kind::Text);
        add(u"RPAD", u"vorna_rpad", 2, 3, Kind::Text);
        add(u"CONCAT", u"vorna_concat", 2, 2, Kind::Text);
        add(u"TO_CHAR", u"vorna_to_char", 1, 2, Kind::Text);
        add(u"TO_DATE", u"vorna_to_date", 1, 2, Kind::Date);
        add(u"TO_NUMBER", u"vorna_to_number", 1, 2);
        add(u"TRUNC", u"vorna_trunc", 1, 2);
        add(u"ROUND", u"vorna_round", 1, 2);
        add(u"MOD", u"vorna_mod", 2, 2);
        add(u"ABS", u"abs", 1, 1);
        add(u"SIGN", u"sign", 1, 1);
        add(u"FLOOR", u"vorna_floor", 1, 1);
        add(u"CEIL", u"vorna_ceil", 1, 1);
        add(u"POWER", u"vorna_power", 2, 2);
        add(u"SQRT", u"vorna_sqrt", 1, 1);
        add(u"GREATEST", u"vorna_greatest", 1, 255);
        add(u"LEAST", u"vorna_least", 1, 255);
        add(u"ADD_MONTHS", u"vorna_add_months", 2, 2, Kind::Date);
        add(u"MONTHS_BETWEEN", u"vorna_months_between", 2, 2);
        add(u"LAST_DAY", u"vorna_last_day", 1, 1, Kind::Date);
        add(u"CHR", u"vorna_chr", 1, 1, Kind::Text);
        add(u"ASCII", u"vorna_ascii", 1, 1);
        add(u"COUNT", u"count", 1, 1, Kind::Other, Aggregate);
        add(u"SUM", u"sum", 1, 1, Kind::Other, Aggregate);
        add(u"AVG", u"avg", 1, 1, Kind::Other, Aggregate);
        add(u"MIN", u"min", 1, 1, Kind::Other, Aggregate);
        add(u"MAX", u"max", 1, 1, Kind::Other, Aggregate);
        add(u"ROW_NUMBER", u"row_number", 0, 0, Kind::Other, WindowOnly);
        add(u"RANK", u"rank", 0, 0, Kind::Other, WindowOnly);
        add(u"DENSE_RANK", u"dense_rank", 0, 0, Kind::Other, WindowOnly);
        add(u"PERCENT_RANK", u"percent_rank", 0, 0, Kind::Other, WindowOnly);
        add(u"CUME_DIST", u"cume_dist", 0, 0, Kind::Other, WindowOnly);
        add(u"NTILE", u"ntile", 1, 1, Kind::Other, WindowOnly);
        add(u"LAG", u"lag", 1, 3, Kind::Other, WindowOnly);
        add(u"LEAD", u"lead", 1, 3, Kind::Other, WindowOnly);
        add(u"FIRST_VALUE", u"first_value", 1, 1, Kind::Other, WindowOnly);
        add(u"LAST_VALUE", u"last_value", 1, 1, Kind::Other, WindowOnly);
        add(u"NTH_VALUE", u"nth_value", 2, 2, Kind::Other, WindowOnly);
        return m;
    }();
    return kMap;
}

// Doubles the quotes inside the name, which is how SQLite reads a quote within a quoted name: a"b
// becomes "a""b".
QString quoteName(const QString& name) {
    QString s = name;
    s.replace(u'"', QStringLiteral("\"\""));
    return u'"' + s + u'"';
}

// The lexer has undone the doubled quotes, so they must be put back here: D'A is written 'D''A'.
// Without that the text would end at its first quote and the rest would be read as SQL.
QString quoteString(const QString& text) {
    QString s = text;
    s.replace(u'\'', QStringLiteral("''"));
    return u'\'' + s + u'\'';
}

// Whole values are written without a point, 1440.0 as 1440; below 9.0e15 a double holds them
// exactly and the cast to int64_t cannot overflow. Other values get 17 significant digits, enough
// for the text to read back as the same double, and 0.25 stays 0.25.
QString numberLiteral(double v) {
    if (v == std::floor(v) && std::fabs(v) < 9.0e15) return QString::number(int64_t(v));
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return QString::fromLatin1(buf);
}

// Digits alone, without sign, point or exponent: 15 passes, while -15, 1.5 and the empty text do
// not. A long run of digits passes too, so this says nothing about the value fitting an integer
// type.
bool isIntegerLiteral(const QString& s) {
    if (s.isEmpty()) return false;
    for (QChar c : s)
        if (c < u'0' || c > u'9') return false;
    return true;
}

// LIKE pattern -> GLOB pattern: % and _ become * and ?, GLOB's own special characters are
// bracketed, the ESCAPE character makes the next % or _ plain.
QString likeToGlob(const QString& pattern, QChar escape) {
    // For example 'A_%' gives A?*, '5*' gives 5[*], and '10!%' with ESCAPE '!' gives 10%, since %
    // has no meaning to GLOB.
    QString out;
    out.reserve(pattern.size() + 4);
    auto plain = [&](QChar c) {
        if (c == u'*' || c == u'?' || c == u'[') {
            out += u'[';
            out += c;
            out += u']';
        } else {
            out += c;
        }
    };
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        // Tested before % and _, so that an escape character that is itself one of them still
        // works. A null escape means that there was no ESCAPE clause. ++i steps onto the protected
        // character, and the loop then moves past it.
        if (!escape.isNull() && c == escape) {
            if (i + 1 >= pattern.size() ||
                (pattern[i + 1] != u'%' && pattern[i + 1] != u'_' && pattern[i + 1] != escape))
                throw TranslationError(
                    QStringLiteral("ORA-01424: caractere após o ESCAPE inválido no padrão LIKE '%1'")
                        .arg(pattern));
            plain(pattern[++i]);
            continue;
        }
        if (c == u'%')
            out += u'*';
        else if (c == u'_')
            out += u'?';
        else
            plain(c);
    }
    return out;
}

// Sets a flag for the life of a scope.
struct FlagScope {
    // A reference, so the flag must outlive the scope object. saved is read before the constructor
    // body overwrites the flag, and the destructor puts it back when an exception passes through
    // as well, which lets these scopes nest.
    bool& ref;
    bool saved;
    FlagScope(bool& r, bool value) : ref(r), saved(r) { ref = value; }
    ~FlagScope() { ref = saved; }
};

// Nesting deeper than any statement the module writes is refused before it exhausts the
// stack (and SQLite's own limit of 1000 levels).
constexpr int kMaxDepth = 200;

// What selectBlock() and query() must know at the end of one SELECT. aggregate and rownumLimit are
// set from deep inside its expressions, through the pointer on m_blocks. rownumLimit is the SQL
// text for LIMIT, such as 10 or (:N) - 1, and empty means that no ROWNUM was met.
struct QueryBlock {
    bool aggregate = false;
    bool grouped = false;
    bool distinct = false;
    QString rownumLimit;
};

// A parsing method expects the cursor on the first token of its construct, leaves it after the
// last one and returns the SQL. Nothing is undone on failure: a mismatch throws and the parser is
// given up, so a choice between two forms has to be made by looking ahead before tokens are
// consumed.
class Parser {
public:
    Parser(std::vector<Token> tokens, const OracleTranslator::FunctionLookup& isFunction,
           const OracleTranslator::TableColumnsLookup& tableColumns)
        : m_t(std::move(tokens)), m_isFunction(isFunction), m_tableColumns(tableColumns) {}

    // Reads the token list once. The cursor is not set back, so one Parser serves one statement.
    Translation statement();

private:
    // ---- token access --------------------------------------------------------------------
    const Token& cur() const { return m_t[m_p]; }
    // A look past the end gives the End token, so lookahead near the end of the statement needs no
    // test of its own.
    const Token& peek(size_t k = 1) const { return m_t[std::min(m_p + k, m_t.size() - 1)]; }
    bool atEnd() const { return cur().kind == TokenKind::End; }
    bool isWord(QStringView w) const { return cur().isWord(w); }
    bool isKind(TokenKind k) const { return cur().kind == k; }
    bool isOp(QStringView op) const { return cur().isOp(op); }
    // Stays on End instead of running off the list. Together with the End token that closes the
    // list, this keeps cur() valid throughout, also after an error in the middle of a rule.
    void next() {
        if (m_p + 1 < m_t.size()) ++m_p;
    }
    // The accept methods consume a token when it matches and change nothing otherwise, so
    // alternatives can be tried one after another. The expect methods are for tokens that must be
    // there and throw when they are not.
    bool acceptWord(QStringView w) {
        if (!isWord(w)) return false;
        next();
        return true;
    }
    bool accept(TokenKind k) {
        if (!isKind(k)) return false;
        next();
        return true;
    }
    void expectWord(QStringView w) {
        if (!acceptWord(w)) syntax(w.toString());
    }
    void expect(TokenKind k, const char16_t* what) {
        if (!accept(k)) syntax(QString::fromUtf16(what));
    }

    [[noreturn]] void syntax(const QString& expected) const {
        const QString found = atEnd() ? QStringLiteral("fim do comando") : u'\'' + describe(cur()) + u'\'';
        throw TranslationError(
            QStringLiteral("Erro de sintaxe no comando SQL: esperado %1, encontrado %2 (ORA-00900)")
                .arg(expected, found));
    }
    // For Oracle syntax that is valid but has no translation here, while syntax() is for text that
    // does not fit the grammar. The user gets the name of the construct rather than an SQLite
    // message about translated text.
    [[noreturn]] static void unsupported(const QString& construct) {
        throw TranslationError(
            QStringLiteral("Construção Oracle não suportada pelo banco de dados embutido: %1")
                .arg(construct));
    }
    // Puts back the quotes or the colon that the lexer took off, so that the message shows the
    // token much as it was typed; words appear in upper case.
    static QString describe(const Token& t) {
        switch (t.kind) {
        case TokenKind::String:
            return u'\'' + t.text + u'\'';
        case TokenKind::QuotedName:
            return u'"' + t.text + u'"';
        case TokenKind::Bind:
            return u':' + t.text;
        default:
            return t.text;
        }
    }

    // ---- statements ----------------------------------------------------------------------
    QString query();
    QString compoundTerm(QueryBlock& block);
    QString selectBlock(QueryBlock& block);
    QString selectItem();
    QString fromList();
    QString fromItem(bool& isPlainDual);
    QString tableName(bool& isDual);
    QString tableAlias(bool dmlTarget);
    QString orderBy();
    QString where(bool allowRownum);
    QString insert();
    QString update();
    QString deleteStatement();
    QString ddl();
    void block(std::vector<BlockStep>& steps, bool nested);
    void blockStatement(size_t begin, size_t end, std::vector<BlockStep>& steps);
    BlockStep call();

    // ---- expressions ---------------------------------------------------------------------
    Expr expr() {
        // Parentheses, arguments and list items come back through here, so counting at this point
        // bounds the recursion. notExpr() and unary() count as well, so one pair of parentheses
        // adds three levels and kMaxDepth is reached after about 65 nested pairs.
        Depth guard(m_depth);
        return orExpr();
    }
    Expr orExpr();
    Expr andExpr();
    Expr notExpr();
    Expr predicate();
    Expr additive();
    Expr multiplicative();
    Expr unary();
    Expr primary();
    Expr namePath();
    Expr functionCall(const std::vector<NamePart>& parts);
    Expr caseExpr();
    Expr castExpr();
    QStringList arguments(const QString& function, QStringList* binds = nullptr,
                          std::vector<Kind>* kinds = nullptr, std::vector<Expr>* exprs = nullptr);
    QString overClause();
    std::vector<NamePart> nameParts();
    QString identifier(const NamePart& part) const;
    QString columnPath(const std::vector<NamePart>& parts) const;
    static QString lowerPath(const std::vector<NamePart>& parts, size_t count);
    // Passes an expression through unless it is ROWNUM, which has no SQLite counterpart. Code that
    // takes an expression as an operand calls this, sometimes for the check alone; leaving the
    // call out would let the bare word ROWNUM into the output.
    Expr operand(Expr e) const {
        if (e.kind == Kind::Rownum) unsupported(rownumUse());
        return e;
    }
    static QString rownumUse() {
        return QStringLiteral("ROWNUM fora da forma WHERE ROWNUM = 1 / ROWNUM <= n / ROWNUM < n");
    }
    QString dateOperand(const Expr& e, const Expr& other) const;
    using Column = OracleTranslator::Column;
    std::vector<Column> columnsOf(const QString& physicalTable) const;
    QString assignedValue(const Expr& e, const QString& physicalTable, const Column* column) const;
    QString oracleColumnName(size_t begin, size_t end) const;
    bool isFunction(const QString& lowerName) const { return m_isFunction && m_isFunction(lowerName); }

    // Fixed after construction, so references to tokens stay valid while the cursor moves. The
    // last token must be End.
    std::vector<Token> m_t;
    size_t m_p = 0;
    // Both lookups are held by reference, so the function objects must outlive the parser. Either
    // may be empty: isFunction() then answers false and columnsOf() gives an empty list.
    const OracleTranslator::FunctionLookup& m_isFunction;
    const OracleTranslator::TableColumnsLookup& m_tableColumns;
    // The SELECTs being read, innermost last. The pointers go to blocks owned by query();
    // selectBlock() pushes and pops them.
    std::vector<QueryBlock*> m_blocks;
    // True while a ROWNUM comparison may be turned into a LIMIT: at the top level of a SELECT's
    // WHERE and in the terms of its AND, but not under NOT, in parentheses or in arguments. A
    // subquery's WHERE turns it on again for itself.
    bool m_rownumOk = false;
    int m_depth = 0;

    // Counts one level of recursion for the life of a scope. The constructor takes its step back
    // before it throws, because the destructor of an object whose constructor failed does not run.
    struct Depth {
        int& depth;
        explicit Depth(int& d) : depth(d) {
            if (++depth > kMaxDepth) {
                --depth;
                throw TranslationError(
                    QStringLiteral("Comando aninhado demais (mais de %1 níveis)").arg(kMaxDepth));
            }
        }
        ~Depth() { --depth; }
    };
};

// ==== statements =============================================================================

Translation Parser::statement() {
    Translation t;
    if (atEnd()) {
        // Comments only (an update object that must write nothing): runs as an empty block.
        t.kind = Translation::Kind::Block;
        return t;
    }
    const Token& first = cur();
    // An opening parenthesis can start a query too, as in (SELECT ...) UNION (SELECT ...).
    if (first.isWord(u"SELECT") || first.isWord(u"WITH") || first.is(TokenKind::LeftParen)) {
        t.kind = Translation::Kind::Query;
        t.sql = query();
    } else if (first.isWord(u"INSERT")) {
        t.kind = Translation::Kind::Dml;
        t.sql = insert();
    } else if (first.isWord(u"UPDATE")) {
        t.kind = Translation::Kind::Dml;
        t.sql = update();
    } else if (first.isWord(u"DELETE")) {
        t.kind = Translation::Kind::Dml;
        t.sql = deleteStatement();
    } else if (first.isWord(u"BEGIN")) {
        t.kind = Translation::Kind::Block;
        block(t.steps, false);
        // block() checks the end of the text itself, because the ';' after its END belongs to it
        // and the common checks below would refuse that token. ddl() also reads to the end on its
        // own.
        return t;
    } else if (first.isWord(u"CALL")) {
        next();
        t.kind = Translation::Kind::Block;
        t.steps.push_back(call());
    } else if (first.isWord(u"COMMIT") || first.isWord(u"ROLLBACK")) {
        t.kind = first.isWord(u"COMMIT") ? Translation::Kind::Commit : Translation::Kind::Rollback;
        next();
        acceptWord(u"WORK");
        if (isWord(u"TO")) unsupported(QStringLiteral("ROLLBACK TO SAVEPOINT"));
        if (isWord(u"COMMENT") || isWord(u"WRITE") || isWord(u"FORCE"))
            unsupported(QStringLiteral("COMMIT ") + cur().text);
    } else if (first.isWord(u"CREATE") || first.isWord(u"DROP") || first.isWord(u"ALTER") ||
               first.isWord(u"TRUNCATE")) {
        t.kind = Translation::Kind::Ddl;
        t.sql = ddl();
        return t;
    } else if (first.isWord(u"MERGE")) {
        unsupported(QStringLiteral("MERGE"));
    } else if (first.isWord(u"DECLARE")) {
        unsupported(QStringLiteral("DECLARE (variáveis em bloco PL/SQL)"));
    } else if (first.is(TokenKind::Word)) {
        unsupported(QStringLiteral("comando %1").arg(first.text));
    } else {
        syntax(QStringLiteral("um comando SQL"));
    }
    if (isKind(TokenKind::Semicolon))
        throw TranslationError(QStringLiteral("';' no fim de um comando SQL: o Oracle o recusa (ORA-00911); "
                                              "só blocos BEGIN ... END; levam ';'"));
    if (!atEnd()) syntax(QStringLiteral("fim do comando"));
    return t;
}

// Reads WITH, the SELECTs joined by set operators, ORDER BY, paging and FOR UPDATE, in that order.
// It serves whole statements and subqueries alike, so it stops at the first token it has no use
// for, often a ')', and leaves that token to the caller.
QString Parser::query() {
    Depth guard(m_depth);
    QString out;
    // The body of a named subquery is read by a nested query() with blocks of its own, so a ROWNUM
    // inside it becomes a LIMIT within its parentheses and does not touch the main SELECT.
    if (acceptWord(u"WITH")) {
        out += QStringLiteral("WITH ");
        for (;;) {
            if (!isKind(TokenKind::Word) && !isKind(TokenKind::QuotedName))
                syntax(QStringLiteral("nome da subconsulta"));
            out += identifier({cur().text, cur().kind == TokenKind::QuotedName});
            next();
            if (accept(TokenKind::LeftParen)) {
                out += QStringLiteral(" (");
                for (bool firstCol = true;; firstCol = false) {
                    if (!firstCol) out += QStringLiteral(", ");
                    if (!isKind(TokenKind::Word) && !isKind(TokenKind::QuotedName))
                        syntax(QStringLiteral("coluna"));
                    out += identifier({cur().text, cur().kind == TokenKind::QuotedName});
                    next();
                    if (!accept(TokenKind::Comma)) break;
                }
                expect(TokenKind::RightParen, u"')'");
                out += u')';
            }
            expectWord(u"AS");
            expect(TokenKind::LeftParen, u"'('");
            out += QStringLiteral(" AS (") + query() + u')';
            expect(TokenKind::RightParen, u"')'");
            if (isWord(u"SEARCH") || isWord(u"CYCLE")) unsupported(QStringLiteral("WITH ... ") + cur().text);
            if (!accept(TokenKind::Comma)) break;
            out += QStringLiteral(", ");
        }
        out += u' ';
    }
    // One block for each SELECT of the compound, so that a ROWNUM limit can be traced to its
    // member. emplace_back() below may move the earlier blocks; by then selectBlock() has taken
    // its pointer off m_blocks, so nothing points at the old place.
    std::vector<QueryBlock> blocks(1);
    out += compoundTerm(blocks.back());
    for (;;) {
        QString op;
        if (acceptWord(u"UNION"))
            op = acceptWord(u"ALL") ? QStringLiteral(" UNION ALL ") : QStringLiteral(" UNION ");
        else if (acceptWord(u"INTERSECT"))
            op = QStringLiteral(" INTERSECT ");
        else if (acceptWord(u"MINUS") || acceptWord(u"EXCEPT"))
            op = QStringLiteral(" EXCEPT ");
        else
            break;
        blocks.emplace_back();
        out += op + compoundTerm(blocks.back());
    }
    QString limit;
    // SQLite applies LIMIT to the whole compound and not to one member, so a ROWNUM limit can be
    // carried over when there is a single SELECT and is refused otherwise.
    for (const QueryBlock& b : blocks) {
        if (b.rownumLimit.isEmpty()) continue;
        if (blocks.size() > 1) unsupported(QStringLiteral("ROWNUM em consulta com UNION/INTERSECT/MINUS"));
        limit = b.rownumLimit;
    }
    if (isWord(u"ORDER")) {
        if (!limit.isEmpty())
            unsupported(QStringLiteral("ROWNUM com ORDER BY no mesmo SELECT (o Oracle numera as linhas antes "
                                       "de ordenar; use uma subconsulta)"));
        out += orderBy();
    }
    QString offset;
    // Read first but written last, since SQLite wants LIMIT before OFFSET: OFFSET 20 ROWS FETCH
    // NEXT 10 ROWS ONLY becomes LIMIT 10 OFFSET 20.
    if (acceptWord(u"OFFSET")) {
        const Expr n = operand(additive());
        if (!acceptWord(u"ROWS")) expectWord(u"ROW");
        offset = n.sql;
    }
    if (acceptWord(u"FETCH")) {
        if (!acceptWord(u"FIRST")) expectWord(u"NEXT");
        const Expr n = operand(additive());
        if (isWord(u"PERCENT")) unsupported(QStringLiteral("FETCH ... PERCENT"));
        if (!acceptWord(u"ROWS")) expectWord(u"ROW");
        if (isWord(u"WITH")) unsupported(QStringLiteral("FETCH ... WITH TIES"));
        expectWord(u"ONLY");
        if (!limit.isEmpty()) unsupported(QStringLiteral("ROWNUM com FETCH FIRST"));
        limit = n.sql;
    }
    // SQLite has no OFFSET without LIMIT. A negative limit means no limit, hence LIMIT -1 when the
    // statement skips rows without bounding their number.
    if (!limit.isEmpty())
        out += QStringLiteral(" LIMIT ") + limit;
    else if (!offset.isEmpty())
        out += QStringLiteral(" LIMIT -1");
    if (!offset.isEmpty()) out += QStringLiteral(" OFFSET ") + offset;
    if (acceptWord(u"FOR")) {
        // SQLite locks the whole database file for a writer and never row by row: the lock of
        // FOR UPDATE is already there once the transaction writes, so the clause is dropped.
        expectWord(u"UPDATE");
        // The column list is parsed to check it and to move the cursor past it; the names
        // themselves are dropped.
        if (acceptWord(u"OF")) {
            do {
                nameParts();
            } while (accept(TokenKind::Comma));
        }
        if (acceptWord(u"WAIT")) {
            if (!accept(TokenKind::Number)) syntax(QStringLiteral("segundos"));
        } else if (acceptWord(u"SKIP")) {
            expectWord(u"LOCKED");
        } else {
            acceptWord(u"NOWAIT");
        }
    }
    return out;
}

// A term in parentheses is a complete query with blocks of its own, so the caller's block stays
// empty: a ROWNUM in it has become a LIMIT inside the parentheses. (SELECT A FROM T) UNION SELECT
// B FROM U becomes SELECT * FROM (SELECT A FROM T) UNION SELECT B FROM U.
QString Parser::compoundTerm(QueryBlock& block) {
    if (accept(TokenKind::LeftParen)) {
        // SQLite takes no parentheses around the members of a compound SELECT.
        QString inner = query();
        expect(TokenKind::RightParen, u"')'");
        return QStringLiteral("SELECT * FROM (") + inner + u')';
    }
    return selectBlock(block);
}

// Pushes its block before the select list is read, since an aggregate there must already find it
// on m_blocks, and pops it after HAVING. Clauses are written in the order they are read; the limit
// stays in the block for query() to write.
QString Parser::selectBlock(QueryBlock& block) {
    expectWord(u"SELECT");
    m_blocks.push_back(&block);
    QString out = QStringLiteral("SELECT ");
    if (acceptWord(u"DISTINCT") || acceptWord(u"UNIQUE")) {
        out += QStringLiteral("DISTINCT ");
        block.distinct = true;
    } else {
        acceptWord(u"ALL");
    }
    for (bool first = true;; first = false) {
        if (!first) out += QStringLiteral(", ");
        out += selectItem();
        if (!accept(TokenKind::Comma)) break;
    }
    if (isWord(u"INTO")) unsupported(QStringLiteral("SELECT ... INTO"));
    if (!acceptWord(u"FROM")) syntax(QStringLiteral("FROM"));
    const QString from = fromList();
    // fromList() gives an empty text for a lone DUAL, and the SELECT is then written without FROM:
    // SELECT 1 FROM DUAL becomes SELECT 1 AS "1".
    if (!from.isEmpty()) out += QStringLiteral(" FROM ") + from;
    if (acceptWord(u"WHERE")) out += QStringLiteral(" WHERE ") + where(true);
    if (isWord(u"START") || isWord(u"CONNECT"))
        unsupported(QStringLiteral("CONNECT BY / START WITH (consulta hierárquica)"));
    if (acceptWord(u"GROUP")) {
        expectWord(u"BY");
        if (isWord(u"ROLLUP") || isWord(u"CUBE") || isWord(u"GROUPING"))
            unsupported(QStringLiteral("GROUP BY ") + cur().text);
        out += QStringLiteral(" GROUP BY ");
        for (bool first = true;; first = false) {
            if (!first) out += QStringLiteral(", ");
            out += operand(expr()).sql;
            if (!accept(TokenKind::Comma)) break;
        }
        block.grouped = true;
    }
    if (acceptWord(u"HAVING")) {
        out += QStringLiteral(" HAVING ") + operand(expr()).sql;
        block.grouped = true;
    }
    if (isWord(u"MODEL")) unsupported(QStringLiteral("MODEL"));
    if (isWord(u"WINDOW")) unsupported(QStringLiteral("WINDOW"));
    m_blocks.pop_back();
    // This has to wait for the end, as GROUP BY and HAVING come after the WHERE that holds ROWNUM.
    // For a COUNT(*) with ROWNUM <= 10, a LIMIT 10 would act on the one row of the result and not
    // on the rows that go into the count.
    if (!block.rownumLimit.isEmpty() && (block.aggregate || block.grouped || block.distinct))
        unsupported(QStringLiteral("ROWNUM com agregação, GROUP BY ou DISTINCT (o Oracle limita as linhas "
                                   "antes de agrupar; use uma subconsulta)"));
    return out;
}

QString Parser::selectItem() {
    if (isOp(u"*")) {
        next();
        return QStringLiteral("*");
    }
    // alias.* / schema.table.*
    {
        // Looks ahead with j while the cursor stays, because T.A and T.* differ at the third
        // token. Names sit two tokens apart with dots between them, so k goes up by two, and j + 3
        // is the token after the star. A path without a star falls through to expr(). The closing
        // End token keeps j + 1 and j + 2 inside the list.
        size_t j = m_p;
        while ((m_t[j].kind == TokenKind::Word || m_t[j].kind == TokenKind::QuotedName) &&
               m_t[j + 1].kind == TokenKind::Dot) {
            if (m_t[j + 2].isOp(u"*")) {
                std::vector<NamePart> parts;
                for (size_t k = m_p; k <= j; k += 2)
                    parts.push_back({m_t[k].text, m_t[k].kind == TokenKind::QuotedName});
                m_p = j + 3;
                return columnPath(parts) + QStringLiteral(".*");
            }
            j += 2;
        }
    }
    // The token range of the expression is kept so that oracleColumnName() can rebuild its
    // original text; e.sql already holds the translated one.
    const size_t begin = m_p;
    const Expr e = operand(expr());
    const size_t end = m_p;
    QString alias;
    if (acceptWord(u"AS")) {
        if (!isKind(TokenKind::Word) && !isKind(TokenKind::QuotedName))
            syntax(QStringLiteral("apelido da coluna"));
        alias = identifier({cur().text, cur().kind == TokenKind::QuotedName});
        next();
    } else if (isKind(TokenKind::QuotedName) ||
               (isKind(TokenKind::Word) && !notAliasWords().contains(cur().text))) {
        alias = identifier({cur().text, cur().kind == TokenKind::QuotedName});
        next();
    }
    if (!alias.isEmpty()) return e.sql + QStringLiteral(" AS ") + alias;
    // Oracle names a computed column after its text (upper case, no blanks): keep that name
    // rather than SQLite's, which would be the translated text.
    if (e.kind == Kind::Column) return e.sql;
    return e.sql + QStringLiteral(" AS ") + quoteName(oracleColumnName(begin, end));
}

// Joins the tokens from begin up to but not including end, without blanks. The lexer made words
// upper case, and strings, quoted names and binds get their marks back: nvl(qtd, 'x') gives
// NVL(QTD,'x').
QString Parser::oracleColumnName(size_t begin, size_t end) const {
    QString name;
    for (size_t i = begin; i < end; ++i) {
        const Token& t = m_t[i];
        switch (t.kind) {
        case TokenKind::String:
            name += quoteString(t.text);
            break;
        case TokenKind::QuotedName:
            name += u'"' + t.text + u'"';
            break;
        case TokenKind::Bind:
            name += u':' + t.text;
            break;
        default:
            name += t.text;
        }
    }
    return name;
}

// plainDual describes the item read last, so it counts when that item is also the first. DUAL next
// to another table stays in the list as a subquery of one row, which leaves the number of joined
// rows unchanged.
QString Parser::fromList() {
    QString out;
    int items = 0;
    bool plainDual = false;
    for (;;) {
        bool dual = false;
        const QString item = fromItem(dual);
        plainDual = dual;
        if (items++) out += QStringLiteral(", ");
        out += item;
        if (!accept(TokenKind::Comma)) break;
    }
    // SELECT ... FROM DUAL: SQLite selects without a FROM clause.
    if (items == 1 && plainDual) return {};
    return out;
}

// Reads one table, subquery or group in parentheses and the joins that follow it. The right side
// of a join is read by the same method and may take up later joins itself; the text still comes
// out in the order written. isPlainDual ends up true for DUAL without alias or join.
QString Parser::fromItem(bool& isPlainDual) {
    Depth guard(m_depth);
    isPlainDual = false;
    QString out;
    if (accept(TokenKind::LeftParen)) {
        // A second parenthesis is taken as the start of a query, since a set operation may begin
        // with one; otherwise the group holds tables and their joins.
        if (isWord(u"SELECT") || isWord(u"WITH") || isKind(TokenKind::LeftParen)) {
            out = u'(' + query() + u')';
        } else {
            bool ignored = false;
            out = u'(' + fromItem(ignored) + u')';
        }
        expect(TokenKind::RightParen, u"')'");
        const QString alias = tableAlias(false);
        if (!alias.isEmpty()) out += u' ' + alias;
    } else {
        if (isWord(u"TABLE") && peek().is(TokenKind::LeftParen))
            unsupported(QStringLiteral("TABLE(...) no FROM"));
        if (isWord(u"LATERAL")) unsupported(QStringLiteral("LATERAL"));
        if (isWord(u"ONLY")) unsupported(QStringLiteral("ONLY (...)"));
        bool dual = false;
        out = tableName(dual);
        if (isWord(u"PARTITION") || isWord(u"SUBPARTITION") || isWord(u"SAMPLE"))
            unsupported(cur().text + QStringLiteral(" no FROM"));
        if (isWord(u"AS") && peek().isWord(u"OF")) unsupported(QStringLiteral("AS OF (flashback)"));
        const QString alias = tableAlias(false);
        // Stands in for DUAL: one row whose column DUMMY holds X. It is written even when DUAL has
        // no alias, because a join or a comma may still follow; fromList() throws the text away
        // when nothing does.
        if (dual) {
            if (alias.isEmpty()) isPlainDual = true;
            out = QStringLiteral("(SELECT 'X' AS DUMMY) AS ") +
                  (alias.isEmpty() ? QStringLiteral("DUAL") : alias);
        } else if (!alias.isEmpty()) {
            out += u' ' + alias;
        }
    }
    // Joins.
    for (;;) {
        QString join;
        // NATURAL is a prefix to the join types below and an error without one. The branches leave
        // the word JOIN on the cursor, so that the single expectWord() after them serves these
        // forms alike.
        if (acceptWord(u"NATURAL")) join = QStringLiteral("NATURAL ");
        if (acceptWord(u"INNER"))
            join += QStringLiteral("INNER JOIN");
        else if (acceptWord(u"CROSS"))
            join += QStringLiteral("CROSS JOIN");
        else if (acceptWord(u"LEFT")) {
            acceptWord(u"OUTER");
            join += QStringLiteral("LEFT JOIN");
        } else if (acceptWord(u"RIGHT")) {
            acceptWord(u"OUTER");
            join += QStringLiteral("RIGHT JOIN");
        } else if (acceptWord(u"FULL")) {
            acceptWord(u"OUTER");
            join += QStringLiteral("FULL JOIN");
        } else if (isWord(u"JOIN")) {
            join += QStringLiteral("JOIN");
        } else if (isWord(u"OUTER") || isWord(u"CROSS") || isWord(u"APPLY")) {
            unsupported(cur().text + QStringLiteral(" APPLY"));
        } else {
            if (!join.isEmpty()) syntax(QStringLiteral("JOIN"));
            break;
        }
        expectWord(u"JOIN");
        isPlainDual = false;
        bool ignored = false;
        out += u' ' + join + u' ' + fromItem(ignored);
        if (acceptWord(u"ON")) {
            // A condition in ON decides on the joining of rows and not on the size of the result,
            // so ROWNUM may not become a LIMIT here.
            FlagScope noRownum(m_rownumOk, false);
            out += QStringLiteral(" ON ") + operand(expr()).sql;
        } else if (acceptWord(u"USING")) {
            expect(TokenKind::LeftParen, u"'('");
            out += QStringLiteral(" USING (");
            for (bool first = true;; first = false) {
                if (!first) out += QStringLiteral(", ");
                if (!isKind(TokenKind::Word) && !isKind(TokenKind::QuotedName))
                    syntax(QStringLiteral("coluna"));
                out += identifier({cur().text, cur().kind == TokenKind::QuotedName});
                next();
                if (!accept(TokenKind::Comma)) break;
            }
            expect(TokenKind::RightParen, u"')'");
            out += u')';
        }
    }
    return out;
}

// Returns the name as it goes into the output, which for a known schema is one quoted name such as
// "vorna_pec.lote_abate". For DUAL the result is empty and isDual is set; the empty text is no
// name, so callers have to act on the flag.
QString Parser::tableName(bool& isDual) {
    isDual = false;
    if (!isKind(TokenKind::Word) && !isKind(TokenKind::QuotedName)) syntax(QStringLiteral("nome de tabela"));
    const std::vector<NamePart> parts = nameParts();
    if (isOp(u"@")) unsupported(QStringLiteral("database link (@)"));
    if (parts.size() == 1 && !parts[0].quoted && parts[0].text == u"DUAL") {
        isDual = true;
        return {};
    }
    if (parts.size() == 2 && !parts[0].quoted && parts[0].text == u"SYS" && parts[1].text == u"DUAL") {
        isDual = true;
        return {};
    }
    if (parts.size() > 2) syntax(QStringLiteral("esquema.tabela"));
    return columnPath(parts);
}

// Returns an empty text and consumes nothing when the next token cannot be an alias. A quoted name
// is taken whatever it says, while a bare word must not be in notAliasWords(), or the next clause
// would be swallowed.
QString Parser::tableAlias(bool dmlTarget) {
    if (isWord(u"AS")) {
        throw TranslationError(
            QStringLiteral("AS antes do apelido de uma tabela: o Oracle o recusa (ORA-00933)"));
    }
    if (isKind(TokenKind::QuotedName) || (isKind(TokenKind::Word) && !notAliasWords().contains(cur().text))) {
        QString alias = identifier({cur().text, cur().kind == TokenKind::QuotedName});
        next();
        // UPDATE and DELETE: SQLite wants AS before the alias.
        return dmlTarget ? QStringLiteral("AS ") + alias : alias;
    }
    return {};
}

// Shared by query() and overClause(); the result begins with a blank. ORDER BY A becomes ORDER BY
// A NULLS LAST, and ORDER BY A DESC becomes ORDER BY A DESC NULLS FIRST, unless the statement
// gives the place of NULL itself.
QString Parser::orderBy() {
    expectWord(u"ORDER");
    if (isWord(u"SIBLINGS")) unsupported(QStringLiteral("ORDER SIBLINGS BY"));
    expectWord(u"BY");
    QString out = QStringLiteral(" ORDER BY ");
    for (bool first = true;; first = false) {
        if (!first) out += QStringLiteral(", ");
        out += operand(expr()).sql;
        bool desc = false;
        if (acceptWord(u"DESC")) {
            desc = true;
            out += QStringLiteral(" DESC");
        } else if (acceptWord(u"ASC")) {
            out += QStringLiteral(" ASC");
        }
        if (acceptWord(u"NULLS")) {
            if (acceptWord(u"FIRST"))
                out += QStringLiteral(" NULLS FIRST");
            else {
                expectWord(u"LAST");
                out += QStringLiteral(" NULLS LAST");
            }
        } else {
            // Oracle sorts NULL as the greatest value, SQLite as the smallest.
            out += desc ? QStringLiteral(" NULLS FIRST") : QStringLiteral(" NULLS LAST");
        }
        if (!accept(TokenKind::Comma)) break;
    }
    return out;
}

// UPDATE and DELETE pass false, which makes ROWNUM an error there, as they write no LIMIT to put
// it in. The flag also needs a SELECT on m_blocks, since predicate() writes to the last block
// without testing that there is one.
QString Parser::where(bool allowRownum) {
    if (isWord(u"CURRENT") && peek().isWord(u"OF")) unsupported(QStringLiteral("WHERE CURRENT OF"));
    FlagScope scope(m_rownumOk, allowRownum && !m_blocks.empty());
    return operand(expr()).sql;
}

// Values are paired with target columns by position, so that assignedValue() can convert them to
// the type of the column. A column that the lookup does not return is passed as a null pointer,
// which stands for an unknown type.
QString Parser::insert() {
    expectWord(u"INSERT");
    if (isWord(u"ALL") || isWord(u"FIRST")) unsupported(QStringLiteral("INSERT ") + cur().text);
    expectWord(u"INTO");
    if (isKind(TokenKind::LeftParen)) unsupported(QStringLiteral("INSERT INTO (subconsulta)"));
    bool dual = false;
    // INSERT INTO schema.table (cols): a table even though a call has the same look.
    const QString target = tableName(dual);
    QString out = QStringLiteral("INSERT INTO ") + target;
    if (dual) unsupported(QStringLiteral("INSERT em DUAL"));
    QStringList columns;
    // VALUES, SELECT and WITH are in notAliasWords(), so the start of the data is not swallowed as
    // an alias of the table.
    if (isKind(TokenKind::Word) && !notAliasWords().contains(cur().text)) {
        out += QStringLiteral(" AS ") + identifier({cur().text, false});
        next();
    }
    if (accept(TokenKind::LeftParen)) {
        out += QStringLiteral(" (");
        for (bool first = true;; first = false) {
            if (!first) out += QStringLiteral(", ");
            // A qualifier before the column is dropped, as SQLite takes bare names in this list.
            // The lower-case copy is for the comparison with Column::name, which is exact.
            const std::vector<NamePart> parts = nameParts();
            out += identifier(parts.back());
            columns << parts.back().text.toLower();
            if (!accept(TokenKind::Comma)) break;
        }
        expect(TokenKind::RightParen, u"')'");
        out += u')';
    }
    // Where each value goes: the named columns, or all of the table's in their order.
    const std::vector<Column> tableColumns = columnsOf(target);
    // Pointers into tableColumns, which must therefore neither change nor go away while they are
    // in use. A null entry is a column that the lookup did not return.
    std::vector<const Column*> targets;
    if (columns.isEmpty()) {
        for (const Column& c : tableColumns)
            targets.push_back(&c);
    } else {
        for (const QString& name : std::as_const(columns)) {
            const auto it = std::find_if(tableColumns.begin(), tableColumns.end(),
                                         [&](const Column& c) { return c.name == name; });
            targets.push_back(it == tableColumns.end() ? nullptr : &*it);
        }
    }
    // More values than known columns give null here instead of a read past the end of the list.
    const auto targetAt = [&](size_t i) { return i < targets.size() ? targets[i] : nullptr; };
    if (acceptWord(u"VALUES")) {
        expect(TokenKind::LeftParen, u"'('");
        out += QStringLiteral(" VALUES (");
        for (size_t i = 0;; ++i) {
            if (i) out += QStringLiteral(", ");
            const Expr e = operand(expr());
            out += assignedValue(e, target, targetAt(i));
            if (!accept(TokenKind::Comma)) break;
        }
        expect(TokenKind::RightParen, u"')'");
        out += u')';
    } else if (isWord(u"SELECT") || isWord(u"WITH") || isKind(TokenKind::LeftParen)) {
        const QString rows = query();
        // The rows of a query go through the same conversions as VALUES: the query becomes a
        // named set of rows whose columns are read one by one.
        QStringList values;
        bool converted = false;
        // vorna_c1, vorna_c2 and so on stand for the columns of the query. If they come back
        // unchanged the query is written directly. With A a text column and N a NUMBER, INSERT
        // INTO T (A, N) SELECT X, Y FROM S ends in WITH vorna_linhas(vorna_c1, vorna_c2) AS
        // (SELECT X, Y FROM S) SELECT vorna_c1, vorna_number_in(vorna_c2, 'T.N') FROM
        // vorna_linhas.
        for (size_t i = 0; i < targets.size(); ++i) {
            const Expr column{QStringLiteral("vorna_c%1").arg(i + 1), Kind::Column, {}};
            values << assignedValue(column, target, targetAt(i));
            converted = converted || values.back() != column.sql;
        }
        if (converted) {
            QStringList names;
            for (qsizetype i = 0; i < values.size(); ++i)
                names << QStringLiteral("vorna_c%1").arg(i + 1);
            out += QStringLiteral(" WITH vorna_linhas(") + names.join(QStringLiteral(", ")) +
                   QStringLiteral(") AS (") + rows + QStringLiteral(") SELECT ") +
                   values.join(QStringLiteral(", ")) + QStringLiteral(" FROM vorna_linhas");
        } else {
            out += u' ' + rows;
        }
    } else {
        syntax(QStringLiteral("VALUES ou SELECT"));
    }
    if (isWord(u"RETURNING") || isWord(u"RETURN")) unsupported(QStringLiteral("RETURNING ... INTO"));
    if (isWord(u"LOG")) unsupported(QStringLiteral("LOG ERRORS"));
    return out;
}

// Writes the assignments in the order they are read and fits single values to the type of their
// column. It puts no block on m_blocks; subqueries in the values bring their own.
QString Parser::update() {
    expectWord(u"UPDATE");
    bool dual = false;
    const QString target = tableName(dual);
    QString out = QStringLiteral("UPDATE ") + target;
    if (dual) unsupported(QStringLiteral("UPDATE em DUAL"));
    const QString alias = tableAlias(true);
    if (!alias.isEmpty()) out += u' ' + alias;
    expectWord(u"SET");
    out += QStringLiteral(" SET ");
    // The lookup is made at the first single-column assignment and its answer is kept for the
    // later ones. The flag tells an empty answer from a lookup that has not been made yet.
    std::vector<Column> setColumns;
    bool setColumnsRead = false;
    for (bool first = true;; first = false) {
        if (!first) out += QStringLiteral(", ");
        // SET (A, B) = (SELECT X, Y FROM S) keeps its shape, since SQLite also takes a list of
        // columns there. The parentheses are written here because query() returns bare text.
        if (accept(TokenKind::LeftParen)) {
            // (a, b) = (SELECT ...)
            out += u'(';
            for (bool firstCol = true;; firstCol = false) {
                if (!firstCol) out += QStringLiteral(", ");
                out += identifier(nameParts().back());
                if (!accept(TokenKind::Comma)) break;
            }
            expect(TokenKind::RightParen, u"')'");
            if (!isOp(u"=")) syntax(QStringLiteral("'='"));
            next();
            expect(TokenKind::LeftParen, u"'('");
            out += QStringLiteral(") = (") + query() + u')';
            expect(TokenKind::RightParen, u"')'");
        } else {
            // SQLite takes no qualifier on the columns of SET.
            const NamePart column = nameParts().back();
            out += identifier(column);
            if (!isOp(u"=")) syntax(QStringLiteral("'='"));
            next();
            if (isWord(u"DEFAULT")) unsupported(QStringLiteral("SET coluna = DEFAULT"));
            const Expr e = operand(expr());
            if (!setColumnsRead) {
                setColumns = columnsOf(target);
                setColumnsRead = true;
            }
            const QString lower = column.text.toLower();
            const auto it = std::find_if(setColumns.begin(), setColumns.end(),
                                         [&](const Column& c) { return c.name == lower; });
            out += QStringLiteral(" = ") + assignedValue(e, target, it == setColumns.end() ? nullptr : &*it);
        }
        if (!accept(TokenKind::Comma)) break;
    }
    if (acceptWord(u"WHERE")) out += QStringLiteral(" WHERE ") + where(false);
    if (isWord(u"RETURNING") || isWord(u"RETURN")) unsupported(QStringLiteral("RETURNING ... INTO"));
    if (isWord(u"LOG")) unsupported(QStringLiteral("LOG ERRORS"));
    return out;
}

// DELETE T X WHERE X.A = 1 becomes DELETE FROM T AS X WHERE X.A = 1; tableAlias(true) adds the AS.
QString Parser::deleteStatement() {
    expectWord(u"DELETE");
    acceptWord(u"FROM"); // Oracle lets FROM out: DELETE t WHERE ...
    if (isKind(TokenKind::LeftParen)) unsupported(QStringLiteral("DELETE (subconsulta)"));
    bool dual = false;
    QString out = QStringLiteral("DELETE FROM ") + tableName(dual);
    if (dual) unsupported(QStringLiteral("DELETE em DUAL"));
    const QString alias = tableAlias(true);
    if (!alias.isEmpty()) out += u' ' + alias;
    if (acceptWord(u"WHERE")) out += QStringLiteral(" WHERE ") + where(false);
    if (isWord(u"RETURNING") || isWord(u"RETURN")) unsupported(QStringLiteral("RETURNING ... INTO"));
    if (isWord(u"LOG")) unsupported(QStringLiteral("LOG ERRORS"));
    return out;
}

QString Parser::ddl() {
    // DDL is passed on with the physical names translated; the rare Oracle-only clauses
    // (storage, tablespaces) fail in SQLite with its own message.
    QString out;
    // SQLite has no TRUNCATE statement; a DELETE without WHERE removes the same rows.
    if (isWord(u"TRUNCATE")) {
        next();
        expectWord(u"TABLE");
        bool dual = false;
        out = QStringLiteral("DELETE FROM ") + tableName(dual);
        if (!atEnd()) syntax(QStringLiteral("fim do comando"));
        return out;
    }
    if (isWord(u"CREATE")) {
        const Token& what = peek();
        if (what.isWord(u"OR")) unsupported(QStringLiteral("CREATE OR REPLACE"));
        // These are refused by name, before the loop below could copy them to SQLite token by
        // token.
        for (const char16_t* w :
             {u"SEQUENCE", u"PACKAGE", u"PROCEDURE", u"FUNCTION", u"TRIGGER", u"TYPE", u"SYNONYM", u"USER",
              u"ROLE", u"DATABASE", u"TABLESPACE", u"GLOBAL", u"MATERIALIZED"})
            if (what.isWord(w))
                unsupported(QStringLiteral("CREATE ") + what.text +
                            (what.isWord(u"SEQUENCE") ? QStringLiteral(" (use Connection::createSequence)")
                                                      : QString()));
        // The query of a view must be translated, so it is parsed like a SELECT; the two next()
        // calls pass CREATE and VIEW. Statements that reach the loop below are copied token by
        // token, with changes to SYSDATE, '', dotted names and a few clauses.
        if (what.isWord(u"VIEW")) {
            next();
            next();
            bool dual = false;
            out = QStringLiteral("CREATE VIEW ") + tableName(dual);
            expectWord(u"AS");
            out += QStringLiteral(" AS ") + query();
            if (!atEnd()) syntax(QStringLiteral("fim do comando"));
            return out;
        }
    }
    if (isWord(u"DROP") &&
        (peek().isWord(u"SEQUENCE") || peek().isWord(u"PACKAGE") || peek().isWord(u"PROCEDURE") ||
         peek().isWord(u"FUNCTION") || peek().isWord(u"SYNONYM")))
        unsupported(QStringLiteral("DROP ") + peek().text);
    // In this loop, continue drops a clause from the output, while break goes on to append the
    // piece with the spacing rule at the bottom.
    while (!atEnd()) {
        const Token& t = cur();
        QString piece;
        switch (t.kind) {
        case TokenKind::Word:
        case TokenKind::QuotedName: {
            // The parentheses are needed for DEFAULT SYSDATE: SQLite takes a function call as a
            // default value when it stands in parentheses.
            if (t.isWord(u"SYSDATE")) {
                piece = QStringLiteral("(vorna_sysdate())");
                next();
                break;
            }
            // SQLite's DROP TABLE knows neither CASCADE CONSTRAINTS nor PURGE, so both are
            // skipped. CASCADE followed by something else, as in ON DELETE CASCADE, is copied.
            if (t.isWord(u"CASCADE") && peek().isWord(u"CONSTRAINTS")) {
                next();
                next();
                acceptWord(u"PURGE");
                continue;
            }
            if (t.isWord(u"PURGE")) {
                next();
                continue;
            }
            // VARCHAR2(40 CHAR): SQLite takes only the number.
            if ((t.isWord(u"CHAR") || t.isWord(u"BYTE")) && m_p > 0 && m_t[m_p - 1].is(TokenKind::Number) &&
                peek().is(TokenKind::RightParen)) {
                next();
                continue;
            }
            // A single word is copied without going through identifier(), because it may be a
            // keyword such as TABLE as well as a name, and quoting a keyword would break the
            // statement. A dotted path can only be a name and goes through columnPath().
            if (!peek().is(TokenKind::Dot)) {
                piece = t.kind == TokenKind::QuotedName ? quoteName(t.text) : t.text;
                next();
                break;
            }
            const std::vector<NamePart> parts = nameParts();
            piece = columnPath(parts);
            break;
        }
        case TokenKind::String:
            // Oracle's '' is NULL in DDL as well, so DEFAULT '' becomes DEFAULT NULL.
            piece = t.text.isEmpty() ? QStringLiteral("NULL") : quoteString(t.text);
            next();
            break;
        case TokenKind::Bind:
            unsupported(QStringLiteral("parâmetro em DDL"));
        case TokenKind::Semicolon:
            throw TranslationError(
                QStringLiteral("';' no fim de um comando SQL: o Oracle o recusa (ORA-00911)"));
        default:
            piece = t.text;
            next();
            break;
        }
        // A blank goes between two pieces except before a comma or ')' and after '(': CREATE TABLE
        // T (A NUMBER(10)) comes out as CREATE TABLE T (A NUMBER (10)).
        if (!out.isEmpty() && piece != u"," && piece != u")" && !out.endsWith(u'(')) out += u' ';
        out += piece;
    }
    return out;
}

// ---- PL/SQL blocks -------------------------------------------------------------------------

void Parser::block(std::vector<BlockStep>& steps, bool nested) {
    // A nested block adds its statements to the same list, so BEGIN A; BEGIN B; END; C; END; gives
    // the steps A, B and C in a row. That keeps the meaning because DECLARE and EXCEPTION, which
    // would give an inner block variables or error handling of its own, are refused.
    Depth guard(m_depth);
    expectWord(u"BEGIN");
    for (;;) {
        if (atEnd())
            throw TranslationError(QStringLiteral("Bloco BEGIN sem END; (fim do texto antes do END)"));
        if (isWord(u"END")) {
            next();
            // END may carry the name of the block. The ';' after it is required for inner and
            // outer blocks alike, and after the outer one nothing may follow.
            if (isKind(TokenKind::Word) && !isWord(u"END")) next(); // END label;
            if (!accept(TokenKind::Semicolon)) syntax(QStringLiteral("';' após END"));
            if (!nested && !atEnd()) syntax(QStringLiteral("fim do texto após END;"));
            return;
        }
        if (isWord(u"BEGIN")) {
            block(steps, true);
            continue;
        }
        if (isWord(u"EXCEPTION"))
            unsupported(QStringLiteral("EXCEPTION (tratamento de erros em bloco PL/SQL)"));
        if (isWord(u"DECLARE")) unsupported(QStringLiteral("DECLARE (variáveis em bloco PL/SQL)"));
        // Control flow cannot be expressed in a flat list of steps. The words that begin it are
        // refused here, before blockStatement() could take one of them for the name of a
        // procedure.
        for (const char16_t* w :
             {u"IF",    u"LOOP",    u"FOR",  u"WHILE",    u"CASE",  u"GOTO",   u"EXIT",   u"RETURN",
              u"RAISE", u"EXECUTE", u"OPEN", u"FETCH",    u"CLOSE", u"PRAGMA", u"FORALL", u"SAVEPOINT",
              u"LOCK",  u"SET",     u"PIPE", u"CONTINUE", u"ELSE",  u"ELSIF"})
            if (isWord(w)) unsupported(cur().text + QStringLiteral(" em bloco PL/SQL"));
        if (isOp(u"<")) unsupported(QStringLiteral("rótulo <<...>> em bloco PL/SQL"));
        // One statement: up to the ';' outside parentheses.
        const size_t begin = m_p;
        int depth = 0;
        // A ';' inside a literal cannot end the statement, because the lexer has made the literal
        // a single token. One ')' too many takes depth below zero and is reported at that place
        // instead of at the end of the block.
        while (!(depth == 0 && isKind(TokenKind::Semicolon))) {
            if (atEnd())
                throw TranslationError(QStringLiteral("Comando sem ';' dentro de bloco BEGIN ... END"));
            if (isKind(TokenKind::LeftParen))
                ++depth;
            else if (isKind(TokenKind::RightParen))
                --depth;
            if (depth < 0) syntax(QStringLiteral("';'"));
            next();
        }
        const size_t end = m_p;
        next(); // ';'
        if (end == begin) syntax(QStringLiteral("um comando antes de ';'"));
        blockStatement(begin, end, steps);
    }
}

void Parser::blockStatement(size_t begin, size_t end, std::vector<BlockStep>& steps) {
    // The statement gets its own copy of the tokens, closed by an End token that stands where its
    // ';' was. The second parser can then insist that nothing follows without seeing the rest of
    // the block. It starts with its own cursor, depth and block stack, and shares the two lookups.
    std::vector<Token> tokens(m_t.begin() + qsizetype(begin), m_t.begin() + qsizetype(end));
    tokens.push_back({TokenKind::End, m_t[end].pos, QString()});
    for (const Token& t : tokens)
        if (t.isOp(u":=")) unsupported(QStringLiteral("atribuição := em bloco PL/SQL"));
    Parser sub(std::move(tokens), m_isFunction, m_tableColumns);
    const Token& first = sub.cur();
    if (first.isWord(u"SELECT") || first.isWord(u"WITH"))
        unsupported(QStringLiteral("SELECT ... INTO em bloco PL/SQL"));
    // NULL; is the empty statement of PL/SQL and yields no step.
    if (first.isWord(u"NULL") && sub.peek().is(TokenKind::End)) return;
    if (first.isWord(u"COMMIT") || first.isWord(u"ROLLBACK")) {
        // Going through statement() accepts COMMIT WORK and refuses ROLLBACK TO a savepoint, just
        // as outside a block.
        const Translation t = sub.statement();
        BlockStep step;
        step.kind = t.kind == Translation::Kind::Commit ? BlockStep::Kind::Commit : BlockStep::Kind::Rollback;
        steps.push_back(step);
        return;
    }
    // MERGE is let through to statement(), which refuses it with its own message.
    if (first.isWord(u"INSERT") || first.isWord(u"UPDATE") || first.isWord(u"DELETE") ||
        first.isWord(u"MERGE")) {
        BlockStep step;
        step.sql = sub.statement().sql;
        steps.push_back(step);
        return;
    }
    // What is left is a procedure call, which PL/SQL writes without CALL. An unquoted keyword is
    // refused by name before call() would try to read it as a procedure.
    if (first.is(TokenKind::Word) || first.is(TokenKind::QuotedName)) {
        if (notAliasWords().contains(first.text) && !first.is(TokenKind::QuotedName))
            unsupported(first.text + QStringLiteral(" em bloco PL/SQL"));
        steps.push_back(sub.call());
        if (!sub.atEnd()) sub.syntax(QStringLiteral("';'"));
        return;
    }
    sub.syntax(QStringLiteral("um comando PL/SQL"));
}

// Serves both CALL P(...) and a bare P(...) in a block. The procedure is the dotted path in lower
// case, and P and P() give the same step without arguments. The cursor ends after the ')', and the
// caller checks that nothing follows.
BlockStep Parser::call() {
    if (!isKind(TokenKind::Word) && !isKind(TokenKind::QuotedName))
        syntax(QStringLiteral("nome do procedimento"));
    const std::vector<NamePart> parts = nameParts();
    BlockStep step;
    step.kind = BlockStep::Kind::Call;
    step.procedure = lowerPath(parts, parts.size());
    if (isOp(u"@")) unsupported(QStringLiteral("database link (@)"));
    if (accept(TokenKind::LeftParen)) {
        if (!accept(TokenKind::RightParen)) {
            step.argumentExprs = arguments(step.procedure, &step.argumentBinds);
            expect(TokenKind::RightParen, u"')'");
        }
    }
    return step;
}

// ==== expressions ============================================================================

Expr Parser::orExpr() {
    // Comparing the limit before and after the first operand tells whether that operand held
    // ROWNUM, as it is not yet known then that OR follows. ROWNUM <= 5 OR A = 1 is refused, since
    // a LIMIT would also cut the rows let in by A = 1. For the later operands the flag is off and
    // predicate() refuses ROWNUM itself.
    const QueryBlock* block = m_blocks.empty() ? nullptr : m_blocks.back();
    const QString limitBefore = block ? block->rownumLimit : QString();
    Expr e = andExpr();
    if (!isWord(u"OR")) return e;
    if (m_rownumOk && block && block->rownumLimit != limitBefore)
        unsupported(QStringLiteral("ROWNUM dentro de OR"));
    FlagScope noRownum(m_rownumOk, false);
    QString sql = operand(e).sql;
    while (acceptWord(u"OR"))
        sql += QStringLiteral(" OR ") + operand(andExpr()).sql;
    return {sql, Kind::Other, {}};
}

Expr Parser::andExpr() {
    // The ROWNUM flag stays on for the terms, so WHERE A = 1 AND ROWNUM <= 10 is written WHERE A =
    // 1 AND 1, and query() adds LIMIT 10. A lone term is returned as it is, with the kind that
    // select items and arguments depend on.
    Expr e = notExpr();
    if (!isWord(u"AND")) return e;
    QString sql = operand(e).sql;
    while (acceptWord(u"AND"))
        sql += QStringLiteral(" AND ") + operand(notExpr()).sql;
    return {sql, Kind::Other, {}};
}

Expr Parser::notExpr() {
    Depth guard(m_depth);
    if (acceptWord(u"NOT")) {
        // A LIMIT cannot express the opposite of a ROWNUM condition, so ROWNUM under NOT is
        // refused. NOT binds looser than a comparison: NOT A = 1 negates the whole of A = 1.
        FlagScope noRownum(m_rownumOk, false);
        return {QStringLiteral("NOT ") + operand(notExpr()).sql, Kind::Other, {}};
    }
    return predicate();
}

QString Parser::dateOperand(const Expr& e, const Expr& other) const {
    // A 'dd/mm/yyyy' literal met by a date (or by something that is not obviously text) is
    // the date, as Oracle converts it with the session's date format.
    if (e.kind != Kind::String) return e.sql;
    // DT = '01/02/2024' with a column DT puts the day number in place of the text, while UPPER(X)
    // = '01/02/2024' keeps the text, since the other side is known to be no date. Text that
    // parseDateLiteral() does not take for a date stays as written, and a ConversionError from it
    // ends the translation.
    switch (other.kind) {
    case Kind::String:
    case Kind::Bind:
    case Kind::Null:
    case Kind::Number:
    case Kind::Text:
        return e.sql;
    default:
        break;
    }
    try {
        if (const auto day = oracle::parseDateLiteral(e.literal)) return numberLiteral(*day);
    } catch (const ConversionError& err) {
        throw TranslationError(err.message());
    }
    return e.sql;
}

std::vector<OracleTranslator::Column> Parser::columnsOf(const QString& physicalTable) const {
    // Turns the output name back into the plain one for the lookup: "vorna_pec.lote_abate" loses
    // its outer quotes, and doubled quotes inside become single. Without a lookup the list is
    // empty and the columns count as unknown.
    if (!m_tableColumns) return {};
    // The table as it is written in the output: "vorna_pec.lote_abate" or a plain name.
    QString name = physicalTable;
    if (name.startsWith(u'"') && name.endsWith(u'"') && name.size() >= 2)
        name = name.mid(1, name.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
    return m_tableColumns(name);
}

namespace {

enum class ColumnClass { Unknown, Number, Date, Text };

// Looks at the leading word of the type alone, so NUMBER(10,2) is Number, VARCHAR2(40) is Text and
// TIMESTAMP(6) is Date. The comparison is exact, so the type must arrive in upper case. A type
// that is not listed is Unknown, and no run-time conversion is put on its column.
ColumnClass classOf(const QString& upperType) {
    static const QStringList kNumbers = {
        QStringLiteral("NUMBER"),  QStringLiteral("INTEGER"), QStringLiteral("INT"),
        QStringLiteral("NUMERIC"), QStringLiteral("DECIMAL"), QStringLiteral("FLOAT"),
        QStringLiteral("REAL"),    QStringLiteral("DOUBLE"),  QStringLiteral("SMALLINT")};
    static const QStringList kTexts = {QStringLiteral("VARCHAR2"),  QStringLiteral("VARCHAR"),
                                       QStringLiteral("NVARCHAR2"), QStringLiteral("CHAR"),
                                       QStringLiteral("NCHAR"),     QStringLiteral("CLOB"),
                                       QStringLiteral("TEXT"),      QStringLiteral("LONG")};
    qsizetype end = 0;
    while (end < upperType.size() && (upperType[end].isLetterOrNumber() || upperType[end] == u'_'))
        ++end;
    const QString base = upperType.left(end);
    if (base == u"DATE" || base == u"TIMESTAMP") return ColumnClass::Date;
    if (kNumbers.contains(base)) return ColumnClass::Number;
    if (kTexts.contains(base)) return ColumnClass::Text;
    return ColumnClass::Unknown;
}

} // namespace

// Conversions that can be settled at translation are made here; the others become function calls
// that run with the statement. An unneeded conversion returns e.sql unchanged, and insert() relies
// on that to see whether a query has to be wrapped.
QString Parser::assignedValue(const Expr& e, const QString& physicalTable, const Column* column) const {
    const ColumnClass type = column ? classOf(column->type) : ColumnClass::Unknown;
    // The column as the user knows it, for the message of a value that does not fit.
    const auto named = [&](const char16_t* function) {
        // Needs a column, which holds because a null one is classed Unknown and does not come
        // here. For :P going to PESO of "vorna_pec.lote_abate" it writes vorna_number_in(:P,
        // 'VORNA_PEC.LOTE_ABATE.PESO').
        QString table = physicalTable;
        table.remove(u'"');
        return QString::fromUtf16(function) + u'(' + e.sql + QStringLiteral(", ") +
               quoteString(table.toUpper() + u'.' + column->name.toUpper()) + u')';
    };
    switch (type) {
    case ColumnClass::Unknown:
        // A column of unknown type: a 'dd/mm/yyyy' literal is taken for the date it looks like.
        return dateOperand(e, Expr{});
    case ColumnClass::Text:
        // A date goes in with the session's date format; a text stays what it is.
        if (e.kind == Kind::Date)
            return QStringLiteral("vorna_to_char(") + e.sql + QStringLiteral(", 'DD/MM/RRRR')");
        return e.sql;
    case ColumnClass::Number:
        // Numeric literals and dates are numbers already, and NULL needs no conversion. A bind, a
        // column or a text shows its value when the statement runs and is converted then.
        if (e.kind == Kind::Number || e.kind == Kind::Null || e.kind == Kind::Date) return e.sql;
        return named(u"vorna_number_in");
    case ColumnClass::Date:
        // A literal that reads as a date becomes its day number now. If dateOperand() gives back
        // the same text it was no such literal, and the conversion is left to vorna_date_in() at
        // run time.
        if (e.kind == Kind::String) {
            const QString day = dateOperand(e, Expr{});
            if (day != e.sql) return day;
        }
        if (e.kind == Kind::Number || e.kind == Kind::Null || e.kind == Kind::Date) return e.sql;
        return named(u"vorna_date_in");
    }
    return e.sql;
}

// Reads one comparison, IS NULL, LIKE, BETWEEN or IN, or passes on a plain value with its kind.
// Operands are read with additive(), which stops before AND and OR, so the AND inside BETWEEN is
// left for this method.
Expr Parser::predicate() {
    Expr left = additive();
    // The flag is saved and then switched off, so that the right operand and what is nested in it
    // cannot use it. The saved value decides about a ROWNUM on the left.
    const bool rownumOk = m_rownumOk;
    FlagScope noRownum(m_rownumOk, false);
    // Comparison operators.
    if (isKind(TokenKind::Operator)) {
        const QString op = cur().text;
        // Oracle writes "not equal" in four ways, and all of them become <>. Another operator
        // leaves sqlOp empty and the cursor where it is, so the caller gets to deal with it.
        QString sqlOp;
        if (op == u"=" || op == u"<" || op == u">" || op == u"<=" || op == u">=" || op == u"<>")
            sqlOp = op;
        else if (op == u"!=" || op == u"^=" || op == u"~=")
            sqlOp = QStringLiteral("<>");
        if (!sqlOp.isEmpty()) {
            next();
            if (isWord(u"ANY") || isWord(u"SOME") || isWord(u"ALL"))
                unsupported(op + u' ' + cur().text + QStringLiteral("(...)"));
            Expr right = additive();
            // ROWNUM on the left becomes the limit of the enclosing SELECT, and the comparison
            // itself is written as 1, which is true: = 1 gives the limit 1, <= 10 gives 10, < 11
            // gives 10 and < :N gives (:N) - 1. Other forms, such as ROWNUM > 5, are refused.
            if (left.kind == Kind::Rownum) {
                if (!rownumOk) unsupported(rownumUse());
                QString limit;
                if (sqlOp == u"=" && right.kind == Kind::Number && right.sql == u"1")
                    limit = QStringLiteral("1");
                else if (sqlOp == u"<=" && (right.kind == Kind::Number || right.kind == Kind::Bind))
                    limit = right.sql;
                else if (sqlOp == u"<" && right.kind == Kind::Number && isIntegerLiteral(right.sql))
                    limit = QString::number(right.sql.toLongLong() - 1);
                else if (sqlOp == u"<" && right.kind == Kind::Bind)
                    limit = u'(' + right.sql + QStringLiteral(") - 1");
                else
                    unsupported(rownumUse());
                // back() exists here, because the flag is turned on in where() and needs a SELECT
                // on m_blocks. The block holds one limit, so a second ROWNUM condition in the same
                // SELECT is refused.
                QueryBlock* block = m_blocks.back();
                if (!block->rownumLimit.isEmpty())
                    unsupported(QStringLiteral("ROWNUM repetido na mesma consulta"));
                block->rownumLimit = limit;
                return {QStringLiteral("1"), Kind::Other, {}};
            }
            // Called for the check alone: 10 >= ROWNUM is refused here, as the limit is recognised
            // with ROWNUM on the left side.
            operand(left);
            operand(right);
            // Each side is offered to the other, so '01/02/2024' = DT works as well as DT =
            // '01/02/2024'. Two literals compared with each other stay texts.
            return {
                dateOperand(left, right) + u' ' + sqlOp + u' ' + dateOperand(right, left), Kind::Other, {}};
        }
    }
    operand(left);
    if (acceptWord(u"IS")) {
        const bool negated = acceptWord(u"NOT");
        if (!acceptWord(u"NULL")) {
            if (isWord(u"NAN") || isWord(u"INFINITE") || isWord(u"EMPTY") || isWord(u"OF") || isWord(u"A"))
                unsupported(QStringLiteral("IS ") + cur().text);
            syntax(QStringLiteral("NULL"));
        }
        return {left.sql + (negated ? QStringLiteral(" IS NOT NULL") : QStringLiteral(" IS NULL")),
                Kind::Other,
                {}};
    }
    // NOT after a value belongs to LIKE, IN or BETWEEN, as in A NOT IN (1, 2). It is found by
    // lookahead and consumed when one of them follows, so a NOT in another place is left for the
    // caller to report.
    const bool negated =
        isWord(u"NOT") && (peek().isWord(u"LIKE") || peek().isWord(u"IN") || peek().isWord(u"BETWEEN") ||
                           peek().isWord(u"LIKEC") || peek().isWord(u"LIKE2") || peek().isWord(u"LIKE4"));
    if (negated) next();
    const QString notText = negated ? QStringLiteral("NOT ") : QString();
    if (isWord(u"LIKEC") || isWord(u"LIKE2") || isWord(u"LIKE4")) unsupported(cur().text);
    if (acceptWord(u"LIKE")) {
        const Expr pattern = operand(additive());
        Expr escape;
        bool hasEscape = false;
        if (acceptWord(u"ESCAPE")) {
            escape = operand(additive());
            hasEscape = true;
        }
        // Oracle's LIKE tells capitals apart and SQLite's does not: a literal pattern
        // becomes GLOB, anything else the case-sensitive vorna_like().
        if (pattern.kind == Kind::Null || escape.kind == Kind::Null)
            return {left.sql + u' ' + notText + QStringLiteral("GLOB NULL"), Kind::Other, {}};
        // NOME LIKE 'JO%' becomes NOME GLOB 'JO*', worked out once at translation. A pattern in a
        // bind or an expression, or an ESCAPE that is no literal, has its value at run time and
        // goes to vorna_like().
        if (pattern.kind == Kind::String && (!hasEscape || escape.kind == Kind::String)) {
            // Besides giving Oracle's error, this makes sure that literal[0] below is the whole
            // escape text.
            if (hasEscape && escape.literal.size() != 1)
                throw TranslationError(
                    QStringLiteral("ORA-01425: o caractere de ESCAPE deve ter tamanho 1 ('%1')")
                        .arg(escape.literal));
            const QString glob = likeToGlob(pattern.literal, hasEscape ? escape.literal[0] : QChar());
            return {left.sql + u' ' + notText + QStringLiteral("GLOB ") + quoteString(glob), Kind::Other, {}};
        }
        QString call = QStringLiteral("vorna_like(") + left.sql + QStringLiteral(", ") + pattern.sql;
        if (hasEscape) call += QStringLiteral(", ") + escape.sql;
        call += u')';
        return {notText + call, Kind::Other, {}};
    }
    if (acceptWord(u"BETWEEN")) {
        const Expr low = operand(additive());
        expectWord(u"AND");
        const Expr high = operand(additive());
        // Each bound is judged against the left value, so DT BETWEEN '01/01/2024' AND '31/01/2024'
        // is written with two day numbers.
        return {left.sql + u' ' + notText + QStringLiteral("BETWEEN ") + dateOperand(low, left) +
                    QStringLiteral(" AND ") + dateOperand(high, left),
                Kind::Other,
                {}};
    }
    if (acceptWord(u"IN")) {
        expect(TokenKind::LeftParen, u"'(' após IN");
        QString list;
        // The parentheses of IN belong to this method and query() returns bare text, so a subquery
        // and a list are closed by the same code. Date literals in a list are converted against
        // the left value, one by one.
        if (isWord(u"SELECT") || isWord(u"WITH")) {
            list = query();
        } else {
            for (bool first = true;; first = false) {
                if (!first) list += QStringLiteral(", ");
                list += dateOperand(operand(expr()), left);
                if (!accept(TokenKind::Comma)) break;
            }
        }
        expect(TokenKind::RightParen, u"')'");
        return {left.sql + u' ' + notText + QStringLiteral("IN (") + list + u')', Kind::Other, {}};
    }
    if (negated) syntax(QStringLiteral("LIKE, IN ou BETWEEN"));
    return left;
}

// Long chains of + - * / and || are built in place, each operand appended once: the cost of
// a chain grows with its length, not with its square. Division becomes a call wrapped around
// everything before it; the calls are counted and opened in front once, when the chain ends.
//
// Dates are day numbers, and a date difference taken in floating point misses its whole
// number of seconds by a hair (an hour of 0.99999999994 days * 24). The result of a chain of
// + - * is therefore read in whole seconds by vorna_snap(): a value within a few microseconds
// of a whole number of seconds (value * 86400 whole) becomes exactly that, so (B - A) * 24 of
// an hour is 1 and (B - A) * 1440 of it is 60. A chain of numeric literals only is left as
// written.
struct Chain {
    explicit Chain(Expr first) : acc(std::move(first)), constant(acc.kind == Kind::Number) {}
    Expr acc;
    int divisions = 0;       // vorna_div calls still to be opened in front
    bool arithmetic = false; // + - or * met: the result goes through vorna_snap
    bool constant;           // every operand so far a numeric literal
    // Closes the chain. Until this runs, the text of a chain with divisions is not balanced SQL: A
    // / B / C is held as A, B), C) with divisions at 2, and gets vorna_div(vorna_div( in front
    // here. The heads must go on before vorna_snap() wraps the whole.
    Expr take() {
        if (divisions > 0) {
            static const QString kName = QStringLiteral("vorna_div(");
            QString head;
            head.reserve(kName.size() * divisions + acc.sql.size());
            for (int i = 0; i < divisions; ++i)
                head += kName;
            acc.sql = head + acc.sql;
            divisions = 0;
        }
        if (arithmetic && !constant) acc.sql = QStringLiteral("vorna_snap(") + acc.sql + u')';
        // Cleared because additive() may go on with the same chain after a run of ||. A flag left
        // on would wrap the joined text in vorna_snap() although no arithmetic was done on it.
        arithmetic = false;
        return acc;
    }
    // What stands in acc.sql becomes the first argument as a whole, which keeps the order from
    // left to right: A * B / C divides the product by C.
    void divide(const QString& rhs) {
        acc.sql += QStringLiteral(", ");
        acc.sql += rhs;
        acc.sql += u')';
        ++divisions;
    }
    void append(QStringView op, const Expr& rhs) {
        acc.sql += op;
        acc.sql += rhs.sql;
        arithmetic = true;
        // One operand that is no numeric literal is enough to send the result through
        // vorna_snap(); 1 + 2 stays as written.
        constant = constant && rhs.kind == Kind::Number;
    }
};

Expr Parser::additive() {
    // The operators +, - and || have the same rank in Oracle and are taken from left to right. A
    // run of || is gathered in parts and written as one call, A || '-' || B as vorna_concat(A,
    // '-', B). A following + or - closes the run first, so that it works on the finished text.
    Chain chain{multiplicative()};
    QStringList parts; // the operands of a run of ||
    auto concatOperand = [](const Expr& e) {
        // A date goes into text with the session's date format, as Oracle does.
        return e.kind == Kind::Date
                   ? QStringLiteral("vorna_to_char(") + e.sql + QStringLiteral(", 'DD/MM/RRRR')")
                   : e.sql;
    };
    auto closeConcat = [&]() {
        if (parts.isEmpty()) return;
        chain.acc = {
            QStringLiteral("vorna_concat(") + parts.join(QStringLiteral(", ")) + u')', Kind::Text, {}};
        chain.constant = false;
        parts.clear();
    };
    for (;;) {
        if (isOp(u"||")) {
            next();
            // What came before the first || counts as one finished operand, so A + B || C becomes
            // vorna_concat(vorna_snap(A + B), C).
            if (parts.isEmpty()) parts << concatOperand(operand(chain.take()));
            parts << concatOperand(operand(multiplicative()));
        } else if (isOp(u"+") || isOp(u"-")) {
            const bool minus = isOp(u"-");
            next();
            closeConcat();
            const Expr rhs = operand(multiplicative());
            operand(chain.acc);
            // A date plus or minus a number is a date, and so is a number plus a date; a date
            // minus a date is a number of days and stays Other. The kind lets TO_CHAR(SYSDATE - 1)
            // get the default date mask.
            Kind k = Kind::Other;
            if (chain.acc.kind == Kind::Date && rhs.kind != Kind::Date)
                k = Kind::Date;
            else if (!minus && rhs.kind == Kind::Date)
                k = Kind::Date;
            chain.append(minus ? u" - " : u" + ", rhs);
            chain.acc.kind = k;
            chain.acc.literal.clear();
        } else {
            break;
        }
    }
    closeConcat();
    return chain.take();
}

Expr Parser::multiplicative() {
    // The two foldings of literals below need divisions at 0 and no arithmetic so far, because
    // acc.sql must still be a lone operand and not the text of a chain.
    Chain chain{unary()};
    for (;;) {
        if (isOp(u"*")) {
            next();
            const Expr rhs = operand(unary());
            operand(chain.acc);
            if (chain.divisions == 0 && !chain.arithmetic && isIntegerLiteral(chain.acc.sql) &&
                isIntegerLiteral(rhs.sql)) {
                // 24 * 60: worked out here when it stays exact.
                bool ok = false;
                const qlonglong a = chain.acc.sql.toLongLong(&ok), b = rhs.sql.toLongLong(&ok);
                qlonglong product = 0;
                // A product that overflows or reaches 9000000000000000 is not folded; it falls
                // through to append() and is left to SQLite. Below that size a double holds the
                // whole number exactly as well.
                if (ok && !__builtin_mul_overflow(a, b, &product) &&
                    std::llabs(product) < 9000000000000000LL) {
                    chain.acc = {QString::number(product), Kind::Number, {}};
                    continue;
                }
            }
            chain.append(u" * ", rhs);
            chain.acc.kind = Kind::Other;
            chain.acc.literal.clear();
        } else if (isOp(u"/")) {
            next();
            const Expr rhs = operand(unary());
            operand(chain.acc);
            // Oracle never divides as integers. Constant divisions are worked out here.
            if (chain.divisions == 0 && !chain.arithmetic && chain.acc.kind == Kind::Number &&
                rhs.kind == Kind::Number) {
                // 1 / 4 becomes 0.25, where SQLite would divide two integers and give 0. A zero
                // divisor is not folded: the division is written as vorna_div() and settled when
                // the statement runs.
                const double a = chain.acc.sql.toDouble(), b = rhs.sql.toDouble();
                if (b != 0) {
                    chain.acc = {numberLiteral(a / b), Kind::Number, {}};
                    continue;
                }
            }
            chain.divide(rhs.sql);
            chain.constant = chain.constant && rhs.kind == Kind::Number;
            chain.acc.kind = Kind::Other;
            chain.acc.literal.clear();
        } else {
            break;
        }
    }
    return chain.take();
}

Expr Parser::unary() {
    Depth guard(m_depth);
    if (isOp(u"-")) {
        next();
        const Expr e = operand(unary());
        // The sign is put into the literal, so that -5 still counts as a number in later rules.
        // Two signs on a literal cancel out, because -- would start a comment in SQLite; for other
        // operands a blank keeps the signs apart, as in - -A.
        if (e.kind == Kind::Number) {
            if (e.sql.startsWith(u'-')) return {e.sql.mid(1), Kind::Number, {}};
            return {u'-' + e.sql, Kind::Number, {}};
        }
        return {
            (e.sql.startsWith(u'-') ? QStringLiteral("- ") : QStringLiteral("-")) + e.sql, Kind::Other, {}};
    }
    if (isOp(u"+")) {
        next();
        return operand(unary());
    }
    if (isWord(u"PRIOR")) unsupported(QStringLiteral("PRIOR (consulta hierárquica CONNECT BY)"));
    return primary();
}

// Reads the smallest unit of an expression. The keyword cases must come before the test for
// reserved words and before namePath(): otherwise NULL, SYSDATE and ROWNUM would be refused as
// reserved, and CASE would be taken for a column.
Expr Parser::primary() {
    const Token& t = cur();
    switch (t.kind) {
    case TokenKind::Number: {
        next();
        QString n = t.text;
        // Later code gets a plain form of the number: .5 becomes 0.5 and 12. becomes 12, which
        // isIntegerLiteral() then accepts.
        if (n.startsWith(u'.')) n.prepend(u'0');
        if (n.endsWith(u'.')) n.chop(1);
        return {n, Kind::Number, {}};
    }
    case TokenKind::String:
        next();
        // Oracle has no empty text: '' is NULL.
        if (t.text.isEmpty()) return {QStringLiteral("NULL"), Kind::Null, {}};
        return {quoteString(t.text), Kind::String, t.text};
    case TokenKind::Bind:
        next();
        return {u':' + t.text, Kind::Bind, {}};
    case TokenKind::LeftParen: {
        next();
        // Switches the flag off for what stands in the parentheses, so WHERE (ROWNUM <= 5) is
        // refused too. A subquery in them sets the flag for its own WHERE.
        FlagScope noRownum(m_rownumOk, false);
        if (isWord(u"SELECT") || isWord(u"WITH")) {
            const QString q = query();
            expect(TokenKind::RightParen, u"')'");
            return {u'(' + q + u')', Kind::Other, {}};
        }
        Expr e = operand(expr());
        // A comma makes this a list of values, such as the left side of (A, B) IN (SELECT X, Y
        // FROM S).
        if (isKind(TokenKind::Comma)) {
            QString list = e.sql;
            while (accept(TokenKind::Comma))
                list += QStringLiteral(", ") + operand(expr()).sql;
            expect(TokenKind::RightParen, u"')'");
            return {u'(' + list + u')', Kind::Other, {}};
        }
        expect(TokenKind::RightParen, u"')'");
        // The kind passes through the parentheses, so ('01/02/2024') is still a date literal next
        // to a date. A column becomes Other, and selectItem() then gives (A) an alias made from
        // its text.
        return {u'(' + e.sql + u')', e.kind == Kind::Column ? Kind::Other : e.kind, e.literal};
    }
    case TokenKind::Word: {
        if (t.text == u"NULL") {
            next();
            return {QStringLiteral("NULL"), Kind::Null, {}};
        }
        if (t.text == u"CASE") return caseExpr();
        if (t.text == u"CAST" && peek().is(TokenKind::LeftParen)) return castExpr();
        if (t.text == u"EXISTS" && peek().is(TokenKind::LeftParen)) {
            next();
            next();
            FlagScope noRownum(m_rownumOk, false);
            const QString q = query();
            expect(TokenKind::RightParen, u"')'");
            return {QStringLiteral("EXISTS (") + q + u')', Kind::Other, {}};
        }
        // The literal is turned into a day number here, so no text is left to be converted at run
        // time. t stays valid after the two next() calls, because the token list does not change.
        if ((t.text == u"DATE" || t.text == u"TIMESTAMP") && peek().is(TokenKind::String)) {
            // ANSI literals: DATE 'yyyy-mm-dd', TIMESTAMP 'yyyy-mm-dd hh24:mi:ss'.
            const QString text = peek().text;
            next();
            next();
            try {
                const QStringView mask =
                    t.text == u"DATE" ? QStringView(u"YYYY-MM-DD") : QStringView(u"YYYY-MM-DD HH24:MI:SS");
                // Fractions of a second are cut off before parsing, as the mask has no place for
                // them: '2024-01-02 10:20:30.5' is read as '2024-01-02 10:20:30'.
                const QString trimmed =
                    t.text == u"TIMESTAMP" && text.indexOf(u'.') > 0 ? text.left(text.indexOf(u'.')) : text;
                return {numberLiteral(oracle::parseDate(trimmed, mask)), Kind::Date, {}};
            } catch (const ConversionError& e) {
                throw TranslationError(e.message());
            }
        }
        if (t.text == u"INTERVAL" && peek().is(TokenKind::String)) unsupported(QStringLiteral("INTERVAL"));
        // These five names become calls of the same function. Oracle writes them without
        // parentheses, so CURRENT_DATE or SYSTIMESTAMP would be read as a column if it were not
        // caught here.
        if (t.text == u"SYSDATE" || t.text == u"CURRENT_DATE" || t.text == u"SYSTIMESTAMP" ||
            t.text == u"CURRENT_TIMESTAMP" || t.text == u"LOCALTIMESTAMP") {
            next();
            return {QStringLiteral("vorna_sysdate()"), Kind::Date, {}};
        }
        if (t.text == u"USER") {
            next();
            return {QStringLiteral("vorna_user()"), Kind::Text, {}};
        }
        // The text is a placeholder that does not reach the output: predicate() turns the
        // comparison into a limit, and operand() refuses ROWNUM in other places.
        if (t.text == u"ROWNUM") {
            next();
            return {QStringLiteral("ROWNUM"), Kind::Rownum, {}};
        }
        if (t.text == u"ROWID" || t.text == u"UID" || t.text == u"LEVEL" || t.text == u"CONNECT_BY_ROOT" ||
            t.text == u"CONNECT_BY_ISLEAF" || t.text == u"SYS_CONNECT_BY_PATH")
            unsupported(t.text);
        // Reports a missing expression, as in SELECT A, FROM T. A reserved word before '(' or '.'
        // goes on to nameParts(), which refuses it as well but asks for a name.
        if (oracleReserved().contains(t.text) && !peek().is(TokenKind::LeftParen) &&
            !peek().is(TokenKind::Dot))
            syntax(QStringLiteral("uma expressão"));
        return namePath();
    }
    case TokenKind::QuotedName:
        return namePath();
    default:
        break;
    }
    syntax(QStringLiteral("uma expressão"));
}

// Returns at least one part. A dot is taken when a name follows it, so T.* leaves the cursor on
// the dot. Reserved words are refused unless they are quoted, in the later parts as in the first.
std::vector<NamePart> Parser::nameParts() {
    std::vector<NamePart> parts;
    if (!isKind(TokenKind::Word) && !isKind(TokenKind::QuotedName)) syntax(QStringLiteral("um nome"));
    if (isKind(TokenKind::Word) && oracleReserved().contains(cur().text)) syntax(QStringLiteral("um nome"));
    parts.push_back({cur().text, cur().kind == TokenKind::QuotedName});
    next();
    while (isKind(TokenKind::Dot) && (peek().is(TokenKind::Word) || peek().is(TokenKind::QuotedName))) {
        next();
        if (isKind(TokenKind::Word) && oracleReserved().contains(cur().text))
            syntax(QStringLiteral("um nome"));
        parts.push_back({cur().text, cur().kind == TokenKind::QuotedName});
        next();
    }
    return parts;
}

// Words come from the lexer in upper case and go out that way. A name that was quoted stays
// quoted, so "Lote Novo" keeps its blank and its small letters.
QString Parser::identifier(const NamePart& part) const {
    // Oracle names may hold # and $, SQLite's unquoted ones may not.
    if (part.quoted || part.text.contains(u'#') || part.text.contains(u'$') ||
        sqliteReserved().contains(part.text))
        return quoteName(part.text);
    return part.text;
}

// Builds the name of a table, sequence, function or procedure in lower case with dots:
// VORNA_PEC.SEQ_LOTE gives vorna_pec.seq_lote. count lets the caller leave off trailing parts that
// do not belong to that name, such as a column or NEXTVAL.
QString Parser::lowerPath(const std::vector<NamePart>& parts, size_t count) {
    QString s;
    for (size_t i = 0; i < count; ++i) {
        if (i) s += u'.';
        s += parts[i].text;
    }
    return s.toLower();
}

// schema.table -> "schema.table"; schema.table.column -> "schema.table".column; other
// names as written.
QString Parser::columnPath(const std::vector<NamePart>& parts) const {
    // VORNA_PEC.LOTE_ABATE.PESO becomes "vorna_pec.lote_abate".PESO: schema and table form a
    // single SQLite name that has a dot in it. L.PESO stays L.PESO, as L is no known schema.
    const bool schema = parts.size() >= 2 && OracleTranslator::isSchemaName(parts[0].text);
    if (schema) {
        if (parts.size() > 3) syntax(QStringLiteral("esquema.tabela.coluna"));
        QString s = quoteName(lowerPath(parts, 2));
        if (parts.size() == 3) s += u'.' + identifier(parts[2]);
        return s;
    }
    if (parts.size() > 3) syntax(QStringLiteral("no máximo esquema.tabela.coluna"));
    QString s;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) s += u'.';
        s += identifier(parts[i]);
    }
    return s;
}

// The tests go from the most specific form to the plain column. NEXTVAL and CURRVAL look like
// columns of a table and must be caught first; then come calls, then dotted functions without
// parentheses, and what is left is a column.
Expr Parser::namePath() {
    const std::vector<NamePart> parts = nameParts();
    const NamePart& last = parts.back();
    if (parts.size() >= 2 && !last.quoted && (last.text == u"NEXTVAL" || last.text == u"CURRVAL")) {
        if (parts.size() > 3) syntax(QStringLiteral("esquema.sequência.NEXTVAL"));
        // The last part is left out of the count, so VORNA_PEC.SEQ_LOTE.NEXTVAL becomes
        // vorna_nextval('vorna_pec.seq_lote').
        const QString seq = lowerPath(parts, parts.size() - 1);
        const QString fn =
            last.text == u"NEXTVAL" ? QStringLiteral("vorna_nextval(") : QStringLiteral("vorna_currval(");
        return {fn + quoteString(seq) + u')', Kind::Other, {}};
    }
    if (isOp(u"@")) unsupported(QStringLiteral("database link (@)"));
    if (isKind(TokenKind::LeftParen)) {
        // A(+) has to be told from a call by its three tokens, before functionCall() would read
        // the + as the sign of an argument and report a syntax error.
        if (peek().isOp(u"+") && peek(2).is(TokenKind::RightParen))
            unsupported(QStringLiteral("junção externa (+) (escreva LEFT JOIN)"));
        return functionCall(parts);
    }
    // Oracle lets a function without arguments be called without parentheses, so a dotted name is
    // checked against the registered functions before it is taken for a column. A single name is
    // not checked.
    if (parts.size() >= 2 && isFunction(lowerPath(parts, parts.size())))
        return {quoteName(lowerPath(parts, parts.size())) + QStringLiteral("()"), Kind::Other, {}};
    return {columnPath(parts), Kind::Column, {}};
}

// Reads at least one argument and stops before the ')', so callers must deal with an empty list
// first. The optional lists run parallel to the result. binds gets the name when an argument is a
// single bind token such as :X, and an empty text for others such as :X + 1, which keeps the
// positions aligned.
QStringList Parser::arguments(const QString& function, QStringList* binds, std::vector<Kind>* kinds,
                              std::vector<Expr>* exprs) {
    QStringList args;
    FlagScope noRownum(m_rownumOk, false);
    for (;;) {
        if (isKind(TokenKind::Word) && peek().isOp(u"=>"))
            unsupported(QStringLiteral("argumentos nomeados (=>) em %1").arg(function));
        const size_t begin = m_p;
        const Expr e = operand(expr());
        args << e.sql;
        if (kinds) kinds->push_back(e.kind);
        if (exprs) exprs->push_back(e);
        if (binds)
            *binds << ((m_p == begin + 1 && m_t[begin].kind == TokenKind::Bind) ? m_t[begin].text
                                                                                : QString());
        if (!accept(TokenKind::Comma)) break;
    }
    return args;
}

// Picks the meaning by the name: a dotted or quoted one is a server function; then come the four
// with a rewriting of their own, the builtins() table, and last a registered function. The cursor
// stands on the '(' at entry and ends after the ')' or the OVER clause.
Expr Parser::functionCall(const std::vector<NamePart>& parts) {
    expect(TokenKind::LeftParen, u"'('");
    if (parts.size() > 1 || parts[0].quoted) {
        // A server function: "schema.package.function"(args).
        const QString name = quoteName(lowerPath(parts, parts.size()));
        QStringList args;
        if (!isKind(TokenKind::RightParen)) args = arguments(name);
        expect(TokenKind::RightParen, u"')'");
        return {name + u'(' + args.join(QStringLiteral(", ")) + u')', Kind::Other, {}};
    }
    const QString fn = parts[0].text;
    FlagScope noRownum(m_rownumOk, false);

    if (fn == u"DECODE") {
        // DECODE(S, 'A', 1, 2) becomes CASE WHEN S IS 'A' THEN 1 ELSE 2 END. Pairs are taken from
        // index 1 on; with four arguments the loop ends at i = 3, and the unpaired last one is the
        // default. With an odd count nothing is left over, and CASE gives NULL as DECODE does.
        std::vector<Expr> e;
        const QStringList a = arguments(fn, nullptr, nullptr, &e);
        expect(TokenKind::RightParen, u"')'");
        if (a.size() < 3) unsupported(QStringLiteral("DECODE com menos de 3 argumentos (ORA-00938)"));
        // DECODE matches NULL with NULL: IS, not =. The search values are compared with the
        // subject, so a 'dd/mm/yyyy' one is a date as in any comparison.
        QString sql = QStringLiteral("CASE");
        qsizetype i = 1;
        for (; i + 1 < a.size(); i += 2)
            sql += QStringLiteral(" WHEN ") + a[0] + QStringLiteral(" IS ") +
                   dateOperand(e[size_t(i)], e[0]) + QStringLiteral(" THEN ") + a[i + 1];
        if (i < a.size()) sql += QStringLiteral(" ELSE ") + a[i];
        sql += QStringLiteral(" END");
        return {sql, Kind::Other, {}};
    }
    // NVL2(A, B, C) becomes CASE WHEN A IS NOT NULL THEN B ELSE C END.
    if (fn == u"NVL2") {
        const QStringList a = arguments(fn);
        expect(TokenKind::RightParen, u"')'");
        if (a.size() != 3) unsupported(QStringLiteral("NVL2 sem 3 argumentos (ORA-00909)"));
        return {QStringLiteral("CASE WHEN ") + a[0] + QStringLiteral(" IS NOT NULL THEN ") + a[1] +
                    QStringLiteral(" ELSE ") + a[2] + QStringLiteral(" END"),
                Kind::Other,
                {}};
    }
    if (fn == u"TRIM") {
        // TRIM([LEADING|TRAILING|BOTH] [c] FROM s) and TRIM(s).
        QString mode = QStringLiteral("B");
        bool hasMode = false;
        if (acceptWord(u"LEADING"))
            mode = QStringLiteral("L"), hasMode = true;
        else if (acceptWord(u"TRAILING"))
            mode = QStringLiteral("T"), hasMode = true;
        else if (acceptWord(u"BOTH"))
            hasMode = true;
        QString chars = QStringLiteral("' '");
        QString source;
        // TRIM(BOTH FROM S) names no character and keeps the blank. In the other forms the first
        // expression is the character if FROM follows it and the source if not, so it is read
        // before its role is known.
        if (hasMode && acceptWord(u"FROM")) {
            source = operand(expr()).sql;
        } else {
            const Expr first = operand(expr());
            if (acceptWord(u"FROM")) {
                chars = first.sql;
                source = operand(expr()).sql;
            } else {
                if (hasMode) syntax(QStringLiteral("FROM"));
                source = first.sql;
            }
        }
        expect(TokenKind::RightParen, u"')'");
        // TRIM(LEADING '0' FROM N) gives vorna_trim(N, '0', 'L'). arg() with three texts fills the
        // places in one pass, so a %2 inside the source is not replaced in its turn.
        return {QStringLiteral("vorna_trim(%1, %2, '%3')").arg(source, chars, mode), Kind::Text, {}};
    }
    if (fn == u"EXTRACT") {
        if (!isKind(TokenKind::Word)) syntax(QStringLiteral("YEAR, MONTH, DAY, HOUR, MINUTE ou SECOND"));
        const QString field = cur().text;
        if (field != u"YEAR" && field != u"MONTH" && field != u"DAY" && field != u"HOUR" &&
            field != u"MINUTE" && field != u"SECOND")
            unsupported(QStringLiteral("EXTRACT(") + field + u')');
        next();
        expectWord(u"FROM");
        const Expr source = operand(expr());
        expect(TokenKind::RightParen, u"')'");
        return {QStringLiteral("vorna_extract('%1', %2)").arg(field, source.sql), Kind::Other, {}};
    }
    const auto it = builtins().constFind(fn);
    // A name without a schema can still be a registered function. It is written in quotes and in
    // lower case, the form in which it was looked up.
    if (it == builtins().constEnd()) {
        const QString lower = fn.toLower();
        if (!isFunction(lower)) unsupported(QStringLiteral("função %1").arg(fn));
        QStringList args;
        if (!isKind(TokenKind::RightParen)) args = arguments(fn);
        expect(TokenKind::RightParen, u"')'");
        return {quoteName(lower) + u'(' + args.join(QStringLiteral(", ")) + u')', Kind::Other, {}};
    }
    const Builtin& b = it.value();
    QString prefix;
    QStringList args;
    std::vector<Kind> kinds;
    if (b.flags & Aggregate) {
        // The star counts as the one argument of COUNT. It fills args, so the call of arguments()
        // below is skipped and the count still fits the table.
        if (isOp(u"*") && fn == u"COUNT") {
            next();
            args << QStringLiteral("*");
        } else {
            if (acceptWord(u"DISTINCT") || acceptWord(u"UNIQUE"))
                prefix = QStringLiteral("DISTINCT ");
            else
                acceptWord(u"ALL");
        }
    }
    if (args.isEmpty() && !isKind(TokenKind::RightParen)) args = arguments(fn, nullptr, &kinds);
    expect(TokenKind::RightParen, u"')'");
    // Counted after parsing, so SUBSTR(A), with one argument where two are needed, is refused here
    // under its Oracle name.
    if (args.size() < b.minArgs || args.size() > b.maxArgs)
        unsupported(QStringLiteral("%1 com %2 argumento(s) (ORA-00909)").arg(fn).arg(args.size()));
    // Dates are plain day numbers in SQLite, so the value itself does not show that it is a date.
    // Where the kind is known, the mask is added here: TO_CHAR(SYSDATE) becomes
    // vorna_to_char(vorna_sysdate(), 'DD/MM/RRRR'), and TRUNC(SYSDATE) gets 'DD' in the same way.
    if (fn == u"TO_CHAR" && args.size() == 1 && kinds.size() == 1 && kinds[0] == Kind::Date)
        args << QStringLiteral("'DD/MM/RRRR'");
    if (fn == u"TRUNC" && args.size() == 1 && kinds.size() == 1 && kinds[0] == Kind::Date)
        args << QStringLiteral("'DD'");
    QString sql = QString::fromUtf16(b.target) + u'(' + prefix + args.join(QStringLiteral(", ")) + u')';
    Kind result = b.result;
    // TRUNC and ROUND give a date for a date and a number for a number, which the single kind in
    // the table cannot express. The result kind matters to later comparisons, sums and ||.
    if ((fn == u"TRUNC" || fn == u"ROUND") && !kinds.empty() && kinds[0] == Kind::Date) result = Kind::Date;
    if (isWord(u"KEEP")) unsupported(fn + QStringLiteral(" KEEP (DENSE_RANK ...)"));
    if (isWord(u"WITHIN")) unsupported(fn + QStringLiteral(" WITHIN GROUP"));
    if (isWord(u"IGNORE") || isWord(u"RESPECT")) unsupported(fn + QStringLiteral(" IGNORE/RESPECT NULLS"));
    // With OVER an aggregate works as a window function and keeps its rows apart, so the enclosing
    // SELECT is marked as aggregate when OVER is missing. Outside a SELECT there is no block to
    // mark.
    if (isWord(u"OVER")) {
        if (!(b.flags & (Aggregate | WindowOnly))) syntax(QStringLiteral("fim da chamada de ") + fn);
        sql += overClause();
    } else if (b.flags & WindowOnly) {
        unsupported(fn + QStringLiteral(" sem OVER"));
    } else if (b.flags & Aggregate) {
        if (!m_blocks.empty()) m_blocks.back()->aggregate = true;
    }
    return {sql, result, {}};
}

// Called after the argument list; the result begins with a blank so that it can follow the call.
// orderBy() gives NULL the same place inside the window as in an ordinary ORDER BY.
QString Parser::overClause() {
    expectWord(u"OVER");
    if (!accept(TokenKind::LeftParen)) unsupported(QStringLiteral("OVER nome_da_janela"));
    QString out = QStringLiteral(" OVER (");
    if (acceptWord(u"PARTITION")) {
        expectWord(u"BY");
        out += QStringLiteral("PARTITION BY ");
        for (bool first = true;; first = false) {
            if (!first) out += QStringLiteral(", ");
            out += operand(expr()).sql;
            if (!accept(TokenKind::Comma)) break;
        }
    }
    if (isWord(u"ORDER")) out += orderBy();
    if (isWord(u"ROWS") || isWord(u"RANGE")) {
        out += u' ' + cur().text;
        next();
        // Reads one end of the frame and returns it with a blank in front. It serves both forms,
        // ROWS 2 PRECEDING and ROWS BETWEEN 2 PRECEDING AND CURRENT ROW; additive() leaves the AND
        // between the two ends alone.
        auto bound = [&]() {
            if (acceptWord(u"UNBOUNDED")) {
                if (acceptWord(u"PRECEDING")) return QStringLiteral(" UNBOUNDED PRECEDING");
                expectWord(u"FOLLOWING");
                return QStringLiteral(" UNBOUNDED FOLLOWING");
            }
            if (acceptWord(u"CURRENT")) {
                expectWord(u"ROW");
                return QStringLiteral(" CURRENT ROW");
            }
            const Expr n = operand(additive());
            if (acceptWord(u"PRECEDING")) return u' ' + n.sql + QStringLiteral(" PRECEDING");
            expectWord(u"FOLLOWING");
            return u' ' + n.sql + QStringLiteral(" FOLLOWING");
        };
        if (acceptWord(u"BETWEEN")) {
            out += QStringLiteral(" BETWEEN") + bound();
            expectWord(u"AND");
            out += QStringLiteral(" AND") + bound();
        } else {
            out += bound();
        }
    }
    expect(TokenKind::RightParen, u"')'");
    out += u')';
    return out;
}

// CASE S WHEN ... compares S with values and CASE WHEN ... tests conditions; the word after CASE
// tells them apart. In the first form a date literal after WHEN is judged against S, as in S =
// value. In the second the comparison inside the condition has already done that.
Expr Parser::caseExpr() {
    expectWord(u"CASE");
    FlagScope noRownum(m_rownumOk, false);
    QString out = QStringLiteral("CASE");
    Expr subject;
    const bool simple = !isWord(u"WHEN");
    if (simple) {
        subject = operand(expr());
        out += u' ' + subject.sql;
    }
    bool any = false;
    while (acceptWord(u"WHEN")) {
        any = true;
        const Expr when = operand(expr());
        expectWord(u"THEN");
        const Expr then = operand(expr());
        out += QStringLiteral(" WHEN ") + (simple ? dateOperand(when, subject) : when.sql) +
               QStringLiteral(" THEN ") + then.sql;
    }
    if (!any) syntax(QStringLiteral("WHEN"));
    if (acceptWord(u"ELSE")) out += QStringLiteral(" ELSE ") + operand(expr()).sql;
    expectWord(u"END");
    out += QStringLiteral(" END");
    return {out, Kind::Other, {}};
}

// The value goes to the conversion functions that TO_NUMBER, TO_CHAR and TO_DATE use, and SQLite's
// own CAST is not written. Sizes are read as text and serve to find the number of decimals.
Expr Parser::castExpr() {
    expectWord(u"CAST");
    expect(TokenKind::LeftParen, u"'('");
    FlagScope noRownum(m_rownumOk, false);
    const Expr value = operand(expr());
    expectWord(u"AS");
    if (!isKind(TokenKind::Word)) syntax(QStringLiteral("um tipo"));
    const QString type = cur().text;
    next();
    QStringList sizes;
    if (accept(TokenKind::LeftParen)) {
        for (;;) {
            if (!isKind(TokenKind::Number) && !isOp(u"*")) syntax(QStringLiteral("tamanho do tipo"));
            sizes << cur().text;
            next();
            acceptWord(u"CHAR");
            acceptWord(u"BYTE");
            if (!accept(TokenKind::Comma)) break;
        }
        expect(TokenKind::RightParen, u"')'");
    }
    expect(TokenKind::RightParen, u"')'");
    if (type == u"NUMBER" || type == u"NUMERIC" || type == u"DECIMAL" || type == u"INTEGER" ||
        type == u"INT" || type == u"SMALLINT" || type == u"FLOAT") {
        const QString number = QStringLiteral("vorna_to_number(") + value.sql + u')';
        // NUMBER(10) has no decimals and is rounded to a whole number, NUMBER(10,2) is rounded to
        // 2 decimals, and a bare NUMBER is not rounded. CAST(X AS NUMBER(10,2)) becomes
        // vorna_round(vorna_to_number(X), 2).
        if (type == u"INTEGER" || type == u"INT" || type == u"SMALLINT" ||
            (sizes.size() == 1 && sizes[0] != u"*"))
            return {QStringLiteral("vorna_round(") + number + QStringLiteral(", 0)"), Kind::Other, {}};
        if (sizes.size() == 2)
            return {QStringLiteral("vorna_round(") + number + QStringLiteral(", ") + sizes[1] + u')',
                    Kind::Other,
                    {}};
        return {number, Kind::Other, {}};
    }
    if (type == u"VARCHAR2" || type == u"VARCHAR" || type == u"CHAR" || type == u"NVARCHAR2" ||
        type == u"NCHAR" || type == u"CLOB")
        return {QStringLiteral("vorna_to_char(") + value.sql + u')', Kind::Text, {}};
    if (type == u"DATE") {
        // A date or NULL needs no conversion. The result is marked as Date either way, so that the
        // rules for comparisons and || treat the cast as a date.
        if (value.kind == Kind::Date || value.kind == Kind::Null) return {value.sql, Kind::Date, {}};
        return {QStringLiteral("vorna_to_date(") + value.sql + u')', Kind::Date, {}};
    }
    unsupported(QStringLiteral("CAST(... AS ") + type + u')');
}

} // namespace

// ==== OracleTranslator =======================================================================

OracleTranslator::OracleTranslator(FunctionLookup isFunction, TableColumnsLookup tableColumns)
    : m_isFunction(std::move(isFunction)), m_tableColumns(std::move(tableColumns)) {}

// The comparison is exact, so the name must be in upper case, as the lexer delivers unquoted
// words.
bool OracleTranslator::isSchemaName(const QString& upperName) {
    return schemaNames().contains(upperName);
}

// The key is the exact text of the statement, so one more blank makes a new entry. The result is
// shared and const, and a caller may keep it for as long as it likes.
std::shared_ptr<const Translation> OracleTranslator::translate(const QString& oracleSql) {
    const auto it = m_cache.constFind(oracleSql);
    if (it != m_cache.constEnd()) return it.value();
    // Comes before the insertion, so a statement that throws leaves no entry and is translated
    // again the next time.
    auto t = std::make_shared<const Translation>(translateUncached(oracleSql));
    // A full cache is emptied at once instead of dropping single entries. Translations already
    // handed out stay alive through their shared pointers.
    if (m_cache.size() >= kMaxCached) m_cache.clear();
    m_cache.insert(oracleSql, t);
    return t;
}

// The parser refers to the two lookups of this object and is gone when the call returns. A new one
// is made each time, because its cursor, block stack and flags belong to one statement.
Translation OracleTranslator::translateUncached(const QString& oracleSql) const {
    Parser parser(oracle::tokenize(oracleSql), m_isFunction, m_tableColumns);
    return parser.statement();
}

} // namespace db
