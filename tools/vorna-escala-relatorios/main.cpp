// vorna-escala-relatorios: prints the slaughter schedules of a fresh demo plant from the
// schedule window, every layout (A to F) and both kinds, as a user does ("&Imprime", the kind,
// "&OK", the preview), and keeps each report as a PDF and a picture of its first page.
#include "db/Connection.h"
#include "frame/DatabaseComponent.h"
#include "framework/TF_Preview.h"
#include "framework/TPreviewViewer.h"
#include "reports/PageRenderer.h"
#include "schedule/RegisterWindows.h"
#include "schedule/TF_AlteraEscalaAbate.h"
#include "schedule/TF_SelTipoEscalaAbate.h"
#include "server/DemoPlant.h"
#include "server/Native.h"
#include "server/Server.h"
#include "support/ScriptedDialogs.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

QTextStream& out() {
    static QTextStream s(stdout);
    return s;
}
QTextStream& err() {
    static QTextStream s(stderr);
    return s;
}

const QString kUsage = QStringLiteral(
    "Uso: vorna-escala-relatorios [--dpi N] PASTA\n"
    "Cria uma planta de demonstração temporária, abre a escala de abate de hoje da empresa 1 e\n"
    "imprime, para cada layout (A a F) e cada tipo (Previsão e Recebimento), o relatório pela\n"
    "janela de escolha do tipo e pela visualização. Grava em PASTA layout-X-previsao.pdf,\n"
    "layout-X-recebimento.pdf e a imagem da primeira página de cada um (.png).\n"
    "  --dpi N      resolução das imagens (padrão 100)\n"
    "  -h, --help   mostra esta ajuda\n");

struct Run {
    QString folder;
    double dpi = 100;
    bool failed = false;
};

void printOne(vorna::test::ScriptedDialogs& dialogs, schedule::TF_AlteraEscalaAbate& window, Run& run,
              const QString& layout, bool previsao) {
    const QString base =
        QStringLiteral("%1/layout-%2-%3")
            .arg(run.folder, layout, previsao ? QStringLiteral("previsao") : QStringLiteral("recebimento"));
    bool shown = false;
    dialogs.onModal([&](QWidget* w) {
        auto* kinds = qobject_cast<schedule::TF_SelTipoEscalaAbate*>(w);
        if (!kinds) return vorna::Dialogs::ModalResult::Cancel;
        (previsao ? kinds->RBtn_Previsao : kinds->RBtn_Recebimento)->setChecked(true);
        kinds->SpeedButton2->trigger();
        return vorna::Dialogs::ModalResult::Ok;
    });
    dialogs.onModal([&](QWidget* w) {
        auto* preview = qobject_cast<framework::TF_Preview*>(w);
        if (!preview) return vorna::Dialogs::ModalResult::Cancel;
        shown = true;
        const reports::Document& doc = preview->ppViewer1->document();
        reports::writePdf(doc, base + QStringLiteral(".pdf"));
        if (!reports::renderPageImage(doc, 0, run.dpi).save(base + QStringLiteral(".png"))) {
            err() << QStringLiteral("Erro: não foi possível gravar %1.png\n").arg(base);
            run.failed = true;
        }
        out() << QStringLiteral("Gravados %1.pdf e .png (%2 página(s))\n").arg(base).arg(doc.pages.size());
        return vorna::Dialogs::ModalResult::Cancel;
    });
    window.B_Print->trigger();
    if (!shown) {
        err() << QStringLiteral("Erro: o layout %1 não mostrou o relatório\n").arg(layout);
        run.failed = true;
    }
    out().flush();
    err().flush();
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();
    Run run;
    QStringList folders;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == u"-h" || a == u"--help") {
            out() << kUsage;
            return 0;
        }
        if (a == u"--dpi") {
            bool ok = false;
            run.dpi = i + 1 < args.size() ? args[++i].toDouble(&ok) : 0;
            if (!ok || run.dpi < 30 || run.dpi > 600) {
                err() << QStringLiteral("Erro: --dpi pede um número entre 30 e 600\n") << kUsage;
                return 2;
            }
        } else if (a.startsWith(u'-')) {
            err() << QStringLiteral("Erro: opção desconhecida: %1\n").arg(a) << kUsage;
            return 2;
        } else {
            folders << a;
        }
    }
    if (folders.size() != 1) {
        err() << kUsage;
        return 2;
    }
    if (!QDir().mkpath(folders.front())) {
        err() << QStringLiteral("Erro: não foi possível criar a pasta %1\n").arg(folders.front());
        return 1;
    }
    run.folder = QDir(folders.front()).absolutePath();
    try {
        QTemporaryDir dir;
        if (!dir.isValid()) throw db::Error(QStringLiteral("não foi possível criar uma pasta temporária"));
        const QString path = dir.filePath(QStringLiteral("planta.db"));
        server::DemoInfo demo;
        {
            auto conn = db::Connection::open(path);
            server::install(*conn);
            server::DemoOptions options;
            options.modulePassword = QStringLiteral("demo-relatorios");
            options.supervisorPassword = QStringLiteral("demo-relatorios-sup");
            demo = server::buildDemoPlant(*conn, options);
        }
        vorna::DatabaseComponent component;
        component.setParams(
            {QStringLiteral("SERVER NAME=") + path, QStringLiteral("USER NAME=") + demo.moduleUser});
        component.open();
        server::InstallOptions installOptions;
        installOptions.createOrUpgrade = false;
        installOptions.user = demo.moduleUser;
        server::install(component.connection(), installOptions);
        component.connection().setSessionValue(QStringLiteral("EMPRESA"), db::Value(1));
        vorna::test::ScopedScriptedDialogs dialogs;
        dialogs->setShowWindows(true, QSize(1000, 700));
        schedule::registerWindows();

        for (const QString& layout : {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
                                      QStringLiteral("D"), QStringLiteral("E"), QStringLiteral("F")}) {
            server::nativeScalar(
                component.connection(),
                QStringLiteral("UPDATE \"vorna.config_vorna\" SET layout_escala_abate = '%1'").arg(layout));
            schedule::TF_AlteraEscalaAbate window;
            window.show();
            QCoreApplication::processEvents();
            printOne(*dialogs, window, run, layout, true);
            printOne(*dialogs, window, run, layout, false);
        }
        return run.failed ? 1 : 0;
    } catch (const std::exception& e) {
        err() << QStringLiteral("Erro: %1\n").arg(QString::fromUtf8(e.what()));
        return 1;
    }
}
