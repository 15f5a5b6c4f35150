// vorna-host: the stand-in of the plant's desktop application. It opens a plant database,
// hands its session to the module as the real host does and opens the module's windows.
#include "host/HostWindow.h"
#include "server/Server.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDialog>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QProcess>
#include <QTimer>
#include <QTranslator>
#include <cstdio>
#include <limits>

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

// Whether Qt will find a display: a platform named on the command line or in QT_QPA_PLATFORM
// that needs none, or the X11 or Wayland display of the session.
bool displayAvailable(int argc, char** argv) {
    QString platform = qEnvironmentVariable("QT_QPA_PLATFORM");
    for (int i = 1; i + 1 < argc; ++i)
        if (qstrcmp(argv[i], "-platform") == 0 || qstrcmp(argv[i], "--platform") == 0)
            platform = QString::fromLocal8Bit(argv[i + 1]);
    const bool x11 = !qEnvironmentVariableIsEmpty("DISPLAY");
    const bool wayland = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    if (platform.startsWith(u"xcb")) return x11;
    if (platform.startsWith(u"wayland")) return wayland;
    if (!platform.isEmpty()) return true; // offscreen, vnc, eglfs ...: Qt's business
    return x11 || wayland;
}

// Qt's own texts (option errors, message box buttons) in Portuguese, from the system's Qt
// translations.
void loadQtTexts(QCoreApplication& app) {
    auto* qt = new QTranslator(&app);
    if (qt->load(QLocale(QLocale::Portuguese, QLocale::Brazil), QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qt);
}

int intOption(const QCommandLineParser& cli, const QCommandLineOption& option, int min, int max, bool* ok) {
    bool valid = false;
    const int value = cli.value(option).trimmed().toInt(&valid);
    *ok = valid && value >= min && value <= max;
    return value;
}

} // namespace

