#include "db/ConnectionRegistry.h"
#include "db/Value.h"
#include "frame/Routines.h"
#include "frame/TF_Erro.h"
#include "frame/Translation.h"
#include "services/Clock.h"
#include "support/TempPlant.h"

#include <QFile>
#include <QLocale>

using namespace vorna;
using Shown = test::ScriptedDialogs::Shown;

class ModuleTest : public vorna::test::TempPlant {
protected:
    ModuleTest() : TempPlant({.module = true}) {}
    int bdeRows() {
        return int(m_conn
                       ->scalar(QStringLiteral(
                           "SELECT COUNT(*) FROM \"vorna.vorna_session\" WHERE name LIKE '*BDE*%'"))
                       .toInt());
    }
};

TEST_F(ModuleTest, StartUpMakesTheModuleWideObjects) {
    ASSERT_NE(DataModule_Library(), nullptr);
    EXPECT_EQ(dm().Database1.databaseName(), QStringLiteral("Data_Base"));
    EXPECT_FALSE(dm().Database1.connected());
    EXPECT_NE(F_Erro(), nullptr);
    EXPECT_EQ(
        TranslationDispatcher::languages(),
        (QStringList{QStringLiteral("Portuguese"), QStringLiteral("Spanish"), QStringLiteral("English")}));
    EXPECT_EQ(dm().siLangDispatcher_Main.activeLanguage(), 1);
    EXPECT_EQ(QLocale().toString(QDate(2024, 3, 7), QLocale::ShortFormat), QStringLiteral("07/03/2024"));
    // Loaded: nothing touches the database yet.
    EXPECT_THROW(db::connection(), db::DatabaseError);
}

TEST_F(ModuleTest, DBSyncTakesOverAndDeletesTheHandOver) {
    m_conn->executeNative(QStringLiteral(
        "INSERT INTO \"vorna.vorna_session\"(name, c_value, n_value) VALUES ('OUTRA', 'fica', 0)"));
    sync({{QStringLiteral("*BDE*SERVER NAME"), m_path},
          {QStringLiteral("*BDE*USER NAME"), QStringLiteral("VORNA")},
          {QStringLiteral("*BDE*PASSWORD"), QStringLiteral("segredo")},
          {QStringLiteral("*BDE*LANGUAGE"), QStringLiteral("3")},
          {QStringLiteral("*BDE*DEFAULT COMPANY"), QStringLiteral("2")}});
    EXPECT_EQ(bdeRows(), 0);
    // Rows of others stay.
    EXPECT_EQ(m_conn->scalar(QStringLiteral("SELECT COUNT(*) FROM \"vorna.vorna_session\"")).toInt(), 1);
    EXPECT_EQ(dm().Database1.params(),
              (QStringList{QStringLiteral("SERVER NAME=") + m_path, QStringLiteral("USER NAME=VORNA"),
                           QStringLiteral("PASSWORD=segredo"), QStringLiteral("LANGUAGE=3"),
                           QStringLiteral("DEFAULT COMPANY=2")}));
    EXPECT_EQ(dm().siLangDispatcher_Main.activeLanguage(), 3);
    // The module works on the host's handle, in the session the host made on it.
    EXPECT_EQ(db::connection(u"DATA_BASE").handle(), m_conn->handle());
    EXPECT_TRUE(db::connection().joinedSession());
    EXPECT_EQ(dm().Database1.handle(), m_conn->handle());
}

