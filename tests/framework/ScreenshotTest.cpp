#include "PlantFixture.h"
#include "framework/DBControls.h"
#include "framework/DBGrid.h"
#include "framework/TF_DetailGrid5.h"
#include "framework/TF_EntryGrid5.h"
#include "framework/TF_FiltroGlobal2.h"
#include "framework/TF_Listagem5.h"
#include "framework/TF_Preview.h"

#include <QDir>
#include <QFormLayout>
#include <QVBoxLayout>

using namespace framework;
using framework::test::PlantFixture;
using namespace Qt::Literals::StringLiterals;

// Pictures of the windows for the documentation: VORNA_SCREENSHOTS=<folder> to take them.
class Screenshots : public PlantFixture {};

TEST_F(Screenshots, ListFilterDetailAndPreview) {
    const QString folder = qEnvironmentVariable("VORNA_SCREENSHOTS");
    if (folder.isEmpty()) GTEST_SKIP() << "VORNA_SCREENSHOTS not set";
    QDir().mkpath(folder);
    const auto save = [&](QWidget* w, const QString& name) {
        w->show();
        QCoreApplication::processEvents();
        EXPECT_TRUE(w->grab().save(folder + u'/' + name + u".png"_s));
    };

    TF_EntryGrid5 list;
    list.setWindowTitle(u"Animais"_s);
    list.MainTable->setSql(framework::test::animalsSql());
    auto* grid = new DBGrid(&list);
    grid->setDataSet(list.MainTable);
    list.mainLayout()->addWidget(grid);
    list.resize(760, 360);
    save(&list, u"list"_s);

    TF_FiltroGlobal2 filter;
    filter.DBComboBox1->addItems(list.MainTable->fieldNames());
    filter.Q_Criterio->setConnection(&conn());
    filter.Q_Criterio->open();
    filter.CampoDefault = u"Nome"_s;
    filter.Q_Criterio->append();
    filter.Q_Criterio->fieldByName(u"operador"_s).setValue(u"ENTRE"_s);
    filter.Q_Criterio->fieldByName(u"campo"_s).setValue(u"Entrada"_s);
    filter.Q_Criterio->fieldByName(u"valor1"_s).setValue(u"01/01/2024"_s);
    filter.Q_Criterio->fieldByName(u"valor2"_s).setValue(u"31/01/2024"_s);
    filter.Q_Criterio->post();
    save(&filter, u"filter"_s);

    TF_DetailGrid5 detail;
    detail.setWindowTitle(u"Animal"_s);
    auto* form = new QFormLayout;
    auto* nome = new DBEdit(&detail);
    auto* peso = new DBNumberEdit(&detail);
    auto* entrada = new DBDateEdit(&detail);
    auto* obs = new DBMemo(&detail);
    form->addRow(u"Nome"_s, nome);
    form->addRow(u"Peso"_s, peso);
    form->addRow(u"Entrada"_s, entrada);
    form->addRow(u"Observação"_s, obs);
    detail.mainLayout()->addLayout(form);
    nome->setDataSource(list.MainTable, u"Nome"_s);
    peso->setDataSource(list.MainTable, u"Peso"_s);
    entrada->setDataSource(list.MainTable, u"Entrada"_s);
    detail.resize(420, 260);
    save(&detail, u"detail"_s);

    TF_Listagem5 report;
    report.CriaRelatorio(grid);
    report.QRLabel1 = u"Listagem Animais"_s;
    TF_Preview preview;
    vorna::test::ScriptedDialogs* d = &*dialogs;
    d->onModal([&](QWidget* w) {
        w->setWindowState(Qt::WindowNoState);
        w->resize(700, 520);
        save(w, u"preview"_s);
        w->close();
        return vorna::Dialogs::ModalResult::Ok;
    });
    preview.Execute([&] { return report.document(); });
}