int main(int argc, char** argv) {
    // Without a display Qt's widgets abort with a message of their own: say it in Portuguese
    // instead, after the options (so that --help works anywhere).
    const bool display = displayAvailable(argc, argv);
    std::unique_ptr<QCoreApplication> application;
    if (display)
        application = std::make_unique<QApplication>(argc, argv);
    else
        application = std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vorna-host"));
    loadQtTexts(*application);

    QCommandLineParser cli;
    cli.setApplicationDescription(
        QStringLiteral("Hospedeiro de teste do módulo de pecuária: abre o banco de dados da planta, "
                       "entrega a sessão ao módulo e abre as suas janelas.\n"
                       "Precisa de uma tela (DISPLAY) ou de QT_QPA_PLATFORM=offscreen."));
    const QCommandLineOption helpOpt({QStringLiteral("h"), QStringLiteral("help")},
                                     QStringLiteral("Mostra esta ajuda e termina."));
    const QCommandLineOption dbOpt(QStringLiteral("db"),
                                   QStringLiteral("Arquivo do banco de dados da planta."),
                                   QStringLiteral("ARQUIVO"));
    const QCommandLineOption openOpt(QStringLiteral("open"),
                                     QStringLiteral("Janela a abrir: recebimento ou escala."),
                                     QStringLiteral("JANELA"));
    const QCommandLineOption modalOpt(QStringLiteral("modal"), QStringLiteral("Abre a janela modal."));
    const QCommandLineOption languageOpt(QStringLiteral("language"),
                                         QStringLiteral("Idioma: 1 português, 2 espanhol, 3 inglês."),
                                         QStringLiteral("N"), QStringLiteral("1"));
    const QCommandLineOption companyOpt(QStringLiteral("company"),
                                        QStringLiteral("Empresa padrão da sessão (código)."),
                                        QStringLiteral("N"), QStringLiteral("1"));
    const QCommandLineOption shotOpt(QStringLiteral("screenshot"),
                                     QStringLiteral("Grava a imagem da janela aberta neste arquivo PNG."),
                                     QStringLiteral("PNG"));
    const QCommandLineOption quitOpt(QStringLiteral("quit-after"),
                                     QStringLiteral("Encerra depois de MS milissegundos."),
                                     QStringLiteral("MS"));
    const QCommandLineOption moduleOpt(QStringLiteral("module"), QStringLiteral("Caminho de libvornapec.so."),
                                       QStringLiteral("CAMINHO"));
    cli.addOptions({helpOpt, dbOpt, openOpt, modalOpt, languageOpt, companyOpt, shotOpt, quitOpt, moduleOpt});
    const auto refuse = [](const QString& text) {
        say(text);
        say(QStringLiteral("use --help para ver as opções"));
        return 2;
    };
    if (!cli.parse(QCoreApplication::arguments())) return refuse(cli.errorText());
    if (cli.isSet(helpOpt)) {
        std::fputs(cli.helpText().toLocal8Bit().constData(), stdout);
        return 0;
    }
    if (!cli.positionalArguments().isEmpty())
        return refuse(
            QStringLiteral("argumento não reconhecido: %1").arg(cli.positionalArguments().join(u' ')));

    const QString file = cli.value(dbOpt);
    if (file.isEmpty()) return refuse(QStringLiteral("informe o banco de dados com --db ARQUIVO"));
    const QString which = cli.value(openOpt);
    if (!which.isEmpty() && which != QStringLiteral("recebimento") && which != QStringLiteral("escala"))
        return refuse(QStringLiteral("--open aceita recebimento ou escala, não \"%1\"").arg(which));
    bool ok = false;
    const int language = intOption(cli, languageOpt, 1, 3, &ok);
    if (!ok)
        return refuse(QStringLiteral("--language aceita 1, 2 ou 3, não \"%1\"").arg(cli.value(languageOpt)));
    const int company = intOption(cli, companyOpt, 1, std::numeric_limits<int>::max(), &ok);
    if (!ok)
        return refuse(
            QStringLiteral("--company precisa de um código de empresa (número inteiro positivo), não "
                           "\"%1\"")
                .arg(cli.value(companyOpt)));
    int quitAfter = -1;
    if (cli.isSet(quitOpt)) {
        quitAfter = intOption(cli, quitOpt, 0, std::numeric_limits<int>::max(), &ok);
        if (!ok)
            return refuse(
                QStringLiteral("--quit-after precisa de milissegundos (número inteiro, 0 ou mais), não "
                               "\"%1\"")
                    .arg(cli.value(quitOpt)));
    }
    const QString screenshot = cli.value(shotOpt);
    if (cli.isSet(shotOpt) && screenshot.trimmed().isEmpty())
        return refuse(QStringLiteral("--screenshot precisa do nome do arquivo PNG"));
    if (cli.isSet(moduleOpt) && cli.value(moduleOpt).trimmed().isEmpty())
        return refuse(QStringLiteral("--module precisa do caminho de libvornapec.so"));

    if (!display) {
        say(QStringLiteral("não há tela para as janelas: defina DISPLAY (uma sessão gráfica ou o Xvfb) ou "
                           "rode com QT_QPA_PLATFORM=offscreen"));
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
        server::install(*conn);

        vorna::host::Session session;
        session.file = QFileInfo(file).absoluteFilePath();
        session.user = conn->user();
        session.password = qEnvironmentVariable("VORNA_PASSWORD");
        session.language = language;
        session.company = company;
        vorna::host::writeHandOver(*conn, session);
        vorna::host::enterCompany(*conn, company);

        module = vorna::host::LoadedModule::load(
            cli.isSet(moduleOpt) ? cli.value(moduleOpt)
                                 : vorna::host::findModule(QCoreApplication::applicationDirPath()));
        module.DBSync(nullptr, conn->handle());
    } catch (const std::exception& e) {
        const QString text = vorna::host::readableMessage(conn.get(), e);
        say(text);
        if (!scripted) QMessageBox::critical(nullptr, QStringLiteral("VORNA"), text);
        module.release();
        return 1;
    }

    vorna::host::HostWindow host(*conn, module,
                                 vorna::host::Session{file, conn->user(), {}, language, company});
    host.show();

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

    const int rc = application->exec();
    // The module's windows go while the application object is still there.
    module.release();
    return rc;
}
