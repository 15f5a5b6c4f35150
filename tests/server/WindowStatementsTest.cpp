// The statements of the receiving and slaughter schedule windows, written as the windows send
// them (the plant's Oracle dialect, update objects with their field binds), run through the
// module's translator on a fresh demo plant with the server installed. They live in
// window_statements.sql, whose head tells the format; the windows' code and these tests share
// them, and a statement whose table, column or sequence the plant lacks fails here.

#include "db/UpdateSql.h"
#include "server/DemoPlant.h"
#include "support/TempPlant.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <cmath>
#include <iostream>
#include <map>

#ifndef VORNA_WINDOW_STATEMENTS
#error "VORNA_WINDOW_STATEMENTS must name window_statements.sql"
#endif

namespace {

struct Wait {
    QString name;   // lower case, as registered
    int arity = -1; // -1: a procedure
};

struct WindowStatement {
    QString name;   // Window.Statement
    QString window; // the part before the first dot
    QString text;
    std::vector<std::pair<QString, QString>> binds; // name as written, value as written
    std::vector<Wait> waits;
    bool rows = false;
    int line = 0;
};

struct StatementFile {
    std::vector<WindowStatement> statements;
    QString error; // empty when the file was read whole
};

StatementFile readStatements() {
    StatementFile f;
    QFile file(QStringLiteral(VORNA_WINDOW_STATEMENTS));
    if (!file.open(QIODevice::ReadOnly)) {
        f.error = QStringLiteral("cannot open %1").arg(file.fileName());
        return f;
    }
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    static const QRegularExpression bindRe(
        QStringLiteral(R"(^("[^"]+"|[A-Za-z_][A-Za-z0-9_$#]*)\s*=\s*(.+)$)"));
    static const QRegularExpression waitRe(QStringLiteral(R"(^([A-Za-z_][A-Za-z0-9_.]*)(?:/(\d+))?$)"));
    enum { Outside, Header, Body } state = Outside;
    WindowStatement cur;
    QSet<QString> names;
    for (int i = 0; i < lines.size() && f.error.isEmpty(); ++i) {
        const QString line = lines[i];
        const QString t = line.trimmed();
        const auto fail = [&](const QString& why) {
            f.error = QStringLiteral("line %1: %2").arg(i + 1).arg(why);
        };
        if (state == Body) {
            if (t == u"/") {
                while (!cur.text.isEmpty() && cur.text.back().isSpace())
                    cur.text.chop(1);
                if (cur.text.trimmed().isEmpty()) fail(QStringLiteral("%1 has no statement").arg(cur.name));
                f.statements.push_back(cur);
                state = Outside;
            } else {
                cur.text += line + QLatin1Char('\n');
            }
            continue;
        }
        if (t.startsWith(u"-- @")) {
            const QString directive = t.mid(4).section(QLatin1Char(' '), 0, 0);
            const QString arg = t.mid(4 + directive.size()).trimmed();
            if (directive == u"name") {
                if (state != Outside) {
                    fail(QStringLiteral("@name inside the header of %1").arg(cur.name));
                    break;
                }
                cur = WindowStatement();
                cur.name = arg;
                cur.window = arg.section(QLatin1Char('.'), 0, 0);
                cur.line = i + 1;
                if (!arg.contains(QLatin1Char('.')) || cur.window.isEmpty())
                    fail(QStringLiteral("@name needs Window.Statement"));
                else if (names.contains(arg))
                    fail(QStringLiteral("%1 named twice").arg(arg));
                names.insert(arg);
                state = Header;
            } else if (state != Header) {
                fail(QStringLiteral("@%1 outside a statement's header").arg(directive));
            } else if (directive == u"bind") {
                const QRegularExpressionMatch m = bindRe.match(arg);
                if (!m.hasMatch()) fail(QStringLiteral("@bind needs NAME = value"));
                cur.binds.emplace_back(m.captured(1).remove(QLatin1Char('"')), m.captured(2).trimmed());
            } else if (directive == u"waits") {
                const QRegularExpressionMatch m = waitRe.match(arg);
                if (!m.hasMatch()) fail(QStringLiteral("@waits needs schema.package.name[/arguments]"));
                cur.waits.push_back(
                    {m.captured(1).toLower(), m.captured(2).isEmpty() ? -1 : m.captured(2).toInt()});
            } else if (directive == u"rows") {
                cur.rows = true;
            } else {
                fail(QStringLiteral("unknown directive @%1").arg(directive));
            }
            continue;
        }
        if (state == Header) {
            state = Body;
            cur.text = line + QLatin1Char('\n');
            continue;
        }
        if (!t.isEmpty() && !t.startsWith(u"--")) fail(QStringLiteral("text outside a statement"));
    }
    if (f.error.isEmpty() && state != Outside)
        f.error = QStringLiteral("%1 does not end with a line holding only /").arg(cur.name);
    return f;
}

const StatementFile& statementFile() {
    static const StatementFile f = readStatements();
    return f;
}

std::vector<std::string> windows() {
    std::vector<std::string> r;
    for (const WindowStatement& s : statementFile().statements)
        if (std::find(r.begin(), r.end(), s.window.toStdString()) == r.end())
            r.push_back(s.window.toStdString());
    return r;
}

// A bind value as the file writes it: a number, 'text', NULL, DATE 'yyyy-mm-dd[ hh24:mi:ss]',
// or TODAY, TODAY+n, TODAY-n, NOW by the server clock (the demo's slaughter day is TODAY+1).
db::Value bindValue(db::Connection& c, const QString& text) {
    static const QRegularExpression number(QStringLiteral(R"(^-?\d+(\.\d+)?$)"));
    static const QRegularExpression day(QStringLiteral(R"(^TODAY\s*(?:([+-])\s*(\d+))?$)"));
    static const QRegularExpression date(
        QStringLiteral(R"(^DATE\s*'(\d{4}-\d{2}-\d{2})(?:\s+(\d{2}:\d{2}:\d{2}))?'$)"));
    if (text == u"NULL") return {};
    if (text == u"NOW") return db::Value::dateTime(c.serverNow());
    if (number.match(text).hasMatch())
        return text.contains(QLatin1Char('.')) ? db::Value(text.toDouble()) : db::Value(text.toLongLong());
    if (text.size() >= 2 && text.startsWith(QLatin1Char('\'')) && text.endsWith(QLatin1Char('\'')))
        return db::Value(text.mid(1, text.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'")));
    if (const QRegularExpressionMatch m = day.match(text); m.hasMatch()) {
        const int offset = m.captured(2).toInt() * (m.captured(1) == u"-" ? -1 : 1);
        return db::Value::dateTime(std::floor(c.serverNow()) + offset);
    }
    if (const QRegularExpressionMatch m = date.match(text); m.hasMatch()) {
        const QDateTime dt =
            QDateTime::fromString(m.captured(1) + QLatin1Char(' ') +
                                      (m.captured(2).isEmpty() ? QStringLiteral("00:00:00") : m.captured(2)),
                                  QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (dt.isValid()) return db::Value(dt);
    }
    throw std::runtime_error("bind value not understood: " + text.toStdString());
}

bool isQuery(const QString& sql) {
    static const QRegularExpression lead(QStringLiteral(R"(^(?:\s+|--[^\n]*\n|/\*.*?\*/)*([A-Za-z]+))"),
                                         QRegularExpression::DotMatchesEverythingOption);
    const QString first = lead.match(sql).captured(1).toUpper();
    return first == u"SELECT" || first == u"WITH";
}

// What a run of one window's statements found, for the summary line.
struct Tally {
    int ready = 0;
    int waiting = 0;
    std::map<QString, QStringList> waitedBy; // server object -> statements waiting for it
};

} // namespace

class WindowStatementsTest : public vorna::test::TempPlant,
                             public ::testing::WithParamInterface<std::string> {
protected:
    void SetUp() override {
        TempPlant::SetUp();
        server::DemoOptions o;
        o.station = QStringLiteral("estacao-teste");
        o.modulePassword = QStringLiteral("modulo");
        o.supervisorPassword = QStringLiteral("conferir");
        server::buildDemoPlant(*m_conn, o);
    }

    // Stands in for a server object not written yet, so that the rest of the statement (its
    // tables, columns, sequences, binds) is still checked against the plant. Returns true when
    // the statement waits for such an object.
    bool standIn(const WindowStatement& s) {
        bool waiting = false;
        for (const Wait& w : s.waits) {
            const bool present = w.arity < 0 ? m_conn->hasProcedure(w.name) : m_conn->hasFunction(w.name);
            if (!present) {
                if (w.arity < 0)
                    m_conn->registerProcedure(w.name, [](db::Connection&, db::CallArgs&) {});
                else
                    m_conn->registerFunction(
                        w.name, w.arity,
                        [](db::Connection&, const std::vector<db::Value>&) { return db::Value(); });
                m_standIns.insert(w.name);
            }
            waiting = waiting || m_standIns.contains(w.name);
        }
        return waiting;
    }

    void run(const WindowStatement& s) {
        SCOPED_TRACE(
            QStringLiteral("%1 (window_statements.sql line %2)").arg(s.name).arg(s.line).toStdString());
        // As the data sets do: binds named after fields with blanks and accents become plain
        // binds that remember the field's name.
        QHash<QString, QString> originals;
        const QString sql = db::plainParameterNames(s.text, &originals);
        db::Params params;
        QSet<QString> used;
        for (const QString& name : db::sqlParameterNames(sql)) {
            const QString field = originals.value(name, name);
            const auto given = std::find_if(s.binds.begin(), s.binds.end(), [&](const auto& b) {
                return db::Params::normalize(b.first) == field;
            });
            if (given == s.binds.end()) {
                ADD_FAILURE() << "no @bind for :" << field.toStdString();
                return;
            }
            used.insert(field);
            try {
                params.set(name, bindValue(*m_conn, given->second));
            } catch (const std::exception& e) {
                ADD_FAILURE() << ":" << field.toStdString() << ": " << e.what();
                return;
            }
        }
        for (const auto& b : s.binds)
            EXPECT_TRUE(used.contains(db::Params::normalize(b.first)))
                << "@bind " << b.first.toStdString() << " is not a bind of the statement";
        const bool waiting = standIn(s);
        if (waiting) {
            ++m_tally.waiting;
            for (const Wait& w : s.waits)
                if (m_standIns.contains(w.name)) m_tally.waitedBy[w.name] << s.name;
        } else {
            ++m_tally.ready;
        }
        // Each statement sees the demo plant as built: what it writes is rolled back (a block
        // that commits by itself keeps its work, as it does for the window).
        m_conn->startTransaction();
        try {
            if (isQuery(sql)) {
                const db::QueryResult r = m_conn->query(sql, params);
                if (s.rows) {
                    EXPECT_FALSE(r.empty()) << "no row from the demo plant";
                }
            } else {
                const int changed = m_conn->execute(sql, params);
                if (s.rows) {
                    EXPECT_GT(changed, 0) << "changed no row of the demo plant";
                }
            }
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
        if (m_conn->inTransaction()) m_conn->rollback();
    }

    QSet<QString> m_standIns;
    Tally m_tally;
};

TEST(WindowStatementsFile, IsReadWhole) {
    const StatementFile& f = statementFile();
    ASSERT_TRUE(f.error.isEmpty()) << f.error.toStdString();
    ASSERT_FALSE(f.statements.empty());
    int waiting = 0;
    QSet<QString> objects;
    for (const WindowStatement& s : f.statements) {
        if (!s.waits.empty()) ++waiting;
        for (const Wait& w : s.waits)
            objects.insert(w.name);
    }
    std::cout << f.statements.size() << " window statements in " << windows().size() << " windows; "
              << waiting << " of them call server objects marked as still to write (" << objects.size()
              << " objects)\n";
}

TEST_P(WindowStatementsTest, RunOnTheDemoPlant) {
    const StatementFile& f = statementFile();
    ASSERT_TRUE(f.error.isEmpty()) << f.error.toStdString();
    int count = 0;
    for (const WindowStatement& s : f.statements) {
        if (s.window.toStdString() != GetParam()) continue;
        ++count;
        run(s);
    }
    ASSERT_GT(count, 0);
    std::cout << GetParam() << ": " << m_tally.ready << " statements ran, " << m_tally.waiting
              << " ran with stand-ins for server objects still to write\n";
    for (const auto& [object, statements] : m_tally.waitedBy)
        std::cout << "  waiting for " << object.toStdString() << ": "
                  << statements.join(QStringLiteral(", ")).toStdString() << "\n";
}

INSTANTIATE_TEST_SUITE_P(Windows, WindowStatementsTest, ::testing::ValuesIn(windows()),
                         [](const ::testing::TestParamInfo<std::string>& i) { return i.param; });
