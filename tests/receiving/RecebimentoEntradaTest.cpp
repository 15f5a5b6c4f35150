// The receipt entry through the receiving detail of the demo plant: a receipt entered end to
// end with the virtual scale on a pseudo-terminal, the capture rules of the scale, the scale
// file and the plant's weighing register, the look-ups and their refusals, and the ticket.
#include "EntradaPlant.h"
#include "reports/TextReport.h"

#include <QFile>
#include <QFileInfo>
#include <QTabWidget>
#include <functional>

namespace receiving::test {

// Adds nothing to its base; it only gives the suite its name. The tests open the entry with
// newEntry or changeEntry and work on it inside the callback, copying what they need later into
// locals captured by reference. An ASSERT_ inside such a callback leaves only the callback, so the
// checks after it still run, on whatever the locals hold by then.
class EntradaTest : public EntradaPlant {};

// Follows one receipt from the scale to the database. The weights are 45000 gross and 17500 tare,
// so 27500 net; the animals are 30 of species 1 and 15 of species 2, so 45 head. The rows are read
// back by the two keys noted while the entry was open.
TEST_F(EntradaTest, ClerkEntersAReceiptWithTheTruckWeighedOnTheScaleAndTwoSpeciesInPens) {
    // The scale is plugged in before the entry opens, because the entry is expected to be
    // connected already when the callback starts.
    weighing::test::Pty& scale = plugScale();
    qint64 receiptId = 0, weighingId = 0;
    bool firstClosed = false, secondClosed = false;
    QString status;
    newEntry(1, [&](Entrada& w) {
        receiptId = w.MainTable->value(QStringLiteral("Número Recebimento")).toInt();
        weighingId = w.MainTable->value(QStringLiteral("Código Pesagem Gado")).toInt();
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Controle Recebimento Gado"));
        EXPECT_EQ(w.PageControl1->currentWidget(), w.TabPesagem);
        EXPECT_TRUE(w.pnlVisorPesagem->isVisible());
        EXPECT_TRUE(w.balanca().isConnected());
        truck(w);
        weighingDates(w);
        // Gross weight: a moving truck first, then the settled weight.
        ASSERT_TRUE(send(w, scale, "I", "045010"));
        // The stable frame differs from the unstable 045010 before it, so a capture that kept the
        // earlier reading would show up as 45010 in the saved row.
        ASSERT_TRUE(send(w, scale, "E", "045000"));
        // The display text is copied here, while the scale is still sending, and compared once the
        // entry is closed.
        status = w.lblBalanca->text();
        press(w.b_PesoBruto);
        ASSERT_TRUE(send(w, scale, "E", "017500"));
        press(w.b_Tara);
        // The net weight has to appear from the two captures alone, as nothing here asks for the
        // calculation. The dot is the thousands separator: 45000 - 17500 = 27500.
        EXPECT_EQ(w.DBTextLiquido->text(), QStringLiteral("27.500"));
        // Two species, three pens.
        onItem(1, 30, {{"C01", 20}, {"C02", 9, 1}}, &firstClosed);
        // The answer to the item window is prepared by onItem before this trigger opens it. The
        // first item adds up as 20 in C01, 9 in C02 and 1 dead in C02, which makes the 30 entered
        // for the species.
        w.SpeedButton4->trigger();
        onItem(2, 15, {{"C03", 15}}, &secondClosed);
        w.SpeedButton4->trigger();
        // Both items must be in the entry's own item query before the save, not just in the tables
        // afterwards.
        EXPECT_EQ(w.Q_Item->recordCount(), 2);
        click(&w, "B_Grava");
    });
    EXPECT_TRUE(status.startsWith(QStringLiteral("Balança recebendo"))) << status.toStdString();
    // The flags start as false, so they also reveal an item window that never opened or never got
    // to its end.
    EXPECT_TRUE(firstClosed);
    EXPECT_TRUE(secondClosed);
    // No message may have been shown from opening to saving; the list is not cleared anywhere in
    // this test.
    EXPECT_TRUE(messageTexts().isEmpty()) << messageTexts().join(u'|').toStdString();

    // Read back from the file.
    const db::QueryResult p =
        rows(QStringLiteral("SELECT PESO_BRUTO, TARA, PESO_LIQUIDO, BALANCEIRO, "
                            "DATA_PESO_BRUTO, PLACA_CAMINHAO FROM VORNA_PEC.PESAGEM_GADO "
                            "WHERE ID_PESAGEM_GADO = %1")
                 .arg(weighingId));
    // Stops the test when the weighing row is missing, because the checks below read row 0.
    ASSERT_FALSE(p.empty());
    EXPECT_EQ(p.value(0, QStringLiteral("PESO_BRUTO")).toDouble(), 45000.0);
    EXPECT_EQ(p.value(0, QStringLiteral("TARA")).toDouble(), 17500.0);
    EXPECT_EQ(p.value(0, QStringLiteral("PESO_LIQUIDO")).toDouble(), 27500.0);
    EXPECT_EQ(p.value(0, QStringLiteral("BALANCEIRO")).toString(), QStringLiteral("VORNA"));
    EXPECT_EQ(p.value(0, QStringLiteral("PLACA_CAMINHAO")).toString(), QStringLiteral("ABC1D23"));
    // The time of the capture is kept with its date.
    EXPECT_NE(std::fmod(p.value(0, QStringLiteral("DATA_PESO_BRUTO")).toDayNumber(), 1.0), 0.0);
    EXPECT_EQ(count(QStringLiteral("VORNA_PEC.RECEBIMENTO_GADO"),
                    QStringLiteral("ID_RECEBIMENTO_GADO = %1").arg(receiptId)),
              1);
    const db::QueryResult items =
        rows(QStringLiteral("SELECT ID_ESPECIE_GADO, QUANTIDADE FROM VORNA_PEC.ITEM_RECEBIMENTO_GADO WHERE "
                            "ID_RECEBIMENTO_GADO = %1 ORDER BY ID_ESPECIE_GADO")
                 .arg(receiptId));
    // Ordered by species, so row 0 is species 1 with 30 head and row 1 is species 2 with 15.
    ASSERT_EQ(items.rows.size(), 2u);
    EXPECT_EQ(items.rows[0][1].toInt(), 30);
    EXPECT_EQ(items.rows[1][1].toInt(), 15);
    const db::QueryResult pens =
        rows(QStringLiteral(
                 "SELECT L.NUMERO_CURRAL, L.QUANTIDADE, L.QUANTIDADE_MORTO, L.SITUACAO FROM "
                 "VORNA_PEC.LOTE_ABATE_CURRAL L JOIN VORNA_PEC.ITEM_RECEBIMENTO_GADO I ON "
                 "I.ID_ITEM_RECEBIMENTO_GADO = L.ID_ITEM_RECEBIMENTO_GADO WHERE I.ID_RECEBIMENTO_GADO = %1 "
                 "ORDER BY L.NUMERO_CURRAL")
                 .arg(receiptId));
    // Ordered by pen, so rows 0, 1 and 2 are C01, C02 and C03. The checks sample a different
    // column in each: the number of C01, the one dead animal of C02 and the status of C03.
    ASSERT_EQ(pens.rows.size(), 3u);
    EXPECT_EQ(pens.rows[0][0].toString(), QStringLiteral("C01"));
    EXPECT_EQ(pens.rows[1][2].toInt(), 1);
    EXPECT_EQ(pens.rows[2][3].toString(), QStringLiteral("C"));
    // The detail shows it.
    TF_RecebimentoGadoDetalhe& d = detail();
    // Moves the detail to the new receipt; the head count below is read from the current record,
    // 30 + 15 = 45.
    ASSERT_TRUE(d.Q_Recebimento->locate(QStringLiteral("Número Recebimento"), db::Value(receiptId)));
    EXPECT_EQ(d.Q_Recebimento->value(QStringLiteral("Cabeças")).toInt(), 45);
}

// Goes through the states in which the scale has no usable weight. In each, pressing the gross
// weight button must give one refusal, leave the weight at 0 and keep some text on the display.
TEST_F(EntradaTest, ScaleCaptureTakesOnlyAStableCurrentReading) {
    // A case feeds the open entry through the plugged scale and names the start of the refusal it
    // must lead to.
    struct Case {
        const char* name;
        std::function<void(Entrada&, weighing::test::Pty&)> feed;
        const char* refusal;
    };
    // The first case sends nothing at all, so it covers a scale that is connected but silent from
    // the start.
    const Case cases[] = {
        {"nenhuma leitura", [](Entrada&, weighing::test::Pty&) {},
         "A balança não enviou nenhuma leitura desde a conexão."},
        {"instável", [](Entrada& w, weighing::test::Pty& s) { ASSERT_TRUE(send(w, s, "I", "031000")); },
         "Peso instável: aguarde a estabilização da balança."},
        {"negativo",
         [](Entrada& w, weighing::test::Pty& s) {
             // A good 31000 comes first, so the refusal has to come from the later bad frame. A
             // capture that fell back on the last good weight would store 31000 and fail the case.
             ASSERT_TRUE(send(w, s, "E", "031000"));
             // The frame is written again on every try, with up to 20 ms of event processing,
             // because the entry reads the line through the event loop. Waiting for the verdict
             // makes sure the negative frame was judged before the button is pressed.
             ASSERT_TRUE(weighing::test::waitUntil([&] {
                 s.write(frame("E", "-00500"));
                 QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
                 return w.balanca().lastFrameVerdict() == weighing::FrameVerdict::Negative;
             }));
         },
         "Peso negativo na balança: não é possível capturar o peso."},
        {"sobrecarga",
         [](Entrada& w, weighing::test::Pty& s) {
             // As in the negative case, a valid weight is there to fall back on, and must not be
             // used once the overload frame has been judged.
             ASSERT_TRUE(send(w, s, "E", "031000"));
             ASSERT_TRUE(weighing::test::waitUntil([&] {
                 s.write(frame("E", " OL   "));
                 QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
                 return w.balanca().lastFrameVerdict() == weighing::FrameVerdict::Overload;
             }));
         },
         "Balança em sobrecarga: não é possível capturar o peso."},
        {"antiga",
         [](Entrada& w, weighing::test::Pty& s) {
             // The limit is shortened to keep the wait brief. The weight is stable and valid, but
             // the wait runs until its age passes 400 against a limit of 300, so age alone is the
             // reason to refuse it.
             w.balanca().setSilenceLimit(300);
             ASSERT_TRUE(send(w, s, "E", "031000"));
             ASSERT_TRUE(weighing::test::waitUntil([&] { return w.balanca().readingAgeMs() > 400; }));
         },
         "A balança não envia dados há"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        weighing::test::Pty& scale = plugScale();
        QString refusal;
        db::Value bruto;
        newEntry(1, [&](Entrada& w) {
            weighingDates(w);
            c.feed(w, scale);
            // Drops whatever was shown while opening and feeding, so that the single message
            // counted below belongs to the button.
            dialogs->clear();
            press(w.b_PesoBruto);
            // The count is asserted because the lines below index the first message.
            ASSERT_EQ(dialogs->messages().size(), 1u);
            refusal = dialogs->messages()[0].text;
            EXPECT_EQ(dialogs->messages()[0].caption, QStringLiteral("Atenção"));
            bruto = w.detalhe().Q_Pesagem->value(QStringLiteral("Peso Bruto"));
            EXPECT_FALSE(w.lblBalanca->text().isEmpty());
        });
        // Only the start is compared: the text about old data goes on after the expected part, so
        // the case leaves its ending open.
        EXPECT_TRUE(refusal.startsWith(QString::fromUtf8(c.refusal))) << refusal.toStdString();
        EXPECT_EQ(bruto.toDouble(), 0.0);
    }
}

// No scale is plugged here. The warning must come while the entry opens, the weight display must
// stay hidden, and typed weights must still be saved: 42000 - 16000 = 26000.
TEST_F(EntradaTest, AStationWithoutAScaleWarnsAndStillTakesTypedWeights) {
    qint64 weighingId = 0;
    newEntry(1, [&](Entrada& w) {
        weighingId = w.MainTable->value(QStringLiteral("Código Pesagem Gado")).toInt();
        EXPECT_FALSE(w.pnlVisorPesagem->isVisible());
        // The warning is already recorded when the callback starts, and it must be the only
        // message up to this point.
        ASSERT_EQ(dialogs->messages().size(), 1u);
        EXPECT_EQ(
            dialogs->messages()[0].text,
            QStringLiteral("Atenção! Balança não parametrizada, verifique as Parametrizações da Estação em "
                           "Parâmetros da Produção!"));
        truck(w);
        db::DataSet& p = *w.detalhe().Q_Pesagem;
        set(p, QStringLiteral("Peso Bruto"), 42000.0);
        set(p, QStringLiteral("Tara"), 16000.0);
        // The weights went straight into the query without passing through the editors, so the net
        // weight is asked for explicitly before saving.
        w.CalculaPesoLiquido();
        click(&w, "B_Grava");
    });
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT PESO_LIQUIDO FROM VORNA_PEC.PESAGEM_GADO WHERE ID_PESAGEM_GADO = %1")
                   .arg(weighingId))
            .toDouble(),
        26000.0);
}

