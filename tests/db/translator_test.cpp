// The Oracle dialect of the embedded engine: one table of cases, each an Oracle statement run
// on a real plant database file with the rows it must give. A second table holds what must
// fail, with the exception type and the name the message must carry.

#include "db/Connection.h"
#include "db/OracleFormat.h"
#include "server/Schema.h"
#include "server/Server.h"

#include <QDate>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <set>

using db::Connection;
using db::Params;
using db::Value;

namespace {

// Builds an expected DATE as the engine holds it, a day number whose fraction is the time of day:
// day(2024, 2, 1, 8, 30) is that day plus 8.5/24. Left-out time parts are zero, so day(2024, 3, 1)
// is midnight, which is what the TRUNC cases need.
Value day(int y, int m, int d, int h = 0, int mi = 0, int s = 0) {
    return Value::dateTime(db::oracle::dayNumber(y, m, d, h, mi, s));
}

// The fixture's plant: a plant file with the server installed, as every session runs, whose
// slaughter lots, species and session rows are replaced by small tables of known rows; a
// server function and procedures, a sequence.
class Plant {
public:
    // Order matters. The server goes in first, because the DROP statements below have no IF EXISTS
    // and fail when its tables are not there. The small tables follow, then the rows, and last the
    // functions, procedures and sequence that the cases call.
    Plant() {
        // An ASSERT cannot be used in a constructor, since it returns from the enclosing function
        // with a value expression. EXPECT records the failure and lets construction go on.
        EXPECT_TRUE(dir.isValid());
        conn = Connection::open(dir.filePath(QStringLiteral("plant.db")));
        server::install(*conn);
        // Runs in SQLite's own dialect, past the translator. A name such as "vorna_pec.lote_abate"
        // is one identifier with a dot inside, the form the translator gives schema-qualified
        // names. Foreign keys are off during the drops because dropping a parent table deletes its
        // rows and could break references. LOTE_ABATE may name ESPECIE_GADO before that table
        // exists, as SQLite looks the parent up when rows are written. The session names differ in
        // a leading X and in letter case, so LIKE '*BDE*%' must take two of the four.
        conn->executeNative(QStringLiteral(R"(
PRAGMA foreign_keys = OFF;
DROP TABLE "vorna_pec.lote_abate";
DROP TABLE "vorna_pec.especie_gado";
DROP TABLE "vorna.vorna_session";
PRAGMA foreign_keys = ON;
CREATE TABLE "vorna_pec.lote_abate"(
  id_lote_abate INTEGER PRIMARY KEY,
  numero_lote VARCHAR2(20),
  data DATE,
  quantidade NUMBER(10),
  peso NUMBER(12,2),
  observacoes VARCHAR2(200),
  situacao_lote CHAR(1) NOT NULL CHECK (situacao_lote IN ('C', 'F')),
  id_especie_gado INTEGER REFERENCES "vorna_pec.especie_gado"(id_especie_gado),
  sequencia NUMBER(10));
CREATE TABLE "vorna_pec.especie_gado"(
  id_especie_gado INTEGER PRIMARY KEY,
  descricao VARCHAR2(40) UNIQUE,
  sexo CHAR(1));
CREATE TABLE "vorna.vorna_session"(name VARCHAR2(60), n_value NUMBER(10));
INSERT INTO "vorna_pec.especie_gado" VALUES (1, 'Boi', 'M'), (2, 'Vaca', 'F'), (3, 'Búfalo', NULL);
INSERT INTO "vorna.vorna_session" VALUES ('*BDE*PASSWORD', 2), ('*BDE*USER NAME', 1), ('XBDE*OUTRO', 3),
  ('*bde*minusculo', 4);
)"));
        // Species 1 and 2 are already in the file, so the foreign key holds when the lots go in.
        // SEQUENCIA is left out and starts NULL in the three lots; the conversion cases write to
        // it.
        auto insert = conn->prepareNative(QStringLiteral(
            R"(INSERT INTO "vorna_pec.lote_abate"(id_lote_abate, numero_lote, data, quantidade, peso, observacoes,
 situacao_lote, id_especie_gado) VALUES (:ID, :NUMERO, :DATA, :QTD, :PESO, :OBS, :SIT, :ESP))"));
        // The values are picked so that one wrong rule changes a result. L001 and l002 differ in
        // the case of the first letter, A%3 holds a LIKE wildcard as plain text, lots 1 and 2
        // share a day but lie 5.5 hours apart, and lot 3 is at midnight. The NULLs in quantity,
        // weight, notes and species serve the NVL, sorting, concatenation and outer join cases.
        const std::vector<std::vector<Value>> lots = {
            {1, u"L001", day(2024, 2, 1, 8, 30), 10, 1234.5, u"Açúcar ção", u"C", 1},
            {2, u"l002", day(2024, 2, 1, 14, 0), 5, nullptr, nullptr, u"F", 2},
            {3, u"A%3", day(2024, 3, 15), nullptr, 0.5, u"abc", u"C", nullptr},
        };
        // Matched to the row values by position, so this list, the rows above and the binds of the
        // INSERT must change together. A row longer than these eight names would read past the
        // array.
        const char16_t* names[] = {u"ID", u"NUMERO", u"DATA", u"QTD", u"PESO", u"OBS", u"SIT", u"ESP"};
        // One prepared statement serves the three lots: new values are bound, then it is executed
        // again. The Params object is made afresh for each lot, so no value is carried over from
        // the lot before.
        for (const auto& row : lots) {
            Params p;
            for (size_t i = 0; i < row.size(); ++i)
                p.set(QString::fromUtf16(names[i]), row[i]);
            insert.bind(p);
            insert.execute();
        }
        // The 0 is the number of arguments. The name is registered in capitals while the cases
        // call it in mixed and in lower case, so the lookup has to ignore case. The fixed 7 is
        // what the three ServerFunction cases without arguments expect.
        conn->registerFunction(QStringLiteral("VORNA.PKG_VORNA.GET_EMPRESA"), 0,
                               [](Connection&, const std::vector<Value>&) { return Value(7); });
        // Turns its argument into text, so a case can see which row's value arrived: lot 1 gives
        // C-1, lot 2 gives C-2.
        conn->registerFunction(QStringLiteral("vorna_pec.pkg_lote_abate.currais"), 1,
                               [](Connection&, const std::vector<Value>& a) {
                                   return Value(QStringLiteral("C-") + a[0].toString());
                               });
        // An IN argument and an OUT argument.
        conn->registerProcedure(QStringLiteral("vorna_pec.pkg_lote_abate.proximo_lote"),
                                [](Connection&, db::CallArgs& a) { a.setOut(1, Value(a[0].toInt() + 1)); });
        // Stores its argument in the session instead of a table. The block tests then read it back
        // with sessionValue, without any SQL that could hide a fault in the call.
        conn->registerProcedure(
            QStringLiteral("vorna.pkg_vorna.set_empresa"),
            [](Connection& c, db::CallArgs& a) { c.setSessionValue(QStringLiteral("EMPRESA"), a[0]); });
        // Takes no arguments and leaves a mark in the session, the one trace by which the nested
        // block test knows that the call was made.
        conn->registerProcedure(QStringLiteral("vorna.set_nls_parameters"), [](Connection& c, db::CallArgs&) {
            c.setSessionValue(QStringLiteral("NLS"), Value(1));
        });
        // Joins its two arguments with a bar, so one session value shows their order and how they
        // were converted. A date formatted as text and the sum 3 + 1 arrive as 20/05/2024|4.
        conn->registerProcedure(QStringLiteral("inac.exporta_escala_abate"), [](Connection& c,
                                                                                db::CallArgs& a) {
            c.setSessionValue(QStringLiteral("EXPORTADO"), Value(a[0].toString() + u'|' + a[1].toString()));
        });
        // Writes a lot, then fails on a duplicate species: a procedure that leaves nothing.
        conn->registerProcedure(
            QStringLiteral("vorna_pec.pkg_lote_abate.encerra_lote"), [](Connection& c, db::CallArgs& a) {
                // The argument is passed on as a bind of the inner statement. Both statements of
                // this procedure go through the Oracle dialect on the caller's connection, so they
                // belong to the unit that called it.
                Params p{{QStringLiteral("ID"), a[0]}};
                c.execute(QStringLiteral("UPDATE VORNA_PEC.LOTE_ABATE SET SITUACAO_LOTE = 'F' "
                                         "WHERE ID_LOTE_ABATE = :ID"),
                          p);
                // Key 50 is free, so the failure comes from the UNIQUE rule on DESCRICAO, where
                // 'Boi' already stands. The UPDATE above has succeeded by then, and the unit cases
                // check that it is undone: lot 3 must read 'C' again.
                c.execute(QStringLiteral("INSERT INTO VORNA_PEC.ESPECIE_GADO "
                                         "(ID_ESPECIE_GADO, DESCRICAO) VALUES (50, 'Boi')"));
            });
        // Writes in a transaction of its own, as server code may.
        conn->registerProcedure(QStringLiteral("vorna_pec.pkg_lote_abate.zera_quantidade"),
                                [](Connection& c, db::CallArgs& a) {
                                    // When a block calls this procedure, this transaction lies
                                    // inside the unit of the block. Its commit must not make the
                                    // change final on its own: if a later step of the block fails,
                                    // lot 2 has to read 5 again, not 0.
                                    db::Transaction tx(c);
                                    Params p{{QStringLiteral("ID"), a[0]}};
                                    c.execute(QStringLiteral("UPDATE VORNA_PEC.LOTE_ABATE SET QUANTIDADE = 0 "
                                                             "WHERE ID_LOTE_ABATE = :ID"),
                                              p);
                                    tx.commit();
                                });
        // The first NEXTVAL gives 100, a number far from the keys 1 to 3 in the tables. The cases
        // that draw from this sequence expect exactly 100, which works because every case has a
        // plant of its own.
        conn->createSequence(QStringLiteral("VORNA_PEC.SQ_LOTE_TESTE"), 100);
    }

    // Declared before the connection on purpose. Members are destroyed in reverse order, so the
    // connection closes the plant file before the directory that holds it is removed.
    QTemporaryDir dir;
    // Held by pointer so that a test can close the session with reset() while the directory and
    // its files stay, and then open the plant again.
    std::unique_ptr<Connection> conn;
};

// Decides whether a result cell is the wanted one. NULL matches NULL alone, text matches equal
// text alone, and the rest is compared as numbers, so an integer 7 equals 7.0 and a date equals
// the same day number. Which numeric type came back is not checked here; a case that cares has to
// test the type itself.
bool sameValue(const Value& got, const Value& want) {
    if (want.isNull() || got.isNull()) return want.isNull() && got.isNull();
    // Text on one side is enough to come here, and then both must be text. Without this a result
    // of '10' could pass for the number 10, and the cases on column types would prove nothing.
    if (want.type() == db::FieldType::Text || got.type() == db::FieldType::Text)
        return got.type() == db::FieldType::Text && want.type() == db::FieldType::Text &&
               got.toString() == want.toString();
    // The margin absorbs rounding in values such as 5.5/24. One second is about 1.2e-5 of a day,
    // so two dates a second apart still differ.
    return std::fabs(got.toDouble() - want.toDouble()) < 1e-9;
}

// Writes a cell for a failure message. Quotes tell the text '10' from the number 10, and 17
// significant digits are enough to tell any two doubles apart, so two values that compare unequal
// do not print alike.
QString show(const Value& v) {
    if (v.isNull()) return QStringLiteral("NULL");
    if (v.type() == db::FieldType::Text) return u'\'' + v.toString() + u'\'';
    return QString::number(v.toDouble(), 'g', 17);
}

using Rows = std::vector<std::vector<Value>>;

// One statement and what it must give. Rows are compared by position, so a statement that returns
// several needs an ORDER BY. An empty list means that no rows may come back; for a block without a
// check it means merely that the block must run without an exception.
struct QueryCase {
    const char* name;
    const char16_t* sql;
    Rows rows;
    // Binds for `sql` alone. The `check` statement is run without any, so it has to carry its
    // values as literals.
    Params params = {};
    const char16_t* check = nullptr; // when set, `sql` is executed and `check` gives the rows
};

// GoogleTest prints a parameter through this operator. Without it a failing case would be shown as
// a dump of the struct's bytes.
std::ostream& operator<<(std::ostream& os, const QueryCase& c) {
    return os << c.name;
}

// Cases do not see each other's changes, since each runs on a fresh plant. Some results worth
// tracing: DateMinusDate is 14:00 less 08:30, so 5.5/24 of a day; MOD(-11, 4) is -3 because the
// sign follows the first operand; INSTR('a:b:c:d', ':', -1) searches from the end and finds
// position 6; SUM over state C is 10 because lot 3 adds NVL(NULL, 0); 'p' || 0.5 is p.5, without
// the leading zero; CAST('12.7' AS NUMBER(5)) rounds to 13.
const QueryCase kCases[] = {
    // ---- physical names -----------------------------------------------------------------
    {"SchemaQualifiedTable",
     u"SELECT NUMERO_LOTE FROM VORNA_PEC.LOTE_ABATE WHERE ID_LOTE_ABATE = 1",
     {{u"L001"}}},
    {"SchemaNameAnyCase",
     u"select numero_lote from Vorna_Pec.Lote_Abate where id_lote_abate = 2",
     {{u"l002"}}},
    {"SchemaTableColumn",
     u"SELECT VORNA_PEC.LOTE_ABATE.NUMERO_LOTE FROM VORNA_PEC.LOTE_ABATE WHERE "
     u"VORNA_PEC.LOTE_ABATE.ID_LOTE_ABATE = 1",
     {{u"L001"}}},
    {"AliasesAndAccentedQuotedAliases",
     u"SELECT L.NUMERO_LOTE \"Número Lote\", E.DESCRICAO \"Espécie\" FROM VORNA_PEC.LOTE_ABATE L, "
     u"VORNA_PEC.ESPECIE_GADO E "
     u"WHERE L.ID_ESPECIE_GADO = E.ID_ESPECIE_GADO ORDER BY \"Número Lote\"",
     {{u"L001", u"Boi"}, {u"l002", u"Vaca"}}},
    {"ServerFunctionWithoutParentheses", u"select VORNA.PKG_VORNA.Get_Empresa EMPRESA from dual", {{7}}},
    {"ServerFunctionWithParentheses", u"SELECT vorna.pkg_vorna.get_empresa() FROM DUAL", {{7}}},
    {"ServerFunctionWithArguments",
     u"SELECT VORNA_PEC.PKG_LOTE_ABATE.CURRAIS(L.ID_LOTE_ABATE) FROM VORNA_PEC.LOTE_ABATE L ORDER BY 1",
     {{u"C-1"}, {u"C-2"}, {u"C-3"}}},
    {"ServerFunctionInsideNvl", u"SELECT NVL(vorna.pkg_vorna.get_empresa, 0) EMPRESA FROM DUAL", {{7}}},
    {"ProgramNumberAndMarkerComments",
     u"SELECT /*PRG#3281*/ NUMERO_LOTE\n  FROM VORNA_PEC.LOTE_ABATE\n/* Clausula WHERE */\n WHERE "
     u"SITUACAO_LOTE = 'C'\n"
     u"/* Clausula ORDER BY */\n ORDER BY ID_LOTE_ABATE -- fim\n",
     {{u"L001"}, {u"A%3"}}},
    {"HintIsAComment", u"SELECT /*+ INDEX(L) */ COUNT(*) FROM VORNA_PEC.LOTE_ABATE L", {{3}}},

    // ---- dates ------------------------------------------------------------------------------
    {"DatePlusDays",
     u"SELECT DATA + 3 FROM VORNA_PEC.LOTE_ABATE WHERE ID_LOTE_ABATE = 1",
     {{day(2024, 2, 4, 8, 30)}}},
    {"DatePlusMinutes",
     u"SELECT DATA + 90/1440 FROM VORNA_PEC.LOTE_ABATE WHERE ID_LOTE_ABATE = 1",
     {{day(2024, 2, 1, 10, 0)}}},
    {"DateMinusDate",
     u"SELECT B.DATA - A.DATA FROM VORNA_PEC.LOTE_ABATE A, VORNA_PEC.LOTE_ABATE B WHERE A.ID_LOTE_ABATE = 1 "
     u"AND B.ID_LOTE_ABATE = 2",
     {{5.5 / 24}}},
    {"TruncDate",
     u"SELECT TRUNC(DATA) FROM VORNA_PEC.LOTE_ABATE WHERE ID_LOTE_ABATE = 2",
     {{day(2024, 2, 1)}}},
    {"TruncDateToMonth",
     u"SELECT TRUNC(DATA, 'MM') FROM VORNA_PEC.LOTE_ABATE WHERE ID_LOTE_ABATE = 3",
     {{day(2024, 3, 1)}}},
    {"TruncBindToMonth",
     u"SELECT TRUNC(:DATA_ABATE, 'MM') FROM DUAL",
     {{day(2024, 5, 1)}},
     {{QStringLiteral("DATA_ABATE"), day(2024, 5, 20, 10)}}},
    {"DateLiteralComparedWithDateColumn",
     u"SELECT ID_LOTE_ABATE FROM VORNA_PEC.LOTE_ABATE WHERE DATA >= '01/03/2024'",
     {{3}}},
    {"DateLiteralWithTime",
     u"SELECT ID_LOTE_ABATE FROM VORNA_PEC.LOTE_ABATE WHERE DATA < '01/02/2024 12:00' ",
     {{1}}},
    {"DateLiteralComparedWithExpression",
     u"SELECT ID_LOTE_ABATE FROM VORNA_PEC.LOTE_ABATE WHERE (DATA + 3) >= '04/02/2024 12:00' AND TRUNC(DATA) "
     u"= '01/02/2024' "
     u"ORDER BY 1",
     {{2}}},
    {"DateLiteralsInBetweenAndIn",
     u"SELECT COUNT(*) FROM VORNA_PEC.LOTE_ABATE WHERE TRUNC(DATA) BETWEEN '01/02/2024' AND '29/02/2024' "
     u"AND TRUNC(DATA) IN ('01/02/2024', '15/03/2024')",
     {{2}}},
    {"DateLiteralStaysTextAgainstText",
     u"SELECT COUNT(*) FROM DUAL WHERE UPPER('01/02/2024') = '01/02/2024'",
     {{1}}},
    {"AnsiDateLiteral", u"SELECT COUNT(*) FROM VORNA_PEC.LOTE_ABATE WHERE DATA > DATE '2024-03-01'", {{1}}},
    {"SysdateFollowsTheServerClock",
     u"SELECT ROUND(SYSDATE - :AGORA) DIAS FROM DUAL",
     {{10}},
     {{QStringLiteral("AGORA"), Value()}}}, // the machine's clock, bound when the case runs
    {"SysdateIsADate",
     u"SELECT CASE WHEN SYSDATE > TO_DATE('01/01/2020', 'DD/MM/YYYY') THEN 1 ELSE 0 END FROM DUAL",
     {{1}}},
    {"User", u"select user \"USER\" from dual", {{u"OPERADOR"}}},
    {"ToDateAndToChar",
     u"SELECT TO_CHAR(TO_DATE('15/03/2024 10:20:30', 'DD/MM/YYYY HH24:MI:SS'), 'DD/MM/YYYY HH24:MI:SS') FROM "
     u"DUAL",
     {{u"15/03/2024 10:20:30"}}},
    {"ToCharDateMasks",
     u"SELECT TO_CHAR(DATA, 'DD/MM/YYYY'), TO_CHAR(DATA, 'HH24:MI'), TO_CHAR(DATA, 'YYYY'), TO_CHAR(DATA, "
     u"'MM'), "
     u"TO_CHAR(DATA, 'DD/MM/YYYY HH24:MI:SS') FROM VORNA_PEC.LOTE_ABATE WHERE ID_LOTE_ABATE = 1",
     {{u"01/02/2024", u"08:30", u"2024", u"02", u"01/02/2024 08:30:00"}}},
    {"ToCharOfSysdateWithoutMask", u"SELECT LENGTH(TO_CHAR(SYSDATE)) FROM DUAL", {{10}}},
    {"AddMonthsAndLastDay",
     u"SELECT ADD_MONTHS(TO_DATE('31/01/2024','DD/MM/YYYY'), 1), "
     u"LAST_DAY(TO_DATE('10/02/2023','DD/MM/YYYY')) FROM DUAL",
     {{day(2024, 2, 29), day(2023, 2, 28)}}},
    {"Extract",
     u"SELECT EXTRACT(YEAR FROM DATA), EXTRACT(MONTH FROM DATA) FROM VORNA_PEC.LOTE_ABATE WHERE "
     u"ID_LOTE_ABATE = 3",
     {{2024, 3}}},

    // ---- sequences, DUAL -------------------------------------------------------------------
    {"NextvalThenCurrval",
     u"SELECT VORNA_PEC.SQ_LOTE_TESTE.NEXTVAL SEQUENCIAL, VORNA_PEC.SQ_LOTE_TESTE.CURRVAL ATUAL FROM DUAL",
     {{100, 100}}},
    {"NextvalInInsert",
     u"INSERT INTO VORNA_PEC.ESPECIE_GADO (ID_ESPECIE_GADO, DESCRICAO) VALUES "
     u"(VORNA_PEC.SQ_LOTE_TESTE.NEXTVAL, 'Ovino')",
     {{100, u"Ovino"}},
     {},
     u"SELECT ID_ESPECIE_GADO, DESCRICAO FROM VORNA_PEC.ESPECIE_GADO WHERE DESCRICAO = 'Ovino'"},
    {"Dual", u"SELECT 1 FROM DUAL", {{1}}},
    {"DualWithAlias", u"SELECT D.DUMMY FROM DUAL D", {{u"X"}}},
    {"DualWithEmptyWhere",
     u"select  rpad(' ',2) conector,\n rpad(' ',30) campo\n from dual\nwhere 1 = 0",
     {}},

    // ---- Oracle semantics -------------------------------------------------------------------
    {"EmptyLiteralIsNull",
     u"SELECT NVL('', 'vazio'), COUNT(*) FROM VORNA_PEC.LOTE_ABATE WHERE OBSERVACOES = ''",
     {{u"vazio", 0}}},
    {"EmptyBindIsNull",
     u"SELECT NVL(:T, 'nulo') FROM DUAL",
     {{u"nulo"}},
     {{QStringLiteral("T"), Value(QString())}}},
    {"ConcatIgnoresNull",
     u"SELECT 'a' || NULL || 'b', NULL || NULL, 'x' || '' FROM DUAL",
     {{u"ab", nullptr, u"x"}}},
    {"ConcatOfColumnsAndNumbers",
     u"SELECT NUMERO_LOTE || '-' || QUANTIDADE || '-' || OBSERVACOES, 'p' || PESO FROM VORNA_PEC.LOTE_ABATE "
     u"ORDER BY ID_LOTE_ABATE",
     {{u"L001-10-Açúcar ção", u"p1234.5"}, {u"l002-5-", u"p"}, {u"A%3--abc", u"p.5"}}},
    {"DivisionIsNeverInteger", u"SELECT 5/2, 6/3, 1/4 FROM DUAL", {{2.5, 2, 0.25}}},
    {"DivisionOfColumns",
     u"SELECT QUANTIDADE / 2, QUANTIDADE / QUANTIDADE FROM VORNA_PEC.LOTE_ABATE WHERE ID_LOTE_ABATE = 2",
     {{2.5, 1}}},
    {"LikeIsCaseSensitive",
     u"SELECT NUMERO_LOTE FROM VORNA_PEC.LOTE_ABATE WHERE NUMERO_LOTE LIKE 'L%'",
     {{u"L001"}}},
    {"LikeLowerCase",
     u"SELECT NUMERO_LOTE FROM VORNA_PEC.LOTE_ABATE WHERE NUMERO_LOTE LIKE 'l%'",
     {{u"l002"}}},
    {"LikeUnderscore",
     u"SELECT NUMERO_LOTE FROM VORNA_PEC.LOTE_ABATE WHERE NUMERO_LOTE LIKE '_00_' ORDER BY 1",
     {{u"L001"}, {u"l002"}}},
    {"LikeEscape",
     u"SELECT NUMERO_LOTE FROM VORNA_PEC.LOTE_ABATE WHERE NUMERO_LOTE LIKE 'A\\%%' ESCAPE '\\'",
     {{u"A%3"}}},
    {"NotLike", u"SELECT COUNT(*) FROM VORNA_PEC.LOTE_ABATE WHERE NUMERO_LOTE NOT LIKE 'L%'", {{2}}},
    {"LikeWithBindIsCaseSensitive",
     u"SELECT NUMERO_LOTE FROM VORNA_PEC.LOTE_ABATE WHERE NUMERO_LOTE LIKE :P ORDER BY 1",
     {{u"L001"}},
     {{QStringLiteral("P"), u"L%"}}},
    {"LikeWithConcatenatedPattern",
     u"SELECT COUNT(*) FROM VORNA_PEC.ESPECIE_GADO WHERE UPPER(DESCRICAO) LIKE ('%'||UPPER(:NOME)||'%')",
     {{1}},
     {{QStringLiteral("NOME"), u"úfa"}}},
    {"LikeWithGlobCharacters",
     u"SELECT N_VALUE FROM VORNA.VORNA_SESSION WHERE NAME LIKE '*BDE*%' ORDER BY N_VALUE",
     {{1}, {2}}},
    {"DecodeMatchesNull", u"SELECT DECODE(NULL, NULL, 1, 0) FROM DUAL", {{1}}},
    {"DecodeWithDateLiteral",
     u"SELECT DECODE(TRUNC(DATA), '01/02/2024', 'fev', 'outro') FROM VORNA_PEC.LOTE_ABATE ORDER BY "
     u"ID_LOTE_ABATE",
     {{u"fev"}, {u"fev"}, {u"outro"}}},
    {"Decode",
     u"SELECT DECODE(QUANTIDADE, NULL, 'sem', 10, 'dez', 'outro') FROM VORNA_PEC.LOTE_ABATE ORDER BY "
     u"ID_LOTE_ABATE",
     {{u"dez"}, {u"outro"}, {u"sem"}}},
    {"DecodeWithBindSelectsAll",
     u"SELECT COUNT(*) FROM VORNA_PEC.LOTE_ABATE P WHERE P.ID_LOTE_ABATE = DECODE(:ID, 0, P.ID_LOTE_ABATE, "
     u":ID)",
     {{3}},
     {{QStringLiteral("ID"), 0}}},
    {"UpperLowerAccents",
     u"SELECT UPPER('ção'), LOWER('ÇÃO'), INITCAP('JOÃO DA silva') FROM DUAL",
     {{u"ÇÃO", u"ção", u"João Da Silva"}}},
    {"UpperOfColumn",
     u"SELECT UPPER(OBSERVACOES) FROM VORNA_PEC.LOTE_ABATE WHERE ID_LOTE_ABATE = 1",
     {{u"AÇÚCAR ÇÃO"}}},
    {"SubstrFromZero",
     u"SELECT SUBSTR('abcdef', 0, 3), SUBSTR('abcdef', 1, 3) FROM DUAL",
     {{u"abc", u"abc"}}},
    {"SubstrEdges",
     u"SELECT SUBSTR('abcdef', -2), SUBSTR('ação', 2, 2), SUBSTR('abc', 5), SUBSTR('abc', 2, 0) FROM DUAL",
     {{u"ef", u"çã", nullptr, nullptr}}},
    {"Nvl", u"SELECT NVL(QUANTIDADE, 0) FROM VORNA_PEC.LOTE_ABATE ORDER BY ID_LOTE_ABATE", {{10}, {5}, {0}}},
    {"Nvl2",
     u"SELECT NVL2(PESO, 'tem', 'não tem') FROM VORNA_PEC.LOTE_ABATE ORDER BY ID_LOTE_ABATE",
     {{u"tem"}, {u"não tem"}, {u"tem"}}},
    {"InstrWithFourArguments",
     u"SELECT INSTR('a:b:c:d', ':', 1, 2), INSTR('a:b:c:d', ':', -1), INSTR('a:b', 'x'), INSTR('aaa', 'aa', "
     u"1, 2) FROM DUAL",
     {{4, 6, 0, 2}}},
    {"InstrInSubstr",
     u"SELECT SUBSTR(U,1,INSTR(U,':',1,2)-1) HOST, SUBSTR(U,INSTR(U,':',1,2)+1,LENGTH(U)) PORTA "
     u"FROM (SELECT 'http://servidor:8080' U FROM DUAL)",
     {{u"http://servidor", u"8080"}}},
    {"LpadRpad",
     u"SELECT LPAD('7', 3, '0'), RPAD('ab', 4, '*'), LPAD('abcdef', 3), RPAD(' ', 2) FROM DUAL",
     {{u"007", u"ab**", u"abc", u"  "}}},
    {"Mod", u"SELECT MOD(7, 3), MOD(-11, 4), MOD(5, 0), MOD(7.5, 2) FROM DUAL", {{1, -3, 5, 1.5}}},
    {"GreatestLeast",
     u"SELECT GREATEST(1, 3, 2), LEAST('b', 'a', 'c'), GREATEST(1, NULL), LEAST(2, NULL) FROM DUAL",
     {{3, u"a", nullptr, nullptr}}},
    {"RoundTrunc",
     u"SELECT ROUND(2.675, 2), ROUND(1234.5), ROUND(1250, -2), TRUNC(2.79, 1), TRUNC(-2.5) FROM DUAL",
     {{2.68, 1235, 1300, 2.7, -2}}},
    {"ToCharNumberMasks",
     u"SELECT TO_CHAR(PESO, 'FM9999990D00'), TO_CHAR(5.5, 'FM999900D00'), TO_CHAR(0.5, 'FM9999990D00') "
     u"FROM VORNA_PEC.LOTE_ABATE WHERE ID_LOTE_ABATE = 1",
     {{u"1234,50", u"05,50", u"0,50"}}},
    {"ToNumber", u"SELECT TO_NUMBER('12,5') + 1, TO_NUMBER('7') FROM DUAL", {{13.5, 7}}},
    {"TrimFamily",
     u"SELECT TRIM('  a  '), LTRIM('xxa', 'x'), RTRIM('a  '), TRIM(LEADING '0' FROM '007'), TRIM('   ') FROM "
     u"DUAL",
     {{u"a", u"a", u"a", u"7", nullptr}}},
    {"ReplaceAndTranslate",
     u"SELECT REPLACE('1,5', ',', ':'), REPLACE('abc', 'b'), TRANSLATE('ação', 'çã', 'ca') FROM DUAL",
     {{u"1:5", u"ac", u"acao"}}},
    {"NullsSortLastAscending",
     u"SELECT QUANTIDADE FROM VORNA_PEC.LOTE_ABATE ORDER BY QUANTIDADE",
     {{5}, {10}, {nullptr}}},
    {"NullsSortFirstDescending",
     u"SELECT QUANTIDADE FROM VORNA_PEC.LOTE_ABATE ORDER BY QUANTIDADE DESC",
     {{nullptr}, {10}, {5}}},
    {"WindowFunctions",
     u"SELECT ID_LOTE_ABATE, ROW_NUMBER() OVER (ORDER BY ID_LOTE_ABATE DESC) N, "
     u"SUM(NVL(QUANTIDADE, 0)) OVER (PARTITION BY SITUACAO_LOTE) S FROM VORNA_PEC.LOTE_ABATE ORDER BY 1",
     {{1, 3, 10}, {2, 2, 5}, {3, 1, 10}}},
    {"RownumEqualsOne", u"SELECT COUNT(*) FROM (SELECT * FROM VORNA_PEC.LOTE_ABATE WHERE ROWNUM = 1)", {{1}}},
    {"RownumLessOrEqual",
     u"SELECT COUNT(*) FROM (SELECT ID_LOTE_ABATE FROM VORNA_PEC.LOTE_ABATE WHERE SITUACAO_LOTE = 'C' AND "
     u"ROWNUM <= 5)",
     {{2}}},
    {"RownumOverOrderedSubquery",
     u"SELECT NUMERO_LOTE FROM (SELECT NUMERO_LOTE FROM VORNA_PEC.LOTE_ABATE ORDER BY DATA DESC) WHERE "
     u"ROWNUM < 2",
     {{u"A%3"}}},
    {"FetchFirst",
     u"SELECT ID_LOTE_ABATE FROM VORNA_PEC.LOTE_ABATE ORDER BY ID_LOTE_ABATE DESC FETCH FIRST 2 ROWS ONLY",
     {{3}, {2}}},
    {"InListWithBind",
     u"SELECT COUNT(*) FROM VORNA_PEC.LOTE_ABATE WHERE ID_LOTE_ABATE IN (:A, 3)",
     {{2}},
     {{QStringLiteral("A"), 1}}},
    {"PositionalBind",
     u"SELECT NUMERO_LOTE FROM VORNA_PEC.LOTE_ABATE WHERE ID_LOTE_ABATE = :1",
     {{u"l002"}},
     {{QStringLiteral("1"), 2}}},
    {"LeftJoinAndCase",
     u"SELECT L.ID_LOTE_ABATE, CASE WHEN E.SEXO = 'M' THEN 'Macho' WHEN E.SEXO = 'F' THEN 'Fêmea' ELSE '?' "
     u"END "
     u"FROM VORNA_PEC.LOTE_ABATE L LEFT OUTER JOIN VORNA_PEC.ESPECIE_GADO E ON E.ID_ESPECIE_GADO = "
     u"L.ID_ESPECIE_GADO "
     u"ORDER BY 1",
     {{1, u"Macho"}, {2, u"Fêmea"}, {3, u"?"}}},
    {"GroupByHaving",
     u"SELECT SITUACAO_LOTE, COUNT(*), SUM(QUANTIDADE) FROM VORNA_PEC.LOTE_ABATE GROUP BY SITUACAO_LOTE "
     u"HAVING COUNT(*) > 1",
     {{u"C", 2, 10}}},
    {"UnionAndMinus",
     u"SELECT ID_LOTE_ABATE FROM VORNA_PEC.LOTE_ABATE MINUS SELECT 2 FROM DUAL UNION SELECT 9 FROM DUAL "
     u"ORDER BY 1",
     {{1}, {3}, {9}}},
    {"ExistsAndScalarSubquery",
     u"SELECT E.DESCRICAO, (SELECT COUNT(*) FROM VORNA_PEC.LOTE_ABATE L WHERE L.ID_ESPECIE_GADO = "
     u"E.ID_ESPECIE_GADO) N "
     u"FROM VORNA_PEC.ESPECIE_GADO E WHERE EXISTS (SELECT 1 FROM VORNA_PEC.LOTE_ABATE L "
     u"WHERE L.ID_ESPECIE_GADO = E.ID_ESPECIE_GADO) ORDER BY 1",
     {{u"Boi", 1}, {u"Vaca", 1}}},
    {"ForUpdateIsDropped",
     u"SELECT ID_LOTE_ABATE FROM VORNA_PEC.LOTE_ABATE WHERE ID_LOTE_ABATE = 1 FOR UPDATE NOWAIT",
     {{1}}},
    {"WithClause",
     u"WITH C AS (SELECT SITUACAO_LOTE S FROM VORNA_PEC.LOTE_ABATE) SELECT COUNT(*) FROM C WHERE S = 'C'",
     {{2}}},
    {"CastToNumber", u"SELECT CAST('12.7' AS NUMBER(5)), CAST(2.25 AS NUMBER(5,1)) FROM DUAL", {{13, 2.3}}},

    // ---- DML ----------------------------------------------------------------------------------
    {"DeleteWithoutFrom",
     u"DELETE VORNA.VORNA_SESSION WHERE NAME LIKE '*BDE*%'",
     {{2}},
     {},
     u"SELECT COUNT(*) FROM VORNA.VORNA_SESSION"},
    {"DeleteWithAlias",
     u"DELETE FROM VORNA.VORNA_SESSION S WHERE S.N_VALUE > 1",
     {{1}},
     {},
     u"SELECT COUNT(*) FROM VORNA.VORNA_SESSION"},
    {"UpdateWithAliasAndQualifiedSet",
     u"UPDATE VORNA_PEC.LOTE_ABATE L SET L.OBSERVACOES = 'x' || L.NUMERO_LOTE, L.DATA = '02/02/2024' "
     u"WHERE L.ID_LOTE_ABATE = 2",
     {{u"xl002", day(2024, 2, 2)}},
     {},
     u"SELECT OBSERVACOES, DATA FROM VORNA_PEC.LOTE_ABATE WHERE ID_LOTE_ABATE = 2"},
    {"UpdateWithRowSubquery",
     u"UPDATE VORNA_PEC.LOTE_ABATE SET (QUANTIDADE, PESO) = (SELECT 1, 2 FROM DUAL) WHERE ID_LOTE_ABATE = 3",
     {{1, 2}},
     {},
     u"SELECT QUANTIDADE, PESO FROM VORNA_PEC.LOTE_ABATE WHERE ID_LOTE_ABATE = 3"},
    {"InsertIntoSchemaTableWithColumns",
     u"INSERT INTO VORNA_PEC.LOTE_ABATE (ID_LOTE_ABATE, NUMERO_LOTE, DATA, SITUACAO_LOTE, OBSERVACOES) "
     u"VALUES (:ID, :NUMERO, SYSDATE, 'C', '')",
     {{u"L010", nullptr, 1}},
     {{QStringLiteral("ID"), 10}, {QStringLiteral("NUMERO"), u"L010"}},
     u"SELECT NUMERO_LOTE, OBSERVACOES, COUNT(*) FROM VORNA_PEC.LOTE_ABATE WHERE ID_LOTE_ABATE = 10 AND DATA "
     u"> "
     u"TO_DATE('01/01/2020','DD/MM/YYYY') GROUP BY NUMERO_LOTE, OBSERVACOES"},
    {"InsertSelect",
     u"INSERT INTO VORNA.VORNA_SESSION (NAME, N_VALUE) SELECT 'L' || ID_LOTE_ABATE, ID_LOTE_ABATE FROM "
     u"VORNA_PEC.LOTE_ABATE",
     {{3}},
     {},
     u"SELECT COUNT(*) FROM VORNA.VORNA_SESSION WHERE NAME LIKE 'L_'"},
    {"CommentsOnlyStatementDoesNothing",
     u"/* inserido para permitir alterar */",
     {{3}},
     {},
     u"SELECT COUNT(*) FROM VORNA_PEC.LOTE_ABATE"},

    // ---- blocks -------------------------------------------------------------------------------
    {"BlockCallsProcedure",
     u"BEGIN VORNA.PKG_VORNA.SET_EMPRESA(:empresa); END;",
     {},
     {{QStringLiteral("empresa"), 4}}},
    {"BlockWithDmlAndCommit",
     u" BEGIN \n  UPDATE VORNA_PEC.LOTE_ABATE SET SITUACAO_LOTE = 'F' WHERE ID_LOTE_ABATE = :ID; \n"
     u"  DELETE VORNA.VORNA_SESSION WHERE N_VALUE = :ID;\n  COMMIT;\n END ; ",
     {{u"F", 0}},
     {{QStringLiteral("ID"), 3}},
     u"SELECT SITUACAO_LOTE, (SELECT COUNT(*) FROM VORNA.VORNA_SESSION WHERE N_VALUE = 3) FROM "
     u"VORNA_PEC.LOTE_ABATE "
     u"WHERE ID_LOTE_ABATE = 3"},
    {"BlockDeleteInsideBeginEnd",
     u" BEGIN DELETE FROM vorna_pec.lote_abate  \n  WHERE id_lote_abate = :ID_LOTE_ABATE; \n END ; ",
     {{2}},
     {{QStringLiteral("ID_LOTE_ABATE"), 3}},
     u"SELECT COUNT(*) FROM VORNA_PEC.LOTE_ABATE"},

    // ---- a value written takes the type of its column ---------------------------------------
    {"DateTextIntoVarcharStaysText",
     u"UPDATE VORNA_PEC.LOTE_ABATE SET NUMERO_LOTE = '01/02/2024', OBSERVACOES = :OBS WHERE ID_LOTE_ABATE = "
     u"1",
     {{u"01/02/2024", u"15/03/2024 10:00"}},
     {{QStringLiteral("OBS"), QStringLiteral("15/03/2024 10:00")}},
     u"SELECT NUMERO_LOTE, OBSERVACOES FROM VORNA_PEC.LOTE_ABATE WHERE ID_LOTE_ABATE = 1"},
    {"DateIntoVarcharTakesTheSessionFormat",
     u"UPDATE VORNA_PEC.LOTE_ABATE SET OBSERVACOES = TO_DATE('05/06/2024', 'DD/MM/YYYY') WHERE ID_LOTE_ABATE "
     u"= 1",
     {{u"05/06/2024"}},
     {},
     u"SELECT OBSERVACOES FROM VORNA_PEC.LOTE_ABATE WHERE ID_LOTE_ABATE = 1"},
    {"TextThatIsADateOrANumberIsConverted",
     u"UPDATE VORNA_PEC.LOTE_ABATE SET DATA = '01/02/2024 10:30', QUANTIDADE = '12', PESO = :PESO, "
     u"SEQUENCIA = :SEQ WHERE ID_LOTE_ABATE = 3",
     {{day(2024, 2, 1, 10, 30), 12, 7.5, 4}},
     {{QStringLiteral("PESO"), QStringLiteral("7,5")}, {QStringLiteral("SEQ"), QStringLiteral(" 4 ")}},
     u"SELECT DATA, QUANTIDADE, PESO, SEQUENCIA FROM VORNA_PEC.LOTE_ABATE WHERE ID_LOTE_ABATE = 3"},
    {"DateTextBindIntoDateColumn",
     u"UPDATE VORNA_PEC.LOTE_ABATE SET DATA = :DATA WHERE ID_LOTE_ABATE = 3",
     {{day(2024, 3, 5, 6, 7, 8)}},
     {{QStringLiteral("DATA"), QStringLiteral("05/03/2024 06:07:08")}},
     u"SELECT DATA FROM VORNA_PEC.LOTE_ABATE WHERE ID_LOTE_ABATE = 3"},
    {"InsertWithoutColumnListTakesTheTableOrder",
     u"INSERT INTO VORNA_PEC.ESPECIE_GADO VALUES ('9', '01/02/2024', 'M')",
     {{9, u"01/02/2024"}},
     {},
     u"SELECT ID_ESPECIE_GADO, DESCRICAO FROM VORNA_PEC.ESPECIE_GADO WHERE ID_ESPECIE_GADO > 3"},
    {"InsertSelectConvertsEachColumn",
     u"INSERT INTO VORNA_PEC.LOTE_ABATE (ID_LOTE_ABATE, NUMERO_LOTE, DATA, QUANTIDADE, SITUACAO_LOTE) "
     u"SELECT ID_LOTE_ABATE + 10, '02/03/2024', '02/03/2024', '15', 'C' FROM VORNA_PEC.LOTE_ABATE "
     u"WHERE ID_LOTE_ABATE = 1",
     {{11, u"02/03/2024", day(2024, 3, 2), 15}},
     {},
     u"SELECT ID_LOTE_ABATE, NUMERO_LOTE, DATA, QUANTIDADE FROM VORNA_PEC.LOTE_ABATE WHERE ID_LOTE_ABATE = "
     u"11"},
    {"InsertWithQuerySelectOfTextColumnsOnly",
     u"INSERT INTO VORNA.VORNA_SESSION (NAME) WITH X AS (SELECT '03/04/2024' N FROM DUAL) SELECT N FROM X",
     {{u"03/04/2024"}},
     {},
     u"SELECT NAME FROM VORNA.VORNA_SESSION WHERE NAME LIKE '%2024'"},

    // ---- arithmetic read in whole seconds ----------------------------------------------------
    {"HoursAndMinutesBetweenDates",
     u"SELECT TRUNC((TO_DATE('01/02/2024 09:00', 'DD/MM/YYYY HH24:MI') - "
     u"TO_DATE('01/02/2024 08:00', 'DD/MM/YYYY HH24:MI')) * 24), "
     u"FLOOR((TO_DATE('01/02/2024 09:00', 'DD/MM/YYYY HH24:MI') - DATA) * 1440) FROM VORNA_PEC.LOTE_ABATE "
     u"WHERE ID_LOTE_ABATE = 1",
     {{1, 30}}},
    {"SumsOfDecimalsAreExact",
     u"SELECT 0.1 + 0.2, PESO * 3 - 0.1 FROM VORNA_PEC.LOTE_ABATE WHERE ID_LOTE_ABATE = 3",
     {{0.3, 1.4}}},
    {"IntegerArithmeticStaysInteger",
     u"SELECT ID_LOTE_ABATE * 2 + 1, 24 * 60, QUANTIDADE - 15 FROM VORNA_PEC.LOTE_ABATE WHERE ID_LOTE_ABATE "
     u"= 1",
     {{3, 1440, -5}}},
};

// GoogleTest builds a new fixture object for each case, and with it a new plant. A case that
// deletes lots or draws from the sequence therefore leaves nothing behind for the next one.
class OracleDialect : public ::testing::TestWithParam<QueryCase> {
protected:
    void SetUp() override {
        // Set in lower case. The User case expects OPERADOR, so the capitals must come from the
        // engine.
        plant.conn->setUser(QStringLiteral("operador"));
        // Moves the session's clock ten days from the machine's. SysdateFollowsTheServerClock
        // binds the machine's time and expects a rounded difference of 10; a SYSDATE read straight
        // from the machine would give 0.
        plant.conn->setClockOffsetDays(10);
    }
    Plant plant;
};

// Runs a case in one of two ways. With a check, `sql` is executed for its effect and the check
// query supplies the rows. Without one, the translator is asked what kind of statement it is, and
// the answer chooses between query and execute. Either way the rows end in `result` and are
// compared cell by cell.
TEST_P(OracleDialect, GivesTheRows) {
    const QueryCase& c = GetParam();
    // A copy, because the table is constant while execute can write OUT arguments back into the
    // binds and the clock is filled in just below.
    Params params = c.params;
    // The table is built once at program start, long before its last case runs, so it can hold no
    // more than an empty AGORA as a marker. ROUND in the statement absorbs the moments that pass
    // between this line and the query.
    if (params.contains(QStringLiteral("AGORA")))
        params.set(QStringLiteral("AGORA"), Value(QDateTime::currentDateTime()));
    // Stays without rows when a statement is executed and has no check, which agrees with the
    // empty row list of such a case.
    db::QueryResult result;
    try {
        // The check runs on the same connection right after the statement, so it sees the change
        // whether or not a transaction is still open.
        if (c.check) {
            plant.conn->execute(QString::fromUtf16(c.sql), params);
            result = plant.conn->query(QString::fromUtf16(c.check));
        } else {
            // The result is kept just for its kind. query and execute are given the Oracle text
            // again, so the case goes through the same entry points as the program.
            const auto t = plant.conn->translator().translate(QString::fromUtf16(c.sql));
            if (t->kind == db::Translation::Kind::Query)
                result = plant.conn->query(QString::fromUtf16(c.sql), params);
            else
                plant.conn->execute(QString::fromUtf16(c.sql), params);
        }
    } catch (const db::Error& e) {
        // The statement is translated again, past the cache, so that the message shows the SQLite
        // text the engine was given beside the engine's own complaint.
        const auto t = plant.conn->translator().translateUncached(QString::fromUtf16(c.sql));
        FAIL() << e.what() << "\nSQLite: " << t.sql.toStdString();
    }
    // ASSERT and not EXPECT: it ends the test here, because the loops below index the result by
    // the size of the expected rows.
    ASSERT_EQ(result.rows.size(), c.rows.size())
        << plant.conn->translator().translateUncached(QString::fromUtf16(c.sql)).sql.toStdString();
    for (size_t r = 0; r < c.rows.size(); ++r) {
        // The same guard for one row. With a column missing, the comparison below would read past
        // the end of the row.
        ASSERT_EQ(result.rows[r].size(), c.rows[r].size()) << "row " << r;
        // Cells are checked with EXPECT, so one run reports every wrong cell of the case with the
        // value got, the value wanted and the SQL behind it.
        for (size_t k = 0; k < c.rows[r].size(); ++k)
            EXPECT_TRUE(sameValue(result.rows[r][k], c.rows[r][k]))
                << "row " << r << " column " << k << ": got " << show(result.rows[r][k]).toStdString()
                << ", want " << show(c.rows[r][k]).toStdString() << "\nSQLite: "
                << plant.conn->translator().translateUncached(QString::fromUtf16(c.sql)).sql.toStdString();
    }
}

// The case name becomes the last part of the test name, as in
// Cases/OracleDialect.GivesTheRows/Dual, and can be used in a filter. GoogleTest requires these
// names to be unique within the table and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, OracleDialect, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<QueryCase>& info) {
                             return std::string(info.param.name);
                         });

