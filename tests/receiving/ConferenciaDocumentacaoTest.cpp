// The documentation check (TF_RecebimentoConferenciaDocumentacao) on the demo plant, driven as
// the user drives it: the window and the supervisor's login are answered by scripts that type
// and click; the window does the rest.
//
// Demo plant: destinations UE (1: check required, automatic move on refusal), CHN (2: check
// required, no move) and MI (3: no check, below both). Order 4 (UE, no receipt yet) and order 3
// (MI, received, with a slaughter lot) have producers with a card in force; order 8 (UE) has a
// producer whose only card is expired; order 2 (MI) needs no check.
#include "receiving/TF_LoginOrdemCompra.h"
#include "receiving/TF_RecebimentoConferenciaDocumentacao.h"
#include "support/TempPlant.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

namespace receiving::test {

using vorna::test::ScriptedDialogs;
using W = TF_RecebimentoConferenciaDocumentacao;
using Modal = vorna::Dialogs::ModalResult;

// Fixture for the check: a test queues what the user will do in the modal windows, conferir() runs
// the check of one order, and the outcome is read from the window's public fields, the recorded
// messages and the tables. Scripts are answered in the order they were queued, so the check
// window's comes before the logins it leads to. A test may call conferir() several times; the
// plant's data then carries over from one call to the next.
class ConferenciaDocumentacaoTest : public vorna::test::TempPlant {
protected:
    ConferenciaDocumentacaoTest() : TempPlant({.demo = true, .windows = true, .company = 1}) {}

    // The scripts send keys and mouse clicks and ask for focus and visibility, which need windows
    // that are really shown.
    void SetUp() override {
        TempPlant::SetUp();
        dialogs->setShowWindows(true);
    }