// The gross weight button reads the weight from a text file here. A good file gives the weight and
// its time and is then deleted; a bad one gives a message, changes neither field and stays on
// disk.
TEST_F(EntradaTest, ScaleFileIsReadAndConsumedOnlyWhenItsWeightIsGood) {
    const QString path = work.file(QStringLiteral("balancao.txt"));
    // The path is configured before any entry is opened, and the same path serves all the cases.
    exec(QStringLiteral("UPDATE \"vorna.config_vorna\" SET arquivo_balancao = '%1'").arg(path));
    struct Case {
        const char* name;
        const char* content; // null: no file
        double peso;         // 0: nothing taken
        const char* message;
        bool fileKept;
    };
    // Positions count from 1: in "PB 038450 KG" positions 4 to 9 hold 038450, so 38450 is taken.
    // "PB 0384" has only 7 characters, and an empty file is refused as too short in the same way.
    // A missing file is a different problem, with its own message.
    const Case cases[] = {
        {"válido", "PB 038450 KG\nlinha 2\n", 38450, nullptr, false},
        {"sem arquivo", nullptr, 0, "Problemas com a balança! Verifique ou tente novamente!", false},
        {"linha curta", "PB 0384\n", 0, "é curta demais para ter o peso nas posições 4 a 9", true},
        {"letras", "PB 03A4X0 KG\n", 0, "não são um número", true},
        {"arquivo vazio", "", 0, "é curta demais", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes what an earlier case left, since refused files are kept; otherwise the case
        // without a file could find one.
        QFile::remove(path);
        // Null means that no file is created, while an empty text creates a file of length 0.
        // Leaving this block closes the file, so its content is on disk before the entry reads it.
        if (c.content) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.content);
        }
        db::Value bruto, horario;
        QStringList shown;
        newEntry(1, [&](Entrada& w) {
            EXPECT_FALSE(w.pnlVisorPesagem->isVisible());
            weighingDates(w);
            dialogs->clear();
            press(w.b_PesoBruto);
            shown = messageTexts();
            bruto = w.detalhe().Q_Pesagem->value(QStringLiteral("Peso Bruto"));
            horario = w.detalhe().Q_Pesagem->value(QStringLiteral("Horário Peso Bruto"));
        });
        EXPECT_EQ(bruto.toDouble(), c.peso);
        if (c.message) {
            ASSERT_EQ(shown.size(), 1);
            EXPECT_TRUE(shown[0].contains(QString::fromUtf8(c.message))) << shown[0].toStdString();
            // A refused weight must not leave a weighing time behind, whether the field reads as
            // null or as empty text.
            EXPECT_TRUE(horario.isNull() || horario.toString().isEmpty());
        } else {
            EXPECT_TRUE(shown.empty()) << shown.join(u'|').toStdString();
            EXPECT_EQ(horario.toString().size(), 5);
        }
        // For the missing file this checks that the attempt did not create one.
        EXPECT_EQ(QFile::exists(path), c.fileKept);
    }
}