// ---- what must fail -------------------------------------------------------------------------

enum class Raises { Translation, Database };

// One statement that must raise an exception. The type tells a refusal by the translator from an
// error of the database, and `mention` is a piece of text the message must contain, not the whole
// message.
struct FailureCase {
    const char* name;
    const char16_t* sql;
    Raises type;
    // Letter case counts here when the type is Translation and is ignored when it is Database, so
    // a construct is written exactly as the translator reports it.
    const char16_t* mention; // the message names the construct or the object
    Params params = {};
    const char16_t* readable = nullptr; // when set: what vorna.pkg_erro.mensagem_erro makes of it
};

// Gives GoogleTest the case name to print, as for the query cases.
std::ostream& operator<<(std::ostream& os, const FailureCase& c) {
    return os << c.name;
}

// SQ_LOTE_ABATE in CurrvalBeforeNextval is not made by the fixture; it comes with the installed
// server. WrongTextsForDateAndNumber has two bad values in one UPDATE and mentions just the common
// start of both column names, so either may be reported first. In LongTextIsCutInTheMessage the
// bind has 40 digits and then more words; the message must keep the 40 digits and end the value
// with an ellipsis.
const FailureCase kFailures[] = {
    // the database's own errors
    {"UnknownTable", u"SELECT * FROM VORNA_PEC.NAO_EXISTE", Raises::Database, u"vorna_pec.nao_existe"},
    {"UnknownColumn", u"SELECT COLUNA_INEXISTENTE FROM VORNA_PEC.LOTE_ABATE", Raises::Database,
     u"COLUNA_INEXISTENTE"},
    {"UnknownQuotedColumnIsNoText", u"SELECT \"Não Existe\" FROM VORNA_PEC.LOTE_ABATE", Raises::Database,
     u"Não Existe"},
    {"UnknownServerFunction", u"SELECT VORNA.PKG_X.NADA(1) FROM DUAL", Raises::Database, u"vorna.pkg_x.nada"},
    {"MissingSequence", u"SELECT VORNA_PEC.SQ_NAO_EXISTE.NEXTVAL FROM DUAL", Raises::Database,
     u"SQ_NAO_EXISTE"},
    {"CurrvalBeforeNextval", u"SELECT VORNA_PEC.SQ_LOTE_ABATE.CURRVAL FROM DUAL", Raises::Database,
     u"ORA-08002"},
    {"NotNullViolation", u"INSERT INTO VORNA_PEC.LOTE_ABATE (ID_LOTE_ABATE) VALUES (20)", Raises::Database,
     u"situacao_lote"},
    {"CheckViolation", u"UPDATE VORNA_PEC.LOTE_ABATE SET SITUACAO_LOTE = 'X'", Raises::Database, u"CHECK"},
    {"UniqueViolation", u"INSERT INTO VORNA_PEC.ESPECIE_GADO (ID_ESPECIE_GADO, DESCRICAO) VALUES (9, 'Boi')",
     Raises::Database, u"descricao"},
    {"ForeignKeyViolation", u"UPDATE VORNA_PEC.LOTE_ABATE SET ID_ESPECIE_GADO = 99 WHERE ID_LOTE_ABATE = 1",
     Raises::Database, u"FOREIGN KEY"},
    {"PrimaryKeyViolation", u"INSERT INTO VORNA_PEC.ESPECIE_GADO (ID_ESPECIE_GADO) VALUES (1)",
     Raises::Database, u"id_especie_gado"},
    {"NumberFromText", u"SELECT TO_NUMBER('abc') FROM DUAL", Raises::Database, u"ORA-01722"},
    {"DivisionByZero", u"SELECT QUANTIDADE / 0 FROM VORNA_PEC.LOTE_ABATE", Raises::Database, u"ORA-01476"},
    {"BadDate", u"SELECT TO_DATE('31/02/2024', 'DD/MM/YYYY') FROM DUAL", Raises::Database, u"ORA-01847"},
    {"BadDateMask", u"SELECT TO_CHAR(SYSDATE, 'XX/YY') FROM DUAL", Raises::Database, u"ORA-01821"},
    {"UnknownProcedure", u"BEGIN VORNA.PKG_X.NAO_EXISTE(1); END;", Raises::Database,
     u"VORNA.PKG_X.NAO_EXISTE"},
    {"MissingBind", u"SELECT * FROM VORNA_PEC.LOTE_ABATE WHERE ID_LOTE_ABATE = :FALTA", Raises::Database,
     u"FALTA"},
    // what the translator refuses
    {"OuterJoinPlus",
     u"SELECT * FROM VORNA_PEC.LOTE_ABATE L, VORNA_PEC.ESPECIE_GADO E WHERE L.ID_ESPECIE_GADO = "
     u"E.ID_ESPECIE_GADO(+)",
     Raises::Translation, u"(+)"},
    {"ConnectBy",
     u"SELECT ID_LOTE_ABATE FROM VORNA_PEC.LOTE_ABATE CONNECT BY PRIOR ID_LOTE_ABATE = QUANTIDADE",
     Raises::Translation, u"CONNECT BY"},
    {"StartWith", u"SELECT 1 FROM VORNA_PEC.LOTE_ABATE START WITH ID_LOTE_ABATE = 1 CONNECT BY PRIOR 1 = 1",
     Raises::Translation, u"CONNECT BY"},
    {"Merge",
     u"MERGE INTO VORNA_PEC.LOTE_ABATE L USING DUAL ON (1 = 1) WHEN MATCHED THEN UPDATE SET QUANTIDADE = 1",
     Raises::Translation, u"MERGE"},
    {"Declare", u"DECLARE X NUMBER; BEGIN NULL; END;", Raises::Translation, u"DECLARE"},
    {"IfInBlock", u"BEGIN IF :A = 1 THEN NULL; END IF; END;", Raises::Translation, u"IF"},
    {"LoopInBlock", u"BEGIN LOOP NULL; END LOOP; END;", Raises::Translation, u"LOOP"},
    {"ExceptionInBlock", u"BEGIN NULL; EXCEPTION WHEN OTHERS THEN NULL; END;", Raises::Translation,
     u"EXCEPTION"},
    {"AssignmentInBlock", u"BEGIN :X := 1; END;", Raises::Translation, u":="},
    {"SelectIntoInBlock", u"BEGIN SELECT 1 INTO :X FROM DUAL; END;", Raises::Translation, u"SELECT ... INTO"},
    {"NamedArguments", u"BEGIN VORNA.PKG_VORNA.SET_EMPRESA(p_empresa => 1); END;", Raises::Translation,
     u"=>"},
    {"RownumGreaterThan", u"SELECT * FROM VORNA_PEC.LOTE_ABATE WHERE ROWNUM > 1", Raises::Translation,
     u"ROWNUM"},
    {"RownumInSelectList", u"SELECT ROWNUM, NUMERO_LOTE FROM VORNA_PEC.LOTE_ABATE", Raises::Translation,
     u"ROWNUM"},
    {"RownumWithOrderBy", u"SELECT * FROM VORNA_PEC.LOTE_ABATE WHERE ROWNUM = 1 ORDER BY DATA",
     Raises::Translation, u"ROWNUM"},
    {"RownumWithAggregate", u"SELECT COUNT(*) FROM VORNA_PEC.LOTE_ABATE WHERE ROWNUM <= 2",
     Raises::Translation, u"ROWNUM"},
    {"RownumInOr", u"SELECT * FROM VORNA_PEC.LOTE_ABATE WHERE ROWNUM = 1 OR QUANTIDADE = 5",
     Raises::Translation, u"ROWNUM"},
    {"UnknownFunction", u"SELECT LISTAGG(NUMERO_LOTE, ',') FROM VORNA_PEC.LOTE_ABATE", Raises::Translation,
     u"LISTAGG"},
    {"Interval", u"SELECT SYSDATE + INTERVAL '1' DAY FROM DUAL", Raises::Translation, u"INTERVAL"},
    {"DatabaseLink", u"SELECT * FROM VORNA_PEC.LOTE_ABATE@CENTRAL", Raises::Translation, u"@"},
    {"Rowid", u"SELECT ROWID FROM VORNA_PEC.LOTE_ABATE", Raises::Translation, u"ROWID"},
    {"TrailingSemicolon", u"SELECT 1 FROM DUAL;", Raises::Translation, u";"},
    {"TableAliasWithAs", u"SELECT 1 FROM VORNA_PEC.LOTE_ABATE AS L", Raises::Translation, u"AS"},
    {"InvalidDateLiteral", u"SELECT 1 FROM VORNA_PEC.LOTE_ABATE WHERE DATA = '31/02/2024'",
     Raises::Translation, u"31/02/2024"},
    {"UnterminatedString", u"SELECT 'abc FROM DUAL", Raises::Translation, u"aspas"},
    {"UnterminatedComment", u"SELECT 1 /* sem fim FROM DUAL", Raises::Translation, u"/*"},
    {"UnterminatedQuotedName", u"SELECT 1 \"sem fim FROM DUAL", Raises::Translation, u"aspas duplas"},
    {"UnterminatedBlock", u"BEGIN VORNA.SET_NLS_PARAMETERS;", Raises::Translation, u"END"},
    {"StatementWithoutSemicolonInBlock", u"BEGIN VORNA.SET_NLS_PARAMETERS END;", Raises::Translation, u"';'"},
    {"SyntaxError", u"SELECT FROM VORNA_PEC.LOTE_ABATE", Raises::Translation, u"FROM"},
    {"CreateSequence", u"CREATE SEQUENCE VORNA_PEC.SQ_X START WITH 1", Raises::Translation,
     u"CREATE SEQUENCE"},
    // values of the wrong type for their column
    {"TextIntoNumberColumn",
     u"UPDATE VORNA_PEC.LOTE_ABATE SET SEQUENCIA = 'primeiro'",
     Raises::Database,
     u"ORA-01722: número inválido ('primeiro') na coluna VORNA_PEC.LOTE_ABATE.SEQUENCIA",
     {},
     u"O valor 'primeiro' informado em VORNA_PEC.LOTE_ABATE.SEQUENCIA não é um número."},
    {"TextIntoDateColumn",
     u"UPDATE VORNA_PEC.LOTE_ABATE SET DATA = 'amanhã'",
     Raises::Database,
     u"ORA-01858",
     {},
     u"O valor 'amanhã' informado em VORNA_PEC.LOTE_ABATE.DATA não é uma data válida (use dd/mm/aaaa)."},
    {"WrongTextsForDateAndNumber", u"UPDATE VORNA_PEC.LOTE_ABATE SET DATA = 'amanhã', SEQUENCIA = 'primeiro'",
     Raises::Database, u"na coluna VORNA_PEC.LOTE_ABATE."},
    {"DigitsThatAreNoDate",
     u"UPDATE VORNA_PEC.LOTE_ABATE SET DATA = '2024-02-01' WHERE ID_LOTE_ABATE = 1",
     Raises::Database,
     u"ORA-01861",
     {},
     u"O valor '2024-02-01' informado em VORNA_PEC.LOTE_ABATE.DATA não é uma data válida (use dd/mm/aaaa)."},
    {"ImpossibleDateInABind",
     u"UPDATE VORNA_PEC.LOTE_ABATE SET DATA = :DATA",
     Raises::Database,
     u"ORA-01847",
     {{QStringLiteral("DATA"), QStringLiteral("31/02/2024")}},
     u"A data '31/02/2024' informada em VORNA_PEC.LOTE_ABATE.DATA não existe."},
    {"TextBindIntoNumberColumn",
     u"INSERT INTO VORNA_PEC.ESPECIE_GADO (ID_ESPECIE_GADO, DESCRICAO) VALUES (:ID, 'Ovino')",
     Raises::Database,
     u"ORA-01722: número inválido ('abc') na coluna VORNA_PEC.ESPECIE_GADO.ID_ESPECIE_GADO",
     {{QStringLiteral("ID"), QStringLiteral("abc")}}},
    {"TextIntoNumberThroughInsertSelect",
     u"INSERT INTO VORNA_PEC.LOTE_ABATE (ID_LOTE_ABATE, QUANTIDADE, SITUACAO_LOTE) SELECT 20, 'dez', 'C' "
     u"FROM DUAL",
     Raises::Database, u"ORA-01722: número inválido ('dez') na coluna VORNA_PEC.LOTE_ABATE.QUANTIDADE"},
    {"LongTextIsCutInTheMessage",
     u"UPDATE VORNA_PEC.LOTE_ABATE SET PESO = :PESO",
     Raises::Database,
     u"('0123456789012345678901234567890123456789…') na coluna VORNA_PEC.LOTE_ABATE.PESO",
     {{QStringLiteral("PESO"), QStringLiteral("0123456789012345678901234567890123456789 kg a mais")}}},
};

