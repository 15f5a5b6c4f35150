#include "PlantDay.h"

#include "frame/ModuleExports.h"
#include "server/Schema.h"

#include <QDir>
#include <QFocusEvent>
#include <QSettings>
#include <csignal>
#include <sqlite3.h>

namespace e2e {

void PlantDay::SetUp() {
    TempPlant::SetUp();
    // A test that runs in a child process works on the plant file its parent names: a fresh
    // demo plant the first time, the file as the last run left it afterwards.
    const QString shared = qEnvironmentVariable("VORNA_E2E_PLANT");
    if (!shared.isEmpty()) {
        m_conn.reset();
        if (!QFile::exists(shared))
            for (const auto& [from, to] :
                 {std::pair{m_path, shared},
                  std::pair{server::integrationPathFor(m_path), server::integrationPathFor(shared)}})
                for (const QString& part : {QString(), QStringLiteral("-wal")}) {
                    // The empty suffix is the database itself. The -wal file goes with it when
                    // there is one, because commits not yet checkpointed exist only there.
                    if (QFile::exists(from + part)) {
                        ASSERT_TRUE(QFile::copy(from + part, to + part)) << to.toStdString();
                    }
                }
        m_path = shared;
        m_conn = db::Connection::open(m_path);
        server::install(*m_conn);
    }
    ASSERT_TRUE(QFile::exists(QStringLiteral(VORNA_SCALE_SIM)));
    ASSERT_TRUE(QFile::exists(QStringLiteral(VORNA_DB_TOOL)));
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    dialogs->setShowWindows(true, QSize(1024, 740));
    // Exceptions that reach the handler are collected instead of ending the test; shownSoFar()
    // prints them after the dialogs. The previous handler is kept for TearDown to put back.
    m_previousHandler = vorna::installUnhandledExceptionHandler(
        [this](QObject*, const std::exception& e) { errors.push_back(QString::fromUtf8(e.what())); });

    services = std::make_unique<PlantServices>();
    // Repeated on each start, also on a plant file that an earlier run left behind. Tests call it
    // again to bring back a service they pointed at a closed port.
    services->pointRegistryAt(*m_conn);
    // The plant weighs the truck with its receipt at the scale house, then the animals of each
    // item in batches into pens (the order's production line weighs per item).
    m_conn->executeNative(QStringLiteral(
        "UPDATE \"vorna_pec.parametros\" SET pesagem_recebimento = 0, itens_compra_automatico = 0"));
    m_conn->executeNative(QStringLiteral(
        "UPDATE \"vorna_pcp.linha_producao\" SET pesagem_item_recebimento = 1 WHERE id_linha_producao = "
        "(SELECT id_linha_producao FROM \"vorna_pec.ordem_compra_gado\" WHERE id_ordem_compra_gado = 4)"));
    // Created but not plugged in: each test calls plug() with the weights it wants.
    scale = std::make_unique<VirtualScale>(QDir(m_dir.path()).filePath(QStringLiteral("ttyBalanca")));
    stationOnVirtualScale();

    // The host's start: its hand-over rows, then the module's entry points as the host
    // resolves them from the library (here the same entry points, linked in, so that the
    // clerk's scripted dialogs reach the windows).
    vorna::host::Session session;
    session.file = m_path;
    session.user = m_demo.moduleUser;
    session.password = m_demo.modulePassword;
    vorna::host::writeHandOver(*m_conn, session);
    vorna::host::enterCompany(*m_conn, session.company);
    // The module keeps its work files (the station's port table among them) under the
    // system's temporary folder: this plant's own one here.
    m_savedTmp = qgetenv("TMPDIR");
    qputenv("TMPDIR", m_dir.path().toLocal8Bit());
    m_module.DBSync = &DBSync;
    m_module.Ex_F_RecebimentoGado = &Ex_F_RecebimentoGado;
    m_module.Ex_F_AlteraEscalaAbate = &Ex_F_AlteraEscalaAbate;
    m_module.LibExit = &LibExit;
    // The module works on this same sqlite3 handle, which is why the trace killAtWrite() sets on
    // it sees the writes of the windows.
    m_module.DBSync(nullptr, m_conn->handle());
    m_host = std::make_unique<vorna::host::HostWindow>(*m_conn, m_module, session);
    m_host->show();
    // Checked before mapPorts() writes there: in any other folder the module would not find the
    // port table.
    ASSERT_EQ(weighing::workFolder(), workFolder());
    mapPorts();
}

void PlantDay::TearDown() {
    m_host.reset();
    if (!m_module.exited) m_module.LibExit();
    m_module.exited = true;
    vorna::VornaModule::instance().unload();
    // A null value means the variable was not set, which differs from set but empty, so it is
    // removed rather than restored as empty.
    if (m_savedTmp.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", m_savedTmp);
    scale.reset();
    services.reset();
    vorna::installUnhandledExceptionHandler(std::move(m_previousHandler));
    QLocale::setDefault(QLocale::c());
    TempPlant::TearDown();
}

// "escala" gives the schedule window; any other name gives the receipt window.
QWidget* PlantDay::openFromHostMenu(const QString& which) {
    m_host->openWindow(which, false);
    QApplication::processEvents();
    vorna::VornaModule& module = vorna::VornaModule::instance();
    return which == QStringLiteral("escala") ? module.F_AlteraEscalaAbate() : module.F_RecebimentoGado();
}

void PlantDay::type(QLineEdit* editor, const QString& text) {
    editor->setFocus();
    editor->selectAll();
    QTest::keyClick(editor, Qt::Key_Backspace);
    for (const QChar c : text) {
        // keyClick with a char handles ASCII only. In "Ação", A and o go that way, while ç and ã
        // are sent as key events carrying their text.
        if (c.unicode() < 128)
            QTest::keyClick(editor, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, editor, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

void PlantDay::leave(QLineEdit* editor, const QString& text) {
    editor->selectAll();
    if (text.isEmpty())
        QTest::keyClick(editor, Qt::Key_Delete);
    else
        QTest::keyClicks(editor, text);
    // The event is sent directly, so the editor's exit handling runs without another widget having
    // to take the focus.
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(editor, &out);
}

QStringList PlantDay::messageTexts() {
    QStringList texts;
    for (const auto& m : dialogs->messages())
        texts << m.text;
    return texts;
}

QString PlantDay::shownSoFar() {
    QStringList out;
    for (const auto& s : dialogs->shown())
        out << QStringLiteral("%1: %2 [%3] %4").arg(int(s.kind)).arg(s.text, s.caption, s.detail);
    for (const QString& e : errors)
        out << QStringLiteral("erro: ") + e;
    return out.join(u'\n');
}

namespace {

// Globals because SQLite calls back a plain function. They serve one trace at a time for the whole
// process.
int g_killAt = 0;
int g_writes = 0;
int g_matching = 0;
QByteArray g_killOn;

// Called as a statement starts to run, so a kill lands before that write is done. g_writes counts
// every statement beginning with INSERT, UPDATE or DELETE; g_matching counts those whose text
// mentions g_killOn anywhere, not just as the target table. With g_killAt 1 and a table name,
// earlier writes to other tables raise only g_writes, and the first mention kills.
int countWrites(unsigned, void*, void* statement, void*) {
    const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
    const QByteArray text(sql ? sql : "");
    const QByteArray head = text.trimmed().left(7).toUpper();
    if (head.startsWith("INSERT") || head.startsWith("UPDATE") || head.startsWith("DELETE")) {
        ++g_writes;
        if (!text.toLower().contains(g_killOn)) return 0;
        if (++g_matching == g_killAt) {
            std::fprintf(stderr, "e2e: morto na escrita %d: %s\n", g_writes, sql);
            // SIGKILL ends the process with no cleanup, so the line the parent looks for has to be
            // out first.
            std::fflush(stderr);
            ::raise(SIGKILL);
        }
    }
    return 0;
}

} // namespace

// Counting starts at 1 for the next matching write. Zero removes the trace, so nothing is counted
// either. Each call resets the counters: read writesSeen() before switching the trace off.
void PlantDay::killAtWrite(int n, const QByteArray& of) {
    g_killAt = n;
    g_killOn = of.toLower();
    g_writes = 0;
    g_matching = 0;
    sqlite3_trace_v2(m_conn->handle(), SQLITE_TRACE_STMT, n > 0 ? &countWrites : nullptr, nullptr);
}

int PlantDay::writesSeen() {
    return g_writes;
}

QString PlantDay::workFolder() const {
    // The trailing slash matters, since SetUp compares this with the module's own path as a
    // string.
    return QDir(m_dir.path()).filePath(QStringLiteral("QUORVANE")) + u'/';
}

void PlantDay::mapPorts() {
    QSettings ini(QDir(workFolder()).filePath(QString::fromLatin1(weighing::kPortNamesFile)),
                  QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("Portas"));
    ini.setValue(QStringLiteral("PortasDoSistema"), 0);
    // COM1 is the port stationOnVirtualScale() gives the station; the two names must change
    // together.
    ini.setValue(QStringLiteral("COM1"), scale->link());
    ini.setValue(QStringLiteral("LPT1"), ticketPrinter());
    ini.endGroup();
    ini.sync();
}

void PlantDay::stationOnVirtualScale() {
    m_conn->executeNative(QStringLiteral(
        "UPDATE \"vorna_pcp.parametro_balanca_item\" SET comunicacao = 'S', porta = 'COM1', paridade = "
        "'NENHUM', "
        "controle_fluxo = 'NENHUM', inicio_string = 2, fim_string = 13, posicoes_estab = 2, posicoes_peso = "
        "3, "
        "tamanho_string = 6, numero_decimais = 0, caracter_estab = 'E', utiliza_estabilizacao_balanca = 1, "
        "sleep = 0, detectar_porta_serial = 0 WHERE id_parametro_balanca = 1"));
}

void PlantDay::snap(QWidget* window, const char* name) {
    const QString dir = qEnvironmentVariable("VORNA_TOUR_DIR");
    // Without VORNA_TOUR_DIR no picture is taken, so calls can stay in ordinary test runs.
    if (dir.isEmpty() || !window) return;
    QApplication::processEvents();
    const QString file = QDir(dir).filePath(QString::fromLatin1(name) + QStringLiteral(".png"));
    EXPECT_TRUE(window->grab().save(file)) << file.toStdString();
}

// Returns the tool's exit code, or -1 if it did not start, crashed or ran past 60 seconds. When
// the wait fails, out keeps its old content, so a reused string may show the previous call's
// output. Otherwise it holds standard output followed by standard error, not interleaved.
int PlantDay::dbTool(const QStringList& args, QString* out) {
    QProcess tool;
    tool.start(QStringLiteral(VORNA_DB_TOOL), args);
    if (!tool.waitForFinished(60000)) return -1;
    if (out) *out = QString::fromUtf8(tool.readAllStandardOutput() + tool.readAllStandardError());
    return tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
}

} // namespace e2e