// The host hands over nothing but its handle: what it set in its session before DBSync, and
// what it sets later, is what the module's statements see, and the other way round.
TEST_F(ModuleTest, TheHandleCarriesTheHostsSession) {
    m_conn->execute(QStringLiteral("BEGIN VORNA.PKG_VORNA.SET_EMPRESA(2); END;"));
    server::setWindowRights(*m_conn, true, false, true);
    m_conn->setClockOffsetDays(1);
    sync();
    db::Connection& module = db::connection();
    ASSERT_NE(&module, m_conn.get());
    EXPECT_EQ(GetCurrentCompany().toInt(), 2);
    EXPECT_EQ(GetDatabaseUser(), m_conn->user());
    EXPECT_NEAR(GetServerDateTime(), db::toDayNumber(QDateTime::currentDateTime()) + 1, 1.0 / 1440);
    const db::QueryResult rights = module.query(
        QStringLiteral("SELECT vorna.pkg_vorna.get_NO_INSERT i, vorna.pkg_vorna.get_NO_UPDATE u, "
                       "vorna.pkg_vorna.get_NO_DELETE d FROM DUAL"));
    EXPECT_EQ(rights.rows.at(0), (std::vector<db::Value>{1, 0, 1}));

    // The module's SET_EMPRESA is the host's session company.
    dm().SetEmpresa(1);
    EXPECT_EQ(m_conn->sessionValue(QStringLiteral("EMPRESA")).toInt(), 1);
    // The integration log's sequence is drawn where the host's server keeps it.
    const auto logId = int64_t(NextSequenceValue(QStringLiteral("VORNA_MAT.SQ_INTEGRACAO_LOG")));
    EXPECT_EQ(server::integrationWriter(*m_conn)
                  .scalar(QStringLiteral("SELECT VORNA_MAT.SQ_INTEGRACAO_LOG.NEXTVAL FROM DUAL"))
                  .toInt(),
              logId + 1);

    // Gone with the module: nothing of the host's session.
    VornaModule::instance().LibExit();
    VornaModule::instance().unload();
    EXPECT_NEAR(m_conn->scalar(QStringLiteral("SELECT SYSDATE - 1 FROM DUAL")).toDouble(),
                db::toDayNumber(QDateTime::currentDateTime()), 1.0 / 1440);
    EXPECT_EQ(m_conn->scalar(QStringLiteral("select vorna.pkg_vorna.get_empresa from dual")).toInt(), 1);
    m_conn->setClockOffsetDays(0);
}

TEST_F(ModuleTest, DBSyncEdgeCases) {
    // No rows: attached, empty list, Portuguese.
    sync();
    EXPECT_TRUE(dm().Database1.connected());
    EXPECT_TRUE(dm().Database1.params().isEmpty());
    EXPECT_EQ(dm().siLangDispatcher_Main.activeLanguage(), 1);

    // "*BDE*" twice in a name: both go; rows come in n_value order.
    sync({{QStringLiteral("*BDE*LANGUAGE"), QStringLiteral("2")},
          {QStringLiteral("*BDE*A*BDE*B"), QStringLiteral("x")}});
    EXPECT_EQ(dm().Database1.params(), (QStringList{QStringLiteral("LANGUAGE=2"), QStringLiteral("AB=x")}));
    EXPECT_EQ(dm().siLangDispatcher_Main.activeLanguage(), 2);

    // A later DBSync with no rows left empties the list and falls back to language 1.
    sync();
    EXPECT_TRUE(dm().Database1.params().isEmpty());
    EXPECT_EQ(dm().siLangDispatcher_Main.activeLanguage(), 1);

    for (const auto& [value, language] : std::vector<std::pair<QString, int>>{{QStringLiteral("abc"), 1},
                                                                              {QStringLiteral("3"), 3},
                                                                              {QString(), 1},
                                                                              {QStringLiteral("2"), 2}}) {
        sync({{QStringLiteral("*BDE*LANGUAGE"), value}});
        EXPECT_EQ(dm().siLangDispatcher_Main.activeLanguage(), language) << value.toStdString();
        EXPECT_EQ(bdeRows(), 0);
    }
}

TEST_F(ModuleTest, DBSyncFailureReachesTheCaller) {
    m_conn->executeNative(QStringLiteral("DROP TABLE \"vorna.vorna_session\""));
    EXPECT_THROW(VornaModule::instance().DBSync(m_conn->handle()), db::DatabaseError);
}