// No user and no clock offset are set here, since what these cases expect depends on neither.
class OracleDialectFailures : public ::testing::TestWithParam<FailureCase> {
protected:
    Plant plant;
};

// Sends a statement down the same path as the successful cases and sorts the outcome by exception
// type. An exception of another kind is not caught here and GoogleTest reports it as a failure.
TEST_P(OracleDialectFailures, RaiseNamingTheThing) {
    const FailureCase& c = GetParam();
    const QString sql = QString::fromUtf16(c.sql);
    Params params = c.params;
    try {
        // A statement the translator refuses throws on this line, before anything is run. A
        // database error normally comes from the query or execute that follows.
        const auto t = plant.conn->translator().translate(sql);
        if (t->kind == db::Translation::Kind::Query)
            plant.conn->query(sql, params);
        else
            plant.conn->execute(sql, params);
        // Reached when nothing was thrown. FAIL records the failure and returns from the test, so
        // the handlers below do not take it for one of the expected exceptions.
        FAIL() << "no exception";
    } catch (const db::TranslationError& e) {
        // Landing in this handler is not enough: the table must also have expected a translator
        // error. The same check stands in the other handler, so a statement refused at the wrong
        // stage fails its case even if the words match.
        EXPECT_EQ(c.type, Raises::Translation) << e.what();
        EXPECT_TRUE(e.message().contains(QString::fromUtf16(c.mention))) << e.what();
    } catch (const db::DatabaseError& e) {
        EXPECT_EQ(c.type, Raises::Database) << e.what();
        // Compared without regard to case, because the engine may report an object by its physical
        // name in lower case while the statement wrote it in capitals.
        EXPECT_TRUE(e.message().contains(QString::fromUtf16(c.mention), Qt::CaseInsensitive)) << e.what();
        // What the error window shows: the server's reading of the raw message.
        if (c.readable) {
            // The message is handed over as the positional bind :1. Many messages contain quotes,
            // as in ('primeiro'), which would end a literal if the text were pasted into the
            // statement.
            Params raw{{QStringLiteral("1"), e.message()}};
            const QString shown =
                plant.conn
                    ->scalar(QStringLiteral("select vorna.pkg_erro.mensagem_erro(:1) mensagem from dual"),
                             raw)
                    .toString();
            // Compared as standard strings so that GoogleTest prints both sentences when they
            // differ. For SEQUENCIA = 'primeiro' the ORA-01722 text must become a sentence that
            // names the value and the column and leaves the code out.
            EXPECT_EQ(shown.toStdString(), QString::fromUtf16(c.readable).toStdString());
        }
    }
}

