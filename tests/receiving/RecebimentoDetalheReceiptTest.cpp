// Receipts of the receiving detail through its child windows: the defaults of a new receipt,
// its weighing stored with it, every check before it is stored (each refusal leaves the entry
// window open with the receipt in edit), the supplier other than the order's producer, the
// travel time, and the save as one transaction when any statement of it fails.
#include "DetalhePlant.h"
#include "receiving/ReceivingChildWindows.h"

#include <QAbstractButton>
#include <QLineEdit>

namespace receiving::test {

namespace {

const QString kAtencao = QStringLiteral("Atenção");

} // namespace

class ReceiptTest : public DetalhePlant {
protected:
    QDate tomorrow() const { return db::fromDayNumber(slaughterDate()).date(); }
    db::Value day(double offset) const { return db::Value::dateTime(slaughterDate() + offset); }

    void weighApart(bool apart) {
        exec(QStringLiteral("UPDATE \"vorna_pec.parametros\" SET pesagem_recebimento = %1")
                 .arg(apart ? 1 : 0));
    }
    void requireVehicle(bool required) {
        exec(QStringLiteral("UPDATE \"vorna_pec.parametros\" SET informar_veiculo_ponto1 = %1")
                 .arg(required ? 1 : 0));
    }
    db::QueryResult receipt(qint64 id) {
        return conn().query(
            QStringLiteral("SELECT * FROM VORNA_PEC.RECEBIMENTO_GADO WHERE ID_RECEBIMENTO_GADO = :ID"),
            db::Params{{QStringLiteral("ID"), db::Value(id)}});
    }
    qint64 receiptsOf(qint64 order) {
        return count(QStringLiteral("VORNA_PEC.RECEBIMENTO_GADO"),
                     QStringLiteral("ID_ORDEM_COMPRA_GADO = %1").arg(order));
    }
    std::pair<qint64, qint64> receivedFrom(qint64 order) {
        const db::QueryResult r = conn().query(
            QStringLiteral(
                "SELECT NVL(ID_PROPRIEDADE_RURAL_RECEB, 0) P, NVL(ID_ENTIDADE_PROPRIETARIO_RECEB, 0) E "
                "FROM VORNA_PEC.ORDEM_COMPRA_GADO WHERE ID_ORDEM_COMPRA_GADO = :ID"),
            db::Params{{QStringLiteral("ID"), db::Value(order)}});
        return {r.value(0, QStringLiteral("P")).toInt(), r.value(0, QStringLiteral("E")).toInt()};
    }
    // The supplier of a receipt: producer code and property, as the entry window's look-ups
    // leave them.
    static void supplier(db::DataSet& q, qint64 codigo, qint64 propriedade, bool diferente) {
        set(q, QStringLiteral("Código Pecuarista"), db::Value(codigo));
        set(q, QStringLiteral("ID_ENTIDADE_PROPRIETARIO"), db::Value(codigo - 1000));
        set(q, QStringLiteral("Código Propriedade Rural"), db::Value(propriedade));
        set(q, QStringLiteral("PECUARISTA_PRINCIPAL"), db::Value(diferente ? 1 : 0));
    }
};

TEST_F(ReceiptTest, NewReceiptTakesTheDefaultsOfTheOrder) {
    // Two documentation checks of order 1: the newest is the receipt's.
    exec(QStringLiteral(
        "INSERT INTO \"vorna_pec.recebimento_gado_assinatura\"(id_recebimento_gado_assinatura, "
        "id_ordem_compra_gado, data_conferencia, documentacao_aceita) VALUES (50, 1, 45000, 1), (51, 1, "
        "45001, 1)"));
    for (const bool apart : {true, false}) {
        SCOPED_TRACE(apart);
        weighApart(apart);
        TF_RecebimentoGadoDetalhe& d = open(1);
        const qint64 nextPesagem =
            scalar(QStringLiteral("SELECT VORNA_PEC.SQ_PESAGEM_GADO.NEXTVAL FROM DUAL")).toInt() + 1;
        const qint64 nextReceipt =
            scalar(QStringLiteral("SELECT VORNA_PEC.SQ_RECEBIMENTO_GADO.NEXTVAL FROM DUAL")).toInt() + 1;
        const double before = conn().serverNow();
        bool seen = false;
        onChild([&](QWidget* w) {
            seen = true;
            EXPECT_EQ(w->windowTitle(), QStringLiteral("Controle Recebimento Gado"));
            db::DataSet& q = *d.Q_Recebimento;
            EXPECT_EQ(q.state(), db::DataSet::State::Insert);
            EXPECT_EQ(d.janelaRecebimento(), w);
            const auto v = [&q](const char* f) { return q.value(QString::fromUtf8(f)); };
            if (apart)
                EXPECT_TRUE(v("Código Pesagem Gado").isNull());
            else
                EXPECT_EQ(v("Código Pesagem Gado").toInt(), nextPesagem);
            EXPECT_EQ(v("Número Recebimento").toInt(), nextReceipt);
            EXPECT_EQ(v("Número Ordem").toInt(), 1);
            EXPECT_EQ(v("Conferente").toString(), QStringLiteral("VORNA"));
            EXPECT_EQ(v("Data Emissão").toDate(), tomorrow());
            EXPECT_EQ(v("CODIGO_PECUARISTA_OC").toInt(), 1001);
            EXPECT_EQ(v("nome_pecuraista_oc").toString(), QStringLiteral("João Batista de Oliveira"));
            EXPECT_EQ(v("ID_PROPRIEDADE_RURAL_OC").toInt(), 1);
            EXPECT_EQ(v("descricao_propriedade_oc").toString(), QStringLiteral("Fazenda Santa Luzia"));
            EXPECT_EQ(v("MEIO_TRANSPORTE").toString(), QStringLiteral("CA"));
            EXPECT_EQ(v("Código Propriedade Rural").toInt(), 1);
            EXPECT_EQ(v("Propriedade Rural").toString(), QStringLiteral("Fazenda Santa Luzia"));
            EXPECT_EQ(v("Código Pecuarista").toInt(), 1001);
            EXPECT_EQ(v("Pecuarista").toString(), QStringLiteral("João Batista de Oliveira"));
            EXPECT_EQ(v("PECUARISTA_PRINCIPAL").toInt(), 0);
            EXPECT_EQ(v("KM Negociado").toDouble(), 0.0);
            EXPECT_GE(v("Chegada").toDayNumber(), before - 1.0 / 86400);
            EXPECT_LE(v("Chegada").toDayNumber(), conn().serverNow() + 1.0 / 86400);
            EXPECT_EQ(v("Transportadora").toInt(), 2);
            EXPECT_EQ(v("KM Recebimento").toDouble(), 64.0);
            EXPECT_EQ(v("ID_RECEBIMENTO_GADO_ASSINATURA").toInt(), 51);
            // The receipt's own weighing starts with its defaults under the reserved id.
            if (!apart) {
                db::DataSet& p = *d.Q_Pesagem;
                EXPECT_EQ(p.state(), db::DataSet::State::Insert);
                EXPECT_EQ(p.value(QStringLiteral("ID_PESAGEM_GADO")).toInt(), nextPesagem);
                EXPECT_EQ(p.value(QStringLiteral("ID_ORDEM_COMPRA_GADO")).toInt(), 1);
                EXPECT_EQ(p.value(QStringLiteral("Balanceiro")).toString(), QStringLiteral("VORNA"));
                EXPECT_EQ(p.value(QStringLiteral("Peso Bruto")).toDouble(), 0.0);
                EXPECT_EQ(p.value(QStringLiteral("Km Rodado")).toDouble(), 64.0);
                EXPECT_FALSE(p.value(QStringLiteral("Data Chegada")).isNull());
            }
            // Left without saving: nothing is kept.
            dialogs->answer(ScriptedDialogs::No);
        });
        d.SpeedButton5->trigger();
        EXPECT_TRUE(seen);
        EXPECT_EQ(d.janelaRecebimento(), nullptr);
        EXPECT_EQ(receiptsOf(1), 0);
        EXPECT_EQ(d.Q_Recebimento->state(), db::DataSet::State::Browse);
    }
}

TEST_F(ReceiptTest, DestinationThatRequiresTheCheckAsksForItFirst) {
    // Order 4 goes to a destination that requires the documentation check.
    TF_RecebimentoGadoDetalhe& d = open(4);
    for (const bool confirm : {false, true}) {
        SCOPED_TRACE(confirm);
        dialogs->clear();
        bool entry = false;
        dialogs->onModal([&](QWidget* w) {
            EXPECT_EQ(w->windowTitle(),
                      QStringLiteral("Conferência Cartão de Assinatura x Documentação Recebida"));
            if (confirm) w->findChild<QAbstractButton*>(QStringLiteral("SpeedButton1"))->click();
            return confirm ? Modal::Ok : Modal::Cancel;
        });
        if (confirm)
            onChild([&](QWidget*) {
                entry = true;
                dialogs->answer(ScriptedDialogs::No);
            });
        d.SpeedButton5->trigger();
        EXPECT_EQ(entry, confirm);
        EXPECT_EQ(dialogs->modals().size(), confirm ? 2u : 1u);
    }
}

TEST_F(ReceiptTest, ReceiptIsStoredWithItsOwnWeighing) {
    weighApart(false);
    TF_RecebimentoGadoDetalhe& d = open(1);
    EXPECT_FALSE(d.PageControl1->isTabVisible(0));
    qint64 receiptId = 0, weighingId = 0;
    const Entry e = newReceipt(d, [&](QWidget*, db::DataSet& q) {
        receiptId = q.value(QStringLiteral("Número Recebimento")).toInt();
        weighingId = q.value(QStringLiteral("Código Pesagem Gado")).toInt();
        set(q, QStringLiteral("Placa"), QStringLiteral("ABC1D23"));
        set(q, QStringLiteral("UF Placa"), QStringLiteral("SP"));
        set(q, QStringLiteral("Motorista"), QStringLiteral("José Carlos Pereira"));
        set(q, QStringLiteral("Observação"), QStringLiteral("Chegou com 2 animais machucados"));
        set(q, QStringLiteral("KM Recebimento"), 71.5);
    });
    ASSERT_TRUE(e.saved) << messageTexts().join(u'|').toStdString();
    EXPECT_TRUE(dialogs->messages().empty()) << messageTexts().join(u'|').toStdString();
    const db::QueryResult r = receipt(receiptId);
    ASSERT_FALSE(r.empty());
    EXPECT_EQ(r.value(0, QStringLiteral("ID_PESAGEM_GADO")).toInt(), weighingId);
    EXPECT_EQ(r.value(0, QStringLiteral("ID_ENTIDADE_PROPRIETARIO")).toInt(), 1);
    EXPECT_EQ(r.value(0, QStringLiteral("MEIO_TRANSPORTE")).toString(), QStringLiteral("CA"));
    EXPECT_EQ(r.value(0, QStringLiteral("KM_NEGOCIADO")).toDouble(), 0.0);
    const db::QueryResult p =
        conn().query(QStringLiteral("SELECT * FROM VORNA_PEC.PESAGEM_GADO WHERE ID_PESAGEM_GADO = :ID"),
                     db::Params{{QStringLiteral("ID"), db::Value(weighingId)}});
    ASSERT_FALSE(p.empty());
    EXPECT_EQ(p.value(0, QStringLiteral("ID_ORDEM_COMPRA_GADO")).toInt(), 1);
    EXPECT_EQ(p.value(0, QStringLiteral("PLACA_CAMINHAO")).toString(), QStringLiteral("ABC1D23"));
    EXPECT_EQ(p.value(0, QStringLiteral("UF_PLACA")).toString(), QStringLiteral("SP"));
    EXPECT_EQ(p.value(0, QStringLiteral("KM_RODADO")).toDouble(), 71.5);
    EXPECT_EQ(p.value(0, QStringLiteral("MOTORISTA")).toString(), QStringLiteral("José Carlos Pereira"));
    EXPECT_EQ(p.value(0, QStringLiteral("OBSERVACAO")).toString(),
              QStringLiteral("Chegou com 2 animais machucados"));
    EXPECT_EQ(p.value(0, QStringLiteral("BALANCEIRO")).toString(), QStringLiteral("VORNA"));
    // The list of receipts shows it; the weighings read back from the database.
    EXPECT_TRUE(d.Q_Recebimento->locate(QStringLiteral("Número Recebimento"), db::Value(receiptId)));
    EXPECT_FALSE(d.Q_Pesagem->updatesPending());

    // Changing the receipt changes its weighing with it.
    onChild([&](QWidget* w) {
        EXPECT_EQ(d.Q_Pesagem->state(), db::DataSet::State::Edit);
        set(*d.Q_Recebimento, QStringLiteral("Placa"), QStringLiteral("BOI2E45"));
        set(*d.Q_Recebimento, QStringLiteral("UF Placa"), QStringLiteral("MS"));
        click(w, "B_Grava");
    });
    ASSERT_TRUE(d.Q_Recebimento->locate(QStringLiteral("Número Recebimento"), db::Value(receiptId)));
    d.SpeedButton6->trigger();
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT PLACA_CAMINHAO FROM VORNA_PEC.PESAGEM_GADO WHERE ID_PESAGEM_GADO = %1")
                   .arg(weighingId))
            .toString(),
        QStringLiteral("BOI2E45"));
    EXPECT_EQ(receipt(receiptId).value(0, QStringLiteral("UF_PLACA")).toString(), QStringLiteral("MS"));
}

