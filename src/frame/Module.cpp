#include "frame/Module.h"

#include "db/Connection.h"
#include "db/ConnectionRegistry.h"
#include "frame/Guard.h"
#include "frame/Routines.h"
#include "frame/TDataModule_Library.h"
#include "frame/TF_Erro.h"
#include "frame/Text.h"
#include "services/Clock.h"
#include "services/Dialogs.h"
#include "weighing/PortNames.h"

#include <QHash>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

namespace vorna {

namespace {
QHash<QString, ModuleWindowFactory>& factories() {
    static QHash<QString, ModuleWindowFactory> s;
    return s;
}

// The stand-in of a window whose layer is not part of this build yet.
class StandInWindow : public QWidget {
public:
    StandInWindow(const QString& className, const QString& caption, QWidget* owner)
        : QWidget(owner, Qt::Window) {
        setObjectName(className.mid(1)); // TF_X is the form F_X
        setWindowTitle(caption);
        resize(800, 500);
        auto* text = new QLabel(caption, this);
        text->setAlignment(Qt::AlignCenter);
        text->setStyleSheet(QStringLiteral("font-size: 20pt; color: #0A246A;"));
        (new QVBoxLayout(this))->addWidget(text);
    }
};
} // namespace

void registerModuleWindow(const QString& className, const ModuleWindowFactory& factory) {
    factories().insert(className, factory);
}

namespace {
QPointer<QObject>& moduleObjectPointer() {
    static QPointer<QObject> object;
    return object;
}
} // namespace

QObject* moduleObject() {
    QPointer<QObject>& object = moduleObjectPointer();
    if (!object) {
        object = new QObject;
        object->setObjectName(QStringLiteral("ModuleObject"));
    }
    return object;
}

bool hasModuleWindow(const QString& className) {
    return factories().contains(className);
}

namespace {
// Plain data, so that it can still be read while the program's exit destroys the statics.
enum class Life { NotMade, Alive, Gone } gLife = Life::NotMade;
} // namespace

VornaModule::VornaModule() {
    gLife = Life::Alive;
}

VornaModule::~VornaModule() {
    gLife = Life::Gone;
}

VornaModule& VornaModule::instance() {
    static VornaModule s;
    return s;
}

VornaModule* VornaModule::existing() {
    return gLife == Life::Alive ? &instance() : nullptr;
}

void VornaModule::own(QWidget* w) {
    if (w) m_owned.emplace_back(w);
}

QWidget* VornaModule::createOwned(const QString& className) {
    const auto it = factories().constFind(className);
    if (it == factories().constEnd()) return nullptr;
    QWidget* w = (*it)(m_applicationWindow);
    own(w);
    return w;
}

void VornaModule::startUp() {
    if (m_started) return;
    m_started = true;
    m_pesquisa = createOwned(QStringLiteral("TF_PesquisaGlobal"));
    m_pesquisa2 = createOwned(QStringLiteral("TF_PesquisaGlobal2"));
    m_pesquisa5 = createOwned(QStringLiteral("TF_PesquisaGlobal5"));
    m_pesquisa5Report = createOwned(QStringLiteral("TF_PesquisaGlobal5Report"));
    auto* erro = new TF_Erro;
    own(erro);
    setF_Erro(erro);
    setDataModule_Library(new TDataModule_Library);
    // dd/MM/yyyy is the short date format of this locale.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    // The scale driver keeps its port files in the module's work folder.
    weighing::setWorkFolder(GetWorkFolder());
}

QString VornaModule::ReadHostConnectionParams() {
    db::Connection& c = db::connection(u"data_base");
    const db::QueryResult rows = c.query(
        QStringLiteral("select * from vorna.vorna_session where name like '*BDE*%' order by n_value"));
    QStringList list;
    for (size_t i = 0; i < rows.rows.size(); ++i)
        list << rows.value(i, QStringLiteral("name"))
                        .toString()
                        .remove(QStringLiteral("*BDE*"), Qt::CaseSensitive) +
                    u'=' + rows.value(i, QStringLiteral("c_value")).toString();
    // The password is among them: nothing of the hand-over stays in the table. The commit is
    // the host's connection's business.
    c.execute(QStringLiteral("delete vorna.vorna_session where name like '*BDE*%'"));
    return list.join(u'\n');
}

void VornaModule::DBSync(sqlite3* handle) {
    if (!m_started) startUp();
    if (!m_applicationWindow) {
        m_applicationWindow = new QWidget;
        m_applicationWindow->setObjectName(QStringLiteral("ModuleApplication"));
    }
    installUnhandledExceptionHandler([](QObject* sender, const std::exception& e) {
        if (TF_Erro* w = F_Erro())
            w->Translate(sender, e);
        else
            dialogs().error(TF_Erro::messageOf(e));
    });
    TDataModule_Library* dm = DataModule_Library();
    dm->Database1.close();
    dm->Database1.attach(handle);
    const QString params = ReadHostConnectionParams();
    dm->Database1.detach();
    dm->Database1.setParams(params.split(u'\n', Qt::SkipEmptyParts));
    dm->Database1.attach(handle);
    bool ok = false;
    const int language = dm->Database1.param(QStringLiteral("LANGUAGE")).trimmed().toInt(&ok);
    dm->siLangDispatcher_Main.setActiveLanguage(ok ? language : 1);
}

QWidget* VornaModule::createWindow(const QString& className, const QString& caption) {
    if (!m_applicationWindow) {
        m_applicationWindow = new QWidget;
        m_applicationWindow->setObjectName(QStringLiteral("ModuleApplication"));
    }
    QWidget* w = nullptr;
    const auto it = factories().constFind(className);
    if (it != factories().constEnd()) w = (*it)(m_applicationWindow);
    if (!w) w = new StandInWindow(className, caption, m_applicationWindow);
    if (!w->isWindow()) w->setWindowFlag(Qt::Window, true);
    own(w);
    return w;
}

QWidget* VornaModule::Ex_F_RecebimentoGado(bool modal) {
    QWidget* w = createWindow(QStringLiteral("TF_RecebimentoGado"), QStringLiteral("Recebimento do Gado"));
    m_recebimento = w;
    ShowModuleWindow(w, modal);
    return m_recebimento;
}

QWidget* VornaModule::Ex_F_AlteraEscalaAbate(bool modal) {
    QWidget* w = createWindow(QStringLiteral("TF_AlteraEscalaAbate"), QStringLiteral("Altera Escala Abate"));
    m_escala = w;
    ShowModuleWindow(w, modal);
    return m_escala;
}

bool VornaModule::clocksTooFarApart(double serverTime, double localTime) {
    return serverTime - 0.125 > localTime || serverTime + 0.125 < localTime;
}

void VornaModule::ShowModuleWindow(QWidget* window, bool modal) {
    const double server = GetServerDateTime();
    const double local = db::toDayNumber(clock().now());
    if (!modal) {
        window->show();
        return;
    }
    // The window goes whatever happens while it is shown.
    std::unique_ptr<QWidget> owned(window);
    if (clocksTooFarApart(server, local))
        dialogs().message(QStringLiteral("Data/hora do servidor é muito diferente do computador local."),
                          Dialogs::Icon::Warning, Dialogs::Ok);
    else
        dialogs().showModal(window);
}

void VornaModule::LibExit() {
    delete m_pesquisa.data();
    delete m_pesquisa2.data();
    delete m_pesquisa5.data();
    delete F_Erro();
    setF_Erro(nullptr);
    delete DataModule_Library();
    setDataModule_Library(nullptr);
}

std::vector<QWidget*> VornaModule::ownedWindows() const {
    std::vector<QWidget*> r;
    for (const auto& p : m_owned)
        if (p) r.push_back(p);
    return r;
}

void VornaModule::unload() {
    delete moduleObjectPointer().data();
    for (auto& p : m_owned)
        delete p.data();
    m_owned.clear();
    delete m_applicationWindow.data();
    delete DataModule_Library();
    setDataModule_Library(nullptr);
    setF_Erro(nullptr);
    installUnhandledExceptionHandler({});
    m_started = false;
}

} // namespace vorna
