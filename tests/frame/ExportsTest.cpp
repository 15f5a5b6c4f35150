// Loads libvornapec.so with dlopen and drives its four exports the way the host does.
#include "db/Connection.h"
#include "frame/ModuleExports.h"
#include "server/Server.h"
#include "support/QtTestMain.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <dlfcn.h>
#include <gtest/gtest.h>

namespace {

QWidget* visibleWindow(const QString& title) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle() == title) return w;
    return nullptr;
}

// The host's side of the hand-over: a plant file with the server installed, the "*BDE*" rows
// written, and nothing else of the host's objects given to the module but the handle.
std::unique_ptr<db::Connection> openHostSession(const QString& path) {
    auto conn = db::Connection::open(path);
    server::install(*conn);
    conn->executeNative(
        QStringLiteral("INSERT INTO \"vorna.vorna_session\"(name, c_value, n_value) VALUES "
                       "('*BDE*SERVER NAME', '") +
        path +
        QStringLiteral(
            "', 1), ('*BDE*USER NAME', 'VORNA', 2), "
            "('*BDE*PASSWORD', 'segredo', 3), ('*BDE*LANGUAGE', '2', 4), ('*BDE*DEFAULT COMPANY', '1', 5)"));
    return conn;
}

struct Exports {
    VornaDBSyncFn dbSync = nullptr;
    VornaShowWindowFn recebimento = nullptr;
    VornaShowWindowFn escala = nullptr;
    VornaLibExitFn libExit = nullptr;
    explicit Exports(void* lib)
        : dbSync(reinterpret_cast<VornaDBSyncFn>(dlsym(lib, "DBSync"))),
          recebimento(reinterpret_cast<VornaShowWindowFn>(dlsym(lib, "Ex_F_RecebimentoGado"))),
          escala(reinterpret_cast<VornaShowWindowFn>(dlsym(lib, "Ex_F_AlteraEscalaAbate"))),
          libExit(reinterpret_cast<VornaLibExitFn>(dlsym(lib, "LibExit"))) {}
    bool complete() const { return dbSync && recebimento && escala && libExit; }
};

} // namespace

TEST(ModuleExports, HostDrivesTheLibrary) {
    vorna::test::ensureApplication();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto conn = openHostSession(dir.filePath(QStringLiteral("planta.db")));

    void* lib = dlopen(VORNAPEC_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    const Exports module(lib);
    ASSERT_TRUE(module.complete());
    // Nothing but the four entry points leaves the library.
    EXPECT_EQ(dlsym(lib, "_ZN5vorna6dialogsEv"), nullptr);

    module.dbSync(nullptr, conn->handle());
    EXPECT_EQ(
        conn->scalar(QStringLiteral("SELECT COUNT(*) FROM \"vorna.vorna_session\" WHERE name LIKE '*BDE*%'"))
            .toInt(),
        0);

    module.recebimento(nullptr, false);
    module.escala(nullptr, false);
    QPointer<QWidget> r = visibleWindow(QStringLiteral("Recebimento do Gado"));
    QPointer<QWidget> e = visibleWindow(QStringLiteral("Altera Escala Abate"));
    ASSERT_TRUE(r);
    ASSERT_TRUE(e);
    EXPECT_EQ(r->objectName(), QStringLiteral("F_RecebimentoGado"));
    // The window layers linked into the library registered their windows: the real receiving
    // list (not the stand-in) and the framework's search windows.
    EXPECT_STREQ(r->metaObject()->className(), "receiving::TF_RecebimentoGado");
    EXPECT_NE(r->findChild<QWidget*>(QStringLiteral("DBGrid1")), nullptr);
    const QWidgetList all = QApplication::allWidgets();
    EXPECT_TRUE(std::any_of(all.begin(), all.end(),
                            [](QWidget* w) { return w->objectName() == u"F_PesquisaGlobal5"; }));

    // The module's copy of the database layer reads the server clock of the host's session
    // through the handle: a day ahead, the modal window is refused with the production message
    // box, which is answered here as a user would.
    conn->setClockOffsetDays(1);
    QString refusal;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&refusal] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            refusal = box->text();
            box->accept();
        }
    });
    answer.start(10);
    module.recebimento(nullptr, true);
    answer.stop();
    EXPECT_EQ(refusal, QStringLiteral("Data/hora do servidor é muito diferente do computador local."));
    conn->setClockOffsetDays(0);

    // A failure of the database inside DBSync reaches the host's call.
    conn->executeNative(QStringLiteral("ALTER TABLE \"vorna.vorna_session\" RENAME TO sessao_antiga"));
    EXPECT_THROW(module.dbSync(nullptr, conn->handle()), std::exception);
    conn->executeNative(QStringLiteral("ALTER TABLE sessao_antiga RENAME TO \"vorna.vorna_session\""));

    module.libExit();
    // Non-modal windows live until the library is unloaded.
    EXPECT_TRUE(r && e);
    dlclose(lib);
    EXPECT_FALSE(r || e);
    // The host's session still works after the module is gone: its clock, its sequences
    // (the log's drawn from the log file) and its packages.
    conn->setClockOffsetDays(2);
    EXPECT_NEAR(conn->scalar(QStringLiteral("SELECT SYSDATE - 2 FROM DUAL")).toDouble(),
                db::toDayNumber(QDateTime::currentDateTime()), 1.0 / 1440);
    const int64_t logId =
        conn->scalar(QStringLiteral("SELECT VORNA_MAT.SQ_INTEGRACAO_LOG.NEXTVAL FROM DUAL")).toInt();
    EXPECT_EQ(server::integrationWriter(*conn)
                  .scalar(QStringLiteral("SELECT VORNA_MAT.SQ_INTEGRACAO_LOG.NEXTVAL FROM DUAL"))
                  .toInt(),
              logId + 1);
    EXPECT_EQ(conn->scalar(QStringLiteral("select vorna.pkg_vorna.get_NO_INSERT from dual")).toInt(), 0);
    // And its own windows' events pass no filter of the unloaded library (the windows' key
    // watcher went with it).
    QWidget hostWindow;
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(&hostWindow, &key);
}

// A host that exits without unloading the module: the library's unload code then runs after
// the program's exit destroyed the module's statics, and must not touch them.
TEST(ModuleExportsDeathTest, HostExitingWithoutUnloadingTheModule) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            vorna::test::ensureApplication();
            QTemporaryDir dir;
            auto conn = openHostSession(dir.filePath(QStringLiteral("planta.db")));
            void* lib = dlopen(VORNAPEC_PATH, RTLD_NOW | RTLD_LOCAL);
            if (!lib) std::_Exit(2);
            const Exports module(lib);
            module.dbSync(nullptr, conn->handle());
            module.recebimento(nullptr, false);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}
