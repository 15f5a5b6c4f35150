#include "server/Schema.h"

#include "server/Native.h"
#include "support/TempPlant.h"

#include <algorithm>
#include <sqlite3.h>

namespace {

QString physical(const QString& oracle) {
    return oracle.toLower();
}

// The columns of a table or view with their primary-key position, read from the engine.
struct ColumnInfo {
    QString name;
    QString type;
    int pk = 0;
};

std::vector<ColumnInfo> columnsOf(db::Connection& c, const QString& object) {
    db::Statement s = c.prepareNative(QStringLiteral("SELECT name, type, pk FROM pragma_table_info(:T)"));
    s.bind(db::Params{{QStringLiteral("T"), object}});
    std::vector<ColumnInfo> r;
    while (s.next())
        r.push_back({s.value(0).toString(), s.value(1).toString(), int(s.value(2).toInt())});
    return r;
}

} // namespace

class SchemaTest : public vorna::test::TempPlant {};

TEST_F(SchemaTest, EveryTableAndViewExistsWithItsKey) {
    const QStringList views = {QStringLiteral("VORNA_VEN.V_ENTIDADE"), QStringLiteral("ALL_USERS")};
    for (const QString& object : server::plantObjects()) {
        SCOPED_TRACE(object.toStdString());
        const auto cols = columnsOf(*m_conn, physical(object));
        ASSERT_FALSE(cols.empty()) << "missing";
        if (views.contains(object)) continue;
        const bool hasKey =
            std::any_of(cols.begin(), cols.end(), [](const ColumnInfo& c) { return c.pk > 0; });
        EXPECT_TRUE(hasKey) << "no primary key";
    }
}

TEST_F(SchemaTest, DeclaredTypesReachTheStatements) {
    // The data sets take field types from the declared column types.
    db::Statement s = m_conn->prepareNative(
        QStringLiteral("SELECT data, sequencia, numero_lote, id_lote_abate FROM \"vorna_pec.lote_abate\""));
    EXPECT_EQ(s.columnType(0), db::FieldType::DateTime);
    EXPECT_EQ(s.columnType(1), db::FieldType::Integer);
    EXPECT_EQ(s.columnType(2), db::FieldType::Text);
    db::Statement w =
        m_conn->prepareNative(QStringLiteral("SELECT peso_bruto FROM \"vorna_pec.pesagem_gado\""));
    EXPECT_EQ(w.columnType(0), db::FieldType::Float);
}

TEST_F(SchemaTest, FilterIndexesExist) {
    const std::vector<std::pair<QString, QString>> expected = {
        {QStringLiteral("vorna_pec.ordem_compra_gado"), QStringLiteral("id_linha_producao,data_abate")},
        {QStringLiteral("vorna_pec.lote_abate"), QStringLiteral("data,sequencia")},
        {QStringLiteral("vorna_pec.recebimento_gado"), QStringLiteral("id_ordem_compra_gado")},
        {QStringLiteral("vorna_pec.item_recebimento_gado"), QStringLiteral("id_recebimento_gado")},
        {QStringLiteral("vorna_pec.lote_abate_curral"), QStringLiteral("id_item_recebimento_gado")},
        {QStringLiteral("vorna_pec.lote_abate_curral"), QStringLiteral("id_lote_abate")},
        {QStringLiteral("vorna_pec.lote_abate_pesagem"), QStringLiteral("id_item_recebimento_gado")},
        {QStringLiteral("vorna_pec.carcaca_pesagem"), QStringLiteral("id_lote_abate")},
        {QStringLiteral("vorna_mat.integracao_log"),
         QStringLiteral("id_integracao_recurso,chave,chave_caracter")},
    };
    for (const auto& [table, columns] : expected) {
        SCOPED_TRACE((table + QLatin1Char(' ') + columns).toStdString());
        db::Statement s = m_conn->prepareNative(QStringLiteral(
            "SELECT group_concat(ii.name, ',') FROM pragma_index_list(:T) il, pragma_index_info(il.name) ii "
            "GROUP BY il.name"));
        s.bind(db::Params{{QStringLiteral("T"), table}});
        bool found = false;
        while (s.next())
            found = found || s.value(0).toString() == columns;
        EXPECT_TRUE(found);
    }
}

TEST_F(SchemaTest, EverySequenceGivesIncreasingKeys) {
    for (const QString& name : server::sequenceNames()) {
        SCOPED_TRACE(name.toStdString());
        const QString call = QStringLiteral("SELECT vorna_nextval('%1')").arg(name);
        const int64_t a = server::nativeScalar(*m_conn, call).toInt();
        const int64_t b = server::nativeScalar(*m_conn, call).toInt();
        EXPECT_GT(b, a);
    }
    EXPECT_THROW(
        server::nativeScalar(*m_conn, QStringLiteral("SELECT vorna_nextval('vorna_pec.sq_nao_existe')")),
        db::DatabaseError);
}