// The prefix Cases is used for the other tables as well; the fixture's name keeps the full test
// names apart.
INSTANTIATE_TEST_SUITE_P(Cases, OracleDialectFailures, ::testing::ValuesIn(kFailures),
                         [](const ::testing::TestParamInfo<FailureCase>& info) {
                             return std::string(info.param.name);
                         });

// ---- blocks: the procedure's arguments and what comes back ---------------------------------

TEST(OracleBlocks, OutArgumentIsWrittenBack) {
    Plant plant;
    // SAIDA has to be among the binds even though it has no value yet: it is the place the
    // procedure's result is written to.
    Params p{{QStringLiteral("ENTRADA"), 41}, {QStringLiteral("SAIDA"), Value()}};
    plant.conn->execute(
        QStringLiteral("BEGIN\n  VORNA_PEC.PKG_LOTE_ABATE.PROXIMO_LOTE(:ENTRADA, :SAIDA);\nEND;"), p);
    // The procedure sets argument 1, counted from zero, to argument 0 plus one. So 41 goes in, and
    // 42 must come back in the same Params object that was passed.
    EXPECT_EQ(p.value(QStringLiteral("SAIDA")).toInt(), 42);
    // An argument the procedure did not set keeps the value the caller gave it.
    EXPECT_EQ(p.value(QStringLiteral("ENTRADA")).toInt(), 41);
}

