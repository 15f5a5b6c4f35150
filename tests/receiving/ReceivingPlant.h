#pragma once

#include "db/Connection.h"
#include "frame/DatabaseComponent.h"
#include "server/DemoPlant.h"
#include "server/Server.h"
#include "support/QtTestMain.h"
#include "support/ScriptedDialogs.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace receiving::test {

// The demo plant in a temporary folder, reached by the windows under "Data_Base" as the
// module's user with company 1 current, and a scripted Dialogs.
class ReceivingPlant : public ::testing::Test {
protected:
    static void SetUpTestSuite() { vorna::test::ensureApplication(); }

    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        const QString path = m_dir.filePath(QStringLiteral("planta.db"));
        {
            auto c = db::Connection::open(path);
            server::install(*c);
            server::DemoOptions options;
            options.modulePassword = QStringLiteral("teste-modulo");
            options.supervisorPassword = QStringLiteral("teste-supervisor");
            m_demo = server::buildDemoPlant(*c, options);
        }
        m_component = std::make_unique<vorna::DatabaseComponent>();
        m_component->setParams(
            {QStringLiteral("SERVER NAME=") + path, QStringLiteral("USER NAME=") + m_demo.moduleUser});
        m_component->open();
        server::InstallOptions options;
        options.createOrUpgrade = false;
        options.user = m_demo.moduleUser;
        server::install(conn(), options);
        setCompany(1);
    }

    void TearDown() override { m_component.reset(); }

    db::Connection& conn() { return m_component->connection(); }
    void setCompany(int company) { conn().setSessionValue(QStringLiteral("EMPRESA"), db::Value(company)); }
    // Native SQL on the plant (fixture changes), committed at once.
    void exec(const QString& sqliteSql) { conn().executeNative(sqliteSql); }

    double slaughterDate() const { return m_demo.slaughterDate; }

    vorna::test::ScopedScriptedDialogs dialogs;
    server::DemoInfo m_demo;

private:
    QTemporaryDir m_dir;
    std::unique_ptr<vorna::DatabaseComponent> m_component;
};

} // namespace receiving::test