// Picks weighing 2 in the search window and checks that its weights go to the weighing query and
// its plate to the receipt itself.
TEST_F(EntradaTest, PlantRegisterListsRecentReceivingWeighingsAndFillsTheTruck) {
    plugScale();
    std::vector<qint64> listed;
    db::Value bruto, tara, liquido, placa;
    newEntry(1, [&](Entrada& w) {
        // The handler is set before the button is pressed, because it has to act while the modal
        // search is open.
        dialogs->onModal([&](QWidget* s) {
            auto* search = qobject_cast<framework::TF_PesquisaGlobal5*>(s);
            EXPECT_NE(search, nullptr);
            // Cancels when another window comes up. An ASSERT_ cannot be used here, as the
            // callback returns a value, and going on would use a null pointer.
            if (!search) return Modal::Cancel;
            for (int r = 0; r < search->Query->recordCount(); ++r)
                listed.push_back(search->Query->valueAt(r, 0).toInt());
            // Makes weighing 2 the current record, the one that the OK handler then takes.
            EXPECT_TRUE(search->Query->locate(QStringLiteral("Número"), db::Value(2)));
            search->B_OKClick();
            return Modal::Ok;
        });
        press(w.b_Pesagem);
        db::DataSet& p = *w.detalhe().Q_Pesagem;
        bruto = p.value(QStringLiteral("Peso Bruto"));
        tara = p.value(QStringLiteral("Tara"));
        liquido = p.value(QStringLiteral("Peso Líquido"));
        placa = w.MainTable->value(QStringLiteral("Placa"));
    });
    // Newest first; the cancelled one and the one of another category are left out.
    EXPECT_EQ(listed, (std::vector<qint64>{2, 1, 101}));
    // The three weights agree with each other: 49500 - 17700 = 31800.
    EXPECT_EQ(bruto.toDouble(), 49500.0);
    EXPECT_EQ(tara.toDouble(), 17700.0);
    EXPECT_EQ(liquido.toDouble(), 31800.0);
    EXPECT_EQ(placa.toString(), QStringLiteral("BOI2E45"));
}