    // Replaces what an editor holds by what the user types (accents included).
    static void type(QLineEdit* editor, const QString& text) {
        // Selecting the text and pressing Backspace empties the editor first, so an empty text
        // just erases what is there. The characters then go in one key at a time, as the editor's
        // mask would see them from a keyboard.
        editor->setFocus();
        editor->selectAll();
        QTest::keyClick(editor, Qt::Key_Backspace);
        for (const QChar c : text) {
            // QTest's key click for a char covers ASCII. The ô of "Antônio" is 244, so it goes as
            // an unknown key that carries its text.
            if (c.unicode() < 128)
                QTest::keyClick(editor, char(c.unicode()));
            else
                QTest::sendKeyEvent(QTest::Click, editor, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }
    // Finds the action by its object name and triggers it directly. The ASSERT leaves just this
    // function when the action is missing: the calling test is marked failed but runs on.
    static void click(QWidget* window, const char* action) {
        auto* a = window->findChild<QAction*>(QString::fromLatin1(action));
        ASSERT_NE(a, nullptr) << action;
        a->trigger();
        QApplication::processEvents();
    }
    // Toggles the refusal box, so a second call takes the refusal back. A reason of 0 or more is
    // an index in the sorted list of reasons; -1 leaves the list untouched. The click lands 5
    // pixels from the left edge at half height, on the box itself and not in the middle of a
    // widget that may be wider than its text.
    static void refuse(W& w, int reason) {
        QTest::mouseClick(w.DBCheckBox_Recusar, Qt::LeftButton, {},
                          QPoint(5, w.DBCheckBox_Recusar->height() / 2));
        if (reason >= 0) {
            // Setting the index from code does not make Qt emit activated, which stands for a
            // choice by the user, so the signal is sent by hand.
            w.DBLookupComboBox_Motivo->setCurrentIndex(reason);
            emit w.DBLookupComboBox_Motivo->activated(reason);
        }
    }
    // The responsible person as the user fills it.
    static void fill(W& w, const QString& nome = QStringLiteral("Antônio Carlos Mendes"),
                     const QString& cpf = QStringLiteral("12345678909")) {
        // The CPF is typed as bare digits and is stored with its mask, as 123.456.789-09. The
        // default is valid: the weighted sum 210 times 10 leaves 10 over 11, which counts as 0,
        // and the next sum, 255 times 10, leaves 9.
        type(w.DBEdit_Nome, nome);
        type(w.DBEdit_CPF, cpf);
    }

    // The supervisor's login, when it is shown: types the password and presses OK.
    void loginWith(const QString& password, const QString& user = QStringLiteral("SUPERVISOR")) {
        // The script runs later, when the login opens inside ConferirAssinatura, so password and
        // user are captured by copy: the arguments are gone by then.
        dialogs->onModal([password, user](QWidget* window) {
            auto* login = qobject_cast<TF_LoginOrdemCompra*>(window);
            EXPECT_NE(login, nullptr);
            // An ASSERT cannot be used in a lambda that returns a value, so the wrong kind of
            // window is reported above and then cancelled here.
            if (!login) return Modal::Cancel;
            type(login->Edit1, user);
            // Typed with plain key clicks and not through type(), so a password given to this
            // helper has to be ASCII.
            for (const QChar c : password)
                QTest::keyClick(login->Edit2, char(c.unicode()));
            QTest::mouseClick(login->B_Ok, Qt::LeftButton);
            // No result is forced here: what the click on OK led to decides, which lets a wrong
            // password be refused by the login itself.
            return Modal::None;
        });
    }

    // Runs the check of an order. With a script, the check window is expected: the script acts
    // on it, and the supervisor's logins that follow get the passwords given, in order.
    std::unique_ptr<W> conferir(qint64 order, std::function<void(W&)> script = {},
                                const QStringList& logins = {}) {
        // The window is created before the script is queued so that the script can tell that it
        // was handed this very window. The caller gets the window back after it has closed, with
        // its public fields still readable.
        auto w = std::make_unique<W>();
        // The record of modals may already hold windows of earlier calls; the count marks where
        // this call's begin.
        const size_t modals = dialogs->modals().size();
        if (script) {
            // Capturing by reference is enough because the script runs during ConferirAssinatura
            // below, while the window and the script argument still exist.
            dialogs->onModal([&](QWidget* window) {
                EXPECT_EQ(window, w.get());
                script(*w);
                return Modal::None;
            });
            for (const QString& password : logins)
                loginWith(password);
        }
        w->ConferirAssinatura(double(order));
        m_shown = false;
        // The login is recorded as a modal too, so the entry is matched by its caption before the
        // check window counts as shown.
        for (size_t i = modals; i < dialogs->modals().size(); ++i)
            m_shown = m_shown || dialogs->modals()[i].caption == w->objectName();
        return w;
    }

    // Counts the stored checks that meet a condition, or the whole table without one. The
    // condition is pasted into the SQL as it stands and uses the VORNA_PEC.TABLE form of the
    // names, unlike exec(), whose native SQL has schema and table in one quoted name.
    qint64 checks(const QString& where = QStringLiteral("1 = 1")) {
        return conn()
            .scalar(QStringLiteral("SELECT COUNT(*) FROM VORNA_PEC.RECEBIMENTO_GADO_ASSINATURA WHERE ") +
                    where)
            .toInt();
    }
    // The texts alone, in the order recorded since the last clear(), for comparing and for the
    // output of a failed expectation.
    QStringList messages() {
        QStringList texts;
        for (const auto& m : dialogs->messages())
            texts << m.text;
        return texts;
    }
    // The fixed order by lot makes two results comparable place by place, before and after a
    // check.
    std::vector<qint64> lotDestinations(qint64 order) {
        std::vector<qint64> d;
        const db::QueryResult r = conn().query(
            QStringLiteral(
                "SELECT ID_DESTINO_ABATE FROM VORNA_PEC.LOTE_ABATE WHERE ID_ORDEM_COMPRA_GADO = :O "
                "ORDER BY ID_LOTE_ABATE"),
            db::Params{{QStringLiteral("O"), db::Value(order)}});
        for (const auto& row : r.rows)
            d.push_back(row[0].toInt());
        return d;
    }

    // Whether the check window opened in the latest conferir(); each call sets it anew.
    bool m_shown = false;
};

// Leave to insert the receipt and an accepted documentation are separate answers: here the first
// is true while the second stays false and no check id exists, because nothing was checked.
TEST_F(ConferenciaDocumentacaoTest, ADestinationWithoutTheCheckLetsTheReceiptGoOnAtOnce) {
    auto w = conferir(2);
    EXPECT_FALSE(m_shown);
    EXPECT_FALSE(w->conferencia_exigida);
    EXPECT_TRUE(w->inserir_recebimento);
    EXPECT_FALSE(w->documentacao_aceita);
    EXPECT_TRUE(w->id_recebimento_gado_assinatura.isNull());
    EXPECT_TRUE(dialogs->messages().empty());
    // An order without a destination asks for nothing either.
    exec(QStringLiteral("UPDATE \"vorna_pec.ordem_compra_gado\" SET id_destino_abate = NULL WHERE "
                        "id_ordem_compra_gado = 4"));
    w = conferir(4);
    EXPECT_FALSE(m_shown);
    EXPECT_TRUE(w->inserir_recebimento);
}

// The message names the producer from his supplier record when there is one and from his entity
// otherwise: first 1008-Ana Cláudia Prado, then, once supplier 77 is inserted, 77-Ana C. Prado ME.
// In both runs the refusal comes before the check window would open.
TEST_F(ConferenciaDocumentacaoTest, AProducerWithoutACardInForceCanReceiveNothing) {
    const qint64 before = checks();
    auto w = conferir(8);
    EXPECT_FALSE(m_shown);
    EXPECT_TRUE(w->conferencia_exigida);
    EXPECT_FALSE(w->inserir_recebimento);
    ASSERT_EQ(dialogs->messages().size(), 1u);
    // The producer is no supplier of the plant: his entity names him.
    EXPECT_EQ(dialogs->messages()[0].text,
              QStringLiteral(
                  "O fornecedor 1008-Ana Cláudia Prado não possui Cartão de Assinatura Vigente! Verifique "
                  "o Cadastro de Entidades - Pecuarista!"));
    EXPECT_EQ(dialogs->messages()[0].icon, vorna::Dialogs::Icon::Warning);
    // As a supplier, by his supplier record.
    exec(QStringLiteral(
        "INSERT INTO \"vorna_mat.fornecedor\"(codigo_fornecedor, id_entidade, razao_social) SELECT "
        "77, id_entidade_proprietario, 'Ana C. Prado ME' FROM \"vorna_pec.ordem_compra_gado\" WHERE "
        "id_ordem_compra_gado = 8"));
    // Messages add up over calls; without clearing, the second run would be counted together with
    // the first.
    dialogs->clear();
    w = conferir(8);
    ASSERT_EQ(dialogs->messages().size(), 1u);
    EXPECT_TRUE(
        dialogs->messages()[0].text.startsWith(QStringLiteral("O fornecedor 77-Ana C. Prado ME não possui")));
    EXPECT_EQ(checks(), before);
}

TEST_F(ConferenciaDocumentacaoTest, AnAcceptedCheckIsStoredAfterTheSupervisorConfirms) {
    // The plant's own clock, read before the check, is what the stored date is compared with
    // further down.
    const double before = conn().serverNow();
    // Filled by the script while the window is open and compared after it has closed.
    QString shownSupplier, shownCard, shownUser, shownOrder;
    auto w = conferir(4,
                      [&](W& w) {
                          shownOrder = w.DBEdit_OrdemCompra->text();
                          shownSupplier = w.DBEdit_Fornecedor->text();
                          shownCard = w.DBEdit_CartaoAssinatura->text();
                          shownUser = w.DBEdit_UsuarioConferencia->text();
                          // A new check starts as accepted: the refusal box is clear, the reasons
                          // are disabled and the name is the first thing to fill.
                          EXPECT_FALSE(w.DBCheckBox_Recusar->isChecked());
                          EXPECT_FALSE(w.DBLookupComboBox_Motivo->isEnabled());
                          EXPECT_EQ(QApplication::focusWidget(), w.DBEdit_Nome);
                          fill(w);
                          click(&w, "SpeedButton1");
                      },
                      {QStringLiteral("teste-supervisor")});
    EXPECT_TRUE(m_shown);
    EXPECT_EQ(shownOrder, QStringLiteral("4"));
    EXPECT_TRUE(shownSupplier.contains(u'-')) << shownSupplier.toStdString();
    EXPECT_EQ(shownCard, QStringLiteral("cartao-assinatura-4-vigente.svg"));
    EXPECT_EQ(shownUser, QStringLiteral("VORNA"));
    EXPECT_TRUE(dialogs->messages().empty()) << messages().join(u'|').toStdString();
    EXPECT_TRUE(w->conferencia_exigida);
    EXPECT_TRUE(w->documentacao_aceita);
    EXPECT_FALSE(w->conferencia_cancelada);
    EXPECT_TRUE(w->inserir_recebimento);
    ASSERT_FALSE(w->id_recebimento_gado_assinatura.isNull());

    const db::QueryResult r = conn().query(
        QStringLiteral("SELECT * FROM VORNA_PEC.RECEBIMENTO_GADO_ASSINATURA WHERE ID_ORDEM_COMPRA_GADO = 4"));
    ASSERT_EQ(r.rows.size(), 1u);
    EXPECT_EQ(r.value(0, QStringLiteral("ID_RECEBIMENTO_GADO_ASSINATURA")).toInt(),
              w->id_recebimento_gado_assinatura.toInt());
    EXPECT_EQ(r.value(0, QStringLiteral("RESPONSAVEL_PROPRIEDADE_NOME")).toString(),
              QStringLiteral("Antônio Carlos Mendes"));
    EXPECT_EQ(r.value(0, QStringLiteral("RESPONSAVEL_PROPRIEDADE_CPF")).toString(),
              QStringLiteral("123.456.789-09"));
    // The module's own user checked it, not the supervisor who confirmed.
    EXPECT_EQ(r.value(0, QStringLiteral("USUARIO_CONFERENCIA")).toString(), QStringLiteral("VORNA"));
    EXPECT_EQ(r.value(0, QStringLiteral("DOCUMENTACAO_ACEITA")).toInt(), 1);
    EXPECT_TRUE(r.value(0, QStringLiteral("ID_MOTIVO_RECUSA_DOCUMENTACAO")).isNull());
    // Dates are day numbers, so 1/1440 allows one minute between the reading at the start and the
    // storing.
    EXPECT_NEAR(r.value(0, QStringLiteral("DATA_CONFERENCIA")).toDayNumber(), before, 1.0 / 1440);
    // The card in force is the one whose DATA_VIGENCIA is null; the stored check has to point to
    // that card of producer 4.
    EXPECT_EQ(
        r.value(0, QStringLiteral("ID_PECUARISTA_ASSINATURA")).toInt(),
        conn()
            .scalar(QStringLiteral("SELECT ID_PECUARISTA_ASSINATURA FROM VORNA_PEC.PECUARISTA_ASSINATURA "
                                   "WHERE ID_PECUARISTA = 4 AND DATA_VIGENCIA IS NULL"))
            .toInt());
}

// The steps act on one open window and build on each other: the name given in the third stays for
// the fourth, and so on. Their order is therefore the order of the window's checks: name, CPF
// present, CPF valid, reason of the refusal.
TEST_F(ConferenciaDocumentacaoTest, IncompleteChecksAreRefusedInOrderAndNothingIsStored) {
    const qint64 before = checks();
    struct Step {
        std::function<void(W&)> act;
        QString message;
        vorna::Dialogs::Icon icon;
        const char* focus;
    };
    const auto warning = vorna::Dialogs::Icon::Warning;
    const std::vector<Step> steps = {
        {[](W&) {}, QStringLiteral("Informe o Nome do Responsável Legal!"), warning, "DBEdit_Nome"},
        {[](W& w) { type(w.DBEdit_Nome, QStringLiteral("   ")); },
         QStringLiteral("Informe o Nome do Responsável Legal!"), warning, "DBEdit_Nome"},
        {[](W& w) { type(w.DBEdit_Nome, QStringLiteral("Maria das Dores")); },
         QStringLiteral("Informe o CPF do Responsável Legal!"), warning, "DBEdit_CPF"},
        // Typed and erased: the mask's dots and dash are no CPF.
        {[](W& w) {
             // Typing and then erasing leaves the mask behind, which is a different state from an
             // editor that was not touched.
             type(w.DBEdit_CPF, QStringLiteral("123"));
             type(w.DBEdit_CPF, QString());
         },
         QStringLiteral("Informe o CPF do Responsável Legal!"), warning, "DBEdit_CPF"},
        {[](W& w) { type(w.DBEdit_CPF, QStringLiteral("12345678900")); }, QStringLiteral("CPF inválido !"),
         vorna::Dialogs::Icon::Error, "DBEdit_CPF"},
        {[](W& w) { type(w.DBEdit_CPF, QStringLiteral("1234567890")); }, QStringLiteral("CPF inválido !"),
         vorna::Dialogs::Icon::Error, "DBEdit_CPF"},
        {[](W& w) {
             // One repeated digit passes the CPF check, so this step gets past it and reaches the
             // missing reason.
             type(w.DBEdit_CPF, QStringLiteral("11111111111"));
             refuse(w, -1);
         },
         QStringLiteral("Informe o motivo da recusa!"), warning, "DBLookupComboBox_Motivo"},
    };
    bool loginShown = false;
    auto w = conferir(4, [&](W& w) {
        for (const Step& s : steps) {
            // Clearing before the step leaves exactly its own message to count. It also drops the
            // record of the check window itself, so a modal found below can only be the login.
            dialogs->clear();
            s.act(w);
            click(&w, "SpeedButton1");
            ASSERT_EQ(dialogs->messages().size(), 1u) << s.message.toStdString();
            EXPECT_EQ(dialogs->messages()[0].text, s.message);
            EXPECT_EQ(dialogs->messages()[0].icon, s.icon);
            EXPECT_EQ(QApplication::focusWidget()->objectName(), QString::fromLatin1(s.focus));
            EXPECT_TRUE(w.isVisible());
            // Gathered within the step, since the next one clears the record.
            for (const auto& shown : dialogs->shown())
                loginShown = loginShown || shown.kind == ScriptedDialogs::Shown::Kind::Modal;
        }
        // The user gives up: the close box.
    });
    EXPECT_FALSE(loginShown);
    EXPECT_EQ(checks(), before);
    EXPECT_FALSE(w->inserir_recebimento);
    // Giving up by the close box is not reported as a cancellation; the cancel button is what sets
    // this field.
    EXPECT_FALSE(w->conferencia_cancelada);
    EXPECT_TRUE(w->id_recebimento_gado_assinatura.isNull());
}

// The box is the reverse of the stored field: ticked gives DOCUMENTACAO_ACEITA 0, cleared gives 1.
// The list of reasons is enabled just while the box is ticked.
TEST_F(ConferenciaDocumentacaoTest, RefusalPanelFollowsTheBox) {
    auto w = conferir(4, [](W& w) {
        EXPECT_FALSE(w.DBLookupComboBox_Motivo->isEnabled());
        refuse(w, -1);
        EXPECT_TRUE(w.DBCheckBox_Recusar->isChecked());
        EXPECT_TRUE(w.DBLookupComboBox_Motivo->isEnabled());
        EXPECT_EQ(w.Q_RECEBIMENTO_GADO_ASSINATURA->value(QStringLiteral("DOCUMENTACAO_ACEITA")).toInt(), 0);
        EXPECT_EQ(w.DBLookupComboBox_Motivo->count(), 3);
        // Ordered by the reason's text.
        EXPECT_EQ(w.DBLookupComboBox_Motivo->itemText(0), QStringLiteral("Cartão de assinatura divergente"));
        EXPECT_EQ(w.DBLookupComboBox_Motivo->itemText(2), QStringLiteral("Responsável sem procuração"));
        refuse(w, -1);
        EXPECT_FALSE(w.DBLookupComboBox_Motivo->isEnabled());
        EXPECT_EQ(w.Q_RECEBIMENTO_GADO_ASSINATURA->value(QStringLiteral("DOCUMENTACAO_ACEITA")).toInt(), 1);
    });
    EXPECT_TRUE(m_shown);
}

// The cases share one plant and their changes add up, so their order matters: the second relies on
// order 3 having been given destination 1 by the first, and destination 3 stays inactive from the
// second on. The lots are put back to 1 before each case.
TEST_F(ConferenciaDocumentacaoTest, ARefusalMovesTheLotsWhereTheDestinationAllowsIt) {
    struct Case {
        const char* name;
        qint64 order;
        const char* prepare; // native SQL run first
        bool moved;
    } cases[] = {
        {"UE with MI below", 3,
         "UPDATE \"vorna_pec.ordem_compra_gado\" SET id_destino_abate = 1 WHERE id_ordem_compra_gado = 3",
         true},
        {"UE, nothing below", 3,
         "UPDATE \"vorna_pec.destino_abate\" SET ativo = 0 WHERE id_destino_abate = 3", false},
        {"CHN, no automatic move", 3,
         "UPDATE \"vorna_pec.ordem_compra_gado\" SET id_destino_abate = 2 WHERE id_ordem_compra_gado = 3",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.prepare) exec(QString::fromLatin1(c.prepare));
        exec(QStringLiteral(
                 "UPDATE \"vorna_pec.lote_abate\" SET id_destino_abate = 1 WHERE id_ordem_compra_gado = %1")
                 .arg(c.order));
        const std::vector<qint64> lots = lotDestinations(c.order);
        // With no lots, both sides of the later comparison would be empty and would agree whatever
        // the window did.
        ASSERT_FALSE(lots.empty());
        dialogs->clear();
        auto w = conferir(c.order,
                          [](W& w) {
                              fill(w);
                              refuse(w, 1);
                              click(&w, "SpeedButton1");
                          },
                          {QStringLiteral("teste-supervisor")});
        EXPECT_TRUE(dialogs->messages().empty()) << messages().join(u'|').toStdString();
        // After a move the window's field says true although the refusal is stored as 0: with the
        // lots at a destination that needs no check, the receipt may go on. Without a move both
        // fields stay false.
        EXPECT_EQ(w->documentacao_aceita, c.moved);
        EXPECT_EQ(w->inserir_recebimento, c.moved);
        // Expected after a move is destination 3 once per lot, for two lots {3, 3}; otherwise the
        // list taken before the check.
        EXPECT_EQ(lotDestinations(c.order), c.moved ? std::vector<qint64>(lots.size(), 3) : lots);
        // The refusal is stored either way, with its reason.
        const db::QueryResult r = conn().query(
            QStringLiteral(
                "SELECT DOCUMENTACAO_ACEITA, ID_MOTIVO_RECUSA_DOCUMENTACAO FROM "
                "VORNA_PEC.RECEBIMENTO_GADO_ASSINATURA WHERE ID_RECEBIMENTO_GADO_ASSINATURA = :ID"),
            db::Params{{QStringLiteral("ID"), w->id_recebimento_gado_assinatura}});
        ASSERT_EQ(r.rows.size(), 1u);
        EXPECT_EQ(r.rows[0][0].toInt(), 0);
        EXPECT_EQ(r.rows[0][1].toInt(), 3); // the second of the list: "GTA com rasura"
    }
}

// Three ways to end without a stored check: the cancel button, the close box and a refused login.
// The first alone sets conferencia_cancelada, and it also leaves no pending change in the data
// set.
TEST_F(ConferenciaDocumentacaoTest, CancelOrCloseStoreNothingAndAllowNoReceipt) {
    const qint64 before = checks();
    auto w = conferir(4, [](W& w) {
        fill(w);
        click(&w, "SpeedButton2");
        EXPECT_FALSE(w.isVisible());
    });
    EXPECT_TRUE(w->conferencia_cancelada);
    EXPECT_FALSE(w->inserir_recebimento);
    EXPECT_TRUE(w->id_recebimento_gado_assinatura.isNull());
    EXPECT_FALSE(w->Q_RECEBIMENTO_GADO_ASSINATURA->updatesPending());

    // The close box, after filling everything.
    w = conferir(4, [](W& w) { fill(w); });
    EXPECT_FALSE(w->conferencia_cancelada);
    EXPECT_FALSE(w->inserir_recebimento);

    // A failed confirmation: the login says no; the window stays until closed.
    w = conferir(4,
                 [this](W& w) {
                     fill(w);
                     click(&w, "SpeedButton1");
                     // A refused login ends the confirmation, not the check: the window stays open
                     // with its data until the script returns and it is closed.
                     EXPECT_TRUE(w.isVisible());
                     EXPECT_EQ(messages(), QStringList{QStringLiteral("Senha e usuário não combinam !")});
                 },
                 {QStringLiteral("senha-errada")});
    EXPECT_FALSE(w->inserir_recebimento);
    EXPECT_TRUE(w->id_recebimento_gado_assinatura.isNull());
    EXPECT_EQ(checks(), before);
}

// Older checks of the same order are removed when a new one is stored, except those a receipt
// refers to. Here 501 stays, 502 goes and the new one is added.
TEST_F(ConferenciaDocumentacaoTest, ANewCheckRemovesTheOlderOnesNoReceiptUses) {
    // Order 3: check 501 is used by a receipt, 502 is not.
    exec(QStringLiteral(
        "INSERT INTO \"vorna_pec.recebimento_gado_assinatura\"(id_recebimento_gado_assinatura, "
        "id_pecuarista_assinatura, id_ordem_compra_gado, data_conferencia, documentacao_aceita) "
        "VALUES (501, 3, 3, 46000, 1), (502, 3, 3, 46001, 0)"));
    exec(
        QStringLiteral("UPDATE \"vorna_pec.recebimento_gado\" SET id_recebimento_gado_assinatura = 501 WHERE "
                       "id_ordem_compra_gado = 3"));
    exec(QStringLiteral("UPDATE \"vorna_pec.ordem_compra_gado\" SET id_destino_abate = 1 WHERE "
                        "id_ordem_compra_gado = 3"));
    // Counted beforehand to show that the removal keeps to order 3.
    const qint64 others = checks(QStringLiteral("ID_ORDEM_COMPRA_GADO <> 3"));
    auto w = conferir(3,
                      [](W& w) {
                          fill(w);
                          click(&w, "SpeedButton1");
                      },
                      {QStringLiteral("teste-supervisor")});
    ASSERT_TRUE(w->inserir_recebimento);
    EXPECT_EQ(checks(QStringLiteral("ID_ORDEM_COMPRA_GADO = 3 AND ID_RECEBIMENTO_GADO_ASSINATURA = 501")), 1);
    EXPECT_EQ(checks(QStringLiteral("ID_ORDEM_COMPRA_GADO = 3 AND ID_RECEBIMENTO_GADO_ASSINATURA = 502")), 0);
    // Two rows: 501 and the new check.
    EXPECT_EQ(checks(QStringLiteral("ID_ORDEM_COMPRA_GADO = 3")), 2);
    EXPECT_EQ(checks(QStringLiteral("ID_ORDEM_COMPRA_GADO <> 3")), others);
}

// The storing of a refused check on order 3 (its lots go to MI first), with older checks
// present, failing at each of its statements in turn: the older checks stay, no new check is
// there, the lots stay moved, the public fields say nothing was stored, and the check stays in
// the window for another try, which then goes through.
TEST_F(ConferenciaDocumentacaoTest, AFailingStatementWhileStoringLeavesTheOlderChecksAndKeepsTheCheck) {
    // The two older checks play different parts: 501 is in use and has to stay, while 502 gives
    // the DELETE a row to remove. An SQLite trigger fires per row, so without 502 the DELETE round
    // would meet no failure.
    exec(QStringLiteral(
        "INSERT INTO \"vorna_pec.recebimento_gado_assinatura\"(id_recebimento_gado_assinatura, "
        "id_pecuarista_assinatura, id_ordem_compra_gado, data_conferencia, documentacao_aceita) "
        "VALUES (501, 3, 3, 46000, 1), (502, 3, 3, 46001, 0)"));
    exec(
        QStringLiteral("UPDATE \"vorna_pec.recebimento_gado\" SET id_recebimento_gado_assinatura = 501 WHERE "
                       "id_ordem_compra_gado = 3"));
    exec(QStringLiteral(
        "UPDATE \"vorna_pec.lote_abate\" SET id_destino_abate = 1 WHERE id_ordem_compra_gado = 3"));
    exec(QStringLiteral("UPDATE \"vorna_pec.ordem_compra_gado\" SET id_destino_abate = 1 WHERE "
                        "id_ordem_compra_gado = 3"));
    // The lots' expected state, built from their number alone: destination 3 for each.
    const std::vector<qint64> moved(lotDestinations(3).size(), 3);
    const QStringList statements = {QStringLiteral("DELETE"), QStringLiteral("INSERT")};
    for (const QString& failing : statements) {
        SCOPED_TRACE(failing.toStdString());
        // RAISE(ABORT) undoes the failing statement and leaves earlier ones of the same
        // transaction in place. Whichever of the two statements runs second, the work of the first
        // is undone only if the window rolls it back.
        exec(
            QStringLiteral("CREATE TEMP TRIGGER falha BEFORE %1 ON \"vorna_pec.recebimento_gado_assinatura\" "
                           "BEGIN SELECT RAISE(ABORT, 'falha simulada'); END")
                .arg(failing));
        dialogs->clear();
        // A failed ASSERT leaves the script early without stopping the test; this flag shows that
        // the script got as far as the second try.
        bool retried = false;
        auto w = conferir(
            3,
            [&](W& w) {
                fill(w);
                refuse(w, 0);
                click(&w, "SpeedButton1");
                // The failure reached the user; the window and the check are still there.
                ASSERT_EQ(dialogs->messages().size(), 1u);
                EXPECT_TRUE(dialogs->messages()[0].text.contains(QStringLiteral("falha simulada")));
                EXPECT_TRUE(w.isVisible());
                EXPECT_TRUE(w.id_recebimento_gado_assinatura.isNull());
                EXPECT_FALSE(w.documentacao_aceita);
                const db::DataSet& q = *w.Q_RECEBIMENTO_GADO_ASSINATURA;
                // The record is still being edited, so what the user typed can be confirmed again
                // without filling it in anew.
                EXPECT_TRUE(q.state() == db::DataSet::State::Edit || q.state() == db::DataSet::State::Insert);
                EXPECT_EQ(q.value(QStringLiteral("RESPONSAVEL_PROPRIEDADE_NOME")).toString(),
                          QStringLiteral("Antônio Carlos Mendes"));
                EXPECT_EQ(q.value(QStringLiteral("DOCUMENTACAO_ACEITA")).toInt(), 0);
                // Two rows in total and both of them the old ones: together the two counts rule
                // out a new check and a lost one.
                EXPECT_EQ(checks(QStringLiteral("ID_ORDEM_COMPRA_GADO = 3")), 2);
                EXPECT_EQ(checks(QStringLiteral("ID_RECEBIMENTO_GADO_ASSINATURA IN (501, 502)")), 2);
                EXPECT_EQ(lotDestinations(3), moved);
                // The cause put right, the same check is confirmed again.
                exec(QStringLiteral("DROP TRIGGER falha"));
                click(&w, "SpeedButton1");
                retried = true;
            },
            {QStringLiteral("teste-supervisor"), QStringLiteral("teste-supervisor")});
        EXPECT_TRUE(retried);
        EXPECT_TRUE(w->inserir_recebimento);
        // True although the stored check is a refusal, because the lots were moved; during the
        // failure it was still false.
        EXPECT_TRUE(w->documentacao_aceita);
        EXPECT_EQ(checks(QStringLiteral("ID_ORDEM_COMPRA_GADO = 3")), 2);
        EXPECT_EQ(checks(QStringLiteral("ID_RECEBIMENTO_GADO_ASSINATURA = 502")), 0);
        EXPECT_EQ(checks(QStringLiteral("ID_RECEBIMENTO_GADO_ASSINATURA = 501")), 1);
        EXPECT_EQ(checks(QStringLiteral(
                      "DOCUMENTACAO_ACEITA = 0 AND RESPONSAVEL_PROPRIEDADE_NOME = 'Antônio Carlos Mendes'")),
                  1);
        // Still the message of the first try: the second one raised none.
        EXPECT_EQ(dialogs->messages().size(), 1u);
        // Back to the start for the next statement.
        exec(QStringLiteral(
            "DELETE FROM \"vorna_pec.recebimento_gado_assinatura\" WHERE id_ordem_compra_gado = 3 AND "
            "id_recebimento_gado_assinatura <> 501"));
        // 502 was removed by the successful retry and has to be there again for the next round.
        exec(QStringLiteral(
            "INSERT INTO \"vorna_pec.recebimento_gado_assinatura\"(id_recebimento_gado_assinatura, "
            "id_pecuarista_assinatura, id_ordem_compra_gado, data_conferencia, documentacao_aceita) "
            "VALUES (502, 3, 3, 46001, 0)"));
    }
}

// The names show the rule: both kinds of slash count as separators and the last part is kept,
// characters such as : ? * become underscores, leading dots go, and a name with nothing left falls
// back to cartao-assinatura. For example C:\Cartoes\joão:da?silva*.png gives joão_da_silva_.png.
TEST_F(ConferenciaDocumentacaoTest, TheCardIsWrittenUnderASafeNameAndOpened) {
    struct Case {
        const char* stored;
        const char* file;
    } cases[] = {
        {"cartao.svg", "cartao.svg"},
        {"..\\..\\Windows\\cartao.svg", "cartao.svg"},
        {"../../../etc/cartao.svg", "cartao.svg"},
        {"C:\\Cartoes\\joão:da?silva*.png", "joão_da_silva_.png"},
        {"..", "cartao-assinatura"},
        {".oculto", "oculto"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(W::nomeArquivoSeguro(QString::fromUtf8(c.stored)), QString::fromUtf8(c.file)) << c.stored;

    // The folder ends in a slash, so a file name can be appended to it as it is.
    const QString pasta = W::pastaCartaoAssinatura();
    EXPECT_TRUE(pasta.endsWith(QStringLiteral("/QUORVANE/"))) << pasta.toStdString();
    EXPECT_TRUE(pasta.startsWith(QDir::tempPath()));

    // A name from the database that tries to leave the folder lands inside it.
    const QByteArray picture("<svg xmlns=\"http://www.w3.org/2000/svg\"/>");
    // The process id keeps test runs that share the temporary folder from touching each other's
    // file.
    exec(QStringLiteral("UPDATE \"vorna_pec.pecuarista_assinatura\" SET cartao_assinatura_nome = "
                        "'../../fora-da-pasta-%1.svg' WHERE id_pecuarista = 4 AND data_vigencia IS NULL")
             .arg(QCoreApplication::applicationPid()));
    const QString expected =
        pasta + QStringLiteral("fora-da-pasta-%1.svg").arg(QCoreApplication::applicationPid());
    // A file left by an earlier run would make the test pass without the card being written.
    QFile::remove(expected);
    auto w = conferir(4, [](W& w) { click(&w, "SpeedButton3"); });
    std::vector<ScriptedDialogs::Shown> opened;
    // The check window is in the same record, so the entries are filtered by kind before they are
    // counted.
    for (const auto& s : dialogs->shown())
        if (s.kind == ScriptedDialogs::Shown::Kind::OpenFile) opened.push_back(s);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].text, expected);
    QFile f(expected);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().startsWith("<?xml"));
    // Closed before it is removed, since Windows does not delete a file that is open.
    f.close();
    QFile::remove(expected);

    // No card attached: said, and nothing opened.
    exec(QStringLiteral("UPDATE \"vorna_pec.pecuarista_assinatura\" SET cartao_assinatura_nome = NULL WHERE "
                        "id_pecuarista = 4 AND data_vigencia IS NULL"));
    // Also forgets the file opened above, which the last loop would otherwise find.
    dialogs->clear();
    w = conferir(4, [](W& w) { click(&w, "SpeedButton3"); });
    ASSERT_EQ(dialogs->messages().size(), 1u);
    EXPECT_EQ(dialogs->messages()[0].text, QStringLiteral("Cartão de Assinatura não anexado! Verifique."));
    EXPECT_EQ(dialogs->messages()[0].icon, vorna::Dialogs::Icon::Information);
    for (const auto& s : dialogs->shown())
        EXPECT_NE(s.kind, ScriptedDialogs::Shown::Kind::OpenFile);
}

} // namespace receiving::test
