// Closing and reopening an order's receipts from the receiving detail, with the outside ERP,
// the maker's integration service and the receipt webhook on loopback services: who is told
// what and in which order, what each failure takes back, and what the integration log keeps.
#include "../schedule/FailingStatement.h"
#include "ClosingServices.h"
#include "DetalhePlant.h"
#include "integrations/DataSetJson.h"
#include "integrations/HttpClient.h"
#include "integrations/LogReplay.h"
#include "receiving/ReceivingChildWindows.h"
#include "receiving/RegisterWindows.h"
#include "receiving/TF_RecebimentoGadoFechamento.h"

#include <QProcess>

namespace receiving::test {

using integrations::Json;

namespace {

// The webhook error text ends in a carriage return and the cause follows it directly. The tests
// compare the whole string for equality, so that character is part of what the window must show.
const QString kWebhookErro = QStringLiteral("Erro ao comunicar com o WebHooks ") + u'\r';

} // namespace

// Fixture for the closing button. Each test starts with a fresh list window whose registry points
// at loopback services, presses the button through press(), then compares three records: the
// receipts and order in the database, the requests the services received, and the rows of the
// integration log.
class FechamentoTest : public DetalhePlant {
protected:
    // Order 2 of the demo: line 1 (integrates with the maker's service, id 5002), two open
    // receipts, one producer invoice.
    static constexpr qint64 kOrdem = 2;

    // A fatal assertion in the base set-up only returns from that function, so the result is
    // checked before the connection is used here. The services must exist before pointAt(), which
    // writes their address into the registry and builds the windows from it.
    void SetUp() override {
        DetalhePlant::SetUp();
        if (HasFatalFailure()) return;
        // The module registers its windows at start-up; the closing is one of them.
        registerWindows();
        // Without the real closing window registered, a press would not run the closing, and the
        // results below would prove nothing about it.
        ASSERT_FALSE(isStandInChildWindow(child::kFechamento));
        services = std::make_unique<ClosingServices>();
        pointAt(*services);
    }

    // The windows go first, while the services they point at and the base's plant still exist; the
    // base is torn down last.
    void TearDown() override {
        list.reset();
        services.reset();
        DetalhePlant::TearDown();
    }

    // The registry moved to `s`; the list and its detail made again, as the detail's maker's
    // client reads its address when it is created.
    void pointAt(ClosingServices& s, bool https = false) {
        // The registry is written before the windows are built. In the other order the new detail
        // would keep the previous address.
        s.pointRegistryAt(conn(), https);
        recreateList();
    }
    // The old list is destroyed before the new one is created, so the two never exist together.
    // Pending events run and the dialogs are cleared, so messages raised while the list opens are
    // not counted by a test. Take the detail again with open() after this call.
    void recreateList() {
        list.reset();
        list = std::make_unique<TF_RecebimentoGado>();
        list->show();
        QApplication::processEvents();
        dialogs->clear();
    }

    // The outside ERP configured, its procedure recording (or refusing) what it is told.
    void configureErp(bool refuse = false) {
        // The resource row names the stored procedure, and that is how the ERP is reached here;
        // the address on port 1 receives nothing. The row spells the procedure in upper case and
        // the handler is registered in lower case, so the lookup has to ignore case.
        server::integrationWriter(conn()).executeNative(QStringLiteral(
            "INSERT INTO \"vorna_mat.integracao_api\"(id_integracao_api, nome, url) VALUES (9, 'PROTHEUS', "
            "'http://127.0.0.1:1');"
            "INSERT INTO \"vorna_mat.integracao_recurso\"(id_integracao_recurso, id_integracao_api, "
            "nome_recurso, "
            "stored_procedure) VALUES (90, 9, 'RECEBIMENTOANIMAIS', 'VORNA_MAT.PKG_ERP_FILA.ENFILEIRA');"));
        conn().registerProcedure(QStringLiteral("vorna_mat.pkg_erp_fila.enfileira"),
                                 [this, refuse](db::Connection&, db::CallArgs& a) {
                                     // Each entry is "first argument:second argument@requests so
                                     // far". ":I@0" therefore means the ERP was told before any
                                     // HTTP request went out. The entry is stored before the
                                     // refusal is thrown, so a refused notification is recorded
                                     // too.
                                     erp.push_back(a.at(0).toString() + u':' + a.at(1).toString() + u'@' +
                                                   QString::number(services->requests().size()));
                                     if (refuse) throw db::DatabaseError(QStringLiteral("ERP fora do ar"));
                                 });
    }

    // Yes (or No) to the confirmation, then the button as the user presses it.
    TF_RecebimentoGadoDetalhe& press(bool yes = true) {
        // The dialogs are cleared first, so messages() afterwards holds this press alone, with the
        // confirmation at index 0. The answer has to be queued before the trigger, because the
        // confirmation is asked while the button's action runs. The detail must already be open.
        TF_RecebimentoGadoDetalhe& d = detail();
        dialogs->clear();
        dialogs->answer(yes ? ScriptedDialogs::Yes : ScriptedDialogs::No);
        d.B_FecharRecebimento->trigger();
        QApplication::processEvents();
        return d;
    }