// Types a code that must be refused, leaves the editor and checks the message, its icon and that
// the focus is back on the same editor. An unknown code must also empty the name that goes with
// it.
TEST_F(EntradaTest, LookUpsRefuseInactiveAndUnknownEntriesAndKeepTheFocus) {
    exec(QStringLiteral("UPDATE \"vorna_ven.entidade\" SET ativa = 0 WHERE id_entidade = 2"));
    exec(QStringLiteral(
        "UPDATE \"vorna_ven.entidade\" SET ativa = 0 WHERE id_entidade = "
        "(SELECT id_entidade FROM \"vorna_ven.transportadora\" WHERE sequencial_transportadora = 2)"));
    // A null in the last member means that the case makes no claim about a field being emptied.
    // The message is compared whole, including its trailing space where there is one.
    struct Case {
        const char* name;
        const char* field;
        db::Value value;
        const char* editor;
        const char* message;
        vorna::Dialogs::Icon icon;
        const char* cleared; // the field emptied by the refusal
    };
    using I = vorna::Dialogs::Icon;
    const Case cases[] = {
        {"pecuarista desconhecido", "Código Pecuarista", db::Value(9999), "DBEditPecuarista",
         "O Código selecionado não é um pecuarista válido! ", I::Information, "Pecuarista"},
        {"pecuarista inativo", "Código Pecuarista", db::Value(1002), "DBEditPecuarista",
         "Atenção! Esse Pecuarista encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! ",
         I::Error, nullptr},
        {"transportadora inativa", "Transportadora", db::Value(2), "DBEdit8",
         "Atenção! Essa Transportadora encontra-se inativada no Sistema. Verificar o Cadastro de Entidades! ",
         I::Error, nullptr},
        {"motorista desconhecido", "CODIGO_MOTORISTA", db::Value(77), "edtMotorista",
         "Motorista não cadastrado no Sistema, verifique o cadastro de Funcionário!", I::Warning,
         "Motorista"},
        {"motorista inativo", "CODIGO_MOTORISTA", db::Value(4), "edtMotorista",
         "Atenção! Esse Motorista encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! ",
         I::Error, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        newEntry(1, [&](Entrada& w) {
            // The transport tab is brought to the front first, because a widget on a hidden page
            // cannot take the focus.
            w.PageControl1->setCurrentWidget(w.TabTransporte);
            w.DBCheckBox1->setChecked(true);
            auto* editor = w.findChild<framework::DBEdit*>(QString::fromLatin1(c.editor));
            ASSERT_NE(editor, nullptr);
            // The supplier editor can be read-only, depending on the different supplier box, so it
            // is opened for typing whatever the entry decided.
            editor->setReadOnly(false);
            // The editor needs the focus before the value is set; without it, moving to another
            // editor would not count as leaving this one.
            editor->setFocus();
            set(*w.MainTable, QString::fromUtf8(c.field), c.value);
            // The value was set in the query, so the editor has to load it before its exit handler
            // runs.
            editor->refresh();
            dialogs->clear();
            // Leaving the editor runs its exit handler, as Tab does.
            w.DBEditMinuta->setFocus();
            // Lets pending events run, so that a return of the focus that was queued has taken
            // place before it is checked.
            QApplication::processEvents();
            ASSERT_EQ(dialogs->messages().size(), 1u) << messageTexts().join(u'|').toStdString();
            EXPECT_EQ(dialogs->messages()[0].text, QString::fromUtf8(c.message));
            EXPECT_EQ(dialogs->messages()[0].icon, c.icon);
            // Asks the window which of its children holds the focus, which works even when the
            // window is not the active one.
            EXPECT_EQ(w.focusWidget(), editor);
            if (c.cleared) {
                EXPECT_TRUE(w.MainTable->value(QString::fromUtf8(c.cleared)).toString().isEmpty());
            }
        });
    }
}

// First moves on with the loading date empty, which must be refused, then sets that date and
// checks the computed travel time.
TEST_F(EntradaTest, TravelTimeAsksForLoadingFirstAndComputesFromTheTwoDates) {
    newEntry(1, [&](Entrada& w) {
        w.PageControl1->setCurrentWidget(w.TabTransporte);
        db::DataSet& q = *w.MainTable;
        // "Chegada" filled, "Embarque" empty.
        EXPECT_FALSE(q.value(QStringLiteral("Chegada")).isNull());
        w.AdrockDBDateTimeEdit4->setFocus();
        dialogs->clear();
        w.AdrockDBDateTimeEdit5->setFocus();
        QApplication::processEvents();
        ASSERT_EQ(dialogs->messages().size(), 1u) << messageTexts().join(u'|').toStdString();
        EXPECT_EQ(dialogs->messages()[0].text, QStringLiteral("O Campo Embarque deve ser preenchido! "));
        EXPECT_EQ(w.focusWidget(), w.AdrockDBDateTimeEdit4);
        // Day numbers count in days, so 5 h 30 min is 330 / 1440 of a day. Taking that from the
        // arrival gives the loading time, and the difference must come out as 05:30.
        const double chegada = q.value(QStringLiteral("Chegada")).toDayNumber();
        set(q, QStringLiteral("Data Embarque"), db::Value::dateTime(chegada - (5.0 * 60 + 30) / 1440.0));
        w.AdrockDBDateTimeEdit4->refresh();
        dialogs->clear();
        // The exit handler is called directly, so the calculation does not depend on moving the
        // focus again.
        w.AdrockDBDateTimeEdit5Exit(w.AdrockDBDateTimeEdit5);
        EXPECT_TRUE(dialogs->messages().empty());
        EXPECT_EQ(q.value(QStringLiteral("TEMPO_VIAGEM")).toString(), QStringLiteral("05:30"));
    });
}

// Looks up three plates: one with a stamp, one whose stamp is removed here and one that must give
// neither a stamp nor a fleet type.
TEST_F(EntradaTest, VehicleStampPanelAndFleetTypeFromTheFleetRegister) {
    exec(QStringLiteral("UPDATE \"vorna_pec.parametros\" SET informar_veiculo_ponto1 = 1"));
    // Only the stamp is removed. The vehicle stays in the register, so its fleet type 2 must still
    // be found although the panel is not green.
    exec(QStringLiteral(
        "UPDATE \"vorna_fro.equipamento\" SET carimbo_recepcao = NULL WHERE numero_placa = 'GAD3F67'"));
    struct Case {
        const char* placa;
        const char* uf;
        bool green;
        const char* carimbo;
        int frota;
    };
    const Case cases[] = {{"BOI2E45", "MS", true, "CARIMBO-2", 1},
                          {"GAD3F67", "MT", false, nullptr, 2},
                          {"XYZ9Z99", "SP", false, nullptr, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.placa);
        newEntry(1, [&](Entrada& w) {
            truck(w, c.placa, c.uf);
            // The look-up is called directly once the plate and state are filled in.
            w.LocalizaVeiculo();
            // isHidden tells whether the panel itself was hidden; isVisible would also be false
            // when its tab is not in front.
            EXPECT_FALSE(w.PanelCarimbo->isHidden());
            EXPECT_EQ(w.PanelCarimbo->property("carimboValido").toBool(), c.green);
            const db::Value carimbo = w.MainTable->value(QStringLiteral("CARIMBO_RECEPCAO"));
            // A missing stamp has to be null in the receipt, not a leftover or an empty text.
            if (c.carimbo)
                EXPECT_EQ(carimbo.toString(), QString::fromLatin1(c.carimbo));
            else
                EXPECT_TRUE(carimbo.isNull());
            EXPECT_EQ(int(w.MainTable->value(QStringLiteral("Codigo Frota")).toDouble()), c.frota);
        });
    }
}

// Ticking the box lets another supplier be entered; unticking returns to the supplier of the
// order. When the order has a received-from pair, that pair takes the place of the order's own
// supplier.
TEST_F(EntradaTest, DifferentSupplierFollowsTheOrdersReceivedFromPair) {
    exec(QStringLiteral("UPDATE \"vorna.config_vorna\" SET permite_pecuarista_nulo_oc = 1"));
    // Order 1 has no received-from pair: the box is there and unticking gives back the order's own.
    newEntry(1, [&](Entrada& w) {
        EXPECT_TRUE(w.DBCheckBox1->isVisibleTo(&w));
        EXPECT_TRUE(w.DBCheckBox1->isEnabled());
        set(*w.MainTable, QStringLiteral("PECUARISTA_PRINCIPAL"), 1);
        // The tick is set in the query and then loaded into the box, because the click handler is
        // called directly and not by a real click.
        w.DBCheckBox1->refresh();
        w.DBCheckBox1Click();
        EXPECT_FALSE(w.DBEditPecuarista->isReadOnly());
        set(*w.MainTable, QStringLiteral("Código Pecuarista"), 1003);
        // The exit handler turns the supplier code into the owner's id: 1003 gives 3. Unticking
        // later must bring back both values, 1001 and 1, not just the visible code.
        w.DBEditPecuaristaExit();
        EXPECT_EQ(w.MainTable->value(QStringLiteral("ID_ENTIDADE_PROPRIETARIO")).toInt(), 3);
        set(*w.MainTable, QStringLiteral("PECUARISTA_PRINCIPAL"), 0);
        w.DBCheckBox1->refresh();
        w.DBCheckBox1Click();
        EXPECT_TRUE(w.DBEditPecuarista->isReadOnly());
        EXPECT_EQ(w.MainTable->value(QStringLiteral("Código Pecuarista")).toInt(), 1001);
        EXPECT_EQ(w.MainTable->value(QStringLiteral("ID_ENTIDADE_PROPRIETARIO")).toInt(), 1);
    });
    // With a received-from pair the box is off, and the supplier goes back to that pair.
    exec(QStringLiteral("UPDATE \"vorna_pec.ordem_compra_gado\" SET id_propriedade_rural_receb = 3, "
                        "id_entidade_proprietario_receb = 3 WHERE id_ordem_compra_gado = 1"));
    // A new entry is opened after the update, so that it starts with the pair in place.
    newEntry(1, [&](Entrada& w) {
        EXPECT_FALSE(w.DBCheckBox1->isEnabled());
        set(*w.MainTable, QStringLiteral("PECUARISTA_PRINCIPAL"), 0);
        // The box is disabled and cannot be clicked, so the routine is called directly to go back
        // to the pair: supplier 1003 and property 3.
        w.HabilitaFornecedorDiferente(false);
        EXPECT_EQ(w.MainTable->value(QStringLiteral("Código Pecuarista")).toInt(), 1003);
        EXPECT_EQ(w.MainTable->value(QStringLiteral("Código Propriedade Rural")).toInt(), 3);
    });
}

// Opens the same order under two settings. The change to the order stays in force for the second
// entry, which adds the plant parameters on top of it.
TEST_F(EntradaTest, WeighingTabFollowsTheWayTrucksAreWeighed) {
    // The order does not go on the scale: no "Pesagem" tab, the weighing row still goes with it.
    exec(QStringLiteral(
        "UPDATE \"vorna_pec.ordem_compra_gado\" SET pesar_balanca = 0 WHERE id_ordem_compra_gado = 1"));
    qint64 weighingId = 0;
    newEntry(1, [&](Entrada& w) {
        // The tab is looked up by its page, which still works while it is hidden.
        EXPECT_FALSE(w.PageControl1->isTabVisible(w.PageControl1->indexOf(w.TabPesagem)));
        EXPECT_EQ(w.PageControl1->currentWidget(), w.TabTransporte);
        EXPECT_TRUE(w.PanelPesagemCodigo->isHidden());
        EXPECT_TRUE(dialogs->messages().empty()) << messageTexts().join(u'|').toStdString();
        weighingId = w.MainTable->value(QStringLiteral("Código Pesagem Gado")).toInt();
        truck(w, "GAD3F67", "MT");
        click(&w, "B_Grava");
    });
    // The plate was entered with the weighing tab hidden, yet it must reach the weighing row whose
    // key the entry already had.
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT PLACA_CAMINHAO FROM VORNA_PEC.PESAGEM_GADO WHERE ID_PESAGEM_GADO = %1")
                   .arg(weighingId))
            .toString(),
        QStringLiteral("GAD3F67"));

    // Trucks weighed apart: the weighing code line, only the transport company, the items first.
    exec(QStringLiteral(
        "UPDATE \"vorna_pec.parametros\" SET pesagem_recebimento = 1, itens_compra_automatico = 0"));
    newEntry(1, [&](Entrada& w) {
        EXPECT_FALSE(w.PageControl1->isTabVisible(w.PageControl1->indexOf(w.TabPesagem)));
        EXPECT_EQ(w.PageControl1->currentWidget(), w.TabItens);
        EXPECT_FALSE(w.PanelPesagemCodigo->isHidden());
        // The transport company stays and the rest of the transport data is hidden, so the two
        // panels are checked apart.
        EXPECT_FALSE(w.PanelTransportadora->isHidden());
        EXPECT_TRUE(w.PanelRestoTransporte->isHidden());
        EXPECT_FALSE(w.PanelTempo->isHidden());
        // Showing the items tab saved nothing.
        EXPECT_EQ(w.MainTable->state(), db::DataSet::State::Insert);
    });
}

