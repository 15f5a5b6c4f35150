// Fuzz target of the Oracle dialect translator: any text is translated or refused with
// TranslationError; it never crashes, hangs or throws anything else. What it translates must
// also be SQL that SQLite can parse: an unknown table or function is fine (the statement
// refers to things that do not exist here), a syntax error is a translator bug.
//
// Build (clang) and run for a minute from the build folder:
//   cmake -S . -B build-fuzz -DVORNA_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++ -DVORNA_BENCH=OFF
//   cmake --build build-fuzz --target translator_fuzz
//   mkdir -p /tmp/translator-corpus
//   build-fuzz/tests/fuzz/translator_fuzz -max_total_time=60 -timeout=5 -max_len=4096 \
//       -dict=tests/fuzz/translator.dict /tmp/translator-corpus tests/fuzz/corpus/translator
// A crash leaves crash-<hash> in the current folder; replay it with
//   build-fuzz/tests/fuzz/translator_fuzz crash-<hash>
#include "db/OracleTranslator.h"

#include <QString>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sqlite3.h>

namespace {

sqlite3* database() {
    static sqlite3* db = [] {
        sqlite3* d = nullptr;
        sqlite3_open(":memory:", &d);
        return d;
    }();
    return db;
}

// SQLite parses before it looks names up: a message of these kinds comes from the parser.
bool isSyntaxError(const char* message) {
    return (std::strncmp(message, "near \"", 6) == 0 && std::strstr(message, "\": syntax error")) ||
           std::strncmp(message, "unrecognized token: ", 20) == 0 ||
           std::strcmp(message, "incomplete input") == 0;
}

void checkParses(const QString& sql) {
    const QByteArray u = sql.toUtf8();
    sqlite3_stmt* st = nullptr;
    const int rc = sqlite3_prepare_v2(database(), u.constData(), int(u.size()), &st, nullptr);
    if (rc != SQLITE_OK && isSyntaxError(sqlite3_errmsg(database()))) {
        std::fprintf(stderr, "translated SQL does not parse: %s\n%s\n", sqlite3_errmsg(database()),
                     u.constData());
        std::abort();
    }
    sqlite3_finalize(st);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const db::OracleTranslator translator(
        [](const QString& name) { return name.startsWith(u"vorna.pkg_vorna."); });
    try {
        const db::Translation t = translator.translateUncached(text);
        switch (t.kind) {
        case db::Translation::Kind::Query:
        case db::Translation::Kind::Dml:
            checkParses(t.sql);
            break;
        case db::Translation::Kind::Block:
            for (const db::BlockStep& step : t.steps) {
                if (step.kind == db::BlockStep::Kind::Sql) checkParses(step.sql);
                if (step.kind == db::BlockStep::Kind::Call && !step.argumentExprs.isEmpty())
                    checkParses(QStringLiteral("SELECT ") + step.argumentExprs.join(QStringLiteral(", ")));
            }
            break;
        default:
            break;
        }
    } catch (const db::TranslationError&) {
        // Refused with a message: fine.
    }
    return 0;
}
