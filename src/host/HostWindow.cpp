#include "host/HostWindow.h"

#include "server/Server.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QStandardPaths>
#include <QStatusBar>
#include <dlfcn.h>

namespace vorna::host {

LoadedModule LoadedModule::load(const QString& path) {
    LoadedModule m;
    m.handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!m.handle)
        throw db::Error(QStringLiteral("Não foi possível carregar o módulo %1: %2")
                            .arg(path, QString::fromLocal8Bit(dlerror())));
    const auto resolve = [&](const char* name) {
        void* f = dlsym(m.handle, name);
        if (!f) {
            dlclose(m.handle);
            throw db::Error(
                QStringLiteral("O módulo %1 não exporta %2").arg(path, QString::fromLatin1(name)));
        }
        return f;
    };
    m.DBSync = reinterpret_cast<VornaDBSyncFn>(resolve("DBSync"));
    m.Ex_F_RecebimentoGado = reinterpret_cast<VornaShowWindowFn>(resolve("Ex_F_RecebimentoGado"));
    m.Ex_F_AlteraEscalaAbate = reinterpret_cast<VornaShowWindowFn>(resolve("Ex_F_AlteraEscalaAbate"));
    m.LibExit = reinterpret_cast<VornaLibExitFn>(resolve("LibExit"));
    return m;
}

void LoadedModule::release() {
    if (!handle) return;
    if (!exited && LibExit) LibExit();
    exited = true;
    dlclose(handle);
    handle = nullptr;
}

QString findModule(const QString& hostDir) {
    const QString env = qEnvironmentVariable("VORNA_MODULE");
    if (!env.isEmpty()) return env;
    for (const QString& candidate : {QDir(hostDir).filePath(QStringLiteral("libvornapec.so")),
                                     QDir(hostDir).filePath(QStringLiteral("../lib/libvornapec.so")),
                                     QDir(hostDir).filePath(QStringLiteral("../../lib/libvornapec.so"))})
        if (QFileInfo::exists(candidate)) return QFileInfo(candidate).canonicalFilePath();
    return QStringLiteral("libvornapec.so"); // the loader's search path
}

QString findDbTool(const QString& hostDir) {
    const QString env = qEnvironmentVariable("VORNA_DB_TOOL");
    if (!env.isEmpty()) return env;
    for (const QString& candidate : {QDir(hostDir).filePath(QStringLiteral("vorna-db")),
                                     QDir(hostDir).filePath(QStringLiteral("../../tools/vorna-db/vorna-db")),
                                     QDir(hostDir).filePath(QStringLiteral("../tools/vorna-db/vorna-db"))})
        if (QFileInfo(candidate).isExecutable()) return QFileInfo(candidate).canonicalFilePath();
    return QStandardPaths::findExecutable(QStringLiteral("vorna-db"));
}

QString readableMessage(db::Connection* conn, const std::exception& e) {
    const auto* error = dynamic_cast<const db::Error*>(&e);
    const QString raw = error ? error->message() : QString::fromUtf8(e.what());
    if (conn) {
        try {
            const QString text =
                conn->scalar(QStringLiteral("select vorna.pkg_erro.mensagem_erro(:1) mensagem from dual"),
                             db::Params{{QStringLiteral("1"), raw}})
                    .toString();
            if (!text.isEmpty()) return text;
        } catch (const std::exception&) {
            // A session without the server (or one that failed itself): the translation
            // below is the same.
        }
    }
    return server::errorText(raw);
}

void writeHandOver(db::Connection& conn, const Session& session) {
    const std::pair<QString, QString> rows[] = {
        {QStringLiteral("SERVER NAME"), session.file},
        {QStringLiteral("USER NAME"), session.user},
        {QStringLiteral("PASSWORD"), session.password},
        {QStringLiteral("LANGUAGE"), QString::number(session.language)},
        {QStringLiteral("DEFAULT COMPANY"), QString::number(session.company)},
    };
    // The host's own statements: written for the engine directly, not in the module's dialect.
    db::Transaction t(conn);
    conn.prepareNative(
            QStringLiteral("DELETE FROM \"vorna.vorna_session\" WHERE substr(name, 1, 5) = '*BDE*'"))
        .execute();
    int place = 0;
    for (const auto& [key, value] : rows) {
        db::Statement s = conn.prepareNative(QStringLiteral(
            "INSERT INTO \"vorna.vorna_session\"(name, c_value, n_value) VALUES (:n, :c, :p)"));
        s.bind(db::Params{{QStringLiteral("n"), QStringLiteral("*BDE*") + key},
                          {QStringLiteral("c"), value},
                          {QStringLiteral("p"), ++place}});
        s.execute();
    }
    t.commit();
}

void enterCompany(db::Connection& conn, int company) {
    conn.execute(QStringLiteral("BEGIN VORNA.PKG_VORNA.SET_EMPRESA(:empresa); END;"),
                 db::Params{{QStringLiteral("empresa"), double(company)}});
}

HostWindow::HostWindow(db::Connection& conn, LoadedModule& module, Session session)
    : m_conn(conn), m_module(module), m_session(std::move(session)) {
    setObjectName(QStringLiteral("VornaHost"));
    setWindowTitle(QStringLiteral("VORNA - %1").arg(QFileInfo(m_session.file).fileName()));
    resize(640, 400);
    QMenu* menu = menuBar()->addMenu(QStringLiteral("&Pecuária"));
    const struct {
        const char16_t* text;
        const char* which;
        bool modal;
    } entries[] = {
        {u"&Recebimento do Gado", "recebimento", false},
        {u"Recebimento do Gado (&modal)", "recebimento", true},
        {u"&Altera Escala Abate", "escala", false},
        {u"Altera Escala Abate (m&odal)", "escala", true},
    };
    for (const auto& e : entries) {
        QAction* a = menu->addAction(QString::fromUtf16(e.text));
        const QString which = QString::fromLatin1(e.which);
        const bool modal = e.modal;
        connect(a, &QAction::triggered, this, [this, which, modal] { openWindow(which, modal); });
    }
    menu->addSeparator();
    connect(menu->addAction(QStringLiteral("&Sair")), &QAction::triggered, this, &QWidget::close);
    m_status = new QLabel(this);
    statusBar()->addWidget(m_status);
    m_status->setText(QStringLiteral("%1 · usuário %2").arg(m_session.file, m_conn.user()));
}

void HostWindow::openWindow(const QString& which, bool modal) {
    try {
        // The rights of the menu entry that opens the window: this stand-in grants them all.
        server::setWindowRights(m_conn, false, false, false);
        if (which == QStringLiteral("escala"))
            m_module.Ex_F_AlteraEscalaAbate(nullptr, modal);
        else
            m_module.Ex_F_RecebimentoGado(nullptr, modal);
    } catch (const std::exception& e) {
        QMessageBox::critical(this, QStringLiteral("Erro"), readableMessage(&m_conn, e));
    }
}

} // namespace vorna::host