TEST_F(EntradaTest, AClosedReceiptIsShownReadOnly) {
    // MIN returns a row even when no closed receipt matches, so the id itself is checked before
    // the entry is opened with it.
    const qint64 receipt =
        scalar(QStringLiteral("SELECT MIN(ID_RECEBIMENTO_GADO) FROM VORNA_PEC.RECEBIMENTO_GADO WHERE "
                              "ID_ORDEM_COMPRA_GADO = 10 AND DATA_FECHAMENTO IS NOT NULL"))
            .toInt();
    ASSERT_GT(receipt, 0);
    changeEntry(10, receipt, [&](Entrada& w) {
        // The editors are checked for read-only, so their content can still be shown, while the
        // buttons and the box must be disabled. The list type is written out because the pointers
        // may be of different classes.
        for (QLineEdit* e : std::initializer_list<QLineEdit*>{w.DBNumEdit1, w.DBNumEdit2, w.AdrockDBMaskEdit1,
                                                              w.edtMotorista, w.DBEdit8, w.DBEditPecuarista})
            EXPECT_TRUE(e->isReadOnly()) << e->objectName().toStdString();
        for (QWidget* b :
             std::initializer_list<QWidget*>{w.b_PesoBruto, w.b_Tara, w.b_Pesagem, w.DBCheckBox1})
            EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
        EXPECT_FALSE(w.SpeedButton4->isEnabled());
        EXPECT_FALSE(w.SpeedButton21->isEnabled());
    });
}

