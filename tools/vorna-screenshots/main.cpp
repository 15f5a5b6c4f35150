// vorna-screenshots: takes pictures of the framework's windows (list, filter, detail and the
// print preview) on a small temporary plant, for the documentation.
#include "db/Connection.h"
#include "frame/DatabaseComponent.h"
#include "framework/DBControls.h"
#include "framework/DBGrid.h"
#include "framework/TF_DetailGrid5.h"
#include "framework/TF_EntryGrid5.h"
#include "framework/TF_FiltroGlobal2.h"
#include "framework/TF_Listagem5.h"
#include "framework/TF_Preview.h"
#include "server/Server.h"
#include "support/Animals.h"
#include "support/ScriptedDialogs.h"

#include <QApplication>
#include <QDir>
#include <QFormLayout>
#include <QTemporaryDir>
#include <QTextStream>
#include <QVBoxLayout>

using namespace framework;

namespace {

QTextStream& out() {
    static QTextStream s(stdout);
    return s;
}
QTextStream& err() {
    static QTextStream s(stderr);
    return s;
}

const QString kUsage =
    QStringLiteral("Uso: vorna-screenshots PASTA\n"
                   "Grava em PASTA as imagens das janelas do framework (list.png, filter.png, detail.png e\n"
                   "preview.png), abertas sobre uma planta temporária com alguns animais.\n"
                   "Sem QT_QPA_PLATFORM definido, as janelas são desenhadas fora da tela (offscreen).\n"
                   "  -h, --help   mostra esta ajuda\n");

class Pictures {
public:
    explicit Pictures(QString folder) : m_folder(std::move(folder)) {}
    void save(QWidget* w, const QString& name) {
        w->show();
        QCoreApplication::processEvents();
        const QString file = m_folder + u'/' + name + QStringLiteral(".png");
        if (w->grab().save(file)) {
            out() << QStringLiteral("Gravada %1\n").arg(file);
        } else {
            err() << QStringLiteral("Erro: não foi possível gravar %1\n").arg(file);
            m_failed = true;
        }
        out().flush();
        err().flush();
    }
    bool failed() const { return m_failed; }

private:
    QString m_folder;
    bool m_failed = false;
};

void takePictures(db::Connection& conn, Pictures& pictures) {
    vorna::test::ScopedScriptedDialogs dialogs;

    TF_EntryGrid5 list;
    list.setWindowTitle(QStringLiteral("Animais"));
    list.MainTable->setSql(vorna::test::animalsSql());
    auto* grid = new DBGrid(&list);
    grid->setDataSet(list.MainTable);
    list.mainLayout()->addWidget(grid);
    list.resize(760, 360);
    pictures.save(&list, QStringLiteral("list"));

    TF_FiltroGlobal2 filter;
    filter.DBComboBox1->addItems(list.MainTable->fieldNames());
    filter.Q_Criterio->setConnection(&conn);
    filter.Q_Criterio->open();
    filter.CampoDefault = QStringLiteral("Nome");
    filter.Q_Criterio->append();
    filter.Q_Criterio->fieldByName(QStringLiteral("operador")).setValue(QStringLiteral("ENTRE"));
    filter.Q_Criterio->fieldByName(QStringLiteral("campo")).setValue(QStringLiteral("Entrada"));
    filter.Q_Criterio->fieldByName(QStringLiteral("valor1")).setValue(QStringLiteral("01/01/2024"));
    filter.Q_Criterio->fieldByName(QStringLiteral("valor2")).setValue(QStringLiteral("31/01/2024"));
    filter.Q_Criterio->post();
    pictures.save(&filter, QStringLiteral("filter"));

    TF_DetailGrid5 detail;
    detail.setWindowTitle(QStringLiteral("Animal"));
    auto* form = new QFormLayout;
    auto* nome = new DBEdit(&detail);
    auto* peso = new DBNumberEdit(&detail);
    auto* entrada = new DBDateEdit(&detail);
    auto* obs = new DBMemo(&detail);
    form->addRow(QStringLiteral("Nome"), nome);
    form->addRow(QStringLiteral("Peso"), peso);
    form->addRow(QStringLiteral("Entrada"), entrada);
    form->addRow(QStringLiteral("Observação"), obs);
    detail.mainLayout()->addLayout(form);
    nome->setDataSource(list.MainTable, QStringLiteral("Nome"));
    peso->setDataSource(list.MainTable, QStringLiteral("Peso"));
    entrada->setDataSource(list.MainTable, QStringLiteral("Entrada"));
    detail.resize(420, 260);
    pictures.save(&detail, QStringLiteral("detail"));

    // The preview is modal: its picture is taken while it is up, then it is closed.
    TF_Listagem5 report;
    report.CriaRelatorio(grid);
    report.QRLabel1 = QStringLiteral("Listagem Animais");
    TF_Preview preview;
    dialogs->onModal([&](QWidget* w) {
        w->setWindowState(Qt::WindowNoState);
        w->resize(700, 520);
        pictures.save(w, QStringLiteral("preview"));
        w->close();
        return vorna::Dialogs::ModalResult::Ok;
    });
    preview.Execute([&] { return report.document(); });
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();
    QStringList folders;
    bool options = true;
    for (const QString& a : std::as_const(args)) {
        if (options && a == u"--") {
            options = false;
        } else if (options && (a == u"-h" || a == u"--help")) {
            out() << kUsage;
            return 0;
        } else if (options && a.startsWith(u'-') && a.size() > 1) {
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
    const QString folder = folders.front();
    if (!QDir().mkpath(folder)) {
        err() << QStringLiteral("Erro: não foi possível criar a pasta %1\n").arg(folder);
        return 1;
    }
    try {
        QTemporaryDir dir;
        if (!dir.isValid()) throw db::Error(QStringLiteral("não foi possível criar uma pasta temporária"));
        const QString path = dir.filePath(QStringLiteral("planta.db"));
        server::install(*db::Connection::open(path));
        vorna::DatabaseComponent component;
        component.setParams({QStringLiteral("SERVER NAME=") + path});
        component.open();
        server::InstallOptions installOptions;
        installOptions.createOrUpgrade = false;
        server::install(component.connection(), installOptions);
        vorna::test::createAnimals(component.connection());
        Pictures pictures(QDir(folder).absolutePath());
        takePictures(component.connection(), pictures);
        return pictures.failed() ? 1 : 0;
    } catch (const std::exception& e) {
        err() << QStringLiteral("Erro: %1\n").arg(QString::fromUtf8(e.what()));
        return 1;
    }
}
