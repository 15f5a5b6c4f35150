// The other actions of the receiving detail: truck weighings through the lot weighing window,
// producer invoices through the invoice window (by the button or entry that sent them), and
// the closing and reopening of the order's receipts.
#include "DetalhePlant.h"
#include "receiving/ReceivingChildWindows.h"

namespace receiving::test {

class ActionsTest : public DetalhePlant {
protected:
    db::QueryResult row(const QString& table, const QString& key, qint64 id) {
        return conn().query(QStringLiteral("SELECT * FROM %1 WHERE %2 = :ID").arg(table, key),
                            db::Params{{QStringLiteral("ID"), db::Value(id)}});
    }
};

TEST_F(ActionsTest, WeighingsAreAddedChangedAndDeletedThroughTheLotWeighingWindow) {
    TF_RecebimentoGadoDetalhe& d = open(1);
    ASSERT_TRUE(d.Q_Pesagem->isEmpty());
    const qint64 next =
        scalar(QStringLiteral("SELECT VORNA_PEC.SQ_PESAGEM_GADO.NEXTVAL FROM DUAL")).toInt() + 1;
    const double before = conn().serverNow();
    onChild([&](QWidget* w) {
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Recebimento Gado Detalhe Pesagem"));
        db::DataSet& p = *d.Q_Pesagem;
        EXPECT_EQ(p.state(), db::DataSet::State::Insert);
        // The defaults of a new weighing.
        EXPECT_EQ(p.value(QStringLiteral("ID_PESAGEM_GADO")).toInt(), next);
        EXPECT_EQ(p.value(QStringLiteral("ID_ORDEM_COMPRA_GADO")).toInt(), 1);
        EXPECT_EQ(p.value(QStringLiteral("Balanceiro")).toString(), QStringLiteral("VORNA"));
        for (const char16_t* f : {u"Peso Líquido", u"Peso Bruto", u"Tara"})
            EXPECT_EQ(p.value(QString::fromUtf16(f)).toDouble(), 0.0);
        EXPECT_GE(p.value(QStringLiteral("Data Chegada")).toDayNumber(), before - 1.0 / 86400);
        EXPECT_EQ(p.value(QStringLiteral("Km Rodado")).toDouble(), 64.0);
        set(p, QStringLiteral("Peso Bruto"), 45000.0);
        set(p, QStringLiteral("Tara"), 16000.0);
        set(p, QStringLiteral("Peso Líquido"), 29000.0);
        set(p, QStringLiteral("Placa"), QStringLiteral("BOI2E45"));
        click(w, "B_Grava");
    });
    d.b_IncluiPesagem->trigger();
    const db::QueryResult r =
        row(QStringLiteral("VORNA_PEC.PESAGEM_GADO"), QStringLiteral("ID_PESAGEM_GADO"), next);
    ASSERT_FALSE(r.empty());
    EXPECT_EQ(r.value(0, QStringLiteral("PESO_LIQUIDO")).toDouble(), 29000.0);
    EXPECT_EQ(r.value(0, QStringLiteral("KM_RODADO")).toDouble(), 64.0);
    EXPECT_EQ(r.value(0, QStringLiteral("BALANCEIRO")).toString(), QStringLiteral("VORNA"));
    // The ticket of the new weighing may be printed; the weight total counts it.
    EXPECT_TRUE(d.b_ImprimeTicket->isEnabled());
    EXPECT_EQ(d.DBText_PesoTotal->text(), QStringLiteral("29.000"));

    // A double click on the grid changes the current weighing.
    onChild([&](QWidget* w) {
        EXPECT_EQ(d.Q_Pesagem->state(), db::DataSet::State::Edit);
        // The net weight follows the two weights when the weight editor is left.
        set(*d.Q_Pesagem, QStringLiteral("Tara"), 45000.0);
        click(w, "B_Grava");
    });
    d.DBGrid1->OnDblClick();
    EXPECT_EQ(row(QStringLiteral("VORNA_PEC.PESAGEM_GADO"), QStringLiteral("ID_PESAGEM_GADO"), next)
                  .value(0, QStringLiteral("PESO_LIQUIDO"))
                  .toDouble(),
              0.0);
    EXPECT_FALSE(d.b_ImprimeTicket->isEnabled());

    // Deleting asks first and never shows the window.
    dialogs->clear();
    dialogs->answer(ScriptedDialogs::Yes);
    d.b_ExcluiPesagem->trigger();
    EXPECT_TRUE(dialogs->modals().empty());
    EXPECT_TRUE(
        row(QStringLiteral("VORNA_PEC.PESAGEM_GADO"), QStringLiteral("ID_PESAGEM_GADO"), next).empty());
    EXPECT_TRUE(d.Q_Pesagem->isEmpty());

    // On a closed receipt none of the three acts, whatever control is used.
    exec(QStringLiteral(
        "UPDATE \"vorna_pec.recebimento_gado\" SET data_fechamento = 46000 WHERE id_ordem_compra_gado "
        "= 2"));
    open(2);
    dialogs->clear();
    d.b_IncluiPesagemClick(d.b_IncluiPesagem);
    d.b_IncluiPesagemClick(d.b_AlteraPesagem);
    d.DBGrid1->OnDblClick();
    EXPECT_TRUE(dialogs->shown().empty());
}

TEST_F(ActionsTest, InvoiceWindowGetsTheOrderAndTheCallOfTheSender) {
    TF_RecebimentoGadoDetalhe& d = open(2);
    ASSERT_EQ(d.Q_NotaFiscal->recordCount(), 1);
    const qint64 next =
        scalar(QStringLiteral("SELECT VORNA_PEC.SQ_NOTA_FISCAL_PRODUTOR.NEXTVAL FROM DUAL")).toInt() + 1;
    onChild([&](QWidget* w) {
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Notas Fiscais dos Produtores"));
        auto* nfp = dynamic_cast<INotaFiscalProdutor*>(w);
        ASSERT_NE(nfp, nullptr);
        db::DataSet& q = *nfp->Q_NotaFiscal;
        EXPECT_EQ(q.state(), db::DataSet::State::Insert);
        // What the detail set: order, producer, property, issue date of the current receipt,
        // company; the nature follows the property's state against the company's.
        EXPECT_EQ(q.value(QStringLiteral("ID_NOTA_FISCAL_PRODUTOR")).toInt(), next);
        EXPECT_EQ(q.value(QStringLiteral("ID_ORDEM_COMPRA_GADO")).toInt(), 2);
        EXPECT_EQ(q.value(QStringLiteral("ID_ENTIDADE")).toInt(), 2);
        EXPECT_EQ(q.value(QStringLiteral("ID_PROPRIEDADE_RURAL")).toInt(), 2);
        EXPECT_EQ(q.value(QStringLiteral("CODIGO_EMPRESA")).toInt(), 1);
        EXPECT_TRUE(q.value(QStringLiteral("ID_RECEBIMENTO_GADO")).isNull());
        EXPECT_EQ(q.value(QStringLiteral("Data Emissão")),
                  d.Q_Recebimento->value(QStringLiteral("Data Emissão")));
        EXPECT_EQ(q.value(QStringLiteral("Código Natureza Operação")).toInt(), 2101);
        set(q, QStringLiteral("Número Nota Fiscal"), 777123);
        set(q, QStringLiteral("Valor Total"), 1500.0);
        click(w, "B_Grava");
    });
    d.SpeedButton11->trigger();
    EXPECT_EQ(d.Q_NotaFiscal->recordCount(), 2);
    EXPECT_TRUE(d.Q_NotaFiscal->locate(QStringLiteral("Número Nota Fiscal"), db::Value(777123)));
    // Only invoices with items count in the totals.
    EXPECT_EQ(d.DBText_TotalNota->text(), QStringLiteral("1"));

    // Changing: by the button, the grid's double click and the popup entry alike.
    for (const char* via : {"SpeedButton1", "grid", "Modifica4"}) {
        SCOPED_TRACE(via);
        ASSERT_TRUE(d.Q_NotaFiscal->locate(QStringLiteral("ID_NOTA_FISCAL_PRODUTOR"), db::Value(next)));
        bool seen = false;
        onChild([&](QWidget* w) {
            seen = true;
            auto* nfp = dynamic_cast<INotaFiscalProdutor*>(w);
            EXPECT_EQ(nfp->Q_NotaFiscal->state(), db::DataSet::State::Edit);
            EXPECT_EQ(nfp->Q_NotaFiscal->value(QStringLiteral("ID_NOTA_FISCAL_PRODUTOR")).toInt(), next);
        });
        if (QByteArray(via) == "grid")
            d.DBGrid2->OnDblClick();
        else if (QByteArray(via) == "SpeedButton1")
            d.SpeedButton1->trigger();
        else
            d.Modifica4->trigger();
        EXPECT_TRUE(seen);
    }
}

TEST_F(ActionsTest, InvoiceReferencedByASuppliesEntryNoteIsNotDeleted) {
    // The demo's supplies entry note 4587 took the invoice of order 2.
    TF_RecebimentoGadoDetalhe& d = open(2);
    ASSERT_TRUE(d.Q_NotaFiscal->locate(QStringLiteral("ID_NOTA_FISCAL_PRODUTOR"), db::Value(1)));
    d.SpeedButton13->trigger();
    ASSERT_EQ(dialogs->messages().size(), 1u);
    const QString entrada = db::fromDayNumber(slaughterDate() - 2).toString(QStringLiteral("dd/MM/yyyy"));
    EXPECT_EQ(
        dialogs->messages()[0].text,
        QStringLiteral(
            "Atenção! Operação não Permitida, esta nota de produtor esta referenciada em uma nota de "
            "suprimentos. Nota Entrada: 4587 | Série: U | Empresa: 1 | Data Entrada: ") +
            entrada +
            QStringLiteral(". Para continuar com a operação, exclua o vinculo pelo programa de Notas de "
                           "Entrada. "));
    EXPECT_EQ(dialogs->messages()[0].icon, vorna::Dialogs::Icon::Error);
    EXPECT_FALSE(
        row(QStringLiteral("VORNA_PEC.NOTA_FISCAL_PRODUTOR"), QStringLiteral("ID_NOTA_FISCAL_PRODUTOR"), 1)
            .empty());

    // Without the reference it is deleted, with its items, once the user confirms.
    exec(QStringLiteral("DELETE FROM \"vorna_mat.nota_entrada_documentos\""));
    dialogs->clear();
    dialogs->answer(ScriptedDialogs::No);
    d.Exclui4->trigger();
    EXPECT_FALSE(
        row(QStringLiteral("VORNA_PEC.NOTA_FISCAL_PRODUTOR"), QStringLiteral("ID_NOTA_FISCAL_PRODUTOR"), 1)
            .empty());
    dialogs->answer(ScriptedDialogs::Yes);
    d.SpeedButton13->trigger();
    EXPECT_TRUE(
        row(QStringLiteral("VORNA_PEC.NOTA_FISCAL_PRODUTOR"), QStringLiteral("ID_NOTA_FISCAL_PRODUTOR"), 1)
            .empty());
    EXPECT_EQ(count(QStringLiteral("VORNA_PEC.ITEM_NOTA_FISCAL_PRODUTOR"),
                    QStringLiteral("ID_NOTA_FISCAL_PRODUTOR = 1")),
              0);
    EXPECT_TRUE(d.Q_NotaFiscal->isEmpty());
    EXPECT_EQ(d.DBText_TotalNota->text(), QStringLiteral("0"));
}

TEST_F(ActionsTest, SettledOrderOpensTheInvoiceOnlyForAChange) {
    exec(QStringLiteral(
        "INSERT INTO \"vorna_pec.acerto\"(id_acerto, id_ordem_compra_gado, encerrado, cancelado) "
        "VALUES (900, 2, 1, 0)"));
    TF_RecebimentoGadoDetalhe& d = open(2);
    ASSERT_FALSE(d.SpeedButton11->isEnabled());
    ASSERT_TRUE(d.SpeedButton1->isEnabled());
    bool seen = false;
    onChild([&](QWidget* w) {
        seen = true;
        auto* nfp = dynamic_cast<INotaFiscalProdutor*>(w);
        EXPECT_EQ(nfp->Q_NotaFiscal->state(), db::DataSet::State::Edit);
        // Changed meanwhile by someone else: the list is not read again afterwards.
        exec(QStringLiteral("UPDATE \"vorna_pec.nota_fiscal_produtor\" SET valor_total = 1 WHERE "
                            "id_nota_fiscal_produtor = 1"));
    });
    // Whatever sent it: the delete button is off, so only the change is left.
    d.SpeedButton11Click(d.SpeedButton13);
    EXPECT_TRUE(seen);
    EXPECT_NE(d.Q_NotaFiscal->value(QStringLiteral("Valor Total")).toDouble(), 1.0);
}

TEST_F(ActionsTest, ClosingAndReopeningTheOrdersReceipts) {
    TF_RecebimentoGadoDetalhe& d = open(2);
    // No keeps everything as it is.
    dialogs->answer(ScriptedDialogs::No);
    d.B_FecharRecebimento->trigger();
    ASSERT_EQ(dialogs->messages().size(), 1u);
    EXPECT_EQ(dialogs->messages()[0].text, QStringLiteral("Confirma o Fechamento do Recebimento Gado?"));
    EXPECT_EQ(count(QStringLiteral("VORNA_PEC.RECEBIMENTO_GADO"),
                    QStringLiteral("ID_ORDEM_COMPRA_GADO = 2 AND DATA_FECHAMENTO IS NOT NULL")),
              0);
    // Yes closes them all.
    dialogs->clear();
    dialogs->answer(ScriptedDialogs::Yes);
    d.B_FecharRecebimento->trigger();
    EXPECT_TRUE(dialogs->messages().size() == 1u) << messageTexts().join(u'|').toStdString();
    EXPECT_EQ(count(QStringLiteral("VORNA_PEC.RECEBIMENTO_GADO"),
                    QStringLiteral(
                        "ID_ORDEM_COMPRA_GADO = 2 AND DATA_FECHAMENTO IS NOT NULL AND USUARIO_FECHAMENTO = "
                        "'VORNA'")),
              2);
    EXPECT_EQ(d.B_FecharRecebimento->text(), QStringLiteral("&Reabrir"));
    EXPECT_FALSE(d.SpeedButton5->isEnabled());

    // Receipts that came from the integration API are never reopened.
    exec(QStringLiteral(
        "UPDATE \"vorna_pec.recebimento_gado\" SET id_recebimento_gado_integra = 'API-1' WHERE "
        "id_ordem_compra_gado = 2"));
    dialogs->clear();
    dialogs->answer(ScriptedDialogs::Yes);
    d.B_FecharRecebimento->trigger();
    ASSERT_EQ(dialogs->messages().size(), 2u);
    EXPECT_EQ(dialogs->messages()[0].text, QStringLiteral("Confirma a Reabertura do Recebimento Gado?"));
    EXPECT_EQ(dialogs->messages()[1].text,
              QStringLiteral("Atenção! Não é possível reabrir o Recebimento pois o mesmo "
                             "foi originado da API de Integração."));
    EXPECT_EQ(dialogs->messages()[1].icon, vorna::Dialogs::Icon::Error);
    EXPECT_EQ(d.B_FecharRecebimento->text(), QStringLiteral("&Reabrir"));
    EXPECT_FALSE(conn().inTransaction());

    exec(QStringLiteral("UPDATE \"vorna_pec.recebimento_gado\" SET id_recebimento_gado_integra = NULL"));
    dialogs->answer(ScriptedDialogs::Yes);
    d.B_FecharRecebimento->trigger();
    EXPECT_EQ(count(QStringLiteral("VORNA_PEC.RECEBIMENTO_GADO"),
                    QStringLiteral("ID_ORDEM_COMPRA_GADO = 2 AND DATA_FECHAMENTO IS NOT NULL")),
              0);
    EXPECT_EQ(d.B_FecharRecebimento->text(), QStringLiteral("&Fechar"));
    EXPECT_TRUE(d.SpeedButton5->isEnabled());

    // An order without receipts cannot be closed: the error is shown, the state stays open.
    TF_RecebimentoGadoDetalhe& empty = open(1);
    dialogs->clear();
    dialogs->answer(ScriptedDialogs::Yes);
    empty.B_FecharRecebimento->trigger();
    ASSERT_EQ(dialogs->messages().size(), 2u);
    EXPECT_EQ(dialogs->messages()[1].icon, vorna::Dialogs::Icon::Error);
    EXPECT_EQ(empty.B_FecharRecebimento->text(), QStringLiteral("&Fechar"));
    EXPECT_FALSE(conn().inTransaction());
}

} // namespace receiving::test
