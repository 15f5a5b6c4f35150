// vorna-host: the stand-in of the plant's desktop application. It opens a plant database,
// hands its session to the module as the real host does and opens the module's windows.
#include "host/HostWindow.h"
#include "host/PlantServer.h"
#include "server/Server.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QTimer>
#include <cstdio>

namespace {

void say(const QString& text) {
    std::fprintf(stderr, "vorna-host: %s\n", text.toLocal8Bit().constData());
}

bool buildDemoPlant(const QString& file) {
    const QString tool = vorna::host::findDbTool(QCoreApplication::applicationDirPath());
    if (tool.isEmpty()) {
        say(QStringLiteral("vorna-db não encontrado; defina VORNA_DB_TOOL"));
        return false;
    }
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(tool, {QStringLiteral("demo"), file});
    if (!p.waitForFinished(5 * 60 * 1000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        say(QStringLiteral("a planta de demonstração não pôde ser criada em %1").arg(file));
        return false;
    }
    return true;
}

// The window the module showed last: the modal one when there is one.
QWidget* moduleWindow(QWidget* host) {
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    QWidget* found = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != host && w->isVisible() && w->objectName().startsWith(u'F')) found = w;
    return found ? found : host;
}

void closeModalWindows() {
    for (int guard = 0; guard < 20; ++guard) {
        QWidget* w = QApplication::activeModalWidget();
        if (!w) return;
        if (auto* d = qobject_cast<QDialog*>(w))
            d->reject();
        else
            w->hide();
    }
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vorna-host"));

    QCommandLineParser cli;
    cli.setApplicationDescription(QStringLiteral("Hospedeiro de teste do módulo de pecuária"));
    cli.addHelpOption();
    const QCommandLineOption dbOpt(
        QStringLiteral("db"), QStringLiteral("Arquivo do banco de dados da planta."), QStringLiteral("FILE"));
    const QCommandLineOption openOpt(QStringLiteral("open"),
                                     QStringLiteral("Janela a abrir: recebimento ou escala."),
                                     QStringLiteral("WINDOW"));
    const QCommandLineOption modalOpt(QStringLiteral("modal"), QStringLiteral("Abre a janela modal."));
    const QCommandLineOption languageOpt(QStringLiteral("language"), QStringLiteral("Idioma: 1, 2 ou 3."),
                                         QStringLiteral("N"), QStringLiteral("1"));
    const QCommandLineOption companyOpt(QStringLiteral("company"),
                                        QStringLiteral("Empresa padrão da sessão."), QStringLiteral("N"),
                                        QStringLiteral("1"));
    const QCommandLineOption shotOpt(QStringLiteral("screenshot"),
                                     QStringLiteral("Grava a imagem da janela aberta."),
                                     QStringLiteral("PNG"));
    const QCommandLineOption quitOpt(QStringLiteral("quit-after"),
                                     QStringLiteral("Encerra depois de MS milissegundos."),
                                     QStringLiteral("MS"));
    const QCommandLineOption moduleOpt(QStringLiteral("module"), QStringLiteral("Caminho de libvornapec.so."),
                                       QStringLiteral("PATH"));
    cli.addOptions({dbOpt, openOpt, modalOpt, languageOpt, companyOpt, shotOpt, quitOpt, moduleOpt});
    cli.process(app);

    const QString file = cli.value(dbOpt);
    if (file.isEmpty()) {
        say(QStringLiteral("informe o banco de dados com --db ARQUIVO"));
        return 2;
    }
    const QString which = cli.value(openOpt);
    if (!which.isEmpty() && which != QStringLiteral("recebimento") && which != QStringLiteral("escala")) {
        say(QStringLiteral("--open aceita recebimento ou escala"));
        return 2;
    }
    const bool scripted = !which.isEmpty() || cli.isSet(quitOpt);

    if (!QFileInfo::exists(file)) {
        if (!scripted && QMessageBox::question(
                             nullptr, QStringLiteral("VORNA"),
                             QStringLiteral("O banco de dados %1 não existe. Criar a planta de demonstração?")
                                 .arg(file)) != QMessageBox::Yes)
            return 1;
        if (!buildDemoPlant(file)) return 1;
    }

    std::unique_ptr<db::Connection> conn;
    vorna::host::LoadedModule module;
    try {
        db::Connection::Options options;
        options.create = false;
        conn = db::Connection::open(file, options);
        vorna::host::installPlantServer(*conn);

        vorna::host::Session session;
        session.file = QFileInfo(file).absoluteFilePath();
        session.user = conn->user();
        session.password = qEnvironmentVariable("VORNA_PASSWORD");
        session.language = cli.value(languageOpt).toInt();
        session.company = cli.value(companyOpt).toInt();
        vorna::host::writeHandOver(*conn, session);

        module = vorna::host::LoadedModule::load(
            cli.isSet(moduleOpt) ? cli.value(moduleOpt)
                                 : vorna::host::findModule(QCoreApplication::applicationDirPath()));
        module.DBSync(nullptr, conn->handle());
    } catch (const std::exception& e) {
        say(QString::fromUtf8(e.what()));
        if (!scripted) QMessageBox::critical(nullptr, QStringLiteral("VORNA"), QString::fromUtf8(e.what()));
        module.release();
        return 1;
    }

    vorna::host::HostWindow host(*conn, module, vorna::host::Session{file, conn->user(), {}, 1, 1});
    host.show();

    const QString screenshot = cli.value(shotOpt);
    const int quitAfter = cli.isSet(quitOpt) ? std::max(0, cli.value(quitOpt).toInt()) : -1;
    int shotAt = quitAfter >= 0 ? std::max(0, quitAfter - 500) : 1500;
    if (!screenshot.isEmpty())
        QTimer::singleShot(std::max(shotAt, 300), &host, [&host, screenshot] {
            QWidget* w = moduleWindow(&host);
            if (w->grab().save(screenshot))
                say(QStringLiteral("imagem de \"%1\" gravada em %2").arg(w->windowTitle(), screenshot));
            else
                say(QStringLiteral("não foi possível gravar %1").arg(screenshot));
        });
    if (quitAfter >= 0)
        QTimer::singleShot(std::max(quitAfter, 400), &host, [] {
            closeModalWindows();
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        });
    if (!which.isEmpty())
        QTimer::singleShot(0, &host,
                           [&host, which, modal = cli.isSet(modalOpt)] { host.openWindow(which, modal); });

    const int rc = app.exec();
    // The module's windows go while the application object is still there.
    module.release();
    return rc;
}