    // Compared with receipts(): equal means the whole order is closed and 0 means it is open. With
    // the two receipts of order 2, a result of 1 would be a half-written closing.
    qint64 closedReceipts(qint64 ordem = kOrdem) {
        return count(QStringLiteral("VORNA_PEC.RECEBIMENTO_GADO"),
                     QStringLiteral("ID_ORDEM_COMPRA_GADO = %1 AND DATA_FECHAMENTO IS NOT NULL").arg(ordem));
    }
    qint64 receipts(qint64 ordem = kOrdem) {
        return count(QStringLiteral("VORNA_PEC.RECEBIMENTO_GADO"),
                     QStringLiteral("ID_ORDEM_COMPRA_GADO = %1").arg(ordem));
    }
    // The tests expect 'RE' after a closing and 'AP' after a reopening. Order 2 also starts at
    // 'RE', so this value alone does not tell a closed order from one that was never closed.
    QString situacao(qint64 ordem = kOrdem) {
        return scalar(QStringLiteral(
                          "SELECT SITUACAO FROM VORNA_PEC.ORDEM_COMPRA_GADO WHERE ID_ORDEM_COMPRA_GADO = %1")
                          .arg(ordem))
            .toString();
    }
    // Closes the receipts behind the window's back: no ERP call, no request, no log row, and the
    // order's SITUACAO stays as it was. 2415018.5 is the Julian day of 1899-12-30 at midnight, so
    // the column gets the days since that date with the time as a fraction.
    void closeDirectly(qint64 ordem = kOrdem) {
        exec(QStringLiteral("UPDATE \"vorna_pec.recebimento_gado\" SET data_fechamento = julianday('now') - "
                            "2415018.5, usuario_fechamento = 'VORNA' WHERE id_ordem_compra_gado = %1")
                 .arg(ordem));
    }

    // One log row joined with the name of its resource. pendente is true only when
    // resolve_integracao is 1; the wording of situacao does not decide it.
    struct Log {
        QString recurso;
        QString identificador;
        QString situacao;
        bool pendente = false;
        QString mensagem;
    };
    // The log rows of the order's receipt, oldest first.
    std::vector<Log> log(qint64 ordem = kOrdem) {
        // The order's key may sit in chave_caracter or in chave, so the query takes the first that
        // is not null. Ascending log ids give the order of writing, which lets tests address rows
        // by index and take back() as the newest.
        std::vector<Log> rows;
        db::Statement s = server::integrationWriter(conn()).prepareNative(
            QStringLiteral(
                "SELECT r.nome_recurso, l.identificador, l.situacao, l.resolve_integracao, "
                "l.mensagem_retorno FROM \"vorna_mat.integracao_log\" l JOIN "
                "\"vorna_mat.integracao_recurso\" r ON r.id_integracao_recurso = l.id_integracao_recurso "
                "WHERE coalesce(l.chave_caracter, l.chave) = '%1' ORDER BY l.id_integracao_log")
                .arg(ordem));
        while (s.next())
            rows.push_back({s.value(0).toString(), s.value(1).toString(), s.value(2).toString(),
                            s.value(3).toInt() == 1, s.value(4).toString()});
        return rows;
    }
    // Counts this order's waiting calls only. integrations::listarLog(conn(), true), used further
    // down, lists the waiting calls of other orders as well.
    int pendingRows(qint64 ordem = kOrdem) {
        int n = 0;
        for (const Log& l : log(ordem))
            n += l.pendente ? 1 : 0;
        return n;
    }
    // Searches from the newest message backwards for one with the error icon, and looks at the
    // modal windows only if there is none. An error message therefore wins over a modal even if
    // the modal came later. A null QString means no error was shown, which the successful webhook
    // cases rely on.
    QString lastError() {
        for (auto it = dialogs->messages().rbegin(); it != dialogs->messages().rend(); ++it)
            if (it->icon == vorna::Dialogs::Icon::Error) return it->text;
        // The module's error window shows the text in its memo.
        for (auto it = dialogs->modals().rbegin(); it != dialogs->modals().rend(); ++it)
            if (!it->detail.isEmpty()) return it->detail;
        return {};
    }

