#pragma once

#include "db/Connection.h"
#include "frame/Module.h"
#include "frame/TDataModule_Library.h"
#include "server/DemoPlant.h"
#include "server/Server.h"
#include "support/Animals.h"
#include "support/PrintTo.h"
#include "support/QtTestMain.h"
#include "support/ScriptedDialogs.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <utility>
#include <vector>

namespace vorna {
class DatabaseComponent;
} // namespace vorna

namespace vorna::test {

// What a test needs besides a plant file with the server installed on a session.
struct PlantSetup {
    // The demo plant, its users' passwords "teste-modulo" (VORNA) and "teste-supervisor".
    bool demo = false;
    // The windows' own session on the file: a QApplication and a database component that the
    // windows find as "Data_Base" (conn()), opened as the demo's module user on a demo plant.
    bool windows = false;
    // The company current on conn() (0: none).
    int company = 0;
    // The animals of the list windows (Animals.h).
    bool animals = false;
    // The module started in this process on m_conn as the host starts it, and unloaded at the
    // end; the host's hand-over through handOver() and sync().
    bool module = false;
};

// A plant file in a fresh temporary folder (m_path), with the server installed on the host's
// session (m_conn), scripted Dialogs for the life of the test, and what PlantSetup asks for.
class TempPlant : public ::testing::Test {
protected:
    explicit TempPlant(PlantSetup setup = {});
    ~TempPlant() override;

    void SetUp() override;
    void TearDown() override;

    // The session the windows use: the database component's when the set-up opens one,
    // else m_conn.
    db::Connection& conn();
    // Another session on the same file, with the server installed.
    std::unique_ptr<db::Connection> openSecond();
    // Native SQL on conn(), committed at once (what a test prepares).
    void exec(const QString& sqliteSql);
    void setCompany(int company);
    double slaughterDate() const { return m_demo.slaughterDate; }

    // The host's hand-over rows, written natively as the host writes them, and the module
    // taking them over.
    void handOver(const std::vector<std::pair<QString, QString>>& rows);
    void sync(const std::vector<std::pair<QString, QString>>& rows = {});
    vorna::TDataModule_Library& dm();

    // The animals (PlantSetup::animals): add one; count those matching `where`.
    void addAnimal(int id, const char16_t* nome, double peso, const QDate& entrada, int grupo);
    int count(const QString& where = QStringLiteral("1 = 1"));

    const PlantSetup m_setup;
    QTemporaryDir m_dir;
    QString m_path;
    std::unique_ptr<db::Connection> m_conn;
    server::DemoInfo m_demo;
    ScopedScriptedDialogs dialogs;
    ScopedScriptedDialogs& m_dialogs = dialogs;

private:
    std::unique_ptr<vorna::DatabaseComponent> m_component;
};

} // namespace vorna::test