TEST_F(ReceiptTest, FailureAtAnyStatementOfTheSaveLeavesNothingAndTheReceiptInEdit) {
    // The save writes the receipt's weighing, fixes the order's received-from pair and
    // inserts the receipt, in one transaction. Each statement fails in turn.
    weighApart(false);
    struct Case {
        const char* name;
        const char* trigger;
    };
    const Case cases[] = {
        {"pesagem", "BEFORE INSERT ON \"vorna_pec.pesagem_gado\""},
        {"ordem", "BEFORE UPDATE ON \"vorna_pec.ordem_compra_gado\""},
        {"recebimento", "BEFORE INSERT ON \"vorna_pec.recebimento_gado\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("UPDATE \"vorna_pec.ordem_compra_gado\" SET id_propriedade_rural_receb = NULL, "
                            "id_entidade_proprietario_receb = NULL WHERE id_ordem_compra_gado = 1"));
        exec(QStringLiteral("CREATE TRIGGER falha %1 BEGIN SELECT RAISE(ABORT, 'falha simulada'); END")
                 .arg(QLatin1String(c.trigger)));
        TF_RecebimentoGadoDetalhe& d = open(1);
        dialogs->clear();
        const qint64 pesagens = count(QStringLiteral("VORNA_PEC.PESAGEM_GADO"));
        qint64 receiptId = 0, weighingId = 0;
        bool failedInEdit = false, pendingKept = false;
        const Entry e = newReceipt(
            d,
            [&](QWidget*, db::DataSet& q) {
                receiptId = q.value(QStringLiteral("Número Recebimento")).toInt();
                weighingId = q.value(QStringLiteral("Código Pesagem Gado")).toInt();
                supplier(q, 1003, 3, true);
                set(q, QStringLiteral("Placa"), QStringLiteral("GAD3F67"));
            },
            [&](QWidget* w, db::DataSet& q) {
                failedInEdit = w->isVisible() && editingState(q);
                pendingKept = q.value(QStringLiteral("Placa")).toString() == u"GAD3F67" &&
                              q.value(QStringLiteral("Número Recebimento")).toInt() == receiptId;
                // Nothing of the save is left.
                EXPECT_TRUE(receipt(receiptId).empty());
                EXPECT_EQ(count(QStringLiteral("VORNA_PEC.PESAGEM_GADO")), pesagens);
                EXPECT_EQ(receivedFrom(1), (std::pair<qint64, qint64>{0, 0}));
                exec(QStringLiteral("DROP TRIGGER falha"));
            });
        EXPECT_TRUE(failedInEdit);
        EXPECT_TRUE(pendingKept);
        ASSERT_TRUE(e.saved) << messageTexts().join(u'|').toStdString();
        EXPECT_TRUE(messageTexts().join(u'|').contains(QStringLiteral("falha simulada")));
        // The second save wrote all three, once.
        EXPECT_FALSE(receipt(receiptId).empty());
        EXPECT_EQ(receipt(receiptId).value(0, QStringLiteral("ID_PESAGEM_GADO")).toInt(), weighingId);
        EXPECT_EQ(count(QStringLiteral("VORNA_PEC.PESAGEM_GADO"),
                        QStringLiteral("ID_PESAGEM_GADO = %1").arg(weighingId)),
                  1);
        EXPECT_EQ(scalar(QStringLiteral(
                             "SELECT PLACA_CAMINHAO FROM VORNA_PEC.PESAGEM_GADO WHERE ID_PESAGEM_GADO = %1")
                             .arg(weighingId))
                      .toString(),
                  QStringLiteral("GAD3F67"));
        EXPECT_EQ(receivedFrom(1), (std::pair<qint64, qint64>{3, 3}));
        exec(QStringLiteral("DELETE FROM \"vorna_pec.recebimento_gado\" WHERE id_ordem_compra_gado = 1"));
    }
}