    // Must be set before a press in a test that called configureErp(), because the ERP handler
    // reads its request count.
    std::unique_ptr<ClosingServices> services;
    // What the ERP procedure was told, oldest first, in the form built in configureErp().
    std::vector<QString> erp;
};

TEST_F(FechamentoTest, ClosingAndReopeningTellTheErpTheMakersServiceAndTheWebhookInThatOrder) {
    configureErp();
    TF_RecebimentoGadoDetalhe& d = open(kOrdem);
    // The ERP is told once per order, under the lowest receipt id, although the order has two
    // receipts. Both the closing and the reopening must name this same id.
    const QString principal = QString::number(
        scalar(QStringLiteral("SELECT MIN(ID_RECEBIMENTO_GADO) FROM VORNA_PEC.RECEBIMENTO_GADO WHERE "
                              "ID_ORDEM_COMPRA_GADO = 2"))
            .toInt());
    ASSERT_EQ(d.B_FecharRecebimento->text(), QStringLiteral("&Fechar"));

    press();
    EXPECT_EQ(messageTexts(), QStringList{QStringLiteral("Confirma o Fechamento do Recebimento Gado?")});
    EXPECT_EQ(closedReceipts(), receipts());
    EXPECT_EQ(situacao(), QStringLiteral("RE"));
    EXPECT_EQ(d.B_FecharRecebimento->text(), QStringLiteral("&Reabrir"));
    EXPECT_FALSE(d.SpeedButton5->isEnabled());
    EXPECT_FALSE(conn().inTransaction());
    // The ERP first (nothing sent yet), then the maker's service, then the webhook.
    EXPECT_EQ(erp, std::vector<QString>{principal + QStringLiteral(":I@0")});
    EXPECT_EQ(services->calls(),
              (std::vector<std::string>{"PUT /api/recebimento", "POST /webhooks/recebimento-animais"}));
    const auto sent = services->requests();
    ASSERT_EQ(sent.size(), 2u);
    const Json receipt = Json::parse(sent[0].body);
    // The maker's service gets all the order's receipts in one request, one array element for
    // each.
    ASSERT_EQ(receipt["recebimento"].size(), size_t(receipts()));
    // The maker's service knows the order by its integration id 5002, sent here as text, while the
    // webhook message below carries the plant's own id, 2.
    EXPECT_EQ(receipt["recebimento"][0]["id_ordem_compra_integracao"], "5002");
    EXPECT_TRUE(receipt["recebimento"][0].contains("data_fechamento")) << "sent as closed";
    const Json message = Json::parse(sent[1].body);
    EXPECT_EQ(message["operacao"], "insert");
    EXPECT_EQ(message["dados"]["id_ordem_compra"], 2);

    press();
    EXPECT_EQ(messageTexts(), QStringList{QStringLiteral("Confirma a Reabertura do Recebimento Gado?")});
    EXPECT_EQ(closedReceipts(), 0);
    EXPECT_EQ(situacao(), QStringLiteral("AP"));
    EXPECT_EQ(d.B_FecharRecebimento->text(), QStringLiteral("&Fechar"));
    EXPECT_TRUE(d.SpeedButton5->isEnabled());
    // The closing had already sent two requests, so "@2" shows the ERP was told of the reopening
    // before either of its own two requests left.
    EXPECT_EQ(erp.back(), principal + QStringLiteral(":D@2"));
    const auto again = services->requests();
    ASSERT_EQ(again.size(), 4u);
    // Requests 0 and 1 belong to the closing, 2 and 3 to the reopening. Both go to the same path
    // of the maker's service; only the method differs, PUT to close and POST to reopen.
    EXPECT_EQ(services->calls()[2], "POST /api/recebimento");
    // Unlike the closing, the reopening sends nothing but the integration id, and as a number
    // instead of text.
    EXPECT_EQ(Json::parse(again[2].body), Json::parse(R"({"id_ordem_compra_gado":5002})"));
    EXPECT_EQ(Json::parse(again[3].body)["operacao"], "delete");

    const std::vector<Log> rows = log();
    // Two HTTP calls for each action make four rows. The ERP's procedure call adds none under this
    // order's key.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].identificador, QStringLiteral("enviarRecebimento (Ordem Compra Gado)"));
    EXPECT_EQ(rows[0].situacao, QStringLiteral("Executada"));
    EXPECT_EQ(rows[1].identificador, QStringLiteral("INCLUSÃO"));
    EXPECT_EQ(rows[1].situacao, QStringLiteral("Integração Concluida"));
    EXPECT_EQ(rows[2].identificador, QStringLiteral("excluirRecebimento (Ordem Compra Gado)"));
    EXPECT_EQ(rows[3].identificador, QStringLiteral("EXCLUSÃO"));
    EXPECT_EQ(pendingRows(), 0);
}

TEST_F(FechamentoTest, NoToEitherConfirmationChangesNothingAndReloadsTheReceipts) {
    TF_RecebimentoGadoDetalhe& d = open(kOrdem);
    // The first pass asks to close open receipts, the second to reopen closed ones. The same
    // window serves both, so the second pass also covers a window whose data changed after it was
    // opened.
    for (const bool fechado : {false, true}) {
        SCOPED_TRACE(fechado ? "reopening" : "closing");
        if (fechado) {
            closeDirectly();
            // The caption follows the receipts as the window last read them, so it turns to
            // "Reabrir" only after this refresh.
            d.Q_Recebimento->refresh();
            ASSERT_EQ(d.B_FecharRecebimento->text(), QStringLiteral("&Reabrir"));
        }
        // Changed behind the window: the No still reads the receipts again.
        exec(QStringLiteral("UPDATE \"vorna_pec.recebimento_gado\" SET km_recebimento = %1 WHERE "
                            "id_ordem_compra_gado = 2")
                 .arg(fechado ? 222 : 111));
        // Taken before the press so that one comparison serves both passes: 0 must stay 0, and the
        // full count must stay full.
        const qint64 fechados = closedReceipts();
        press(false);
        EXPECT_EQ(dialogs->messages().size(), 1u);
        EXPECT_EQ(closedReceipts(), fechados);
        EXPECT_EQ(d.Q_Recebimento->value(QStringLiteral("KM Recebimento")).toInt(), fechado ? 222 : 111);
        EXPECT_EQ(d.B_FecharRecebimento->text(),
                  fechado ? QStringLiteral("&Reabrir") : QStringLiteral("&Fechar"));
    }
    EXPECT_EQ(services->requests().size(), 0u);
    EXPECT_TRUE(log().empty());
}

// The refusal comes after the confirmation: the user answers Yes, which is message 0, and then
// gets the explanation as message 1. No transaction may stay open and nobody is told, although the
// button still offers the reopening.
TEST_F(FechamentoTest, ReceiptsFromTheIntegrationApiAreNeverReopened) {
    closeDirectly();
    exec(QStringLiteral(
        "UPDATE \"vorna_pec.recebimento_gado\" SET id_recebimento_gado_integra = 'API-7' WHERE "
        "id_ordem_compra_gado = 2"));
    // Opened after both updates, so the window reads the receipts as closed and already marked
    // with the API's id.
    TF_RecebimentoGadoDetalhe& d = open(kOrdem);
    ASSERT_EQ(d.B_FecharRecebimento->text(), QStringLiteral("&Reabrir"));
    press();
    ASSERT_EQ(dialogs->messages().size(), 2u);
    EXPECT_EQ(
        dialogs->messages()[1].text,
        QStringLiteral("Atenção! Não é possível reabrir o Recebimento pois o mesmo foi originado da API de "
                       "Integração."));
    EXPECT_EQ(closedReceipts(), receipts());
    EXPECT_EQ(d.B_FecharRecebimento->text(), QStringLiteral("&Reabrir"));
    EXPECT_FALSE(conn().inTransaction());
    EXPECT_EQ(services->requests().size(), 0u);
}

// A missing webhook resource is not an error: the closing completes with one request instead of
// two. configureErp() is not called either, so there is no ERP to tell.
TEST_F(FechamentoTest, WithoutTheErpAndTheWebhookOnlyTheProcedureAndTheMakersServiceRun) {
    server::integrationWriter(conn()).executeNative(QStringLiteral(
        "DELETE FROM \"vorna_mat.integracao_recurso\" WHERE nome_recurso = 'RecebimentoAnimais'"));
    TF_RecebimentoGadoDetalhe& d = open(kOrdem);
    press();
    EXPECT_EQ(closedReceipts(), receipts());
    EXPECT_EQ(d.B_FecharRecebimento->text(), QStringLiteral("&Reabrir"));
    EXPECT_EQ(services->calls(), std::vector<std::string>{"PUT /api/recebimento"});
    EXPECT_FALSE(conn().inTransaction());
}

// The webhook's answer while closing: only "OK" keeps the closing; anything else takes it
// back and shows the cause behind the fixed text.
TEST_F(FechamentoTest, WebhookAnswersWhileClosing) {
    // Chosen once for all cases, because the expected text of the refused case contains the port
    // number.
    const int closed = testing_support::closedPort();
    // One webhook answer with its expected outcome. cause is compared only when kept is false, and
    // reply is irrelevant when refused is true, since no request then reaches the service.
    struct Case {
        const char* name;
        ClosingServices::Reply reply;
        bool refused; // the webhook's address moved to a port nobody listens on
        bool kept;
        QString cause;
    };
    // The cause is read from "message" or "mensagem" when the answer has status 200. An answer of
    // 500 shows its whole body instead, even though that body holds a "message". The slow case
    // proves that a late "OK" still counts.
    const Case cases[] = {
        {"ok", ClosingServices::webhookOk(), false, true, {}},
        {"slow", {200, R"({"status":"OK","message":"Recebido"})", 1500}, false, true, {}},
        {"other text",
         {200, R"({"status":"ERRO","mensagem":"Nota 5002 recusada"})", 0},
         false,
         false,
         QStringLiteral("Nota 5002 recusada")},
        {"500",
         {500, R"({"status":"ERRO","message":"Falha interna"})", 0},
         false,
         false,
         QStringLiteral(R"({"status":"ERRO","message":"Falha interna"})")},
        {"refused",
         {},
         true,
         false,
         QStringLiteral("Conexão recusada por 127.0.0.1:%1: o serviço não está no ar nessa porta.")
             .arg(closed)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A case that keeps the closing leaves the receipts closed, and the next press would then
        // be a reopening. Each case therefore starts from open receipts.
        exec(QStringLiteral(
            "UPDATE \"vorna_pec.recebimento_gado\" SET data_fechamento = NULL, usuario_fechamento "
            "= NULL WHERE id_ordem_compra_gado = 2"));
        services->webhook(c.reply);
        // Only the row with id 2, the webhook's, is moved. The maker's service stays reachable, so
        // each case gets past it and fails, if at all, at the webhook.
        server::integrationWriter(conn()).executeNative(
            QStringLiteral(
                "UPDATE \"vorna_mat.integracao_api\" SET url = 'http://127.0.0.1:%1/webhooks' WHERE "
                "id_integracao_api = 2")
                .arg(c.refused ? closed : services->port()));
        TF_RecebimentoGadoDetalhe& d = open(kOrdem);
        // The services collect requests over all the cases, so this count is the index of the
        // first request of this press.
        const size_t before = services->requests().size();
        press();
        EXPECT_FALSE(conn().inTransaction());
        EXPECT_EQ(services->calls()[before], "PUT /api/recebimento") << "the maker's service first";
        if (c.kept) {
            EXPECT_EQ(closedReceipts(), receipts());
            EXPECT_EQ(d.B_FecharRecebimento->text(), QStringLiteral("&Reabrir"));
            EXPECT_EQ(lastError(), QString());
        } else {
            EXPECT_EQ(closedReceipts(), 0) << "rolled back";
            EXPECT_EQ(d.B_FecharRecebimento->text(), QStringLiteral("&Fechar"));
            EXPECT_TRUE(d.SpeedButton5->isEnabled());
            EXPECT_EQ(lastError(), kWebhookErro + c.cause);
            // The webhook's failed call is logged but does not wait for a repetition: the
            // closing it announced did not happen.
            EXPECT_EQ(pendingRows(), 0);
            // The log rows survive the rollback that reopened the receipts. They also pile up from
            // case to case, so the newest row is the one this press wrote.
            const std::vector<Log> rows = log();
            ASSERT_FALSE(rows.empty());
            EXPECT_EQ(rows.back().recurso, QStringLiteral("RecebimentoAnimais"));
            EXPECT_TRUE(rows.back().mensagem.endsWith(QStringLiteral(
                "Não será repetida: o fechamento do recebimento da ordem de compra 2 foi desfeito.")))
                << rows.back().mensagem.toStdString();
        }
    }
}

// The maker's service failing while closing: the closing is taken back before the webhook is
// told anything.
TEST_F(FechamentoTest, MakersServiceFailuresWhileClosing) {
    const int closed = testing_support::closedPort();
    // error is only a part of the text shown, so the test looks for it inside the message instead
    // of comparing the whole.
    struct Case {
        const char* name;
        ClosingServices::Reply reply;
        bool refused;
        QString error;
    };
    // The "rejected" case answers with HTTP 200: the "result":0 in the body is what makes it a
    // failure, and its status text is what the user sees.
    const Case cases[] = {
        {"rejected",
         {200, R"({"result":0,"status":"Ordem 5002 desconhecida"})", 0},
         false,
         QStringLiteral("Ordem 5002 desconhecida")},
        {"500", {500, R"({"erro":"indisponível"})", 0}, false, QStringLiteral("Erro na requisição")},
        {"refused", {}, true, QStringLiteral("Conexão recusada por 127.0.0.1:%1").arg(closed)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        services->maker(c.reply);
        // Only the row with id 1, the maker's, is moved. No reset of the receipts is needed
        // between cases, because each one must end with them open.
        server::integrationWriter(conn()).executeNative(
            QStringLiteral("UPDATE \"vorna_mat.integracao_api\" SET url = 'http://127.0.0.1:%1' WHERE "
                           "id_integracao_api = 1")
                .arg(c.refused ? closed : services->port()));
        recreateList(); // the detail's client reads its address when it is made
        TF_RecebimentoGadoDetalhe& d = open(kOrdem);
        const size_t before = services->requests().size();
        press();
        EXPECT_EQ(closedReceipts(), 0);
        EXPECT_EQ(d.B_FecharRecebimento->text(), QStringLiteral("&Fechar"));
        EXPECT_FALSE(conn().inTransaction());
        EXPECT_TRUE(lastError().contains(c.error)) << lastError().toStdString();
        // Looks only at the calls of this press. The refused case adds none, so the loop then has
        // nothing to check.
        for (size_t i = before; i < services->calls().size(); ++i)
            EXPECT_EQ(services->calls()[i].find("/webhooks"), std::string::npos) << "the webhook is not told";
        // The failed call stays in the log although the closing was rolled back, but it must not
        // be marked as waiting.
        const std::vector<Log> rows = log();
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(rows.back().situacao, QStringLiteral("Falha na Execução"));
        EXPECT_EQ(pendingRows(), 0) << "no repetition may send a closing that did not happen";
    }
}

// Offline, the receipt is logged and not sent; the pending row is what a later repetition
// sends, once. A closing taken back leaves no such row.
TEST_F(FechamentoTest, OfflineClosingLeavesOnePendingCallThatTheReplaySendsOnce) {
    exec(QStringLiteral("UPDATE \"vorna_pcp.linha_producao\" SET modo_operacao_integracao = 1 WHERE "
                        "id_linha_producao = 1"));
    // Taken back by the webhook: the offline row no longer waits.
    services->webhook({200, R"({"status":"ERRO","message":"Fora do horário"})", 0});
    TF_RecebimentoGadoDetalhe& d = open(kOrdem);
    press();
    EXPECT_EQ(closedReceipts(), 0);
    EXPECT_EQ(services->calls(), std::vector<std::string>{"POST /webhooks/recebimento-animais"});
    // The offline receipt, then the rejected message: its answer and its pending failure.
    ASSERT_EQ(log().size(), 3u);
    EXPECT_EQ(log()[0].situacao, QStringLiteral("Offline"));
    // The status text still says pending after the closing was taken back; only the
    // resolve_integracao flag was cleared. The flag, not this text, tells whether a call waits.
    EXPECT_EQ(log()[2].situacao, QStringLiteral("Integração Pendente (Cliente)"));
    EXPECT_EQ(pendingRows(), 0);
    EXPECT_TRUE(integrations::listarLog(conn(), true).empty());

    // The same window is pressed again, as a user would retry. This time the webhook accepts, so
    // the closing stands and its offline receipt has to wait for a repetition.
    services->webhook(ClosingServices::webhookOk());
    press();
    EXPECT_EQ(closedReceipts(), receipts());
    EXPECT_EQ(d.B_FecharRecebimento->text(), QStringLiteral("&Reabrir"));
    const auto pending = integrations::listarLog(conn(), true);
    // Exactly one row waits: the one from the first attempt was freed, and the accepted webhook
    // call needs no repetition.
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].identificador, QStringLiteral("enviarRecebimento (Ordem Compra Gado)"));
    EXPECT_EQ(pending[0].situacao, QStringLiteral("Offline"));

    // The line goes back online before the repetition, which must now reach the service.
    exec(QStringLiteral("UPDATE \"vorna_pcp.linha_producao\" SET modo_operacao_integracao = 0 WHERE "
                        "id_linha_producao = 1"));
    // One more request in total shows that the repetition sends the receipt alone and does not
    // tell the webhook a second time.
    const size_t before = services->requests().size();
    const integrations::ResultadoRepeticao r = integrations::repetirLog(conn(), pending[0].id);
    EXPECT_TRUE(r.sucesso) << r.texto.toStdString();
    ASSERT_EQ(services->requests().size(), before + 1);
    EXPECT_EQ(services->calls().back(), "PUT /api/recebimento");
    // The successful repetition settled the row, so a second one is refused with an exception
    // before anything is sent.
    EXPECT_THROW(integrations::repetirLog(conn(), pending[0].id), db::ValidationError);
    EXPECT_EQ(services->requests().size(), before + 1) << "sent once";
    EXPECT_TRUE(integrations::listarLog(conn(), true).empty());
}

// The maker's service has already accepted the reopening when the webhook refuses it. The exact
// list of two calls also shows that taking the reopening back sends no further request.
TEST_F(FechamentoTest, AFailingWebhookWhileReopeningKeepsTheReceiptsClosed) {
    closeDirectly();
    services->webhook({200, R"({"status":"ERRO","message":"Nota já faturada"})", 0});
    TF_RecebimentoGadoDetalhe& d = open(kOrdem);
    ASSERT_EQ(d.B_FecharRecebimento->text(), QStringLiteral("&Reabrir"));
    press();
    EXPECT_EQ(closedReceipts(), receipts());
    EXPECT_EQ(situacao(), QStringLiteral("RE"));
    EXPECT_EQ(d.B_FecharRecebimento->text(), QStringLiteral("&Reabrir"));
    EXPECT_FALSE(d.SpeedButton5->isEnabled());
    EXPECT_EQ(lastError(), kWebhookErro + QStringLiteral("Nota já faturada"));
    EXPECT_EQ(services->calls(),
              (std::vector<std::string>{"POST /api/recebimento", "POST /webhooks/recebimento-animais"}));
    EXPECT_EQ(pendingRows(), 0);
}

// A refused outside ERP leaves the receipts open, and nobody else hears of the closing.
TEST_F(FechamentoTest, ARefusedErpNotificationSkipsTheClosingAndTheOtherParties) {
    // The handler records the call and then throws. One entry in erp therefore means the ERP was
    // asked once and not retried, and the empty request list means its refusal stopped the rest.
    configureErp(true);
    TF_RecebimentoGadoDetalhe& d = open(kOrdem);
    press();
    EXPECT_EQ(erp.size(), 1u);
    ASSERT_EQ(dialogs->messages().size(), 2u);
    EXPECT_EQ(dialogs->messages()[1].text, QStringLiteral("ERP fora do ar"));
    EXPECT_EQ(closedReceipts(), 0);
    EXPECT_EQ(d.B_FecharRecebimento->text(), QStringLiteral("&Fechar"));
    EXPECT_EQ(services->requests().size(), 0u);
    EXPECT_FALSE(conn().inTransaction());
}

TEST_F(FechamentoTest, HttpsServicesWithThePlantsCertificate) {
    testing_support::SelfSignedCertificate cert;
    // This second pair of services lives in the test, beside the fixture's own. The requests are
    // therefore read from tls and not from services.
    ClosingServices tls(cert);
    // The certificate is self-signed, so its own file serves as the CA. It is set before pointAt()
    // builds the windows and their client.
    integrations::HttpSettings::setCaFile(cert.certFile());
    pointAt(tls, true);
    TF_RecebimentoGadoDetalhe& d = open(kOrdem);
    press();
    EXPECT_EQ(closedReceipts(), receipts());
    EXPECT_EQ(tls.calls(),
              (std::vector<std::string>{"PUT /api/recebimento", "POST /webhooks/recebimento-animais"}));
    press();
    EXPECT_EQ(closedReceipts(), 0);
    EXPECT_EQ(tls.requests().size(), 4u);
    // The CA setting belongs to no object of this test, so it has to be cleared by hand. A fatal
    // assertion placed between setting and clearing it would skip this line and leave the setting
    // to later tests.
    integrations::HttpSettings::clearCaFile();

    // Without the plant's CA the webhook's certificate is refused: nothing closes.
    pointAt(tls, true);
    // pointAt() has built new windows, so the detail is taken again; d refers to the earlier one.
    TF_RecebimentoGadoDetalhe& again = open(kOrdem);
    press();
    EXPECT_EQ(closedReceipts(), 0);
    EXPECT_EQ(again.B_FecharRecebimento->text(), QStringLiteral("&Fechar"));
    EXPECT_TRUE(lastError().contains(u"não é confiável")) << lastError().toStdString();
    EXPECT_EQ(pendingRows(), 0);
    (void)d;
}

// A failure at each statement of the module's session during the closing and the reopening:
// either the whole action is stored, or the receipts and the order are as they were, the
// window says so and no pending call claims otherwise.
TEST_F(FechamentoTest, AFailureAtEachStatementLeavesTheReceiptAsItWas) {
    for (const bool fechando : {true, false}) {
        SCOPED_TRACE(fechando ? "closing" : "reopening");
        bool failedInside = false;
        // Fails statement 1, then 2, and so on, until a press runs through without reaching
        // statement n. At that point each statement has had its turn and the loop breaks; 200 is
        // just an upper bound.
        for (int n = 1; n < 200; ++n) {
            SCOPED_TRACE(n);
            // An earlier round may have completed the action, so the order and its receipts are
            // put back before each one. The order starts at 'RE' in both directions. For a
            // closing, only the number of closed receipts then tells "done" from "as it was".
            exec(QStringLiteral("UPDATE \"vorna_pec.ordem_compra_gado\" SET situacao = 'RE' WHERE "
                                "id_ordem_compra_gado = 2"));
            if (fechando)
                exec(QStringLiteral("UPDATE \"vorna_pec.recebimento_gado\" SET data_fechamento = NULL, "
                                    "usuario_fechamento = NULL WHERE id_ordem_compra_gado = 2"));
            else
                closeDirectly();
            // Opened before the failure is armed, so the statements that load the window are not
            // counted in n.
            TF_RecebimentoGadoDetalhe& d = open(kOrdem);
            const size_t sentBefore = services->requests().size();
            bool fired = false;
            {
                // The block limits the failure to the press. Otherwise the queries of the checks
                // below could be the ones to fail. fired() is read while the object still exists.
                schedule::test::FailingStatement failing(conn(), n);
                press();
                fired = failing.fired();
            }
            EXPECT_FALSE(conn().inTransaction());
            const qint64 closedNow = closedReceipts();
            // A failure that fired does not rule out this outcome: the statement may come after
            // the action was stored, for example while the window reloads. Anything between the
            // two outcomes is an error.
            const bool done = fechando ? closedNow == receipts() && situacao() == u"RE"
                                       : closedNow == 0 && situacao() == u"AP";
            const bool asItWas = fechando ? closedNow == 0 && situacao() == u"RE"
                                          : closedNow == receipts() && situacao() == u"RE";
            EXPECT_TRUE(done || asItWas)
                << "half-written: " << closedNow << " closed, " << situacao().toStdString();
            if (!done) {
                EXPECT_EQ(pendingRows(), 0);
                // Set when an action failed before any request was sent, that is, in the database
                // work ahead of the services. Without such a round the sweep would have tested
                // only later failures.
                failedInside = failedInside || services->requests().size() == sentBefore;
                // Back in the state it was: the user can try again.
                EXPECT_EQ(d.B_FecharRecebimento->text(),
                          fechando ? QStringLiteral("&Fechar") : QStringLiteral("&Reabrir"));
            }
            if (!fired) {
                EXPECT_TRUE(done) << "without a failure the action goes through";
                break;
            }
        }
        EXPECT_TRUE(failedInside) << "a failure inside the procedure was met";
    }
}

// A reopening the procedure refuses: its own text at once, the receipts stay closed and no
// party hears of a reopening that did not happen.
TEST_F(FechamentoTest, AReopeningTheProcedureRefusesIsShownAndToldToNobody) {
    // The ERP is configured to accept, so an empty erp at the end means it was not told, not that
    // it was missing.
    configureErp();
    closeDirectly();
    // The trigger aborts only updates that set data_fechamento to null, which is what a reopening
    // does; closing passes. In a reopening this update runs before the ERP is told, whereas a
    // closing tells the ERP first.
    exec(QStringLiteral("CREATE TRIGGER bloqueia_reabertura BEFORE UPDATE OF data_fechamento ON "
                        "\"vorna_pec.recebimento_gado\" WHEN new.data_fechamento IS NULL BEGIN "
                        "SELECT RAISE(ABORT, 'Recebimento conferido pelo faturamento'); END"));
    TF_RecebimentoGadoDetalhe& d = open(kOrdem);
    press();
    ASSERT_EQ(dialogs->messages().size(), 2u);
    EXPECT_TRUE(dialogs->messages()[1].text.contains(u"Recebimento conferido pelo faturamento"))
        << dialogs->messages()[1].text.toStdString();
    EXPECT_EQ(dialogs->messages()[1].icon, vorna::Dialogs::Icon::Error);
    EXPECT_EQ(closedReceipts(), receipts());
    EXPECT_EQ(situacao(), QStringLiteral("RE"));
    EXPECT_EQ(d.B_FecharRecebimento->text(), QStringLiteral("&Reabrir"));
    EXPECT_FALSE(conn().inTransaction());
    EXPECT_TRUE(erp.empty());
    EXPECT_EQ(services->requests().size(), 0u);
}

// Taking back an action frees only the calls it logged: the order's earlier pending calls and
// other orders' calls keep waiting.
TEST_F(FechamentoTest, TakingBackAnActionFreesOnlyItsOwnCalls) {
    // Writes a waiting log row by hand under the given order key and returns its id, so the test
    // knows exactly which rows must still wait at the end.
    const auto pendente = [&](const char* identificador, const char* chave) {
        server::LogEntry e;
        e.idIntegracaoRecurso = 1; // QUORVANEAPI/Recebimento
        e.identificador = QString::fromUtf8(identificador);
        e.chave = QString::fromLatin1(chave);
        e.situacao = QStringLiteral("Offline");
        e.resolveIntegracao = 1;
        return server::writeLogAutonomous(conn(), e);
    };
    // Same order as the press below, but logged before it. Freeing calls by order key alone would
    // wrongly free this one too.
    const int64_t anterior = pendente("excluirRecebimento (Ordem Compra Gado)", "2");
    const int64_t outraOrdem = pendente("enviarRecebimento (Ordem Compra Gado)", "3");
    // Offline, the closing logs a waiting row of its own, and the webhook's refusal then takes the
    // closing back. That gives the press something to free beside the two rows written above.
    exec(QStringLiteral("UPDATE \"vorna_pcp.linha_producao\" SET modo_operacao_integracao = 1 WHERE "
                        "id_linha_producao = 1"));
    services->webhook({200, R"({"status":"ERRO","message":"Fora do horário"})", 0});
    open(kOrdem);
    press();
    ASSERT_EQ(closedReceipts(), 0);
    std::vector<int64_t> waiting;
    for (const auto& row : integrations::listarLog(conn(), true))
        waiting.push_back(row.id);
    // Just the two earlier rows remain, in the order they were written; the rows logged by this
    // press are gone from the list.
    EXPECT_EQ(waiting, (std::vector<int64_t>{anterior, outraOrdem}));
    // Bad calls of the procedure are refused, not guessed at.
    for (const char* call : {"(2, 0, 'X')", "(NULL, 0, 'F')", "(2, NULL, 'R')"})
        EXPECT_THROW(
            conn().execute(QStringLiteral("BEGIN VORNA_PEC.PKG_RECEBIMENTO_GADO.DESCARTAR_INTEGRACAO_"
                                          "DESFEITA%1; END;")
                               .arg(QLatin1String(call))),
            db::Error)
            << call;
}

// On the demo plant, as the plant's IT staff check it: the clerk closes and reopens order 2's
// receipts, and the plant database tool lists the four calls.
TEST_F(FechamentoTest, TheDemoLogToolListsTheCallsOfAClosingAndAReopening) {
    // The first press closes and the second reopens, each answered with Yes, which gives two
    // requests per action.
    open(kOrdem);
    press();
    press();
    ASSERT_EQ(closedReceipts(), 0);
    ASSERT_EQ(services->requests().size(), 4u);
    QProcess tool;
    // The tool is a separate process that opens the plant's database file itself, so it sees only
    // what has been committed there.
    tool.start(QStringLiteral(VORNA_DB_TOOL), {QStringLiteral("log"), QStringLiteral("list"), m_path});
    // Waits up to 60000 ms. The exit code is read only once the process has ended.
    ASSERT_TRUE(tool.waitForFinished(60000));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    const QStringList lines =
        QString::fromUtf8(tool.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    // Only the end of each line is compared, from the tab before the resource on. What the tool
    // prints ahead of it is left unchecked.
    const QStringList expected = {
        QStringLiteral("\tQUORVANEAPI/Recebimento\tenviarRecebimento (Ordem Compra Gado)\t2\tExecutada"),
        QStringLiteral("\tQuorvaneWebhooks/RecebimentoAnimais\tINCLUSÃO\t2\tIntegração Concluida"),
        QStringLiteral("\tQUORVANEAPI/Recebimento\texcluirRecebimento (Ordem Compra Gado)\t2\tExecutada"),
        QStringLiteral("\tQuorvaneWebhooks/RecebimentoAnimais\tEXCLUSÃO\t2\tIntegração Concluida"),
    };
    // One line for each call plus the closing summary. This is asserted before the loop, which
    // indexes lines by the positions of expected.
    ASSERT_EQ(lines.size(), expected.size() + 1) << lines.join(u'\n').toStdString();
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_TRUE(lines[i].endsWith(expected[i])) << lines[i].toStdString();
    EXPECT_EQ(lines.last(), QStringLiteral("(4 linhas)"));
}

} // namespace receiving::test
