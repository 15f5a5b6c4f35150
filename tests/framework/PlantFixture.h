#pragma once

#include "db/Connection.h"
#include "frame/DatabaseComponent.h"
#include "server/Server.h"
#include "support/QtTestMain.h"
#include "support/ScriptedDialogs.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

// Readable texts in the failure messages.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QStringList& l, std::ostream* os) {
    *os << '[' << l.join(u'|').toStdString() << ']';
}

namespace framework::test {

// A plant database in a temporary folder with the real schema and server packages, reached
// by the windows under the alias "Data_Base", plus a small table of animals for the lists.
class PlantFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() { vorna::test::ensureApplication(); }

    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        const QString path = m_dir.filePath(QStringLiteral("plant.db"));
        {
            auto c = db::Connection::open(path);
            server::install(*c);
        }
        m_component = std::make_unique<vorna::DatabaseComponent>();
        m_component->setParams({QStringLiteral("SERVER NAME=") + path});
        m_component->open();
        server::InstallOptions options;
        options.createOrUpgrade = false;
        server::install(conn(), options);
        conn().executeNative(QStringLiteral(
            "CREATE TABLE \"vorna_pec.animal_teste\" (id NUMBER(10) PRIMARY KEY, nome VARCHAR2(40), "
            "peso NUMBER(12,2), data_entrada DATE, grupo NUMBER(4), observacao VARCHAR2(200));"));
        addAnimal(1, u"Boi Gordo", 512.5, QDate(2024, 1, 5), 1);
        addAnimal(2, u"Vaca Mansa", 430.0, QDate(2024, 1, 31), 1);
        addAnimal(3, u"Boiadeiro", 610.25, QDate(2024, 2, 1), 2);
        addAnimal(4, u"Novilha", 300.0, QDate(2023, 12, 31), 2);
        addAnimal(5, u"O'Brien", 455.0, QDate(2024, 1, 15), 1);
    }

    void TearDown() override { m_component.reset(); }

    void addAnimal(int id, const char16_t* nome, double peso, const QDate& entrada, int grupo) {
        conn().execute(
            QStringLiteral("insert into vorna_pec.animal_teste (id, nome, peso, data_entrada, grupo) "
                           "values (:id, :nome, :peso, :entrada, :grupo)"),
            db::Params{{QStringLiteral("id"), id},
                       {QStringLiteral("nome"), QString::fromUtf16(nome)},
                       {QStringLiteral("peso"), peso},
                       {QStringLiteral("entrada"), entrada},
                       {QStringLiteral("grupo"), grupo}});
    }

    int count(const QString& where = QStringLiteral("1 = 1")) {
        return int(conn()
                       .scalar(QStringLiteral("select count(*) from vorna_pec.animal_teste where ") + where)
                       .toInt());
    }

    db::Connection& conn() { return m_component->connection(); }

    vorna::test::ScopedScriptedDialogs dialogs;

private:
    QTemporaryDir m_dir;
    std::unique_ptr<vorna::DatabaseComponent> m_component;
};

// The statement of the test lists: the animals, with the markers the framework edits.
inline QStringList animalsSql() {
    return {
        QStringLiteral(
            "select id \"Código\", nome \"Nome\", peso \"Peso\", data_entrada \"Entrada\", grupo \"Grupo\""),
        QStringLiteral("  from vorna_pec.animal_teste")};
}

} // namespace framework::test
