// Loads libvornapec.so with dlopen and drives its four exports the way the host does.
#include "db/Connection.h"
#include "frame/HostSession.h"
#include "frame/ModuleExports.h"
#include "server/Server.h"
#include "support/QtTestMain.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QTemporaryDir>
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

} // namespace

TEST(ModuleExports, HostDrivesTheLibrary) {
    vorna::test::ensureApplication();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("planta.db"));
    auto conn = db::Connection::open(path);
    server::install(*conn);
    vorna::host::publishSessionOwner(*conn);
    conn->executeNative(
        QStringLiteral("INSERT INTO \"vorna.vorna_session\"(name, c_value, n_value) VALUES "
                       "('*BDE*SERVER NAME', '") +
        path +
        QStringLiteral(
            "', 1), ('*BDE*USER NAME', 'VORNA', 2), "
            "('*BDE*PASSWORD', 'segredo', 3), ('*BDE*LANGUAGE', '2', 4), ('*BDE*DEFAULT COMPANY', '1', 5)"));

    void* lib = dlopen(VORNAPEC_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    auto dbSync = reinterpret_cast<VornaDBSyncFn>(dlsym(lib, "DBSync"));
    auto recebimento = reinterpret_cast<VornaShowWindowFn>(dlsym(lib, "Ex_F_RecebimentoGado"));
    auto escala = reinterpret_cast<VornaShowWindowFn>(dlsym(lib, "Ex_F_AlteraEscalaAbate"));
    auto libExit = reinterpret_cast<VornaLibExitFn>(dlsym(lib, "LibExit"));
    ASSERT_TRUE(dbSync && recebimento && escala && libExit);
    // Nothing but the four entry points leaves the library.
    EXPECT_EQ(dlsym(lib, "_ZN5vorna6dialogsEv"), nullptr);

    dbSync(nullptr, conn->handle());
    EXPECT_EQ(
        conn->scalar(QStringLiteral("SELECT COUNT(*) FROM \"vorna.vorna_session\" WHERE name LIKE '*BDE*%'"))
            .toInt(),
        0);

    recebimento(nullptr, false);
    escala(nullptr, false);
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

    // A failure of the database inside DBSync reaches the host's call.
    conn->executeNative(QStringLiteral("ALTER TABLE \"vorna.vorna_session\" RENAME TO sessao_antiga"));
    EXPECT_THROW(dbSync(nullptr, conn->handle()), std::exception);
    conn->executeNative(QStringLiteral("ALTER TABLE sessao_antiga RENAME TO \"vorna.vorna_session\""));

    libExit();
    // Non-modal windows live until the library is unloaded.
    EXPECT_TRUE(r && e);
    dlclose(lib);
    EXPECT_FALSE(r || e);
    // The host's session still works after the module is gone.
    EXPECT_EQ(conn->query(QStringLiteral("select 1 x from dual")).rows.size(), 1u);
    // And its own windows' events pass no filter of the unloaded library (the windows' key
    // watcher went with it).
    QWidget hostWindow;
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(&hostWindow, &key);
}