// Arguments may be any expression, not just binds and literals. They are worked out before the
// call: the date becomes '20/05/2024' and 3 + 1 becomes 4. The name is written in mixed case while
// it was registered in lower case.
TEST(OracleBlocks, ArgumentsAreExpressions) {
    Plant plant;
    Params p{{QStringLiteral("D"), day(2024, 5, 20)}, {QStringLiteral("E"), 3}};
    plant.conn->execute(
        QStringLiteral(" BEGIN \n  INAC.Exporta_Escala_Abate(TO_CHAR(:D, 'DD/MM/YYYY'), :E + 1); \n END; "),
        p);
    EXPECT_EQ(plant.conn->sessionValue(QStringLiteral("EXPORTADO")).toString(),
              QStringLiteral("20/05/2024|4"));
}

// CALL is the form without BEGIN and END. It must reach the same registered procedure as a block
// would, which the stored 12 shows.
TEST(OracleBlocks, CallStatement) {
    Plant plant;
    plant.conn->execute(QStringLiteral("CALL VORNA.PKG_VORNA.SET_EMPRESA(12)"));
    EXPECT_EQ(plant.conn->sessionValue(QStringLiteral("EMPRESA")).toInt(), 12);
}

// Covers three forms at once: a procedure called without parentheses, a block inside a block, and
// the statement NULL, which does nothing. The mark in the session shows that the inner call was
// not lost.
TEST(OracleBlocks, ProcedureWithoutArgumentsAndNestedBlock) {
    Plant plant;
    plant.conn->execute(QStringLiteral("BEGIN BEGIN VORNA.SET_NLS_PARAMETERS; END; NULL; END;"));
    EXPECT_EQ(plant.conn->sessionValue(QStringLiteral("NLS")).toInt(), 1);
}

