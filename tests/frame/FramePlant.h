#pragma once

#include "db/Connection.h"
#include "frame/Module.h"
#include "frame/TDataModule_Library.h"
#include "server/Server.h"
#include "support/QtTestMain.h"
#include "support/ScriptedDialogs.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

// A real plant file with the server installed, as the host opens it, and the module started
// in this process with a scripted Dialogs.
class FramePlant : public ::testing::Test {
protected:
    void SetUp() override {
        vorna::test::ensureApplication();
        ASSERT_TRUE(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("planta.db"));
        m_conn = db::Connection::open(m_path);
        server::install(*m_conn);
        vorna::VornaModule::instance().startUp();
    }
    void TearDown() override {
        vorna::VornaModule::instance().unload();
        m_conn.reset();
    }

    // The host's hand-over rows, written natively as the host does.
    void handOver(const std::vector<std::pair<QString, QString>>& rows) {
        int place = 0;
        for (const auto& [name, value] : rows) {
            db::Statement s = m_conn->prepareNative(QStringLiteral(
                "INSERT INTO \"vorna.vorna_session\"(name, c_value, n_value) VALUES (:n, :c, :p)"));
            s.bind(db::Params{
                {QStringLiteral("n"), name}, {QStringLiteral("c"), value}, {QStringLiteral("p"), ++place}});
            s.execute();
        }
    }
    void sync(const std::vector<std::pair<QString, QString>>& rows = {}) {
        handOver(rows);
        vorna::VornaModule::instance().DBSync(m_conn->handle());
    }
    vorna::TDataModule_Library& dm() { return *vorna::DataModule_Library(); }

    bool translatorReady() {
        try {
            return m_conn->query(QStringLiteral("select 1 x from dual")).rows.size() == 1;
        } catch (...) {
            return false;
        }
    }

    QTemporaryDir m_dir;
    QString m_path;
    std::unique_ptr<db::Connection> m_conn;
    vorna::test::ScopedScriptedDialogs m_dialogs;
};

#define REQUIRE_TRANSLATOR()                                                                                 \
    do {                                                                                                     \
        if (!translatorReady()) GTEST_SKIP() << "the Oracle dialect translator is not there yet";            \
    } while (0)
