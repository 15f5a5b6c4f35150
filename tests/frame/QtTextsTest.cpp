#include "frame/TDataModule_Library.h"
#include "frame/Translation.h"
#include "services/Dialogs.h"
#include "support/QtTestMain.h"

#include <QAbstractButton>
#include <QFileInfo>
#include <QKeySequence>
#include <QMessageBox>
#include <gtest/gtest.h>

using namespace vorna;

namespace {

// The captions Qt gives the buttons of a confirmation, as the user reads them.
QStringList buttonTexts() {
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    return {box.button(QMessageBox::Yes)->text(), box.button(QMessageBox::No)->text(),
            box.button(QMessageBox::Cancel)->text()};
}

} // namespace

TEST(QtTexts, QtsOwnTextsFollowTheModulesLanguage) {
    test::ensureApplication();
    const QStringList english = buttonTexts();
    {
        TranslationDispatcher dispatcher;
        QtTexts texts(dispatcher);
        ASSERT_TRUE(texts.loadedFile().endsWith(QStringLiteral("qtbase_pt_BR.qm")))
            << "Qt's translations are missing (qt6-translations-l10n, ./dev.sh install)";
        EXPECT_EQ(buttonTexts(),
                  (QStringList{QStringLiteral("&Sim"), QStringLiteral("&Não"), QStringLiteral("Cancelar")}));
        // The short cuts of the menus as the keyboards name the keys.
        EXPECT_EQ(QKeySequence(Qt::ALT | Qt::Key_Return).toString(QKeySequence::NativeText),
                  QStringLiteral("Alt+Enter"));
        dispatcher.setActiveLanguage(2);
        EXPECT_TRUE(texts.loadedFile().endsWith(QStringLiteral("qtbase_es.qm")));
        EXPECT_EQ(buttonTexts().value(0), QStringLiteral("&Sí"));
        EXPECT_EQ(QKeySequence(Qt::ALT | Qt::Key_Return).toString(QKeySequence::NativeText),
                  QStringLiteral("Alt+Retorno"));
        dispatcher.setActiveLanguage(3);
        EXPECT_TRUE(texts.loadedFile().isEmpty());
        EXPECT_EQ(buttonTexts(), english);
        dispatcher.setActiveLanguage(1);
        EXPECT_EQ(buttonTexts().value(1), QStringLiteral("&Não"));
    }
    // Gone with its owner: nothing of the module stays in the host's application.
    EXPECT_EQ(buttonTexts(), english);
}

TEST(QtTexts, TheDataModuleSpeaksPortugueseFromTheStart) {
    test::ensureApplication();
    {
        TDataModule_Library module;
        EXPECT_EQ(buttonTexts().value(0), QStringLiteral("&Sim"));
        EXPECT_TRUE(module.qtTexts.loadedFile().endsWith(QStringLiteral("qtbase_pt_BR.qm")));
    }
    EXPECT_EQ(buttonTexts().value(0), QStringLiteral("&Yes"));
}

TEST(DefaultDialogs, BeforeTheFrameStartsEveryQuestionIsDeclined) {
    auto previous = installDialogs(nullptr); // the service in place before start-up
    const struct {
        unsigned buttons;
        Dialogs::Button answer;
    } cases[] = {
        {Dialogs::Yes | Dialogs::No, Dialogs::No},
        {Dialogs::Yes | Dialogs::No | Dialogs::Cancel, Dialogs::Cancel},
        {Dialogs::Ok | Dialogs::Cancel, Dialogs::Cancel},
        {Dialogs::Abort | Dialogs::Retry | Dialogs::Ignore, Dialogs::Abort},
        {Dialogs::Ok, Dialogs::Ok},
        {Dialogs::NoButton, Dialogs::Ok},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dialogs().message(QStringLiteral("?"), Dialogs::Icon::Confirmation, c.buttons), c.answer)
            << c.buttons;
    EXPECT_FALSE(dialogs().confirm(QStringLiteral("Deseja excluir registro?")));
    QString path = QStringLiteral("/tmp/x.pdf");
    EXPECT_FALSE(dialogs().saveFileName(QStringLiteral("Salvar PDF"), path, QStringLiteral("PDF (*.pdf)")));
    installDialogs(std::move(previous));
}