// Looks at the translation itself instead of its effect. No database is needed, as a translator
// can be made alone, and the procedure named here need not exist.
TEST(OracleBlocks, StepsOfTheTranslation) {
    // The callback answers whether a name is a server function. The names it is compared with are
    // in lower case, so it has to be asked in lower case too. None of the names in this block is
    // one.
    db::OracleTranslator tr([](const QString& n) { return n == u"vorna.pkg_vorna.get_empresa"; });
    const db::Translation t = tr.translateUncached(QStringLiteral(
        "begin vorna_pec.pkg_lote_abate.refazer_seq_numero_lote(:data_abate, 'X', :codigo_empresa + 1);\n"
        "  commit;\n  rollback;\n  update vorna_pec.lote_abate set quantidade = 1;\nend;"));
    ASSERT_EQ(t.kind, db::Translation::Kind::Block);
    // Ends the test when the count is wrong, because the lines below read steps 0 to 3. The block
    // has four statements: a call, COMMIT, ROLLBACK and an UPDATE.
    ASSERT_EQ(t.steps.size(), 4u);
    EXPECT_EQ(t.steps[0].kind, db::BlockStep::Kind::Call);
    EXPECT_EQ(t.steps[0].procedure, QStringLiteral("vorna_pec.pkg_lote_abate.refazer_seq_numero_lote"));
    // Each argument is kept as an expression of its own. A bare bind and a literal pass through as
    // written, while the sum comes out wrapped in vorna_snap.
    EXPECT_EQ(t.steps[0].argumentExprs, (QStringList{QStringLiteral(":data_abate"), QStringLiteral("'X'"),
                                                     QStringLiteral("vorna_snap(:codigo_empresa + 1)")}));
    // Runs parallel to the expressions. It holds a bind's name where the whole argument is that
    // one bind and an empty string otherwise: :codigo_empresa + 1 contains a bind but is not one.
    EXPECT_EQ(t.steps[0].argumentBinds, (QStringList{QStringLiteral("data_abate"), QString(), QString()}));
    EXPECT_EQ(t.steps[1].kind, db::BlockStep::Kind::Commit);
    EXPECT_EQ(t.steps[2].kind, db::BlockStep::Kind::Rollback);
    EXPECT_EQ(t.steps[3].kind, db::BlockStep::Kind::Sql);
    // Schema and table have become one quoted name in lower case, the physical name in the file.
    // The keywords and the column are in capitals and the closing semicolon is gone.
    EXPECT_EQ(t.steps[3].sql, QStringLiteral("UPDATE \"vorna_pec.lote_abate\" SET QUANTIDADE = 1"));
}

TEST(OracleBlocks, CommitAndRollbackStatements) {
    Plant plant;
    auto& tr = plant.conn->translator();
    // A COMMIT standing alone is a kind of its own, not SQL passed on to the engine. That lets the
    // connection end its transaction itself and keep its own state right.
    EXPECT_EQ(tr.translate(QStringLiteral("COMMIT"))->kind, db::Translation::Kind::Commit);
    // The optional word WORK and lower case must make no difference.
    EXPECT_EQ(tr.translate(QStringLiteral("rollback work"))->kind, db::Translation::Kind::Rollback);
    // The transaction is begun through the connection and ended through SQL text. Both have to act
    // on the same state, as the check on inTransaction below confirms.
    plant.conn->startTransaction();
    plant.conn->execute(QStringLiteral("DELETE VORNA_PEC.LOTE_ABATE WHERE ID_LOTE_ABATE = 1"));
    plant.conn->execute(QStringLiteral("ROLLBACK"));
    EXPECT_FALSE(plant.conn->inTransaction());
    // The delete was undone, so the three lots of the fixture are there again. The second half
    // needs this, as it deletes the same lot once more.
    EXPECT_EQ(plant.conn->scalar(QStringLiteral("SELECT COUNT(*) FROM VORNA_PEC.LOTE_ABATE")).toInt(), 3);
    plant.conn->startTransaction();
    plant.conn->execute(QStringLiteral("DELETE VORNA_PEC.LOTE_ABATE WHERE ID_LOTE_ABATE = 1"));
    plant.conn->execute(QStringLiteral("COMMIT"));
    // Three lots less the one deleted. This time the delete was kept.
    EXPECT_EQ(plant.conn->scalar(QStringLiteral("SELECT COUNT(*) FROM VORNA_PEC.LOTE_ABATE")).toInt(), 2);
}

// ---- the functions on what native SQL may hand them ------------------------------------------

TEST(OracleFunctions, EmptyTextFromTheEngineIsNull) {
    Plant plant;
    // Prepared natively, so the translator has no part in it and the functions themselves meet an
    // empty text, where Oracle semantics want NULL. The twelve columns are read by index below, so
    // their order matters.
    db::Statement s = plant.conn->prepareNative(QStringLiteral(
        "SELECT vorna_lpad('x', 5, ''), vorna_rpad('', 3), vorna_substr('', 1), vorna_upper(''), "
        "vorna_concat('', ''), vorna_replace('abc', '', 'x'), vorna_instr('abc', ''), vorna_like('', '%'), "
        "vorna_trim('', ' ', 'B'), vorna_length(''), vorna_to_char(''), vorna_greatest('', 1)"));
    // A value can be read just when there is a current row, hence the ASSERT before the loop.
    ASSERT_TRUE(s.next());
    // Column 5 is the exception. vorna_replace('abc', '', 'x') has a real text as its first
    // argument and nothing to search for, so 'abc' comes back unchanged. The other columns must be
    // NULL.
    for (int i = 0; i < s.columnCount(); ++i)
        EXPECT_TRUE(s.value(i).isNull() || (i == 5 && s.value(i).toString() == u"abc"))
            << i << " " << s.value(i).toString().toStdString();
}

TEST(OracleFunctions, OutOfRangeArgumentsFailCleanly) {
    Plant plant;
    // Each statement hands a function a value outside its range: a huge length, a huge number of
    // months, occurrence 0, the root of a negative number, a day number of 1e300. Each must end in
    // a database error that the program can show, not in a crash or a made-up result.
    for (const char* sql :
         {"SELECT LPAD('x', 100000) FROM DUAL", "SELECT ADD_MONTHS(SYSDATE, 99999999999) FROM DUAL",
          "SELECT INSTR('abc', 'b', 1, 0) FROM DUAL", "SELECT SQRT(-1) FROM DUAL",
          "SELECT TO_DATE('01/01/2024', 'DD/MM/YYYY') + 1e300 - TRUNC(SYSDATE + 1e300) FROM DUAL"}) {
        EXPECT_THROW(plant.conn->scalar(QString::fromLatin1(sql)), db::DatabaseError) << sql;
    }
    // The counterpart: a huge number of decimals is no error for ROUND. There is nothing to round
    // at that place, so 2.5 returns as it was.
    EXPECT_EQ(plant.conn->scalar(QStringLiteral("SELECT ROUND(2.5, 99999999999) FROM DUAL")).toDouble(), 2.5);
}

// ---- names of the result columns and the cache ----------------------------------------------

TEST(OracleDialectNames, ComputedColumnsAreNamedAsOracleNamesThem) {
    Plant plant;
    // One column of each sort: a plain column, two function calls, an alias without quotes and one
    // with quotes. The GROUP BY is there because COUNT stands beside plain columns.
    const db::QueryResult r =
        plant.conn->query(QStringLiteral("SELECT numero_lote, COUNT(*), nvl(quantidade, 0), quantidade q, 1 "
                                         "+ 1 \"Soma Dois\" FROM vorna_pec.lote_abate "
                                         "WHERE id_lote_abate = 1 GROUP BY numero_lote, quantidade"));
    // The rules differ by sort. The plain column is reported in the lower case used here, the
    // unquoted alias q becomes Q, the quoted alias keeps its case and its space, and a computed
    // column is named by its own text in capitals without blanks, so nvl(quantidade, 0) gives
    // NVL(QUANTIDADE,0).
    EXPECT_EQ(r.columns, (QStringList{QStringLiteral("numero_lote"), QStringLiteral("COUNT(*)"),
                                      QStringLiteral("NVL(QUANTIDADE,0)"), QStringLiteral("Q"),
                                      QStringLiteral("Soma Dois")}));
    // A DATE column keeps its declared type on the way to the DataSet.
    const db::QueryResult d =
        plant.conn->query(QStringLiteral("SELECT L.DATA FROM VORNA_PEC.LOTE_ABATE L WHERE ROWNUM = 1"));
    // SQLite has no storage type for dates, so the stored value alone cannot tell a date from a
    // number. The type must come from the column's declaration and survive the alias and the
    // ROWNUM condition.
    EXPECT_EQ(d.types.at(0), db::FieldType::DateTime);
}

TEST(OracleDialectCache, TranslatesOncePerText) {
    Plant plant;
    auto& tr = plant.conn->translator();
    const QString sql = QStringLiteral("SELECT NUMERO_LOTE FROM VORNA_PEC.LOTE_ABATE");
    // Kept until the end of the test. While it is held, the address of this translation cannot be
    // given to another one, so the comparisons of addresses below mean what they say.
    const auto a = tr.translate(sql);
    const auto b = tr.translate(QString(sql)); // same text, another string
    // Equal addresses prove that the second call was given the stored translation. Comparing the
    // SQL texts would not, since a second translation would give the same text.
    EXPECT_EQ(a.get(), b.get());
    // A function registered later changes what a name means: the cache starts over.
    plant.conn->registerFunction(QStringLiteral("vorna.x.y"), 0,
                                 [](Connection&, const std::vector<Value>&) { return Value(1); });
    // The statement does not mention the new function, and still it must be translated anew: the
    // whole cache is dropped, not just the texts that use the name.
    EXPECT_NE(tr.translate(sql).get(), a.get());
    // Once registered, VORNA.X.Y is read as a call of the function, although it is written without
    // parentheses and looks like a column of a table.
    EXPECT_EQ(plant.conn->scalar(QStringLiteral("SELECT VORNA.X.Y FROM DUAL")).toInt(), 1);
}

// A refused text must leave no entry behind; otherwise a later call could be given a result where
// it should be given the error again.
TEST(OracleDialectCache, FailuresAreNotCached) {
    // Made without the callback for server functions, which this test does not need.
    db::OracleTranslator tr;
    EXPECT_THROW(tr.translate(QStringLiteral("SELECT * FROM T CONNECT BY 1 = 1")), db::TranslationError);
    EXPECT_EQ(tr.cacheSize(), 0);
}

// ---- date differences in hours, minutes and seconds ------------------------------------------

struct TimePair {
    const char* name;
    // Day first, the order in which parseDateLiteral and the TO_DATE mask of the test read it.
    // Both must accept the same text, as one pair feeds the three routes.
    const char16_t* from; // dd/mm/yyyy hh24:mi:ss
    const char16_t* to;
    int64_t seconds; // (to - from) * 86400
    // TRUNC cuts toward zero in both directions: 2.5 hours give 2, and 2.5 hours back give -2.
    int64_t hours;   // TRUNC((to - from) * 24)
    // FLOOR goes down, which shows when the difference is negative: one second back is -1/60 of a
    // minute and gives -1, where TRUNC would give 0.
    int64_t minutes; // FLOOR((to - from) * 1440)
    // CEIL goes up: 2.5 gives 3 and -2.5 gives -2. A difference of exactly one hour must stay 1,
    // so the smallest excess from rounding would show here as 2.
    int64_t hoursUp; // CEIL((to - from) * 24)
};

// The pairs cross midnight, a month end, a year end and a leap day, and some run backwards.
// AWorkingDay as an example: from 07:45:10 to 16:20:40 is 8 h 35 min 30 s, or 30930 seconds, which
// makes 515.5 minutes and about 8.59 hours, so 515 by FLOOR, 8 by TRUNC and 9 by CEIL.
const TimePair kTimePairs[] = {
    {"OneHour", u"01/02/2024 08:00:00", u"01/02/2024 09:00:00", 3600, 1, 60, 1},
    {"TwoHoursAndAHalf", u"01/02/2024 08:00:00", u"01/02/2024 10:30:00", 9000, 2, 150, 3},
    {"LastMinuteOfTheDay", u"01/02/2024 23:59:00", u"02/02/2024 00:00:00", 60, 0, 1, 1},
    {"MidnightToTheLastSecond", u"01/02/2024 00:00:00", u"01/02/2024 23:59:59", 86399, 23, 1439, 24},
    {"AcrossAMonthEnd", u"31/01/2024 22:15:00", u"01/02/2024 06:45:00", 30600, 8, 510, 9},
    {"AcrossAYearEnd", u"31/12/2023 23:00:00", u"01/01/2024 01:00:30", 7230, 2, 120, 3},
    {"AcrossALeapDay", u"28/02/2024 12:00:00", u"01/03/2024 12:00:00", 172800, 48, 2880, 48},
    {"OneSecond", u"15/03/2024 07:00:00", u"15/03/2024 07:00:01", 1, 0, 0, 1},
    {"AWorkingDay", u"15/03/2024 07:45:10", u"15/03/2024 16:20:40", 30930, 8, 515, 9},
    {"BackOneHour", u"01/02/2024 09:00:00", u"01/02/2024 08:00:00", -3600, -1, -60, -1},
    {"BackTwoHoursAndAHalf", u"01/02/2024 10:30:00", u"01/02/2024 08:00:00", -9000, -2, -150, -2},
    {"BackOneSecondOverMidnight", u"02/02/2024 00:00:00", u"01/02/2024 23:59:59", -1, 0, -1, 0},
};