TEST_F(ReceiptTest, FirstReceiptFromAnotherSupplierFixesTheOrdersSupplier) {
    TF_RecebimentoGadoDetalhe& d = open(1);
    const Entry first = newReceipt(d, [](QWidget*, db::DataSet& q) { supplier(q, 1003, 3, true); });
    ASSERT_TRUE(first.saved) << messageTexts().join(u'|').toStdString();
    EXPECT_EQ(receivedFrom(1), (std::pair<qint64, qint64>{3, 3}));

    // Still in the same showing, another supplier is refused: the order's pair is read from
    // the database, not from the list's row of before the first receipt.
    dialogs->clear();
    const Entry other = newReceipt(d, [](QWidget*, db::DataSet& q) { supplier(q, 1004, 4, true); });
    EXPECT_FALSE(other.saved);
    EXPECT_TRUE(other.keptInEdit);
    ASSERT_EQ(dialogs->messages().size(), 2u); // the refusal, then the question when closing
    EXPECT_EQ(dialogs->messages()[0].text,
              QStringLiteral(
                  "Operação não permitida! A propriedade rural informada é diferente do cadastro da ordem de "
                  "compra!"));
    EXPECT_EQ(dialogs->messages()[0].caption, kAtencao);
    EXPECT_EQ(receivedFrom(1), (std::pair<qint64, qint64>{3, 3}));

    // Shown again (the list reads the order again): new receipts default to the pair.
    TF_RecebimentoGadoDetalhe& again = open(1);
    onChild([&](QWidget*) {
        db::DataSet& q = *again.Q_Recebimento;
        EXPECT_EQ(q.value(QStringLiteral("Código Propriedade Rural")).toInt(), 3);
        EXPECT_EQ(q.value(QStringLiteral("Propriedade Rural")).toString(),
                  QStringLiteral("Fazenda Três Irmãos"));
        EXPECT_EQ(q.value(QStringLiteral("Código Pecuarista")).toInt(), 1003);
        EXPECT_EQ(q.value(QStringLiteral("Pecuarista")).toString(),
                  QStringLiteral("Agropecuária Três Irmãos Ltda"));
        EXPECT_EQ(q.value(QStringLiteral("PECUARISTA_PRINCIPAL")).toInt(), 1);
        dialogs->answer(ScriptedDialogs::No);
    });
    again.SpeedButton5->trigger();

    // The order's producer of the pair is held too: property 3 under another producer of the
    // order's pair is refused with the producer's message.
    exec(QStringLiteral("UPDATE \"vorna_pec.ordem_compra_gado\" SET id_entidade_proprietario_receb = 4 WHERE "
                        "id_ordem_compra_gado = 1"));
    dialogs->clear();
    const Entry producer = newReceipt(again, [](QWidget*, db::DataSet& q) { supplier(q, 1003, 3, true); });
    EXPECT_FALSE(producer.saved);
    ASSERT_FALSE(dialogs->messages().empty());
    EXPECT_EQ(
        dialogs->messages()[0].text,
        QStringLiteral(
            "Operação não permitida! O pecuarista informado é diferente do cadastro da ordem de compra!"));
}

