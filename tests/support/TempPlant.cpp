#include "support/TempPlant.h"

#include "frame/DatabaseComponent.h"

namespace vorna::test {

TempPlant::TempPlant(PlantSetup setup) : m_setup(setup) {
    // Before the test's own members: windows among them need the application.
    if (m_setup.windows || m_setup.module) ensureApplication();
}

TempPlant::~TempPlant() = default;

void TempPlant::SetUp() {
    ASSERT_TRUE(m_dir.isValid());
    m_path = m_dir.filePath(QStringLiteral("planta.db"));
    m_conn = db::Connection::open(m_path);
    server::install(*m_conn);
    if (m_setup.demo) {
        server::DemoOptions options;
        options.modulePassword = QStringLiteral("teste-modulo");
        options.supervisorPassword = QStringLiteral("teste-supervisor");
        m_demo = server::buildDemoPlant(*m_conn, options);
    }
    if (m_setup.module) {
        vorna::VornaModule::instance().startUp();
    }
    if (m_setup.windows) {
        QStringList params{QStringLiteral("SERVER NAME=") + m_path};
        if (!m_demo.moduleUser.isEmpty()) params << QStringLiteral("USER NAME=") + m_demo.moduleUser;
        m_component = std::make_unique<vorna::DatabaseComponent>();
        m_component->setParams(params);
        m_component->open();
        server::InstallOptions options;
        options.createOrUpgrade = false;
        options.user = m_demo.moduleUser;
        server::install(conn(), options);
    }
    if (m_setup.company) setCompany(m_setup.company);
    if (m_setup.animals) createAnimals(conn());
}

void TempPlant::TearDown() {
    m_component.reset();
    if (m_setup.module) vorna::VornaModule::instance().unload();
    m_conn.reset();
}

db::Connection& TempPlant::conn() {
    return m_component ? m_component->connection() : *m_conn;
}

std::unique_ptr<db::Connection> TempPlant::openSecond() {
    auto c = db::Connection::open(m_path);
    server::install(*c);
    return c;
}

void TempPlant::exec(const QString& sqliteSql) {
    conn().executeNative(sqliteSql);
}

void TempPlant::setCompany(int company) {
    conn().setSessionValue(QStringLiteral("EMPRESA"), db::Value(company));
}

void TempPlant::handOver(const std::vector<std::pair<QString, QString>>& rows) {
    int place = 0;
    for (const auto& [name, value] : rows) {
        db::Statement s = m_conn->prepareNative(QStringLiteral(
            "INSERT INTO \"vorna.vorna_session\"(name, c_value, n_value) VALUES (:n, :c, :p)"));
        s.bind(db::Params{
            {QStringLiteral("n"), name}, {QStringLiteral("c"), value}, {QStringLiteral("p"), ++place}});
        s.execute();
    }
}

void TempPlant::sync(const std::vector<std::pair<QString, QString>>& rows) {
    handOver(rows);
    vorna::VornaModule::instance().DBSync(m_conn->handle());
}

vorna::TDataModule_Library& TempPlant::dm() {
    return *vorna::DataModule_Library();
}

void TempPlant::addAnimal(int id, const char16_t* nome, double peso, const QDate& entrada, int grupo) {
    vorna::test::addAnimal(conn(), id, QString::fromUtf16(nome), peso, entrada, grupo);
}

int TempPlant::count(const QString& where) {
    return int(
        conn().scalar(QStringLiteral("select count(*) from vorna_pec.animal_teste where ") + where).toInt());
}

} // namespace vorna::test