TEST_F(SchemaTest, OldFileIsUpgradedInPlaceKeepingItsRows) {
    const QString path = m_dir.filePath(QStringLiteral("antiga.db"));
    {
        auto old = db::Connection::open(path);
        server::createSchemaVersion(*old, 1);
        old->executeNative(QStringLiteral(
            "INSERT INTO \"vorna_fis.empresa\"(codigo_empresa, razao_social) VALUES (7, 'Frigorífico "
            "Antigo');"
            "INSERT INTO \"vorna.config_vorna\"(id_config, codigo_pais_empresa) VALUES (1, 55);"));
        ASSERT_EQ(server::schemaVersion(*old), 1);
        ASSERT_TRUE(columnsOf(*old, QStringLiteral("vorna.usuario")).empty());
    }
    auto c = db::Connection::open(path);
    server::install(*c);
    EXPECT_EQ(server::schemaVersion(*c), server::kSchemaVersion);
    EXPECT_EQ(
        server::nativeScalar(
            *c, QStringLiteral("SELECT razao_social FROM \"vorna_fis.empresa\" WHERE codigo_empresa = 7"))
            .toString(),
        QStringLiteral("Frigorífico Antigo"));
    EXPECT_FALSE(columnsOf(*c, QStringLiteral("vorna.usuario")).empty());
    // Running it again changes nothing.
    EXPECT_EQ(server::createOrUpgrade(*c), server::kSchemaVersion);
}

TEST_F(SchemaTest, BillingMethodBecomesTextKeepingTheSwitchRow) {
    // Files of version 3 declared CALCULO_FATURAMENTO a number though it holds a method name.
    for (const char* stored : {"'METODO_C'", "1", "NULL"}) {
        SCOPED_TRACE(stored);
        const QString path =
            m_dir.filePath(QStringLiteral("v3-%1.db").arg(QString::fromLatin1(stored).remove(u'\'')));
        {
            auto old = db::Connection::open(path);
            server::createSchemaVersion(*old, 3);
            old->executeNative(
                QStringLiteral("INSERT INTO \"vorna.config_vorna\"(id_config, calculo_faturamento, "
                               "codigo_pais_empresa, utiliza_ordem_recebimento) VALUES (1, %1, 5860, 0)")
                    .arg(QString::fromLatin1(stored)));
        }
        auto c = db::Connection::open(path);
        server::install(*c);
        const auto cols = columnsOf(*c, QStringLiteral("vorna.config_vorna"));
        const auto it = std::find_if(cols.begin(), cols.end(),
                                     [](const ColumnInfo& i) { return i.name == u"calculo_faturamento"; });
        ASSERT_NE(it, cols.end());
        EXPECT_EQ(it->type, QStringLiteral("VARCHAR2(20)"));
        EXPECT_EQ(std::count_if(cols.begin(), cols.end(), [](const ColumnInfo& i) { return i.pk == 1; }), 1);
        const auto row = c->query(QStringLiteral("select calculo_faturamento, codigo_pais_empresa, "
                                                 "utiliza_ordem_recebimento from vorna.config_vorna"));
        ASSERT_EQ(row.rows.size(), 1u);
        EXPECT_EQ(row.types[0], db::FieldType::Text);
        const db::Value method = row.rows[0][0];
        if (std::string(stored) == "NULL") {
            EXPECT_TRUE(method.isNull());
        } else {
            EXPECT_EQ(method.type(), db::FieldType::Text);
            EXPECT_EQ(method.toString(),
                      std::string(stored) == "1" ? QStringLiteral("1") : QStringLiteral("METODO_C"));
        }
        EXPECT_EQ(row.rows[0][1].toInt(), 5860);
        EXPECT_EQ(row.rows[0][2].toInt(), 0);
        // The key still holds.
        EXPECT_THROW(
            c->executeNative(QStringLiteral("INSERT INTO \"vorna.config_vorna\"(id_config) VALUES (1)")),
            db::DatabaseError);
    }
}

TEST_F(SchemaTest, FileOfANewerProgramIsRefused) {
    m_conn->executeNative(QStringLiteral("UPDATE \"vorna.schema_version\" SET versao = 99"));
    try {
        server::createOrUpgrade(*m_conn);
        FAIL() << "no error";
    } catch (const db::DatabaseError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("versão mais nova"))) << e.what();
    }
}

TEST_F(SchemaTest, UpgradeThatFailsLeavesTheFileAsItWas) {
    const QString path = m_dir.filePath(QStringLiteral("linhas.db"));
    auto c = db::Connection::open(path);
    c->executeNative(
        QStringLiteral("CREATE TABLE \"vorna.usuario\"(user_id NUMBER(10) PRIMARY KEY, username VARCHAR2(30) "
                       "NOT NULL UNIQUE, "
                       "senha_hash VARCHAR2(200), supervisor NUMBER(1) DEFAULT 0 NOT NULL, created DATE)"));
    server::createSchemaVersion(*c, 1);
    // A v1 file never has the users table; this one got it by hand with a row in it.
    c->executeNative(QStringLiteral("INSERT INTO \"vorna.usuario\"(user_id, username) VALUES (41, 'X')"));
    EXPECT_THROW(server::createOrUpgrade(*c), db::DatabaseError); // the step's CREATE TABLE clashes
    EXPECT_EQ(server::schemaVersion(*c), 1);                      // and nothing of it stays
}