TEST_F(ReceiptTest, SupplierFlagWithTheOrdersOwnProducerOrABlockedPropertyIsRefused) {
    exec(QStringLiteral(
        "INSERT INTO \"vorna_pec.historico_bloqueio_propriedade\"(id_historico_bloqueio, "
        "id_propriedade_rural, data, tipo, motivo) VALUES (90, 4, 46000, 'L', 'Liberada'), (91, 4, "
        "46001, 'B', 'Embargo do IBAMA')"));
    TF_RecebimentoGadoDetalhe& d = open(1);
    QWidget* focused = nullptr;
    QWidget* producerEditor = nullptr;
    QWidget* propertyEditor = nullptr;
    const auto editors = [&](QWidget* w) {
        auto* entrada = dynamic_cast<IRecebimentoEntrada*>(w);
        producerEditor = entrada->editor(IRecebimentoEntrada::Editor::Pecuarista);
        propertyEditor = entrada->editor(IRecebimentoEntrada::Editor::PropriedadeRural);
    };
    // The order's own producer with the flag: refused and the supplier emptied.
    Entry e = newReceipt(
        d, [](QWidget*, db::DataSet& q) { supplier(q, 1001, 1, true); },
        [&](QWidget* w, db::DataSet& q) {
            editors(w);
            focused = w->focusWidget();
            for (const char16_t* f :
                 {u"Código Pecuarista", u"Pecuarista", u"Código Propriedade Rural", u"Propriedade Rural"})
                EXPECT_TRUE(q.value(QString::fromUtf16(f)).isNull()) << QString::fromUtf16(f).toStdString();
        });
    EXPECT_FALSE(e.saved);
    EXPECT_TRUE(e.keptInEdit);
    EXPECT_EQ(focused, producerEditor);
    EXPECT_EQ(dialogs->messages()[0].text,
              QStringLiteral("Flag de Fornecedor diferente da OC foi marcada! O Pecuarista "
                             "não pode ser o mesmo informado na OC!"));
    EXPECT_EQ(dialogs->messages()[0].caption, kAtencao);
    EXPECT_EQ(dialogs->messages()[0].icon, vorna::Dialogs::Icon::Warning);

    // A property whose latest entry blocks it.
    dialogs->clear();
    e = newReceipt(
        d, [](QWidget*, db::DataSet& q) { supplier(q, 1004, 4, true); },
        [&](QWidget* w, db::DataSet& q) {
            editors(w);
            focused = w->focusWidget();
            EXPECT_TRUE(q.value(QStringLiteral("Propriedade Rural")).isNull());
            EXPECT_EQ(q.value(QStringLiteral("Código Propriedade Rural")).toInt(), 4);
        });
    EXPECT_FALSE(e.saved);
    EXPECT_EQ(focused, propertyEditor);
    EXPECT_EQ(dialogs->messages()[0].text,
              QStringLiteral("Atenção! Propriedade Rural Bloqueada!\nMotivo: Embargo do IBAMA"));
    EXPECT_EQ(receiptsOf(1), 0);
    EXPECT_EQ(receivedFrom(1), (std::pair<qint64, qint64>{0, 0}));
}