// Each pair three ways: as binds, as dates stored in the file and as TO_DATE literals. The
// products are exact, not merely close: a window compares and shows them as they come.
TEST(OracleDates, DifferencesAreExactToTheSecond) {
    Plant plant;
    // A pattern in which %1 is the earlier operand and %2 the later one. Both are filled in by one
    // call of arg, which replaces them in a single pass. The six columns are checked by index
    // below, so their order here fixes the order of the expectations.
    const QString columns = QStringLiteral(
        "TRUNC((%2 - %1) * 24), FLOOR((%2 - %1) * 1440), (%2 - %1) * 86400, CEIL((%2 - %1) * 24), "
        "(%2 - %1) * 1440, (%2 - %1) * 24");
    // Makes the third route's operand: the date as an Oracle expression inside the statement, so
    // that the engine and not the test turns the text into a date.
    const auto literal = [](const char16_t* t) {
        return QStringLiteral("TO_DATE('%1', 'DD/MM/YYYY HH24:MI:SS')").arg(QString::fromUtf16(t));
    };
    for (const TimePair& p : kTimePairs) {
        SCOPED_TRACE(p.name);
        // The texts of the table are in the form this function reads, so the result is used
        // without testing for a failure. Keep that in mind when a pair is added.
        const double from = *db::oracle::parseDateLiteral(QString::fromUtf16(p.from));
        const double to = *db::oracle::parseDateLiteral(QString::fromUtf16(p.to));
        // Used twice: as binds of the UPDATE that stores the dates, and again as the operands of
        // the first route.
        Params stored{{QStringLiteral("A"), Value::dateTime(from)},
                      {QStringLiteral("B"), Value::dateTime(to)}};
        // One statement writes both dates. DECODE gives lot 1 the value :A and lot 2 the value :B,
        // and hands lot 3 its own DATA back. The next pair overwrites them, so no clean-up is
        // needed between pairs.
        plant.conn->execute(
            QStringLiteral("UPDATE VORNA_PEC.LOTE_ABATE SET DATA = DECODE(ID_LOTE_ABATE, 1, :A, 2, "
                           ":B, DATA)"),
            stored);
        // The three queries have run by the time the list is built. They differ just in how the
        // operands arrive, so the loop below can hold them to the same six numbers.
        const std::vector<std::pair<const char*, db::QueryResult>> routes = {
            {"binds", plant.conn->query(QStringLiteral("SELECT ") + columns.arg(u":A", u":B") +
                                            QStringLiteral(" FROM DUAL"),
                                        stored)},
            {"columns",
             plant.conn->query(QStringLiteral("SELECT ") + columns.arg(u"A.DATA", u"B.DATA") +
                               QStringLiteral(" FROM VORNA_PEC.LOTE_ABATE A, VORNA_PEC.LOTE_ABATE B "
                                              "WHERE A.ID_LOTE_ABATE = 1 AND B.ID_LOTE_ABATE = 2"))},
            {"literals",
             plant.conn->query(QStringLiteral("SELECT ") + columns.arg(literal(p.from), literal(p.to)) +
                               QStringLiteral(" FROM DUAL"))},
        };
        for (const auto& [route, r] : routes) {
            SCOPED_TRACE(route);
            // Guards the access to the first row. A failure here ends the whole test, and the
            // traces name the pair and the route.
            ASSERT_EQ(r.rows.size(), 1u);
            const auto& row = r.rows[0];
            // Compared for equality, without a margin. One hour is 1/24 of a day, which a double
            // cannot hold exactly; if the product with 24 fell a hair below 1, TRUNC would give 0
            // hours.
            EXPECT_EQ(row[0].toDouble(), double(p.hours));
            EXPECT_EQ(row[1].toDouble(), double(p.minutes));
            EXPECT_EQ(row[2].toDouble(), double(p.seconds));
            EXPECT_EQ(row[3].toDouble(), double(p.hoursUp));
            // The wanted value is the double nearest to the true quotient, such as 7230 / 60 =
            // 120.5. The engine has to arrive at the same double by way of day numbers.
            EXPECT_EQ(row[4].toDouble(), double(p.seconds) / 60.0);
            EXPECT_EQ(row[5].toDouble(), double(p.seconds) / 3600.0);
        }
    }
}

TEST(OracleDates, SysdateCarriesWholeSeconds) {
    Plant plant;
    // Several readings, because a single one could fall near a whole second by chance even if the
    // clock carried fractions.
    for (int i = 0; i < 5; ++i) {
        // A day number times 86400 gives seconds. The product of two doubles carries some
        // rounding, which the margin of 1e-5 allows for.
        const double seconds =
            plant.conn->scalar(QStringLiteral("SELECT SYSDATE FROM DUAL")).toDouble() * 86400.0;
        // A millisecond would show here as 1e-3.
        EXPECT_NEAR(seconds, std::round(seconds), 1e-5);
    }
    // The clock of the session in whole seconds too, and what it writes.
    plant.conn->execute(
        QStringLiteral("UPDATE VORNA_PEC.LOTE_ABATE SET DATA = SYSDATE WHERE ID_LOTE_ABATE = 1"));
    // Takes the elapsed seconds less their whole part. Whether the second reading of the clock
    // falls in the same second as the UPDATE or a later one, nothing may remain.
    const double written =
        plant.conn
            ->scalar(QStringLiteral("SELECT (SYSDATE - DATA) * 86400 - TRUNC((SYSDATE - DATA) * "
                                    "86400) FROM VORNA_PEC.LOTE_ABATE WHERE ID_LOTE_ABATE = 1"))
            .toDouble();
    EXPECT_EQ(written, 0.0);
}

// ---- blocks and procedure calls: all or nothing ---------------------------------------------

struct UnitCase {
    const char* name;
    // Tells whether the unit must respect work that was there before it. That weight is the last
    // column of the expected rows, so one can follow what became of the caller's change.
    bool insideCallersTransaction; // the caller has begun and set PESO of lot 2 to 1
    const char16_t* sql;
    // Whether execute must raise a database error. The expected rows are checked in either case,
    // since a failed unit has to leave the file in a definite state too.
    bool fails;
    // Uncommitted work does not show here. When the caller's transaction is still open, its weight
    // of 1 is missing from these rows and turns up in the next field.
    Rows fileAfterUnit; // what another session reads right after the unit
    Rows fileAtTheEnd;  // ... and after the caller has committed
    // True in the cases where the caller had begun: neither a failure nor a COMMIT or ROLLBACK
    // inside the block may leave the caller without a transaction to end.
    bool openAfterUnit; // a transaction is left to the caller
};

std::ostream& operator<<(std::ostream& os, const UnitCase& c) {
    return os << c.name;
}

// Quantities of lots 1 and 2, state of lot 3, number of species, weight of lot 2.
Rows fileRows(std::initializer_list<Value> row) {
    // Makes a list of one row. The values must stand in the order in which OracleUnits::file()
    // selects them.
    return {std::vector<Value>(row)};
}

// In FailingBlock the third statement repeats species key 1, so the quantity stays 10 and the
// count stays 3, although two statements had succeeded. BlockWithCommitInsideTheCallersTransaction
// is the subtle one: the COMMIT writes the caller's weight of 1 together with the quantity of lot
// 1, while the later UPDATE of lot 2 falls into a new transaction. Another session therefore reads
// 5 for lot 2 after the unit and 2 once the caller has committed.
const UnitCase kUnits[] = {
    {"FailingBlock", false,
     u"BEGIN UPDATE VORNA_PEC.LOTE_ABATE SET QUANTIDADE = 1 WHERE ID_LOTE_ABATE = 1; "
     u"INSERT INTO VORNA_PEC.ESPECIE_GADO (ID_ESPECIE_GADO, DESCRICAO) VALUES (100, 'Cabra'); "
     u"INSERT INTO VORNA_PEC.ESPECIE_GADO (ID_ESPECIE_GADO, DESCRICAO) VALUES (1, 'Duplicada'); END;",
     true, fileRows({10, 5, u"C", 3, nullptr}), fileRows({10, 5, u"C", 3, nullptr}), false},
    {"FailingBlockInsideTheCallersTransaction", true,
     u"BEGIN UPDATE VORNA_PEC.LOTE_ABATE SET QUANTIDADE = 1 WHERE ID_LOTE_ABATE = 1; "
     u"INSERT INTO VORNA_PEC.ESPECIE_GADO (ID_ESPECIE_GADO, DESCRICAO) VALUES (100, 'Cabra'); "
     u"INSERT INTO VORNA_PEC.ESPECIE_GADO (ID_ESPECIE_GADO, DESCRICAO) VALUES (1, 'Duplicada'); END;",
     true, fileRows({10, 5, u"C", 3, nullptr}), fileRows({10, 5, u"C", 3, 1}), true},
    {"FailingProcedure", false, u"BEGIN VORNA_PEC.PKG_LOTE_ABATE.ENCERRA_LOTE(3); END;", true,
     fileRows({10, 5, u"C", 3, nullptr}), fileRows({10, 5, u"C", 3, nullptr}), false},
    {"FailingProcedureInsideTheCallersTransaction", true,
     u"BEGIN VORNA_PEC.PKG_LOTE_ABATE.ENCERRA_LOTE(3); END;", true, fileRows({10, 5, u"C", 3, nullptr}),
     fileRows({10, 5, u"C", 3, 1}), true},
    {"FailingCall", false, u"CALL VORNA_PEC.PKG_LOTE_ABATE.ENCERRA_LOTE(3)", true,
     fileRows({10, 5, u"C", 3, nullptr}), fileRows({10, 5, u"C", 3, nullptr}), false},
    {"FailingStepAfterASuccessfulProcedure", false,
     u"BEGIN VORNA_PEC.PKG_LOTE_ABATE.PROXIMO_LOTE(1, :SAIDA); "
     u"UPDATE VORNA_PEC.LOTE_ABATE SET SITUACAO_LOTE = 'F' WHERE ID_LOTE_ABATE = 3; "
     u"UPDATE VORNA_PEC.LOTE_ABATE SET SITUACAO_LOTE = 'X' WHERE ID_LOTE_ABATE = 1; END;",
     true, fileRows({10, 5, u"C", 3, nullptr}), fileRows({10, 5, u"C", 3, nullptr}), false},
    {"ProcedureWithATransactionOfItsOwn", false, u"BEGIN VORNA_PEC.PKG_LOTE_ABATE.ZERA_QUANTIDADE(2); END;",
     false, fileRows({10, 0, u"C", 3, nullptr}), fileRows({10, 0, u"C", 3, nullptr}), false},
    {"FailingBlockAfterAProcedureWithATransactionOfItsOwn", false,
     u"BEGIN VORNA_PEC.PKG_LOTE_ABATE.ZERA_QUANTIDADE(2); "
     u"INSERT INTO VORNA_PEC.ESPECIE_GADO (ID_ESPECIE_GADO, DESCRICAO) VALUES (1, 'Duplicada'); END;",
     true, fileRows({10, 5, u"C", 3, nullptr}), fileRows({10, 5, u"C", 3, nullptr}), false},
    // COMMIT and ROLLBACK inside a block end the transaction there, the caller's work with it,
    // as on the server; what follows is a new transaction.
    {"BlockWithCommitCompletes", false,
     u"BEGIN UPDATE VORNA_PEC.LOTE_ABATE SET QUANTIDADE = 1 WHERE ID_LOTE_ABATE = 1; COMMIT; "
     u"UPDATE VORNA_PEC.LOTE_ABATE SET QUANTIDADE = 2 WHERE ID_LOTE_ABATE = 2; END;",
     false, fileRows({1, 2, u"C", 3, nullptr}), fileRows({1, 2, u"C", 3, nullptr}), false},
    {"BlockWithCommitInsideTheCallersTransaction", true,
     u"BEGIN UPDATE VORNA_PEC.LOTE_ABATE SET QUANTIDADE = 1 WHERE ID_LOTE_ABATE = 1; COMMIT; "
     u"UPDATE VORNA_PEC.LOTE_ABATE SET QUANTIDADE = 2 WHERE ID_LOTE_ABATE = 2; END;",
     false, fileRows({1, 5, u"C", 3, 1}), fileRows({1, 2, u"C", 3, 1}), true},
    {"BlockFailingAfterItsCommit", false,
     u"BEGIN UPDATE VORNA_PEC.LOTE_ABATE SET QUANTIDADE = 1 WHERE ID_LOTE_ABATE = 1; COMMIT; "
     u"UPDATE VORNA_PEC.LOTE_ABATE SET QUANTIDADE = 2 WHERE ID_LOTE_ABATE = 2; "
     u"INSERT INTO VORNA_PEC.ESPECIE_GADO (ID_ESPECIE_GADO, DESCRICAO) VALUES (1, 'Duplicada'); END;",
     true, fileRows({1, 5, u"C", 3, nullptr}), fileRows({1, 5, u"C", 3, nullptr}), false},
    {"BlockWithRollback", false,
     u"BEGIN UPDATE VORNA_PEC.LOTE_ABATE SET QUANTIDADE = 1 WHERE ID_LOTE_ABATE = 1; ROLLBACK; "
     u"UPDATE VORNA_PEC.LOTE_ABATE SET QUANTIDADE = 2 WHERE ID_LOTE_ABATE = 2; END;",
     false, fileRows({10, 2, u"C", 3, nullptr}), fileRows({10, 2, u"C", 3, nullptr}), false},
    {"BlockWithRollbackInsideTheCallersTransaction", true,
     u"BEGIN UPDATE VORNA_PEC.LOTE_ABATE SET QUANTIDADE = 1 WHERE ID_LOTE_ABATE = 1; ROLLBACK; "
     u"UPDATE VORNA_PEC.LOTE_ABATE SET QUANTIDADE = 2 WHERE ID_LOTE_ABATE = 2; END;",
     false, fileRows({10, 5, u"C", 3, nullptr}), fileRows({10, 2, u"C", 3, nullptr}), true},
    {"PlainCommitWithNothingToCommit", false, u"COMMIT", false, fileRows({10, 5, u"C", 3, nullptr}),
     fileRows({10, 5, u"C", 3, nullptr}), false},
};

