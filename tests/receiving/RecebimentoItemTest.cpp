// The items of a receipt and their pens through the receipt entry: species the order bought,
// automatic items, pen allocations with their defaults, limits and lots, the lot numbering,
// the receipt weighing window's place per item, and what a failing statement leaves behind in
// every save of the receipt, its items and its pens.
#include "EntradaPlant.h"

namespace receiving::test {

// The tests drive the real entry and item windows through the helpers of EntradaPlant, then check
// the tables directly, so a value that only looks right on screen does not pass.
class ItemTest : public EntradaPlant {
protected:
    // A stored receipt of order 1 (truck only), for the item tests to add to.
    qint64 storedReceipt() {
        // The receipt number is on the dataset as soon as the new entry opens, so it is taken
        // before the save, while the window is still at hand.
        qint64 id = 0;
        newEntry(1, [&](Entrada& w) {
            id = w.MainTable->value(QStringLiteral("Número Recebimento")).toInt();
            truck(w);
            click(&w, "B_Grava");
        });
        // An EXPECT on purpose: gtest's ASSERT macros do not compile in a function that returns a
        // value. The id is therefore returned even when the store went wrong, and the calling test
        // goes on.
        EXPECT_EQ(count(QStringLiteral("VORNA_PEC.RECEBIMENTO_GADO"),
                        QStringLiteral("ID_RECEBIMENTO_GADO = %1").arg(id)),
                  1);
        return id;
    }
    qint64 itemsOf(qint64 receipt) {
        return count(QStringLiteral("VORNA_PEC.ITEM_RECEBIMENTO_GADO"),
                     QStringLiteral("ID_RECEBIMENTO_GADO = %1").arg(receipt));
    }
    // A pen row carries only its item's id, so the receipt is reached through the join. Pens whose
    // item row is gone are not counted.
    qint64 pensOf(qint64 receipt) {
        return count(QStringLiteral("VORNA_PEC.LOTE_ABATE_CURRAL L JOIN VORNA_PEC.ITEM_RECEBIMENTO_GADO I ON "
                                    "I.ID_ITEM_RECEBIMENTO_GADO = L.ID_ITEM_RECEBIMENTO_GADO"),
                     QStringLiteral("I.ID_RECEBIMENTO_GADO = %1").arg(receipt));
    }
    // Takes the timing and table part of a trigger, such as BEFORE INSERT ON a table. The trigger
    // name is fixed, so the last one must be dropped before the next call. In SQLite, RAISE(ABORT)
    // undoes only the current statement and leaves the transaction open, so undoing the earlier
    // statements of a save is up to the code under test.
    void failOn(const char* trigger) {
        exec(QStringLiteral("CREATE TRIGGER falha %1 BEGIN SELECT RAISE(ABORT, 'falha simulada'); END")
                 .arg(QLatin1String(trigger)));
    }
};

TEST_F(ItemTest, SpeciesMustHaveBeenBoughtUnlessTheOrderIsByDeadWeightOrTheUserMayReceiveOthers) {
    const qint64 receipt = storedReceipt();
    struct Case {
        const char* name;
        int especie;
        int pesoMorto;
        int permite;
        std::optional<vorna::Dialogs::Button> answer; // to "Deseja continuar ?"
        bool stored;
        const char* message;
    };
    // Order 1 did not buy species 5. It passes silently when the order is by dead weight, is
    // refused outright by default, and depends on the answer when the employee may receive other
    // species.
    const Case cases[] = {
        {"comprada", 1, 0, 0, std::nullopt, true, nullptr},
        {"peso morto", 5, 1, 0, std::nullopt, true, nullptr},
        {"não comprada", 5, 0, 0, std::nullopt, false, "Será necessário incluir esta espécie"},
        {"usuário pode, Sim", 5, 0, 1, vorna::Dialogs::Yes, true, "Deseja continuar ?"},
        {"usuário pode, Não", 5, 0, 1, vorna::Dialogs::No, false, "Deseja continuar ?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both switches are written in every pass, since the rows are shared and a 1 left by the
        // previous case would change the outcome of the next.
        exec(QStringLiteral(
                 "UPDATE \"vorna_pec.ordem_compra_gado\" SET peso_morto = %1 WHERE id_ordem_compra_gado = 1")
                 .arg(c.pesoMorto));
        exec(QStringLiteral("UPDATE \"vorna_rh.funcionario\" SET permite_recepcionar_especie = %1")
                 .arg(c.permite));
        // The counts expected below are 1 or 0, which holds only if the item stored by the
        // previous case is gone.
        exec(QStringLiteral("DELETE FROM \"vorna_pec.item_recebimento_gado\" WHERE id_recebimento_gado = %1")
                 .arg(receipt));
        bool itemOpen = false;
        changeEntry(1, receipt, [&](Entrada& w) {
            w.PageControl1->setCurrentWidget(w.TabItens);
            dialogs->clear();
            // The answer is queued before the item window opens, because the question comes up
            // while the modal callback is already running.
            if (c.answer) dialogs->answer(*c.answer);
            // The callback is only registered here. It runs when SpeedButton4 opens the item
            // window, so it has to be in place before the trigger.
            dialogs->onModal([&](QWidget* iw) {
                auto* item = dynamic_cast<Item*>(iw);
                set(*item->MainTable, QStringLiteral("Código Espécie"), c.especie);
                // The species is set on the dataset and not typed into the field, so nothing
                // leaves the editor and its exit handler has to be called by hand.
                item->DBEdit1Exit();
                set(*item->MainTable, QStringLiteral("Quantidade"), 3);
                click(item, "B_Grava");
                // A window still visible after the save button means the item was refused. This is
                // read inside the callback, before the window is closed.
                itemOpen = item->isVisible();
                if (itemOpen) dialogs->answer(vorna::Dialogs::No); // closing drops the refused item
                return Modal::Cancel;
            });
            w.SpeedButton4->trigger();
        });
        EXPECT_EQ(itemsOf(receipt), c.stored ? 1 : 0);
        // An empty optional compares unequal to any value, so the refused case without an answer
        // also expects an open window. With "Não" the item is not stored and the window stays open
        // too.
        EXPECT_EQ(itemOpen, !c.stored && c.answer != vorna::Dialogs::Yes);
        const QString texts = messageTexts().join(u'|');
        if (c.message) {
            EXPECT_TRUE(texts.contains(QString::fromUtf8(c.message))) << texts.toStdString();
            EXPECT_TRUE(texts.contains(QStringLiteral("Ordem de Compra: 1"))) << texts.toStdString();
        } else {
            // Without an expected message the case must also be silent, so the wording about
            // negotiated species may not appear at all.
            EXPECT_FALSE(texts.contains(QStringLiteral("negociada"))) << texts.toStdString();
        }
    }
}

TEST_F(ItemTest, InactiveOrUnknownSpeciesIsRefusedAtTheEditor) {
    const qint64 receipt = storedReceipt();
    QStringList texts;
    changeEntry(1, receipt, [&](Entrada& w) {
        dialogs->onModal([&](QWidget* iw) {
            auto* item = dynamic_cast<Item*>(iw);
            // Species 10 exists but is inactive and 99 is not registered. Both are tried in one
            // window, so the second also shows that the editor still works after a refusal.
            for (int especie : {10, 99}) {
                set(*item->MainTable, QStringLiteral("Código Espécie"), especie);
                // Cleared for each species, so that the text collected below belongs to this one
                // alone.
                dialogs->clear();
                vorna::runGuarded(item, [&] { item->DBEdit1Exit(); });
                texts << messageTexts().join(u'|');
                // The name field stays null, so a refused code does not leave a species name on
                // the item.
                EXPECT_TRUE(item->MainTable->value(QStringLiteral("Espécie")).isNull());
            }
            // Queued for the closing of the window, which still holds an unsaved item; nothing may
            // be stored by it.
            dialogs->answer(vorna::Dialogs::No);
            return Modal::Cancel;
        });
        w.SpeedButton4->trigger();
    });
    // An ASSERT, because the next lines index the list and would read past its end if the window
    // had not opened.
    ASSERT_EQ(texts.size(), 2);
    EXPECT_EQ(texts[0], QStringLiteral("Atenção! Esta espécie GARROTE está inativado no sistema!"));
    // The two spaces are intended: an unknown species has no name to put between them, while the
    // rest of the text is the same as for an inactive one.
    EXPECT_EQ(texts[1], QStringLiteral("Atenção! Esta espécie  está inativado no sistema!"));
    EXPECT_EQ(itemsOf(receipt), 0);
}

TEST_F(ItemTest, AutomaticItemsFillAnEmptyReceiptOnceWhenTheItemsTabOpens) {
    // The parameter is switched on before the entry opens; the items then come from merely showing
    // the items tab.
    exec(QStringLiteral("UPDATE \"vorna_pec.parametros\" SET itens_compra_automatico = 1"));
    qint64 receipt = 0;
    int shown = 0;
    newEntry(1, [&](Entrada& w) {
        receipt = w.MainTable->value(QStringLiteral("Número Recebimento")).toInt();
        truck(w);
        w.PageControl1->setCurrentWidget(w.TabItens);
        // Read straight after the tab opens, before anything is added by hand, so the two lines
        // can only be the automatic ones.
        shown = w.Q_Item->recordCount();
        // The receipt was stored first and is back in edit.
        EXPECT_EQ(w.MainTable->state(), db::DataSet::State::Edit);
        // Leaving the tab and coming back opens it a second time. A repeated fill would show up in
        // the table as four rows instead of the two asserted below.
        w.PageControl1->setCurrentWidget(w.TabTransporte);
        w.PageControl1->setCurrentWidget(w.TabItens);
        click(&w, "B_Grava");
    });
    EXPECT_EQ(shown, 2);
    const db::QueryResult items =
        rows(QStringLiteral("SELECT ID_ESPECIE_GADO, QUANTIDADE FROM "
                            "VORNA_PEC.ITEM_RECEBIMENTO_GADO WHERE ID_RECEBIMENTO_GADO = %1 "
                            "ORDER BY ID_ESPECIE_GADO")
                 .arg(receipt));
    ASSERT_EQ(items.rows.size(), 2u);
    // The rows are ordered by species, so the first is species 1 with the 40 head bought and the
    // second the other species with its 20.
    EXPECT_EQ(items.rows[0][1].toInt(), 40);
    EXPECT_EQ(items.rows[1][1].toInt(), 20);
    // A second receipt of the order gets only what is still to come (nothing).
    newEntry(1, [&](Entrada& w) {
        receipt = w.MainTable->value(QStringLiteral("Número Recebimento")).toInt();
        truck(w, "BOI2E45", "MS");
        w.PageControl1->setCurrentWidget(w.TabItens);
        // The first receipt took 40 of 40 and 20 of 20, which leaves zero for both species, and a
        // species with nothing left gets no line at all, not a line of zero.
        shown = w.Q_Item->recordCount();
        click(&w, "B_Grava");
    });
    EXPECT_EQ(shown, 0);
}

TEST_F(ItemTest, AutomaticItemsOnTheServerTakeOnlyWhatIsStillToComeAndRefuseAnotherOrdersReceipt) {
    const qint64 receipt = storedReceipt();
    // Calls the server procedure directly, without a window, so the rules are checked where they
    // are kept and not through the entry's own conditions. O is the order and R the receipt to
    // fill.
    const auto run = [&](qint64 order, qint64 rec) {
        conn().execute(
            QStringLiteral(
                "BEGIN vorna_pec.pkg_item_recebimento_gado.inserir_itens_automatico(:O, :R); END;"),
            db::Params{{QStringLiteral("O"), db::Value(order)}, {QStringLiteral("R"), db::Value(rec)}});
    };
    // Another order's receipt.
    EXPECT_THROW(run(2, receipt), db::Error);
    // The receipt belongs to order 1, so the call for order 2 must both raise an error and leave
    // no item behind.
    EXPECT_EQ(itemsOf(receipt), 0);
    // 25 of the 40 head of species 1 came in an earlier receipt of the order.
    const qint64 earlier = storedReceipt();
    // Written straight into the table, so the earlier receipt holds just this one line, and
    // species 2 counts as not received at all.
    exec(QStringLiteral(
             "INSERT INTO \"vorna_pec.item_recebimento_gado\"(id_item_recebimento_gado, id_recebimento_gado, "
             "id_especie_gado, id_raca, quantidade) VALUES (99001, %1, 1, 1, 25)")
             .arg(earlier));
    run(1, receipt);
    const db::QueryResult items =
        rows(QStringLiteral("SELECT ID_ESPECIE_GADO, QUANTIDADE FROM "
                            "VORNA_PEC.ITEM_RECEBIMENTO_GADO WHERE ID_RECEBIMENTO_GADO = %1 "
                            "ORDER BY ID_ESPECIE_GADO")
                 .arg(receipt));
    ASSERT_EQ(items.rows.size(), 2u);
    // Species 1 still has 40 - 25 = 15 head to come. The other species had no earlier receipt and
    // comes in full with 20.
    EXPECT_EQ(items.rows[0][1].toInt(), 15);
    EXPECT_EQ(items.rows[1][1].toInt(), 20);
    // A receipt with items is left as it is.
    run(1, receipt);
    // Still two: running the procedure again neither adds lines nor fails.
    EXPECT_EQ(itemsOf(receipt), 2);
}

TEST_F(ItemTest, PensTakeTheOrdersDefaultsAndNeverHoldMoreHeadThanTheItem) {
    // Makes the order a tracked one, so that the tracking flag of a new pen can be seen to come
    // from the order.
    exec(QStringLiteral(
        "UPDATE \"vorna_pec.ordem_compra_gado\" SET rastreado = 1 WHERE id_ordem_compra_gado = 1"));
    const qint64 receipt = storedReceipt();
    struct Case {
        const char* name;
        int extraDead; // one pen of 10 living, another of 10 living plus these dead
        bool closes;
    };
    // The item has 20 head. Two pens of 10 living fill it exactly and it closes; one dead head in
    // the second pen makes 10 + 10 + 1 = 21 and the close is refused.
    const Case cases[] = {{"exato", 0, true}, {"uma cabeça a mais", 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Pens go before items, because they are found through the items of the receipt. The other
        // way round the subquery would find nothing and the pens would stay.
        exec(QStringLiteral("DELETE FROM \"vorna_pec.lote_abate_curral\""
                            " WHERE id_item_recebimento_gado IN (SELECT id_item_recebimento_gado FROM "
                            "\"vorna_pec.item_recebimento_gado\" WHERE id_recebimento_gado = %1)")
                 .arg(receipt));
        exec(QStringLiteral("DELETE FROM \"vorna_pec.item_recebimento_gado\" WHERE id_recebimento_gado = %1")
                 .arg(receipt));
        bool closedFirst = false, closedAfterFix = false;
        QStringList defaults;
        changeEntry(1, receipt, [&](Entrada& w) {
            dialogs->onModal([&](QWidget* iw) {
                auto* item = dynamic_cast<Item*>(iw);
                set(*item->MainTable, QStringLiteral("Código Espécie"), 1);
                set(*item->MainTable, QStringLiteral("Quantidade"), 20 + (c.closes ? 0 : 0));
                for (int i = 0; i < 2; ++i) {
                    item->SpeedButton4->trigger();
                    db::DataSet& pen = *item->Q_Curral;
                    // The defaults are noted right after the pen is added and before any value is
                    // set, in the order situation, tracked, dead, rejected, emergency.
                    defaults << QStringLiteral("%1/%2/%3/%4/%5")
                                    .arg(pen.value(QStringLiteral("SITUACAO")).toString())
                                    .arg(pen.value(QStringLiteral("RASTREADO")).toInt())
                                    .arg(pen.value(QStringLiteral("QUANTIDADE_MORTO")).toInt())
                                    .arg(pen.value(QStringLiteral("QUANTIDADE_REJEITADO")).toInt())
                                    .arg(pen.value(QStringLiteral("QUANTIDADE_EMERGENCIA")).toInt());
                    set(pen, QStringLiteral("Número Curral"), QStringLiteral("C%1").arg(i + 1));
                    set(pen, QStringLiteral("Quantidade"), 10);
                    // Only the second pen gets the dead head, so the living alone still add up to
                    // 20 and the refusal can only come from counting the dead as well.
                    if (i == 1) set(pen, QStringLiteral("QUANTIDADE_MORTO"), c.extraDead);
                    pen.post();
                }
                // The refusal below is compared as the whole text, so messages from adding the
                // pens must not be mixed in.
                dialogs->clear();
                click(item, "B_Grava");
                closedFirst = !item->isVisible();
                if (!closedFirst) {
                    EXPECT_EQ(messageTexts().join(u'|'),
                              QStringLiteral(
                                  "A quantidade de cabeças distribuídas nos currais não pode ultrapassar a "
                                  "quantidade recebida!"));
                    // The user takes the dead head off and closes again.
                    item->b_alteraAlocacaoClick();
                    set(*item->Q_Curral, QStringLiteral("QUANTIDADE_MORTO"), 0);
                    item->Q_Curral->post();
                    click(item, "B_Grava");
                    // The same window is saved again after the correction, which shows that a
                    // refusal leaves the item and its pens open to editing.
                    closedAfterFix = !item->isVisible();
                }
                return Modal::Ok;
            });
            w.SpeedButton4->trigger();
        });
        EXPECT_EQ(closedFirst, c.closes);
        // The flag is set only in the refused case, so it is not looked at when the first save
        // already closed the window.
        if (!c.closes) {
            EXPECT_TRUE(closedAfterFix);
        }
        // Both pens start the same: situation C, tracked 1 as set on the order, and zero for the
        // three other counts.
        EXPECT_EQ(defaults, (QStringList{QStringLiteral("C/1/0/0/0"), QStringLiteral("C/1/0/0/0")}));
        EXPECT_EQ(pensOf(receipt), 2);
        EXPECT_EQ(itemsOf(receipt), 1);
    }
}

TEST_F(ItemTest, APenOfALotGivesTheLotItsStateAndTheLotNumberIsTypedOnlyWhenManual) {
    const qint64 receipt = storedReceipt();
    // Two lots of the order share number 310, but the pen is placed only in 9901. The second lot
    // shows whether a new number reaches the order's other lot as well.
    exec(QStringLiteral(
             "INSERT INTO \"vorna_pec.lote_abate\"(id_lote_abate, id_ordem_compra_gado, data, sequencia, "
             "numero_lote, situacao_lote) VALUES (9901, 1, %1, 7, '310', 'A'), (9902, 1, %1, 8, '310', 'A')")
             .arg(slaughterDate()));
    struct Case {
        const char* tipo;
        bool editable;
        const char* stored; // the lots' number after the item closes with 455 typed
    };
    // With M the field is enabled and 455 replaces 310. With A it is disabled and 310 stays,
    // whatever text the field holds.
    const Case cases[] = {{"M", true, "455"}, {"A", false, "310"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tipo);
        exec(QStringLiteral("UPDATE \"vorna_pec.parametros\" SET tipo_lote_abate = '%1'")
                 .arg(QLatin1String(c.tipo)));
        // The first pass leaves number 455 and situation C behind, so both are put back. Its item
        // and pen stay on the receipt, since nothing in this test counts them.
        exec(QStringLiteral(
            "UPDATE \"vorna_pec.lote_abate\" SET numero_lote = '310', situacao_lote = 'A' WHERE "
            "id_ordem_compra_gado = 1"));
        bool editable = false;
        QString shown;
        changeEntry(1, receipt, [&](Entrada& w) {
            dialogs->onModal([&](QWidget* iw) {
                auto* item = dynamic_cast<Item*>(iw);
                // Taken as the window opens, before the item or its pen is filled in, so the field
                // must show the lot number without a pen having been chosen.
                editable = item->edtNumeroLote->isEnabled();
                shown = item->edtNumeroLote->text();
                set(*item->MainTable, QStringLiteral("Código Espécie"), 2);
                set(*item->MainTable, QStringLiteral("Quantidade"), 5);
                item->SpeedButton4->trigger();
                set(*item->Q_Curral, QStringLiteral("Número Curral"), QStringLiteral("C9"));
                set(*item->Q_Curral, QStringLiteral("Quantidade"), 5);
                set(*item->Q_Curral, QStringLiteral("ID_LOTE_ABATE"), 9901);
                item->Q_Curral->post();
                // Setting the text from code works on a disabled field too. In the automatic case
                // the save therefore meets a differing 455 and has to leave the stored number
                // alone.
                item->edtNumeroLote->setText(QStringLiteral("455"));
                click(item, "B_Grava");
                return Modal::Ok;
            });
            w.SpeedButton4->trigger();
        });
        EXPECT_EQ(editable, c.editable);
        EXPECT_EQ(shown, QStringLiteral("310"));
        EXPECT_EQ(scalar(QStringLiteral(
                             "SELECT situacao_lote FROM \"vorna_pec.lote_abate\" WHERE id_lote_abate = 9901"))
                      .toString(),
                  QStringLiteral("C"));
        // Lot 9902 has no pen in this test and must still carry the same number as 9901 in both
        // cases.
        for (int lote : {9901, 9902})
            EXPECT_EQ(scalar(QStringLiteral(
                                 "SELECT numero_lote FROM \"vorna_pec.lote_abate\" WHERE id_lote_abate = %1")
                                 .arg(lote))
                          .toString(),
                      QString::fromLatin1(c.stored));
    }
}

TEST_F(ItemTest, LinesThatWeighPerItemOpenTheReceiptWeighingWindow) {
    // No WHERE, so every production line weighs per item and it does not matter which one the
    // receipt uses.
    exec(QStringLiteral("UPDATE \"vorna_pcp.linha_producao\" SET pesagem_item_recebimento = 1"));
    const qint64 receipt = storedReceipt();
    QString shownBy;
    changeEntry(1, receipt, [&](Entrada& w) {
        // Prepares the handling of the next item window: species 1, 12 head, all of them in pen
        // C07. It must come before the trigger that opens the window.
        onItem(1, 12, {{"C07", 12}});
        w.SpeedButton4->trigger();
        // The caption of the last modal opened tells which window took the item, as the stored
        // rows alone would not.
        shownBy = dialogs->modals().back().caption;
    });
    EXPECT_EQ(itemsOf(receipt), 1);
    EXPECT_EQ(pensOf(receipt), 1);
    EXPECT_EQ(shownBy, QStringLiteral("F_RecebimentoGadoDetalheRecebimentoDetalhe"));
}

TEST_F(ItemTest, DeletingAnItemAsksAndRemovesIt) {
    const qint64 receipt = storedReceipt();
    changeEntry(1, receipt, [&](Entrada& w) {
        onItem(1, 4, {});
        w.SpeedButton4->trigger();
    });
    ASSERT_EQ(itemsOf(receipt), 1);
    // "No" comes first because the item has to survive it for "Yes" to have something to delete.
    // The expected counts are 1, then 0.
    for (auto answer : {vorna::Dialogs::No, vorna::Dialogs::Yes}) {
        changeEntry(1, receipt, [&](Entrada& w) {
            w.PageControl1->setCurrentWidget(w.TabItens);
            dialogs->answer(answer);
            w.SpeedButton21->trigger();
        });
        EXPECT_EQ(itemsOf(receipt), answer == vorna::Dialogs::Yes ? 0 : 1);
    }
}

// Every statement of every save of a receipt with two items and three pens fails in turn:
// nothing of that save is written, what the user typed is kept in edit, and the same action
// done again stores everything once.
TEST_F(ItemTest, FailureAtAnyStatementOfTheReceiptItemsAndPensLeavesNothingHalfWritten) {
    struct Case {
        const char* name;
        const char* trigger;
    };
    // One pass for each statement. The trigger is in place from the start, so it hits whichever
    // step first runs that statement: the receipt, an item, a pen with its lot, or the final
    // change.
    const Case cases[] = {
        {"recebimento", "BEFORE INSERT ON \"vorna_pec.recebimento_gado\""},
        {"pesagem", "BEFORE INSERT ON \"vorna_pec.pesagem_gado\""},
        {"item", "BEFORE INSERT ON \"vorna_pec.item_recebimento_gado\""},
        {"curral", "BEFORE INSERT ON \"vorna_pec.lote_abate_curral\""},
        {"situação do lote", "BEFORE UPDATE ON \"vorna_pec.lote_abate\""},
        {"alteração do recebimento", "BEFORE UPDATE ON \"vorna_pec.recebimento_gado\""},
        {"alteração da pesagem", "BEFORE UPDATE ON \"vorna_pec.pesagem_gado\""},
    };
    exec(QStringLiteral(
             "INSERT INTO \"vorna_pec.lote_abate\"(id_lote_abate, id_ordem_compra_gado, data, sequencia, "
             "numero_lote, situacao_lote) VALUES (9911, 1, %1, 7, '77', 'A')")
             .arg(slaughterDate()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Pen numbers starting with F belong to this test alone, so they can be cleared without
        // going through their items.
        exec(QStringLiteral("DELETE FROM \"vorna_pec.lote_abate_curral\" WHERE numero_curral LIKE 'F%'"));
        // The lot must start at A in each pass, or its change to C by pen F1 could not be told
        // from the one of the previous pass.
        exec(QStringLiteral(
            "UPDATE \"vorna_pec.lote_abate\" SET situacao_lote = 'A' WHERE id_lote_abate = 9911"));
        failOn(c.trigger);
        // Stays true while the trigger is still in the database. Once it is dropped, the attempts
        // that follow run their action a single time.
        bool armed = true;
        int faults = 0;
        // Filled in when the entry opens. The lambdas below hold them by reference, so they see
        // the real numbers and not these zeros.
        qint64 receipt = 0, weighing = 0;
        const auto fault = [&] {
            return messageTexts().join(u'|').contains(QStringLiteral("falha simulada"));
        };
        // Runs an action; when it failed, checks what it left, lets the statement pass and runs it again.
        const auto attempt = [&](const std::function<void()>& action, const std::function<bool()>& failed,
                                 const std::function<void()>& nothingWritten) {
            dialogs->clear();
            action();
            // A step that does not reach the failing statement simply passes, and the trigger
            // waits for a later one.
            if (!armed || !failed()) return;
            ++faults;
            nothingWritten();
            // Dropped only after the leftovers were checked, and before the repeat, which must now
            // succeed with the values still held in the window and nothing typed again.
            exec(QStringLiteral("DROP TRIGGER falha"));
            armed = false;
            dialogs->clear();
            action();
            EXPECT_FALSE(failed()) << messageTexts().join(u'|').toStdString();
        };
        const auto receiptRows = [&] {
            return count(QStringLiteral("VORNA_PEC.RECEBIMENTO_GADO"),
                         QStringLiteral("ID_RECEBIMENTO_GADO = %1").arg(receipt));
        };
        const auto weighingRows = [&] {
            return count(QStringLiteral("VORNA_PEC.PESAGEM_GADO"),
                         QStringLiteral("ID_PESAGEM_GADO = %1").arg(weighing));
        };
        // The item window: species and head, then its pens, each written as it is posted.
        const auto itemScript = [&](int especie, int cabecas, std::vector<std::pair<QString, int>> pens) {
            // The handler runs after itemScript has returned, so the species, head and pens are
            // copied. The state shared by the pass is taken by reference, as it outlives the
            // window.
            dialogs->onModal([=, &attempt, &armed, &receipt, &fault, this](QWidget* iw) {
                auto* item = dynamic_cast<Item*>(iw);
                db::DataSet& it = *item->MainTable;
                set(it, QStringLiteral("Código Espécie"), especie);
                set(it, QStringLiteral("Quantidade"), cabecas);
                bool first = true;
                for (const auto& [curral, vivos] : pens) {
                    // Counted before each pen, because a failure must bring the tables back to
                    // this point and not to empty: earlier pens and items stay stored.
                    const qint64 before = pensOf(receipt);
                    const qint64 items = itemsOf(receipt);
                    // Copied before the flag is cleared. Only the first pen of a window has a new
                    // item to store, so only there can the add be judged as failed.
                    const bool newItem = first;
                    // Adding a pen stores a new item first; a failing save stops the add quietly.
                    attempt([&] { item->SpeedButton4->trigger(); },
                            [&] { return newItem && item->Q_Curral->state() != db::DataSet::State::Insert; },
                            [&] {
                                EXPECT_EQ(itemsOf(receipt), items);
                                EXPECT_EQ(it.state(), db::DataSet::State::Edit);
                                EXPECT_EQ(it.value(QStringLiteral("Quantidade")).toInt(), cabecas);
                            });
                    first = false;
                    db::DataSet& pen = *item->Q_Curral;
                    // Holds on both paths, whether the add worked at once or on the repeat, and
                    // the values below need the open new row.
                    EXPECT_EQ(pen.state(), db::DataSet::State::Insert);
                    set(pen, QStringLiteral("Número Curral"), curral);
                    set(pen, QStringLiteral("Quantidade"), vivos);
                    // Only F1 is placed in the lot, so posting it is what writes the lot's
                    // situation as well as the pen.
                    if (curral == u"F1") set(pen, QStringLiteral("ID_LOTE_ABATE"), 9911);
                    attempt([&] { vorna::runGuarded(item, [&] { pen.post(); }); }, fault,
                            [&] {
                                // The pen and the lot's situation go together: when the lot update
                                // fails, the pen written in the same post must be gone too, and
                                // when the pen fails the lot must still be A.
                                EXPECT_EQ(pensOf(receipt), before);
                                EXPECT_EQ(scalar(QStringLiteral(
                                                     "SELECT situacao_lote FROM \"vorna_pec.lote_abate\" "
                                                     "WHERE id_lote_abate = 9911"))
                                              .toString(),
                                          QStringLiteral("A"));
                                EXPECT_TRUE(editingState(pen));
                                EXPECT_EQ(pen.value(QStringLiteral("Número Curral")).toString(), curral);
                            });
                }
                // Not wrapped in attempt: the item and pens are already written by now, so the
                // window is expected to close at the first click in every case.
                click(item, "B_Grava");
                EXPECT_FALSE(item->isVisible()) << messageTexts().join(u'|').toStdString();
                return Modal::Ok;
            });
        };
        newEntry(1, [&](Entrada& w) {
            receipt = w.MainTable->value(QStringLiteral("Número Recebimento")).toInt();
            weighing = w.MainTable->value(QStringLiteral("Código Pesagem Gado")).toInt();
            truck(w);
            // The receipt is stored before its first item.
            itemScript(1, 20, {{QStringLiteral("F1"), 12}, {QStringLiteral("F2"), 8}});
            attempt([&] { w.SpeedButton4->trigger(); }, fault,
                    [&] {
                        // Receipt and weighing are one save. If the second of the two inserts
                        // fails, the row of the first must not remain either.
                        EXPECT_EQ(receiptRows(), 0);
                        EXPECT_EQ(weighingRows(), 0);
                        EXPECT_TRUE(editingState(*w.MainTable));
                        EXPECT_EQ(w.MainTable->value(QStringLiteral("Placa")).toString(),
                                  QStringLiteral("ABC1D23"));
                    });
            itemScript(2, 10, {{QStringLiteral("F3"), 10}});
            attempt([&] { w.SpeedButton4->trigger(); }, fault,
                    [&] {
                        // The first item was stored by an earlier action and stays; only what the
                        // second one was writing is undone.
                        EXPECT_EQ(itemsOf(receipt), 1);
                        EXPECT_TRUE(editingState(*w.MainTable));
                    });
            // The last change of the truck, saved with "&Grava".
            set(*w.MainTable, QStringLiteral("Placa"), QStringLiteral("BOI2E45"));
            set(*w.MainTable, QStringLiteral("UF Placa"), QStringLiteral("MS"));
            attempt([&] { click(&w, "B_Grava"); }, fault,
                    [&] {
                        EXPECT_TRUE(w.isVisible());
                        EXPECT_TRUE(editingState(*w.MainTable));
                        EXPECT_EQ(w.MainTable->value(QStringLiteral("Placa")).toString(),
                                  QStringLiteral("BOI2E45"));
                        // Read from the table and not from the dataset: the window keeps the new
                        // plate BOI2E45 while the stored receipt still has ABC1D23.
                        EXPECT_EQ(scalar(QStringLiteral(
                                             "SELECT PLACA_CAMINHAO FROM VORNA_PEC.RECEBIMENTO_GADO WHERE "
                                             "ID_RECEBIMENTO_GADO = %1")
                                             .arg(receipt))
                                      .toString(),
                                  QStringLiteral("ABC1D23"));
                    });
            EXPECT_FALSE(w.isVisible());
        });
        // Guards against an empty pass. If no step reached the statement, every other check would
        // succeed without having tested anything. The count cannot exceed one, as the trigger is
        // dropped at the first failure.
        EXPECT_EQ(faults, 1) << "the statement never failed";
        // Normally already gone. It remains only when nothing failed, and would then block the
        // creation of the next trigger, which has the same name.
        exec(QStringLiteral("DROP TRIGGER IF EXISTS falha"));
        // Everything stored once.
        EXPECT_EQ(receiptRows(), 1);
        EXPECT_EQ(weighingRows(), 1);
        EXPECT_EQ(itemsOf(receipt), 2);
        // F1 and F2 of the first item and F3 of the second. A repeat that wrote a pen twice would
        // give more.
        EXPECT_EQ(pensOf(receipt), 3);
        EXPECT_EQ(scalar(QStringLiteral(
                             "SELECT situacao_lote FROM \"vorna_pec.lote_abate\" WHERE id_lote_abate = 9911"))
                      .toString(),
                  QStringLiteral("C"));
        // The plate is kept in the weighing row too, so the final change must have reached both
        // tables and not just the receipt.
        EXPECT_EQ(scalar(QStringLiteral(
                             "SELECT PLACA_CAMINHAO FROM VORNA_PEC.PESAGEM_GADO WHERE ID_PESAGEM_GADO = %1")
                             .arg(weighing))
                      .toString(),
                  QStringLiteral("BOI2E45"));
        // Children first: pens, then items, then the receipt. The weighing row is left in place,
        // as each pass counts only the weighing number of its own entry.
        exec(QStringLiteral("DELETE FROM \"vorna_pec.lote_abate_curral\" WHERE numero_curral LIKE 'F%'"));
        exec(QStringLiteral("DELETE FROM \"vorna_pec.item_recebimento_gado\" WHERE id_recebimento_gado = %1")
                 .arg(receipt));
        exec(QStringLiteral("DELETE FROM \"vorna_pec.recebimento_gado\" WHERE id_recebimento_gado = %1")
                 .arg(receipt));
    }
}

} // namespace receiving::test