TEST_F(ModuleTest, ServerClockRuleOfTheModalWindow) {
    sync();
    const double minute = 1.0 / 1440;
    struct Case {
        double offset;
        bool opens;
    } cases[] = {
        {0, true},
        {179 * minute, true},   // 2 h 59 min ahead
        {-179 * minute, true},  // 2 h 59 min behind
        {181 * minute, false},  // 3 h 1 min ahead
        {-181 * minute, false}, // 3 h 1 min behind
    };
    for (const Case& c : cases) {
        m_conn->setClockOffsetDays(c.offset);
        m_dialogs->clear();
        QPointer<QWidget> shownWindow;
        m_dialogs->onModal([&shownWindow](QWidget* w) {
            shownWindow = w;
            return Dialogs::ModalResult::Ok;
        });
        QPointer<QWidget> window = VornaModule::instance().Ex_F_RecebimentoGado(true);
        // Freed in both cases.
        EXPECT_TRUE(window.isNull()) << c.offset;
        const auto shown = m_dialogs->shown();
        ASSERT_EQ(shown.size(), 1u) << c.offset;
        if (c.opens) {
            EXPECT_EQ(shown[0].kind, Shown::Kind::Modal);
            EXPECT_EQ(shown[0].text, QStringLiteral("Recebimento do Gado"));
        } else {
            EXPECT_EQ(shown[0].kind, Shown::Kind::Message);
            EXPECT_EQ(shown[0].text,
                      QStringLiteral("Data/hora do servidor é muito diferente do computador local."));
            EXPECT_EQ(shown[0].icon, Dialogs::Icon::Warning);
            EXPECT_EQ(shown[0].buttons, unsigned(Dialogs::Ok));
            // The script was not used: drop it for the next case.
            m_dialogs->onModal({});
        }
    }
    m_conn->setClockOffsetDays(0);
}

TEST(ModuleClock, ExactlyAnEighthOfADayStillOpens) {
    // Day numbers whose difference is exactly 0.125 in binary.
    EXPECT_FALSE(VornaModule::clocksTooFarApart(46000.5, 46000.375));
    EXPECT_FALSE(VornaModule::clocksTooFarApart(46000.375, 46000.5));
    EXPECT_TRUE(VornaModule::clocksTooFarApart(46000.5, 46000.375 - 1.0 / 86400));
    EXPECT_TRUE(VornaModule::clocksTooFarApart(46000.375 - 1.0 / 86400, 46000.5));
}

TEST_F(ModuleTest, NonModalWindowsStayUntilUnload) {
    sync();
    // No clock test for the non-modal window.
    m_conn->setClockOffsetDays(1);
    QPointer<QWidget> first = VornaModule::instance().Ex_F_AlteraEscalaAbate(false);
    QPointer<QWidget> second = VornaModule::instance().Ex_F_AlteraEscalaAbate(false);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first.data(), second.data());
    EXPECT_EQ(VornaModule::instance().F_AlteraEscalaAbate(), second.data());
    EXPECT_EQ(second->windowTitle(), QStringLiteral("Altera Escala Abate"));
    EXPECT_TRUE(second->isVisible());
    EXPECT_TRUE(m_dialogs->shown().empty());
    // Closing only hides.
    first->close();
    EXPECT_TRUE(first);
    EXPECT_FALSE(first->isVisible());
    VornaModule::instance().LibExit();
    EXPECT_TRUE(first && second);
    VornaModule::instance().unload();
    EXPECT_FALSE(first || second);
    m_conn->setClockOffsetDays(0);
}

TEST_F(ModuleTest, LibExitFreesInItsOrder) {
    QPointer<TF_Erro> erro = F_Erro();
    QPointer<TDataModule_Library> module = DataModule_Library();
    VornaModule::instance().LibExit();
    EXPECT_FALSE(erro);
    EXPECT_FALSE(module);
    EXPECT_EQ(DataModule_Library(), nullptr);
    EXPECT_EQ(TranslationDispatcher::current(), nullptr);
}

