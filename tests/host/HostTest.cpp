#include "db/Connection.h"
#include "server/Server.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct HostRun {
    int exitCode = -1;
    QString out;
    QString err;
};

void ensureCoreApplication() {
    static int argc = 1;
    static char arg0[] = "host_test";
    static char* argv[] = {arg0, nullptr};
    if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
}

// vorna-host with `args`, on the offscreen platform unless `environment` says otherwise.
HostRun host(const QStringList& args, QProcessEnvironment environment = {}) {
    ensureCoreApplication();
    if (environment.isEmpty()) {
        environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    }
    QProcess p;
    p.setProcessEnvironment(environment);
    p.start(QStringLiteral(VORNA_HOST_PATH), args);
    EXPECT_TRUE(p.waitForFinished(60000)) << args.join(u' ').toStdString();
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromLocal8Bit(p.readAllStandardOutput()),
            QString::fromLocal8Bit(p.readAllStandardError())};
}

} // namespace

TEST(Host, OptionsAreCheckedBeforeAnythingOpens) {
    const struct {
        QStringList args;
        int exitCode;
        const char* says;
    } cases[] = {
        {{QStringLiteral("--help")}, 0, "--quit-after <MS>"},
        {{QStringLiteral("-h")}, 0, "Opções:"},
        {{QStringLiteral("--bogus")}, 2, "Opção desconhecida 'bogus'"},
        {{}, 2, "informe o banco de dados com --db ARQUIVO"},
        {{QStringLiteral("--db")}, 2, "--db"},
        {{QStringLiteral("--db"), QStringLiteral("p.db"), QStringLiteral("--quit-after"),
          QStringLiteral("abc")},
         2,
         "--quit-after precisa de milissegundos"},
        {{QStringLiteral("--db"), QStringLiteral("p.db"), QStringLiteral("--quit-after=-5")},
         2,
         "--quit-after"},
        {{QStringLiteral("--db"), QStringLiteral("p.db"), QStringLiteral("--language"), QStringLiteral("7")},
         2,
         "--language aceita 1, 2 ou 3"},
        {{QStringLiteral("--db"), QStringLiteral("p.db"), QStringLiteral("--company"), QStringLiteral("x")},
         2,
         "--company precisa"},
        {{QStringLiteral("--db"), QStringLiteral("p.db"), QStringLiteral("--open"),
          QStringLiteral("balanca")},
         2,
         "--open aceita recebimento ou escala"},
        {{QStringLiteral("--db"), QStringLiteral("p.db"), QStringLiteral("sobra")},
         2,
         "argumento não reconhecido: sobra"},
    };
    for (const auto& c : cases) {
        const HostRun r = host(c.args);
        const QString all = r.out + r.err;
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args.join(u' ').toStdString() << "\n" << all.toStdString();
        EXPECT_TRUE(all.contains(QString::fromUtf8(c.says))) << c.args.join(u' ').toStdString() << "\n"
                                                             << all.toStdString();
    }
}

TEST(Host, WithoutADisplayItSaysWhatItNeeds) {
    QProcessEnvironment bare = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        bare.remove(QString::fromLatin1(name));
    bare.insert(QStringLiteral("VORNA_HOST_TEST"), QStringLiteral("1")); // never empty
    const HostRun refused = host({QStringLiteral("--db"), QStringLiteral("p.db")}, bare);
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("não há tela para as janelas")));
    EXPECT_TRUE(refused.err.contains(QStringLiteral("QT_QPA_PLATFORM=offscreen")));
    // Help needs no display.
    EXPECT_EQ(host({QStringLiteral("--help")}, bare).exitCode, 0);
}

TEST(Host, ALockedPlantFileIsReportedInPortuguese) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("planta.db"));
    auto conn = db::Connection::open(file);
    server::install(*conn);
    // Another session holds the file's write lock for as long as the host tries.
    db::Transaction busy(*conn);
    conn->executeNative(QStringLiteral("DELETE FROM \"vorna.vorna_session\""));
    const HostRun r =
        host({QStringLiteral("--db"), file, QStringLiteral("--quit-after"), QStringLiteral("0")});
    EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("O banco de dados está ocupado por outra sessão")))
        << r.err.toStdString();
    EXPECT_FALSE(r.err.contains(QStringLiteral("database is locked"))) << r.err.toStdString();
}