TEST_F(ReceiptTest, ChecksOfTheReceiptInTheirOrder) {
    struct Case {
        const char* name;
        const char* setup; // plant changes for the case, and how they are undone
        const char* undo;
        Fill fill;
        const char* message; // null: saved without a message
        vorna::Dialogs::Icon icon;
        bool titled;
    };
    using I = vorna::Dialogs::Icon;
    const char* const vehicle = "UPDATE \"vorna_pec.parametros\" SET informar_veiculo_ponto1 = 1";
    const char* const noVehicle = "UPDATE \"vorna_pec.parametros\" SET informar_veiculo_ponto1 = 0";
    const auto plate = [](const char* placa, const char* uf, const db::Value& motorista) {
        return [=](QWidget*, db::DataSet& q) {
            set(q, QStringLiteral("Placa"), QString::fromLatin1(placa));
            set(q, QStringLiteral("UF Placa"), QString::fromLatin1(uf));
            set(q, QStringLiteral("CODIGO_MOTORISTA"), motorista);
        };
    };
    const Fill nothing = [](QWidget*, db::DataSet&) {};
    const Case cases[] = {
        {"propriedade de outro", nullptr, nullptr,
         [](QWidget*, db::DataSet& q) { set(q, QStringLiteral("Código Propriedade Rural"), 2); },
         "A Propriedade Rural não é do Pecuarista Informado!", I::Warning, true},
        {"sem km", nullptr, nullptr,
         [](QWidget*, db::DataSet& q) { set(q, QStringLiteral("KM Recebimento"), db::Value()); },
         "Atenção! Distância \"KM\" não informada no Cadastro de Propriedade Rural! Por favor, verifique.",
         I::Warning, false},
        {"pecuarista inativo", "UPDATE \"vorna_ven.entidade\" SET ativa = 0 WHERE id_entidade = 1",
         "UPDATE \"vorna_ven.entidade\" SET ativa = 1 WHERE id_entidade = 1", nothing,
         "Atenção! Esse Pecuarista encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! ",
         I::Error, false},
        {"transportadora inativa",
         "UPDATE \"vorna_ven.entidade\" SET ativa = 0 WHERE id_entidade = (SELECT id_entidade FROM "
         "\"vorna_ven.transportadora\" WHERE sequencial_transportadora = 2)",
         "UPDATE \"vorna_ven.entidade\" SET ativa = 1 WHERE id_entidade = (SELECT id_entidade FROM "
         "\"vorna_ven.transportadora\" WHERE sequencial_transportadora = 2)",
         [](QWidget*, db::DataSet& q) { set(q, QStringLiteral("Razão Social"), QStringLiteral("Rodoboi")); },
         "Atenção! Essa Transportadora encontra-se inativada no Sistema. Verificar o Cadastro de Entidades! ",
         I::Error, false},
        {"motorista inativo", nullptr, nullptr,
         [](QWidget*, db::DataSet& q) { set(q, QStringLiteral("CODIGO_MOTORISTA"), 4); },
         "Atenção! Esse Motorista encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! ",
         I::Error, false},
        {"veículo exigido sem placa", vehicle, noVehicle, nothing,
         "Atenção! Placa ou UF Placa do Veículo não informados", I::Warning, true},
        {"veículo fora da frota", vehicle, noVehicle, plate("XYZ9Z99", "SP", 1),
         "Atenção! Veículo não Localizado com a Placa Informada: XYZ9Z99 - SP", I::Warning, true},
        {"veículo sem carimbo",
         "UPDATE \"vorna_pec.parametros\" SET informar_veiculo_ponto1 = 1; UPDATE \"vorna_fro.equipamento\" "
         "SET "
         "carimbo_recepcao = NULL WHERE codigo_equipamento = 1",
         "UPDATE \"vorna_pec.parametros\" SET informar_veiculo_ponto1 = 0; UPDATE \"vorna_fro.equipamento\" "
         "SET "
         "carimbo_recepcao = 'CARIMBO-1' WHERE codigo_equipamento = 1",
         plate("ABC1D23", "SP", 1),
         "Atenção! Veículo não Possui Carimbo Recepção Informado! Verifique o Veículo: ABC1D23 - SP",
         I::Warning, true},
        {"veículo sem motorista", vehicle, noVehicle, plate("ABC1D23", "SP", db::Value()),
         "Atenção! Motorista não Informado!", I::Warning, true},
        {"veículo inativo", vehicle, noVehicle, plate("RUM4G89", "SP", 1),
         "Atenção! Veículo encontra-se Inativo no sistema. Verifique!", I::Warning, true},
        {"data de emissão vazia", nullptr, nullptr,
         [](QWidget*, db::DataSet& q) { set(q, QStringLiteral("Data Emissão"), db::Value()); },
         "Operação não permitida! Data de Emissão Inválida, Verifique!", I::Warning, true},
        {"embarque a mais de 30 dias", nullptr, nullptr,
         [](QWidget*, db::DataSet& q) {
             const double emissao = q.value(QStringLiteral("Data Emissão")).toDayNumber() + 7.0 / 24;
             set(q, QStringLiteral("Data Emissão"), db::Value::dateTime(emissao));
             set(q, QStringLiteral("Data Embarque"), db::Value::dateTime(emissao - 30 - 1.0 / 1440));
         },
         "Operação não permitida! Data de Embarque Inválida, Verifique!", I::Warning, true},
        {"chegada a mais de 30 dias", nullptr, nullptr,
         [](QWidget*, db::DataSet& q) {
             set(q, QStringLiteral("Chegada"),
                 db::Value::dateTime(q.value(QStringLiteral("Data Emissão")).toDayNumber() + 30 +
                                     1.0 / 86400));
         },
         "Operação não permitida! Data de Chegada Inválida, Verifique!", I::Warning, true},
        // Accepted.
        {"sem placa quando o veículo não é exigido", nullptr, nullptr, nothing, nullptr, I::None, false},
        {"veículo da frota com carimbo e motorista", vehicle, noVehicle, plate("ABC1D23", "SP", 1), nullptr,
         I::None, false},
        {"embarque e chegada a 30 dias exatos", nullptr, nullptr,
         [](QWidget*, db::DataSet& q) {
             const double emissao = q.value(QStringLiteral("Data Emissão")).toDayNumber() + 7.0 / 24;
             set(q, QStringLiteral("Data Emissão"), db::Value::dateTime(emissao));
             set(q, QStringLiteral("Data Embarque"), db::Value::dateTime(emissao - 30));
             set(q, QStringLiteral("Chegada"), db::Value::dateTime(emissao + 30));
         },
         nullptr, I::None, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.setup) exec(QString::fromUtf8(c.setup));
        TF_RecebimentoGadoDetalhe& d = open(1);
        dialogs->clear();
        qint64 id = 0;
        const Entry e = newReceipt(d, [&](QWidget* w, db::DataSet& q) {
            id = q.value(QStringLiteral("Número Recebimento")).toInt();
            c.fill(w, q);
        });
        if (c.undo) exec(QString::fromUtf8(c.undo));
        ASSERT_TRUE(e.shown);
        if (!c.message) {
            EXPECT_TRUE(e.saved);
            EXPECT_TRUE(dialogs->messages().empty()) << messageTexts().join(u'|').toStdString();
            EXPECT_FALSE(receipt(id).empty());
            continue;
        }
        EXPECT_FALSE(e.saved);
        EXPECT_TRUE(e.keptInEdit);
        EXPECT_TRUE(receipt(id).empty());
        ASSERT_FALSE(dialogs->messages().empty());
        const ScriptedDialogs::Shown m = dialogs->messages()[0];
        EXPECT_EQ(m.text, QString::fromUtf8(c.message));
        EXPECT_EQ(m.icon, c.icon);
        EXPECT_EQ(m.caption, c.titled ? kAtencao : QString());
    }
}