TEST_F(ModuleTest, SetEmpresaAndConnectingByItsOwnParameters) {
    // The embedded server of a session the component opens itself.
    DatabaseComponent::setServerInstaller([](db::Connection& c) { server::install(c); });
    sync();
    dm().SetEmpresa(2);
    EXPECT_EQ(GetCurrentCompany().toInt(), 2);

    // A component that connects by itself (outside the host) runs AfterConnect: NLS and the
    // default company; "DEFAULT COMPANY" that is not a number means company 1.
    for (const auto& [value, company] : std::vector<std::pair<QString, int>>{
             {QStringLiteral("3"), 3}, {QStringLiteral("x"), 1}, {QString(), 1}}) {
        TDataModule_Library own;
        own.Database1.setDatabaseName(QStringLiteral("Proprio"));
        QStringList params{QStringLiteral("SERVER NAME=") + m_path, QStringLiteral("USER NAME=vorna")};
        if (!value.isEmpty()) params << QStringLiteral("DEFAULT COMPANY=") + value;
        own.Database1.setParams(params);
        EXPECT_NO_THROW(own.Database1.open());
        EXPECT_EQ(db::connection(u"proprio")
                      .scalar(QStringLiteral("select VORNA.PKG_VORNA.Get_Empresa EMPRESA from dual"))
                      .toInt(),
                  company)
            << value.toStdString();
    }
    DatabaseComponent::setServerInstaller({});
}

TEST_F(ModuleTest, ParametersOnlyChangeWhileDetached) {
    sync();
    EXPECT_THROW(dm().Database1.setParams({QStringLiteral("A=1")}), db::DatabaseError);
    dm().Database1.close();
    EXPECT_NO_THROW(dm().Database1.setParams({QStringLiteral("A=1")}));
    EXPECT_EQ(dm().Database1.param(QStringLiteral("a")), QStringLiteral("1"));
}

TEST(Translation, TablesFollowTheDispatcher) {
    TranslationDispatcher dispatcher;
    TranslationDispatcher::setCurrent(&dispatcher);
    const TranslationTable ids{{"IDS_0", u"Atenção", u"Atención", u"Warning"},
                               {"IDS_1", u"Sair", nullptr, u"Exit"}};
    EXPECT_EQ(ids(QStringLiteral("IDS_0")), QStringLiteral("Atenção"));
    dispatcher.setActiveLanguage(2);
    EXPECT_EQ(ids(QStringLiteral("IDS_0")), QStringLiteral("Atención"));
    EXPECT_EQ(ids(QStringLiteral("IDS_1")), QStringLiteral("Sair")); // missing in Spanish
    dispatcher.setActiveLanguage(3);
    EXPECT_EQ(ids(QStringLiteral("IDS_1")), QStringLiteral("Exit"));
    dispatcher.setActiveLanguage(7);
    EXPECT_EQ(dispatcher.activeLanguage(), 1);
    EXPECT_EQ(ids(QStringLiteral("IDS_9")), QString());
    TranslationDispatcher::setCurrent(nullptr);
}

TEST(Translation, LocalizerFileOfQtTexts) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("traducaodevexpress.ini"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[1046]\n&Yes=&Sim\n&No=&N\xc3\xa3o\nCancel=Cancelar\n[1034]\n&Yes=&S\xc3\xad\n");
    f.close();
    IniLocalizer localizer;
    ASSERT_TRUE(localizer.loadFile(file, 1));
    EXPECT_EQ(localizer.translate("QPlatformTheme", "&No"), QStringLiteral("&Não"));
    EXPECT_EQ(localizer.translate("QPlatformTheme", "Close"), QString());
    ASSERT_TRUE(localizer.loadFile(file, 2));
    EXPECT_EQ(localizer.translate("QPlatformTheme", "&Yes"), QStringLiteral("&Sí"));
    EXPECT_FALSE(localizer.loadFile(file, 3));
    EXPECT_FALSE(localizer.loadFile(dir.filePath(QStringLiteral("nada.ini")), 1));
}