// Builds the ticket of one stored receipt in both layouts and compares its text and width, without
// printing it.
TEST_F(EntradaTest, TicketLayoutsPrintTheWeighingAndThePens) {
    // Takes only receipts with pen weighings, so there is something to list, and orders them so
    // that the same one is chosen on each run.
    const db::QueryResult r = rows(QStringLiteral("SELECT R.ID_RECEBIMENTO_GADO, R.ID_ORDEM_COMPRA_GADO, "
                                                  "R.ID_PESAGEM_GADO FROM VORNA_PEC.RECEBIMENTO_GADO R "
                                                  "WHERE EXISTS (SELECT 1 FROM VORNA_PEC.LOTE_ABATE_PESAGEM "
                                                  "P JOIN VORNA_PEC.ITEM_RECEBIMENTO_GADO I ON "
                                                  "I.ID_ITEM_RECEBIMENTO_GADO = P.ID_ITEM_RECEBIMENTO_GADO "
                                                  "WHERE I.ID_RECEBIMENTO_GADO = R.ID_RECEBIMENTO_GADO) "
                                                  "ORDER BY R.ID_RECEBIMENTO_GADO"));
    ASSERT_FALSE(r.empty());
    const qint64 receipt = r.rows[0][0].toInt(), order = r.rows[0][1].toInt();
    // Fixed weights make the printed text known in advance: 45000 must appear as 45.000,00 and
    // 27500 as 27.500,00.
    exec(QStringLiteral(
             "UPDATE \"vorna_pec.pesagem_gado\" SET peso_bruto = 45000, tara = 17500, peso_liquido = "
             "27500 WHERE id_pesagem_gado = %1")
             .arg(r.rows[0][2].toInt()));
    const qint64 pens =
        count(QStringLiteral("VORNA_PEC.LOTE_ABATE_PESAGEM P JOIN VORNA_PEC.ITEM_RECEBIMENTO_GADO I "
                             "ON I.ID_ITEM_RECEBIMENTO_GADO = P.ID_ITEM_RECEBIMENTO_GADO"),
              QStringLiteral("I.ID_RECEBIMENTO_GADO = %1").arg(receipt));
    for (const char* layout : {"LAYOUT_A", "LAYOUT_B"}) {
        SCOPED_TRACE(layout);
        // The layout is stored before the entry is opened, and the entry is opened anew for the
        // second layout.
        exec(QStringLiteral("UPDATE \"vorna.config_vorna\" SET layout_ticket_balancao_receb = '%1'")
                 .arg(QLatin1String(layout)));
        QString text;
        int columns = 0, pages = 0;
        changeEntry(order, receipt, [&](Entrada& w) {
            // The caller owns the report, and it is destroyed at the end of the callback, so text,
            // width and page count are copied out first.
            const std::unique_ptr<reports::TextReport> t = w.ticket();
            text = t->toPlainText();
            columns = t->settings().columns;
            pages = t->pageCount();
        });
        const QStringList lines = text.split(u'\n');
        // No line may be longer than the width the report itself declares, whichever layout is in
        // use.
        for (const QString& l : lines)
            EXPECT_LE(l.size(), columns) << l.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("45.000,00"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("27.500,00")));
        EXPECT_GE(pages, 1);
        // Both layouts print the net amount, but only LAYOUT_B may label it "Peso Liquido",
        // written without the accent.
        if (QLatin1String(layout) == QLatin1String("LAYOUT_B")) {
            EXPECT_EQ(columns, 40);
            EXPECT_TRUE(text.contains(QStringLiteral("Peso Liquido")));
            EXPECT_GE(pens, 1);
        } else {
            EXPECT_TRUE(text.contains(QStringLiteral("Peso Bruto")));
            EXPECT_FALSE(text.contains(QStringLiteral("Peso Liquido")));
        }
    }
}