TEST_F(ReceiptTest, ForgottenTransportCompanyAndDriverAreStoredEmpty) {
    TF_RecebimentoGadoDetalhe& d = open(1);
    qint64 id = 0;
    const Entry e = newReceipt(d, [&](QWidget*, db::DataSet& q) {
        id = q.value(QStringLiteral("Número Recebimento")).toInt();
        set(q, QStringLiteral("Transportadora"), 99);
        set(q, QStringLiteral("Razão Social"), QStringLiteral("Não existe"));
        set(q, QStringLiteral("CODIGO_MOTORISTA"), 99);
        set(q, QStringLiteral("Placa"), QStringLiteral("ABC1D23"));
        set(q, QStringLiteral("UF Placa"), QStringLiteral("SP"));
    });
    ASSERT_TRUE(e.saved);
    const db::QueryResult r = receipt(id);
    EXPECT_TRUE(r.value(0, QStringLiteral("SEQUENCIAL_TRANSPORTADORA")).isNull());
    EXPECT_TRUE(r.value(0, QStringLiteral("CODIGO_MOTORISTA")).isNull());
    // The vehicle of the plate is recorded even where the company does not require it.
    EXPECT_EQ(r.value(0, QStringLiteral("EQUIPAMENTO_CODIGO")).toInt(), 1);
    EXPECT_EQ(r.value(0, QStringLiteral("ID_PROPRIEDADE_RURAL")).toInt(), 1);
    EXPECT_EQ(r.value(0, QStringLiteral("DATA_EMISSAO")).toDate(), tomorrow());
}

