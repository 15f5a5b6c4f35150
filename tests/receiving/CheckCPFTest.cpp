// The CPF check (TCheckCPF) on its own and attached to an editor, and the rule that ties a lot's
// destination to the documentation checks of its order's receipts.
#include "frame/TCheckCPF.h"
#include "frame/ValidaProcedenciaAssinatura.h"
#include "support/QtTestMain.h"
#include "support/TempPlant.h"

#include <QApplication>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

TEST(TCheckCPF, FollowsTheRevenuesRule) {
    struct Case {
        const char* cpf;
        bool valid;
    } cases[] = {
        {"111.111.111-11", true}, // one repeated digit is not refused
        {"123.456.789-00", false},
        {"123.456.789-09", true}, // a first remainder of 10 gives the check digit 0
        {"12345678909", true},
        {" 123 456 789 09 ", true},
        {"123.456.789-0a", false}, // a letter
        {"123/456.789-09", false}, // a character other than blank, dot and dash
        {"123.456.789-_9", false}, // an unfilled place of the mask
        {"", true},                // no digit at all: the caller asks for one
        {"   .   .   -  ", true},
        {"123.456.789-0", false},   // ten digits
        {"123.456.789-091", false}, // twelve
        {"529.982.247-25", true},
        {"529.982.247-26", false}, // second check digit wrong
        {"529.982.248-25", false}, // a digit changed: both check digits disagree
        {"000.000.000-00", true},
        {"100.000.028-10", true}, // a second remainder of 10 gives the check digit 0
    };
    vorna::TCheckCPF check;
    EXPECT_EQ(check.objectName(), QStringLiteral("CheckCPF1"));
    for (const Case& c : cases) {
        check.setCPF(QString::fromLatin1(c.cpf));
        EXPECT_EQ(check.Valid(), c.valid) << c.cpf;
        EXPECT_EQ(check.CPF(), QString::fromLatin1(c.cpf));
        EXPECT_EQ(vorna::TCheckCPF::isValid(QString::fromLatin1(c.cpf)), c.valid) << c.cpf;
    }
}

TEST(TCheckCPF, AnEditorLeftWithAnInvalidNumberGetsTheFocusBack) {
    vorna::test::ensureApplication();
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* cpf = new QLineEdit(&window);
    auto* other = new QLineEdit(&window);
    layout->addWidget(cpf);
    layout->addWidget(other);
    window.show();
    window.activateWindow();
    QApplication::processEvents();

    vorna::TCheckCPF check;
    check.setFocusControl(cpf);
    int errors = 0;
    check.OnError = [&errors](vorna::TCheckCPF& sender) {
        ++errors;
        EXPECT_FALSE(sender.Valid());
    };

    cpf->setText(QStringLiteral("123.456.789-00"));
    cpf->setFocus();
    QApplication::processEvents();
    other->setFocus();
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(errors, 1);
    EXPECT_TRUE(cpf->hasFocus());
    EXPECT_EQ(cpf->selectedText(), cpf->text());

    cpf->setText(QStringLiteral("123.456.789-09"));
    other->setFocus();
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(errors, 1);
    EXPECT_TRUE(other->hasFocus());
    EXPECT_TRUE(check.Valid());
}

// The demo plant: destinations 1 (UE) and 2 (CHN) require the check, 3 (MI) does not; order 1
// has no receipt, order 2's receipts carry an accepted check, order 3's receipts none.
class ValidaProcedencia : public vorna::test::TempPlant {
protected:
    ValidaProcedencia() : TempPlant({.demo = true, .windows = true, .company = 1}) {}
};

TEST_F(ValidaProcedencia, ADestinationThatRequiresTheCheckNeedsAnAcceptedOne) {
    const QString refused =
        QStringLiteral("Atenção! Não é permitido informar a Procedência UE pois a Ordem de "
                       "Compra 3 possui Recebimento sem Conferência de Assinatura ou com a "
                       "Documentação Recusada.");
    struct Case {
        db::Value destino;
        const char* sigla;
        int ordem;
        bool allowed;
    } cases[] = {
        {db::Value(1), "UE", 3, false},  // receipts without a check
        {db::Value(3), "MI", 3, true},   // the destination asks for nothing
        {db::Value(), "", 3, true},      // no destination
        {db::Value(99), "XX", 3, true},  // an unknown one
        {db::Value(1), "UE", 1, true},   // no receipt yet
        {db::Value(2), "CHN", 2, true},  // an accepted check
        {db::Value(1), "UE", 999, true}, // an order that does not exist has no receipt
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.ordem) + " " + c.sigla);
        const QString message =
            vorna::ValidaProcedenciaAssinatura(c.destino, QString::fromLatin1(c.sigla), db::Value(c.ordem));
        EXPECT_EQ(message.isEmpty(), c.allowed) << message.toStdString();
        if (c.ordem == 3 && !c.allowed) {
            EXPECT_EQ(message, refused);
        }
    }

    // One receipt of order 3 with an accepted check is enough; a refused one is not.
    exec(QStringLiteral(
        "INSERT INTO \"vorna_pec.recebimento_gado_assinatura\"(id_recebimento_gado_assinatura, "
        "id_pecuarista_assinatura, id_ordem_compra_gado, data_conferencia, documentacao_aceita) "
        "VALUES (700, 3, 3, 46000, 0)"));
    exec(QStringLiteral(
        "UPDATE \"vorna_pec.recebimento_gado\" SET id_recebimento_gado_assinatura = 700 WHERE "
        "id_recebimento_gado = (SELECT MIN(id_recebimento_gado) FROM \"vorna_pec.recebimento_gado\" "
        "WHERE id_ordem_compra_gado = 3)"));
    EXPECT_EQ(vorna::ValidaProcedenciaAssinatura(db::Value(1), QStringLiteral("UE"), db::Value(3)), refused);
    exec(QStringLiteral("UPDATE \"vorna_pec.recebimento_gado_assinatura\" SET documentacao_aceita = 1 WHERE "
                        "id_recebimento_gado_assinatura = 700"));
    EXPECT_TRUE(
        vorna::ValidaProcedenciaAssinatura(db::Value(1), QStringLiteral("UE"), db::Value(3)).isEmpty());
    // Order 2's accepted check turned into a refusal: its destination may no longer be given.
    exec(QStringLiteral("UPDATE \"vorna_pec.recebimento_gado_assinatura\" SET documentacao_aceita = 0 WHERE "
                        "id_ordem_compra_gado = 2"));
    EXPECT_FALSE(
        vorna::ValidaProcedenciaAssinatura(db::Value(2), QStringLiteral("CHN"), db::Value(2)).isEmpty());
}

} // namespace