// A receipt opened with "Altera" and only printed has nothing to save: closing the entry asks
// no question.
TEST_F(EntradaTest, PrintingTheTicketOfAnOpenedReceiptLeavesNothingToSave) {
    // The receipt must have a weighing, for the ticket, and must not be closed, so that it opens
    // for editing.
    const db::QueryResult r = rows(QStringLiteral(
        "SELECT R.ID_RECEBIMENTO_GADO, R.ID_ORDEM_COMPRA_GADO FROM VORNA_PEC.RECEBIMENTO_GADO R "
        "WHERE R.ID_PESAGEM_GADO IS NOT NULL AND R.DATA_FECHAMENTO IS NULL ORDER BY R.ID_RECEBIMENTO_GADO"));
    ASSERT_FALSE(r.empty());
    const qint64 receipt = r.rows[0][0].toInt(), order = r.rows[0][1].toInt();
    const QString printer = work.file(QStringLiteral("lpt1.prn"));
    // Sends the printer port to a file in the work folder, where the raw ticket can be checked
    // afterwards.
    work.setPorts({{QStringLiteral("LPT1"), printer}});
    // The case that does nothing is the baseline: it shows that opening and closing alone does not
    // ask to save.
    const struct {
        const char* what;
        std::function<void(Entrada&)> act;
    } cases[] = {
        {"nothing", [](Entrada&) {}},
        {"raw ticket",
         [&](Entrada& w) {
             // The answer is prepared before the click, because the printer setup comes up while
             // the click is being handled.
             dialogs->answerPrinterSetup(true);
             w.SpeedButton8->click();
         }},
        {"preview", [](Entrada& w) { w.VisualizarTicket(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        changeEntry(order, receipt, c.act);
        // The messages are not cleared between the cases, so a save question from any earlier one
        // would be found again. Other messages are allowed.
        for (const auto& m : dialogs->messages())
            EXPECT_NE(m.text, QStringLiteral("Dados alterados. Deseja gravar o registro?"));
    }
    // A missing file also has size 0, so this fails both when nothing was printed and when the
    // file was never created. Without it the loop would pass even if the click did nothing.
    EXPECT_TRUE(QFileInfo(printer).size() > 0) << "the raw ticket reached the printer file";
}

} // namespace receiving::test