TEST_F(ReceiptTest, TravelTimeOfTheWeighingGoesToTheReceiptWhenTheEntryShowsIt) {
    // Weighings of order 1 loaded and arrived across a midnight and a month's end.
    struct Case {
        const char* name;
        QDateTime embarque, chegada;
        const char* tempo;
    };
    const Case cases[] = {
        {"meia-noite e fim de mês", QDateTime(QDate(2026, 1, 31), QTime(23, 10)),
         QDateTime(QDate(2026, 2, 1), QTime(4, 40)), "05:30"},
        {"fevereiro bissexto", QDateTime(QDate(2024, 2, 28), QTime(22, 0)),
         QDateTime(QDate(2024, 3, 1), QTime(1, 15)), "27:15"},
        {"virada de ano, segundos descartados", QDateTime(QDate(2025, 12, 31), QTime(18, 0, 0)),
         QDateTime(QDate(2026, 1, 1), QTime(2, 7, 59)), "08:07"},
    };
    qint64 weighing = 700;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++weighing;
        db::Params p{{QStringLiteral("ID"), db::Value(weighing)},
                     {QStringLiteral("E"), db::Value(c.embarque)},
                     {QStringLiteral("C"), db::Value(c.chegada)}};
        conn().execute(
            QStringLiteral("INSERT INTO VORNA_PEC.PESAGEM_GADO (ID_PESAGEM_GADO, ID_ORDEM_COMPRA_GADO, "
                           "DATA_EMBARQUE, DATA_CHEGADA) VALUES (:ID, 1, :E, :C)"),
            p);
        for (const bool apart : {true, false}) {
            SCOPED_TRACE(apart);
            weighApart(apart);
            TF_RecebimentoGadoDetalhe& d = open(1);
            qint64 id = 0;
            const Entry e = newReceipt(d, [&](QWidget*, db::DataSet& q) {
                id = q.value(QStringLiteral("Número Recebimento")).toInt();
                if (apart) set(q, QStringLiteral("Código Pesagem Gado"), db::Value(weighing));
            });
            ASSERT_TRUE(e.saved) << messageTexts().join(u'|').toStdString();
            // The entry shows its travel time only when the trucks are weighed apart.
            const db::Value tempo = receipt(id).value(0, QStringLiteral("TEMPO_VIAGEM"));
            if (apart)
                EXPECT_EQ(tempo.toString(), QString::fromLatin1(c.tempo));
            else
                EXPECT_TRUE(tempo.isNull());
        }
    }
}