// Holds a plant and the means to look at its file from outside. What the plant's own connection
// reads would include its uncommitted changes and so could not prove what was kept.
class OracleUnits : public ::testing::TestWithParam<UnitCase> {
protected:
    // Reads the five watched values as one row; the scalar subqueries over DUAL give exactly one
    // row whatever the tables hold. It may be called while the plant's connection has a
    // transaction open, so reading has to work beside an unfinished write. The second connection
    // is closed on return.
    Rows file() {
        // Another session: it reads only what is committed.
        auto other = Connection::open(plant.dir.filePath(QStringLiteral("plant.db")));
        return other
            ->query(QStringLiteral(
                "SELECT (SELECT QUANTIDADE FROM VORNA_PEC.LOTE_ABATE WHERE ID_LOTE_ABATE = 1), "
                "(SELECT QUANTIDADE FROM VORNA_PEC.LOTE_ABATE WHERE ID_LOTE_ABATE = 2), "
                "(SELECT SITUACAO_LOTE FROM VORNA_PEC.LOTE_ABATE WHERE ID_LOTE_ABATE = 3), "
                "(SELECT COUNT(*) FROM VORNA_PEC.ESPECIE_GADO), "
                "(SELECT PESO FROM VORNA_PEC.LOTE_ABATE WHERE ID_LOTE_ABATE = 2) FROM DUAL"))
            .rows;
    }
    // Strings the cells together so that two results can be compared and printed as one line, such
    // as 10 | 5 | 'C' | 3 | NULL. It hides the function for a single cell, hence the :: before the
    // inner call. Row borders are not marked, which does not matter for the one row of file().
    static std::string show(const Rows& rows) {
        QStringList out;
        for (const auto& row : rows)
            for (const Value& v : row)
                out << ::show(v);
        return out.join(u" | ").toStdString();
    }
    Plant plant;
};

// Plays the caller: begins a transaction if the case asks for it, runs the unit, looks at the
// file, commits what is left open and looks again.
TEST_P(OracleUnits, LeaveAllOrNothing) {
    const UnitCase& c = GetParam();
    Connection& conn = *plant.conn;
    // This change is made before the unit and not committed. A failing unit must take back its own
    // work and leave this one standing.
    if (c.insideCallersTransaction) {
        conn.startTransaction();
        conn.execute(QStringLiteral("UPDATE VORNA_PEC.LOTE_ABATE SET PESO = 1 WHERE ID_LOTE_ABATE = 2"));
    }
    // Bound for every case, although just one statement uses :SAIDA. A bind the statement does not
    // name must do no harm.
    Params params{{QStringLiteral("SAIDA"), Value()}};
    bool failed = false;
    try {
        conn.execute(QString::fromUtf16(c.sql), params);
    } catch (const db::DatabaseError&) {
        failed = true;
    }
    EXPECT_EQ(failed, c.fails);
    // Checked before anything else touches the connection, as the commit further down depends on
    // the same state.
    EXPECT_EQ(conn.inTransaction(), c.openAfterUnit);
    // Has to come before the commit below, for it tells what the unit itself made permanent.
    EXPECT_EQ(show(file()), show(c.fileAfterUnit));
    // Committing is the caller's part, and it applies just when the unit left a transaction open.
    if (conn.inTransaction()) conn.commit();
    EXPECT_EQ(show(file()), show(c.fileAtTheEnd));
}

INSTANTIATE_TEST_SUITE_P(Cases, OracleUnits, ::testing::ValuesIn(kUnits),
                         [](const ::testing::TestParamInfo<UnitCase>& info) {
                             return std::string(info.param.name);
                         });

// ---- sequences with the server installed ----------------------------------------------------

TEST(OracleSequences, AValueIsNeverHandedOutTwice) {
    Plant plant;
    Connection& conn = *plant.conn;
    // This sequence comes from the installed server and not from the fixture, so the test covers
    // the way real keys are drawn.
    const QString next = QStringLiteral("SELECT VORNA_PEC.SQ_LOTE_ABATE.NEXTVAL FROM DUAL");
    const QString current = QStringLiteral("SELECT VORNA_PEC.SQ_LOTE_ABATE.CURRVAL FROM DUAL");
    // Shared by both sessions, so a number given to one and later to the other is caught as well.
    std::set<int64_t> handedOut;
    // Draws one value and checks two things: insert reports false in `second` when the number was
    // there already, and CURRVAL in the same session must repeat what was just drawn.
    const auto draw = [&](Connection& c) {
        const int64_t v = c.scalar(next).toInt();
        EXPECT_TRUE(handedOut.insert(v).second) << v << " handed out again";
        EXPECT_EQ(c.scalar(current).toInt(), v);
        return v;
    };

    // Drawn inside a transaction that is rolled back: the value stays taken.
    conn.startTransaction();
    // Drawn inside the open transaction, then kept to compare with the value drawn after the
    // rollback. If the counter were rolled back along with the rows, the next draw would give this
    // number again.
    const int64_t first = draw(conn);
    conn.rollback();
    EXPECT_GT(draw(conn), first);

    // Drawn by a failing block (and by a failing insert): taken too.
    EXPECT_THROW(
        conn.execute(QStringLiteral("BEGIN INSERT INTO VORNA_PEC.LOTE_ABATE (ID_LOTE_ABATE, SITUACAO_LOTE) "
                                    "VALUES (VORNA_PEC.SQ_LOTE_ABATE.NEXTVAL, 'X'); END;")),
        db::DatabaseError);
    // The INSERT failed on the CHECK for 'X', but its NEXTVAL had been worked out. CURRVAL reports
    // that value, which must be a new one, and it is entered in the set so that no later draw may
    // repeat it.
    const int64_t afterBlock = conn.scalar(current).toInt();
    EXPECT_TRUE(handedOut.insert(afterBlock).second);

    // A second session on the same plant never gets one of them, and has no CURRVAL of its own
    // before its first NEXTVAL.
    auto other = Connection::open(plant.dir.filePath(QStringLiteral("plant.db")));
    server::install(*other);
    // A plain try block instead of EXPECT_THROW, because the message has to be looked at too.
    // ADD_FAILURE lets the test go on, so the draws below are still checked.
    try {
        other->scalar(current);
        ADD_FAILURE() << "CURRVAL before NEXTVAL in the second session";
    } catch (const db::DatabaseError& e) {
        EXPECT_TRUE(e.message().contains(u"ORA-08002")) << e.what();
    }
    other->startTransaction();
    // The rollback rule again, now for the second session: its value goes into the shared set and
    // stays taken.
    draw(*other);
    other->rollback();
    // The sessions take turns. If each counted on from a number it had read once, they would soon
    // hand out the same values.
    for (int i = 0; i < 3; ++i) {
        draw(*other);
        draw(conn);
    }
    // Each session keeps its own CURRVAL.
    EXPECT_NE(other->scalar(current).toInt(), conn.scalar(current).toInt());
}

// The values are drawn from the integration file beside the plant. When that file is lost,
// a new one starts past every key already in the plant.
TEST(OracleSequences, ANewKeeperFileStartsPastTheKeysInThePlant) {
    Plant plant;
    const QString next = QStringLiteral("SELECT VORNA_PEC.SQ_LOTE_ABATE.NEXTVAL FROM DUAL");
    // A key given by hand beyond the values drawn so far.
    const int64_t key = plant.conn->scalar(next).toInt() + 50;
    // The key lies 50 past the first value drawn, so a counter that started over or went on from
    // where it stood would give a smaller number than this row's.
    Params p{{QStringLiteral("ID"), Value(key)}};
    plant.conn->execute(
        QStringLiteral("INSERT INTO VORNA_PEC.LOTE_ABATE (ID_LOTE_ABATE, SITUACAO_LOTE) VALUES (:ID, 'C')"),
        p);
    const QString path = plant.dir.filePath(QStringLiteral("plant.db"));
    // The session must be closed first, so that its files are no longer in use when they are
    // deleted below.
    plant.conn.reset();
    // The write-ahead log and the shared memory file belong to the database file. They go with it,
    // so that the new file does not meet a log left by the old one.
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(server::integrationPathFor(path) + suffix);

    // Opens the same plant, where the row with the high key still stands. The next value has to be
    // found from the keys in the tables, as the old counter is gone.
    auto again = Connection::open(path);
    server::install(*again);
    EXPECT_GT(again->scalar(next).toInt(), key);
}

// ---- long chains of operators ----------------------------------------------------------------

QString chain(int terms, const QStringList& ops) {
    // Builds 1 op n op n and so on, with `terms` operands. Operators are taken in turn starting
    // with the second of the list, and operands run from 1 to 7, so a division by zero cannot
    // occur. chain(4, {+, -}) gives SELECT 1 - 2 + 3 - 4 FROM DUAL.
    QString sql = QStringLiteral("SELECT 1");
    sql.reserve(terms * 8);
    for (int i = 1; i < terms; ++i)
        sql += u' ' + ops[i % ops.size()] + u' ' + QString::number(i % 7 + 1);
    return sql + QStringLiteral(" FROM DUAL");
}

TEST(OracleChains, LongChainsTranslateAndRun) {
    Plant plant;
    // As long as the engine runs them: the value is the one the operators give, left to right.
    struct Case {
        int terms;
        QStringList ops;
        double value;
    };
    // In the first and the third set the operators have equal rank, so plain left-to-right
    // evaluation is right. The second mixes ranks and needs the separate reckoning below. The
    // division chain is short and the other two have 900 terms.
    const Case runs[] = {
        {900, {QStringLiteral("+"), QStringLiteral("-")}, 0},
        {900, {QStringLiteral("*"), QStringLiteral("+"), QStringLiteral("-")}, 0},
        {30, {QStringLiteral("/"), QStringLiteral("*")}, 0},
    };
    for (const Case& c : runs) {
        // Repeats the arithmetic of chain() with the same operator and operand for each index. The
        // two must be changed together, or the expected value belongs to another statement.
        double expected = 1;
        for (int i = 1; i < c.terms; ++i) {
            const double v = i % 7 + 1;
            const QString& op = c.ops[i % c.ops.size()];
            if (op == u"+") expected += v;
            if (op == u"-") expected -= v;
            if (op == u"/") expected /= v;
            // Multiplication is left out for the set of three operators, whose result is worked
            // out again from the start in the next part.
            if (op == u"*" && c.ops.size() == 2) expected *= v;
        }
        // Sums up products. `term` gathers the current product and `pending` is the sign it will
        // be added with. The chain begins 1 + 2 - 3 * 4 + 5: the 1 and the 2 are added and make 3,
        // then 3 * 4 is gathered to 12 and taken off, which leaves -9.
        if (c.ops.size() == 3) {
            // a * b + c - d * e + ...: products first.
            expected = 0;
            double term = 1;
            QString pending = QStringLiteral("+");
            // Goes one step past the last operand. There the operator is taken as a plus, which
            // closes the last product and adds it; without that step it would be missing from the
            // sum.
            for (int i = 1; i <= c.terms; ++i) {
                const QString op = i < c.terms ? c.ops[i % 3] : QStringLiteral("+");
                const double v = i % 7 + 1;
                if (op == u"*") {
                    term *= v;
                    // The product is still growing, so the sum and the pending sign are left alone
                    // until an operator of lower rank comes.
                    continue;
                }
                // The finished product goes in with the sign that stood before it. The operator
                // just met is the sign of the next one, which is why it is stored afterwards.
                expected += pending == u"+" ? term : -term;
                pending = op;
                term = v;
            }
        }
        const QString sql = chain(c.terms, c.ops);
        // The margin grows with the result but does not fall below 1e-9, so it suits both large
        // sums and values near zero.
        EXPECT_NEAR(plant.conn->scalar(sql).toDouble(), expected, 1e-9 * std::max(1.0, std::fabs(expected)))
            << c.terms << " terms";
    }
    // Far beyond what the engine evaluates in one expression, the translation still comes
    // out in one pass, every operand once.
    for (const QStringList& ops : {QStringList{QStringLiteral("+"), QStringLiteral("-"), QStringLiteral("*")},
                                   QStringList{QStringLiteral("/"), QStringLiteral("-")}}) {
        const QString sql = chain(40000, ops);
        // Translated but not run. translateUncached also keeps these huge texts out of the
        // connection's cache.
        const db::Translation t = plant.conn->translator().translateUncached(sql);
        // A bound on growth. If an operand were written out again at each level of nesting, the
        // text would grow far faster than the chain; three times the source leaves room for
        // wrappers and quotes.
        EXPECT_LT(t.sql.size(), sql.size() * 3);
    }
    // The same bound with columns and mixed ranks. Each round adds 24 characters, so the loop
    // makes about 29,000 rounds and some 87,000 operators before the length is reached.
    QString big = QStringLiteral("SELECT 1");
    while (big.size() < 680 * 1024)
        big += QStringLiteral(" + QUANTIDADE * 2 - PESO");
    big += QStringLiteral(" FROM VORNA_PEC.LOTE_ABATE");
    EXPECT_LT(plant.conn->translator().translateUncached(big).sql.size(), big.size() * 3);
}

} // namespace
