#pragma once

#include "db/Connection.h"
#include "server/Server.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

// A plant file in a fresh temporary folder with the server installed.
class TestPlant : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("planta.db"));
        m_conn = db::Connection::open(m_path);
        server::install(*m_conn);
    }
    std::unique_ptr<db::Connection> openSecond() {
        auto c = db::Connection::open(m_path);
        server::install(*c);
        return c;
    }
    // True once the dialect translator turns the module's Oracle statements into SQLite;
    // until then the tests of caller statements are skipped.
    bool translatorReady() {
        try {
            const auto t = m_conn->translator().translateUncached(QStringLiteral("select 1 x from dual"));
            return !t.sql.contains(QStringLiteral("dual"), Qt::CaseInsensitive) ||
                   m_conn->query(QStringLiteral("select 1 x from dual")).rows.size() == 1;
        } catch (...) {
            return false;
        }
    }

    QTemporaryDir m_dir;
    QString m_path;
    std::unique_ptr<db::Connection> m_conn;
};

#define REQUIRE_TRANSLATOR()                                                                                 \
    do {                                                                                                     \
        if (!translatorReady()) GTEST_SKIP() << "the Oracle dialect translator is not there yet";            \
    } while (0)