TEST_F(ReceiptTest, ChangingAndDeletingAReceipt) {
    TF_RecebimentoGadoDetalhe& d = open(2);
    ASSERT_TRUE(d.Q_Recebimento->locate(QStringLiteral("Número Recebimento"), db::Value(2)));
    onChild([&](QWidget* w) {
        EXPECT_EQ(d.Q_Recebimento->state(), db::DataSet::State::Edit);
        set(*d.Q_Recebimento, QStringLiteral("Minuta"), QStringLiteral("MN-ALTERADA"));
        click(w, "B_Grava");
    });
    // A double click changes the receipt, as the button does.
    d.DBGrid3->OnDblClick();
    EXPECT_EQ(receipt(2).value(0, QStringLiteral("MINUTA")).toString(), QStringLiteral("MN-ALTERADA"));
    EXPECT_TRUE(d.Q_Recebimento->locate(QStringLiteral("Número Recebimento"), db::Value(2)));

    // Deleting asks first; No keeps it.
    exec(QStringLiteral("DELETE FROM \"vorna_pec.gta\" WHERE id_recebimento_gado = 2"));
    exec(QStringLiteral(
        "DELETE FROM \"vorna_pec.dia\" WHERE id_gta NOT IN (SELECT id_gta FROM \"vorna_pec.gta\")"));
    exec(QStringLiteral(
        "DELETE FROM \"vorna_pec.lote_abate_pesagem\" WHERE id_item_recebimento_gado IN (SELECT "
        "id_item_recebimento_gado FROM \"vorna_pec.item_recebimento_gado\" WHERE id_recebimento_gado = 2)"));
    exec(QStringLiteral(
        "DELETE FROM \"vorna_pec.lote_abate_curral\" WHERE id_item_recebimento_gado IN (SELECT "
        "id_item_recebimento_gado FROM \"vorna_pec.item_recebimento_gado\" WHERE id_recebimento_gado = 2)"));
    exec(QStringLiteral("DELETE FROM \"vorna_pec.item_recebimento_gado\" WHERE id_recebimento_gado = 2"));
    d.Q_Recebimento->refresh();
    ASSERT_TRUE(d.Q_Recebimento->locate(QStringLiteral("Número Recebimento"), db::Value(2)));
    dialogs->clear();
    dialogs->answer(ScriptedDialogs::No);
    d.SpeedButton7->trigger();
    EXPECT_FALSE(receipt(2).empty());
    ASSERT_EQ(dialogs->messages().size(), 1u);
    EXPECT_EQ(dialogs->messages()[0].text, QStringLiteral("Deseja excluir registro?"));
    dialogs->answer(ScriptedDialogs::Yes);
    d.SpeedButton7->trigger();
    EXPECT_TRUE(receipt(2).empty());
    EXPECT_EQ(d.DBText_TotalGeral->text(), QStringLiteral("18"));

    // With a closed slaughter lot of the order neither a new receipt nor a deletion starts,
    // and the grid's double click changes nothing.
    exec(QStringLiteral(
        "UPDATE \"vorna_pec.lote_abate\" SET data_fechamento = 46000 WHERE id_ordem_compra_gado = 2"));
    open(2);
    dialogs->clear();
    d.SpeedButton7Click();
    d.SpeedButton5Click();
    d.DBGrid3->OnDblClick();
    EXPECT_TRUE(dialogs->shown().empty());
}

} // namespace receiving::test
