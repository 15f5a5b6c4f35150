// The producer invoice windows through the receiving detail, as a clerk uses them: the header
// and its checks, the items with their ICMS, the totals check at closing, the settled order,
// the Paraguayan stamp, the items made from the receipt, the certificates, and the save of an
// item and the invoice's totals with a failure at each statement.
#include "../schedule/FailingStatement.h"
#include "DetalhePlant.h"
#include "frame/Text.h"
#include "receiving/RegisterWindows.h"
#include "receiving/TF_OrdemCompraDetalheNFP.h"
#include "receiving/TF_OrdemCompraDetalheNFPItem.h"
#include "support/PrintTo.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QTabWidget>

namespace receiving::test {

namespace {

TF_OrdemCompraDetalheNFP* nfp(QWidget* w) {
    auto* n = qobject_cast<TF_OrdemCompraDetalheNFP*>(w);
    EXPECT_NE(n, nullptr) << "not the invoice window: " << (w ? w->metaObject()->className() : "null");
    return n;
}

// Leaving an editor: its exit handler runs as when the focus moves on.
void leave(framework::DBControl* c) {
    ASSERT_TRUE(c->OnExit);
    c->OnExit(c->widget());
}

} // namespace

class NotaFiscalProdutor : public DetalhePlant {
public:
    // What the tables of cases below use.
    void sql(const QString& text) { exec(text); }

protected:
    void SetUp() override {
        DetalhePlant::SetUp();
        // The module registers its windows at start-up; the invoice window replaces the
        // detail's stand-in.
        receiving::registerWindows();
    }

public:
    // The document the order's producer is registered with, as its keys carry it.
    QString documento(qint64 order) {
        return vorna::DigitsOnly(
                   scalar(QStringLiteral(
                              "SELECT P.CPF_CNPJ FROM VORNA_PEC.PECUARISTA P JOIN "
                              "VORNA_PEC.ORDEM_COMPRA_GADO O ON O.ID_ENTIDADE_PROPRIETARIO = P.ID_ENTIDADE "
                              "WHERE O.ID_ORDEM_COMPRA_GADO = :ID"),
                          db::Params{{QStringLiteral("ID"), db::Value(order)}})
                       .toString())
            .rightJustified(14, u'0');
    }

    // A valid key (modulus-11 digit) for what is typed.
    static QString chave(int estado, const QDate& emissao, const QString& doc, int serie, qint64 numero) {
        // State, year and month, issuer, model 55, series, number, issue type 1, the code.
        const QString first = QStringLiteral("%1").arg(estado, 2, 10, QLatin1Char('0')) +
                              emissao.toString(QStringLiteral("yyMM")) + doc + QStringLiteral("55") +
                              QStringLiteral("%1").arg(serie, 3, 10, QLatin1Char('0')) +
                              QStringLiteral("%1").arg(numero, 9, 10, QLatin1Char('0')) +
                              QStringLiteral("112345678");
        int sum = 0, weight = 2;
        for (qsizetype i = first.size() - 1; i >= 0; --i) {
            sum += first[i].digitValue() * weight;
            weight = weight == 9 ? 2 : weight + 1;
        }
        return first + QString::number(sum % 11 < 2 ? 0 : 11 - sum % 11);
    }

    QDate hoje() { return db::fromDayNumber(conn().serverNow()).date(); }

protected:
    // The model as the clerk picks it in the combo.
    static void modelo(TF_OrdemCompraDetalheNFP* w, int modelo) {
        framework::DBLookupComboBox* c = w->DBLookupComboBox1;
        int index = -1;
        for (int i = 0; i < w->Q_modeloDocumentoFiscal->recordCount(); ++i)
            if (w->Q_modeloDocumentoFiscal->valueAt(i, 0).toInt() == modelo) index = i;
        ASSERT_GE(index, 0) << modelo;
        c->setCurrentIndex(index);
        emit c->activated(index);
    }

    // An item typed in the item window: species, quantity, value and rate, each editor left.
    void digitaItem(QWidget* w, int especie, int quantidade, double valor, double aliquota) {
        auto* item = qobject_cast<TF_OrdemCompraDetalheNFPItem*>(w);
        ASSERT_NE(item, nullptr);
        db::DataSet& i = *item->DBEdit1->dataSet();
        set(i, QStringLiteral("Código"), especie);
        leave(item->DBEdit1);
        set(i, QStringLiteral("Quantidade"), quantidade);
        set(i, QStringLiteral("Valor Total"), valor);
        leave(item->DBEdit3);
        if (item->DBEdit5->isEnabled()) {
            set(i, QStringLiteral("ALIQUOTA_ICMS"), aliquota);
            leave(item->DBEdit5);
        }
    }

    // The NF-e of order 3 (a Mato Grosso property, ICMS 12 %) as far as its header: model 55,
    // number, series and a key valid for them.
    void cabecalhoNFe(TF_OrdemCompraDetalheNFP* w, qint64 numero) {
        db::DataSet& q = *w->Q_NotaFiscal;
        modelo(w, 5);
        EXPECT_EQ(q.value(QStringLiteral("ESPECIE")).toString(), QStringLiteral("NFe"));
        EXPECT_TRUE(w->DBEdit_Chave->isEnabled());
        set(q, QStringLiteral("Número Nota Fiscal"), numero);
        set(q, QStringLiteral("Serie Nota Fiscal"), QStringLiteral("1"));
        set(q, QStringLiteral("Valor Total"), 0.0);
        set(q, QStringLiteral("CHAVE_ACESSO"), chave(51, hoje(), documento(3), 1, numero));
    }

    db::QueryResult nota(qint64 numero) {
        return conn().query(QStringLiteral("SELECT * FROM VORNA_PEC.NOTA_FISCAL_PRODUTOR WHERE "
                                           "NUMERO_NOTA_FISCAL_PRODUTOR = :N"),
                            db::Params{{QStringLiteral("N"), db::Value(numero)}});
    }
    db::QueryResult itens(const db::Value& id) {
        return conn().query(
            QStringLiteral("SELECT * FROM VORNA_PEC.ITEM_NOTA_FISCAL_PRODUTOR WHERE "
                           "ID_NOTA_FISCAL_PRODUTOR = :ID ORDER BY ID_ITEM_NOTA_FISCAL_PRODUTOR"),
            db::Params{{QStringLiteral("ID"), id}});
    }
};

// What the plant expects of the window: an NF-e with a valid key and two items recorded against
// an order shows in the detail's "Notas Fiscais" tab with its totals.
TEST_F(NotaFiscalProdutor, ClerkRecordsAnElectronicInvoiceWithTwoItems) {
    TF_RecebimentoGadoDetalhe& d = open(3);
    const int antes = d.Q_NotaFiscal->recordCount();
    bool fechou = false;
    onChild([&](QWidget* w) {
        TF_OrdemCompraDetalheNFP* n = nfp(w);
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Notas Fiscais dos Produtores"));
        db::DataSet& q = *n->Q_NotaFiscal;
        ASSERT_EQ(q.state(), db::DataSet::State::Insert);
        // Out of the company's state: the out-of-state nature; model 4 until another is chosen.
        EXPECT_EQ(q.value(QStringLiteral("Código Natureza Operação")).toInt(), 2101);
        EXPECT_EQ(q.value(QStringLiteral("MODELO_DOCUMENTO_FISCAL")).toInt(), 4);
        EXPECT_FALSE(n->DBEdit_Chave->isEnabled());
        EXPECT_FALSE(q.value(QStringLiteral("Pecuarista")).toString().isEmpty());
        EXPECT_FALSE(n->Panel_Timbrado->isVisible());
        cabecalhoNFe(n, 778001);

        for (const auto& [especie, quantidade, valor] :
             {std::tuple{2, 30, 1000.55}, std::tuple{3, 12, 2000.0}}) {
            onChild([&, especie = especie, quantidade = quantidade, valor = valor](QWidget* iw) {
                EXPECT_EQ(iw->windowTitle(), QStringLiteral("Itens das Notas Fiscais dos Produtores"));
                digitaItem(iw, especie, quantidade, valor, 12);
                click(iw, "B_Grava");
            });
            n->SpeedButton14->trigger();
        }
        // The header took the items' sums on each item save.
        EXPECT_EQ(q.value(QStringLiteral("Valor Total")), db::Value(3000.55));
        EXPECT_EQ(q.value(QStringLiteral("Valor Icms")), db::Value(360.06));
        EXPECT_EQ(q.state(), db::DataSet::State::Edit);
        click(w, "B_Grava");
        fechou = !w->isVisible();
    });
    d.SpeedButton11->trigger();
    EXPECT_TRUE(fechou);
    EXPECT_TRUE(messageTexts().isEmpty()) << messageTexts().join(u'\n').toStdString();

    const db::QueryResult h = nota(778001);
    ASSERT_EQ(h.rows.size(), 1u);
    EXPECT_EQ(h.value(0, QStringLiteral("ESPECIE")).toString(), QStringLiteral("NFe"));
    EXPECT_EQ(h.value(0, QStringLiteral("MODELO_DOCUMENTO_FISCAL")).toInt(), 5);
    EXPECT_EQ(h.value(0, QStringLiteral("VALOR_TOTAL")).toDouble(), 3000.55);
    EXPECT_EQ(h.value(0, QStringLiteral("BASE_CALCULO_ICMS")).toDouble(), 3000.55);
    EXPECT_EQ(h.value(0, QStringLiteral("VALOR_ICMS")).toDouble(), 360.06);
    EXPECT_EQ(h.value(0, QStringLiteral("ALIQUOTA_ICMS")).toDouble(), 12.0);
    EXPECT_TRUE(h.value(0, QStringLiteral("ID_RECEBIMENTO_GADO")).isNull());
    const db::QueryResult it = itens(h.value(0, QStringLiteral("ID_NOTA_FISCAL_PRODUTOR")));
    ASSERT_EQ(it.rows.size(), 2u);
    EXPECT_EQ(it.value(0, QStringLiteral("VALOR_ICMS")).toDouble(), 120.06);
    EXPECT_EQ(it.value(0, QStringLiteral("BASE_CALCULO_ICMS")).toDouble(), 1000.55);
    EXPECT_EQ(it.value(1, QStringLiteral("VALOR_ICMS")).toDouble(), 240.0);
    EXPECT_EQ(it.value(1, QStringLiteral("QUANTIDADE")).toInt(), 12);

    // The detail's tab lists it with its totals.
    EXPECT_EQ(d.Q_NotaFiscal->recordCount(), antes + 1);
    ASSERT_TRUE(d.Q_NotaFiscal->locate(QStringLiteral("Número Nota Fiscal"), db::Value(778001)));
    EXPECT_EQ(d.Q_NotaFiscal->fieldByName(QStringLiteral("Valor Total")).displayText(),
              QStringLiteral("3.000,55"));
    EXPECT_EQ(d.Q_NotaFiscal->fieldByName(QStringLiteral("Valor Icms")).displayText(),
              QStringLiteral("360,06"));
    const double geral =
        scalar(QStringLiteral(
                   "SELECT SUM(VALOR_TOTAL) FROM VORNA_PEC.NOTA_FISCAL_PRODUTOR N WHERE "
                   "ID_ORDEM_COMPRA_GADO = 3 AND EXISTS (SELECT 1 FROM VORNA_PEC.ITEM_NOTA_FISCAL_PRODUTOR I "
                   "WHERE I.ID_NOTA_FISCAL_PRODUTOR = N.ID_NOTA_FISCAL_PRODUTOR)"))
            .toDouble();
    EXPECT_EQ(d.Q_TotalNota->value(QStringLiteral("Valor Total Geral")).toDouble(), geral);
    EXPECT_EQ(d.DBText_NotaValor->text(),
              d.Q_TotalNota->fieldByName(QStringLiteral("Valor Total Geral")).displayText());
}

// The window's ICMS is the database's TRUNC(base x rate / 100, 2), to the cent.
TEST_F(NotaFiscalProdutor, IcmsAgreesWithTheDatabasesTruncation) {
    TF_OrdemCompraDetalheNFP w;
    for (const auto& [base, aliquota] :
         {std::pair{1000.55, 12.0}, std::pair{94500.55, 12.0}, std::pair{33.33, 17.0}, std::pair{0.29, 100.0},
          std::pair{1234567.89, 18.0}}) {
        SCOPED_TRACE(testing::Message() << base << " a " << aliquota);
        const db::Value banco =
            scalar(QStringLiteral("SELECT trunc(( :valor_total  *  :aliquota ) /100   ,2) "
                                  "VALOR_ICMS FROM DUAL"),
                   db::Params{{QStringLiteral("VALOR_TOTAL"), base}, {QStringLiteral("ALIQUOTA"), aliquota}});
        EXPECT_EQ(w.Valor_ICMS(aliquota, base).toDouble(), banco.toDouble());
    }
    EXPECT_EQ(w.Valor_ICMS(12.0, 1000.55).toDouble(), 120.06);
}

TEST_F(NotaFiscalProdutor, OperationNatureFollowsTheStatesAndIsRequired) {
    struct Case {
        qint64 order;
        int natureza;
    } cases[] = {{1, 1101}, {3, 2101}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.order);
        TF_RecebimentoGadoDetalhe& d = open(c.order);
        onChild([&](QWidget* w) {
            EXPECT_EQ(nfp(w)->Q_NotaFiscal->value(QStringLiteral("Código Natureza Operação")).toInt(),
                      c.natureza);
        });
        d.SpeedButton11->trigger();
    }
    // Without the out-of-state nature the insert is refused before the window shows.
    exec(QStringLiteral(
        "UPDATE \"vorna_pec.parametros\" SET natureza_fora_estado = NULL WHERE codigo_empresa = 1"));
    TF_RecebimentoGadoDetalhe& d = open(3);
    dialogs->clear();
    const qint64 notas = count(QStringLiteral("VORNA_PEC.NOTA_FISCAL_PRODUTOR"));
    d.SpeedButton11->trigger();
    EXPECT_TRUE(dialogs->modals().empty());
    EXPECT_EQ(
        messageTexts(),
        QStringList{QStringLiteral(
            "Natureza Operação Fora do Estado não esta parametrizada! Verifique em parâmetros Compra Gado "
            "Aba "
            "\"Faturamento\" - \"Natureza da Operação / Categoria\" - \"Faturamento Entrada\" - \"Natureza "
            "Operação\".")});
    EXPECT_EQ(count(QStringLiteral("VORNA_PEC.NOTA_FISCAL_PRODUTOR")), notas);
    // The same for the in-state nature.
    exec(QStringLiteral(
        "UPDATE \"vorna_pec.parametros\" SET natureza_dentro_estado = NULL WHERE codigo_empresa = 1"));
    open(1);
    dialogs->clear();
    detail().SpeedButton11->trigger();
    EXPECT_TRUE(dialogs->modals().empty());
    EXPECT_EQ(
        messageTexts(),
        QStringList{QStringLiteral(
            "Natureza Operação Dentro do Estado não parametrizada! Verifique em parâmetros Compra Gado Aba "
            "\"Faturamento\" - \"Natureza da Operação / Categoria\" - \"Faturamento Entrada\" - \"Natureza "
            "Operação\".")});
}

// Each check of the header's save, in its order: the message, nothing written, the window open
// with the header in insert.
TEST_F(NotaFiscalProdutor, HeaderChecksRefuseTheSave) {
    struct Case {
        const char* name;
        std::function<void(NotaFiscalProdutor&, TF_OrdemCompraDetalheNFP*)> change;
        QString message;
    } cases[] = {
        {"property of another producer",
         [](NotaFiscalProdutor&, TF_OrdemCompraDetalheNFP* w) {
             set(*w->Q_NotaFiscal, QStringLiteral("ID_PROPRIEDADE_RURAL"), 1);
         },
         QStringLiteral("Propriedade Rural inválida para o Pecuarista informado ! ")},
        {"no model",
         [](NotaFiscalProdutor&, TF_OrdemCompraDetalheNFP* w) {
             set(*w->Q_NotaFiscal, QStringLiteral("MODELO_DOCUMENTO_FISCAL"), db::Value());
         },
         QStringLiteral("O modelo do documento fiscal deve ser informado ! ")},
        {"no number",
         [](NotaFiscalProdutor&, TF_OrdemCompraDetalheNFP* w) {
             set(*w->Q_NotaFiscal, QStringLiteral("Número Nota Fiscal"), db::Value());
         },
         QStringLiteral("O número do documento fiscal deve ser informado ! ")},
        {"no value",
         [](NotaFiscalProdutor&, TF_OrdemCompraDetalheNFP* w) {
             set(*w->Q_NotaFiscal, QStringLiteral("Valor Total"), db::Value());
         },
         QStringLiteral("O valor do documento fiscal deve ser informado ! ")},
        {"no ICMS group for the nature",
         [](NotaFiscalProdutor&, TF_OrdemCompraDetalheNFP* w) {
             set(*w->Q_NotaFiscal, QStringLiteral("Código Natureza Operação"), 1901);
         },
         QStringLiteral(
             "Grupo de ICMS não cadastrado para Natureza Operação 1901 e região da propriedade rural! "
             "Verifique o cadastro de Grupo de ICMS. ")},
        {"electronic without key",
         [](NotaFiscalProdutor&, TF_OrdemCompraDetalheNFP* w) {
             set(*w->Q_NotaFiscal, QStringLiteral("CHAVE_ACESSO"), db::Value());
         },
         QStringLiteral("A chave de acesso deve ser informada quando espécie for NFe! ")},
        {"key of another issuer",
         [](NotaFiscalProdutor& t, TF_OrdemCompraDetalheNFP* w) {
             set(*w->Q_NotaFiscal, QStringLiteral("CHAVE_ACESSO"),
                 chave(51, t.hoje(), QStringLiteral("00000000000191"), 1, 778002));
         },
         QStringLiteral(
             "O CNPJ 00000000000191 informado na chave de acesso diverge do CNPJ/CPF cadastrado na "
             "Propriedade rural ou Entidade ") +
             documento(3) + QStringLiteral(" !")},
        {"key of another number",
         [](NotaFiscalProdutor& t, TF_OrdemCompraDetalheNFP* w) {
             set(*w->Q_NotaFiscal, QStringLiteral("CHAVE_ACESSO"),
                 chave(51, t.hoje(), t.documento(3), 1, 778003));
         },
         QStringLiteral(
             "Divergencia entre Chave de Acesso e Informação Digitada na Nota: \n   Número inválido\nPor "
             "Favor Corrija a Informação e Tente Novamente!\n")},
        {"inactive producer",
         [](NotaFiscalProdutor& t, TF_OrdemCompraDetalheNFP*) {
             t.sql(QStringLiteral("UPDATE \"vorna_ven.entidade\" SET ativa = 0 WHERE id_entidade = (SELECT "
                                  "id_entidade_proprietario FROM \"vorna_pec.ordem_compra_gado\" WHERE "
                                  "id_ordem_compra_gado = 3)"));
         },
         QStringLiteral("Atenção! Esse Pecuarista encontra-se inativado no Sistema. Verificar o Cadastro de "
                        "Entidades! ")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TF_RecebimentoGadoDetalhe& d = open(3);
        const qint64 notas = count(QStringLiteral("VORNA_PEC.NOTA_FISCAL_PRODUTOR"));
        onChild([&](QWidget* w) {
            TF_OrdemCompraDetalheNFP* n = nfp(w);
            cabecalhoNFe(n, 778002);
            set(*n->Q_NotaFiscal, QStringLiteral("Valor Total"), 10.0);
            c.change(*this, n);
            dialogs->clear();
            click(w, "B_Grava");
            EXPECT_EQ(messageTexts(), QStringList{c.message});
            EXPECT_TRUE(w->isVisible());
            EXPECT_EQ(n->Q_NotaFiscal->state(), db::DataSet::State::Insert);
            EXPECT_EQ(count(QStringLiteral("VORNA_PEC.NOTA_FISCAL_PRODUTOR")), notas);
            // Closing without saving drops it.
            dialogs->answer(ScriptedDialogs::No);
        });
        d.SpeedButton11->trigger();
        EXPECT_EQ(count(QStringLiteral("VORNA_PEC.NOTA_FISCAL_PRODUTOR")), notas);
        exec(QStringLiteral("UPDATE \"vorna_ven.entidade\" SET ativa = 1 WHERE id_entidade = (SELECT "
                            "id_entidade_proprietario FROM \"vorna_pec.ordem_compra_gado\" WHERE "
                            "id_ordem_compra_gado = 3)"));
    }
}

// An operation whose tax situation is not taxed saves zero ICMS on the items and the header.
TEST_F(NotaFiscalProdutor, UntaxedOperationKeepsIcmsAtZero) {
    TF_RecebimentoGadoDetalhe& d = open(1); // a property in the company's own state: not taxed
    onChild([&](QWidget* w) {
        TF_OrdemCompraDetalheNFP* n = nfp(w);
        db::DataSet& q = *n->Q_NotaFiscal;
        set(q, QStringLiteral("Número Nota Fiscal"), 778010);
        set(q, QStringLiteral("Valor Total"), 500.0);
        onChild([&](QWidget* iw) {
            auto* item = qobject_cast<TF_OrdemCompraDetalheNFPItem*>(iw);
            EXPECT_FALSE(item->DBEdit9->isEnabled());
            EXPECT_FALSE(item->DBEdit5->isEnabled());
            digitaItem(iw, 1, 2, 500.0, 12);
            EXPECT_EQ(n->Q_ItemNotaFiscal->value(QStringLiteral("VALOR_ICMS")).toDouble(), 0.0);
            EXPECT_EQ(n->Q_ItemNotaFiscal->value(QStringLiteral("Unitário")).toDouble(), 250.0);
            click(iw, "B_Grava");
        });
        n->SpeedButton14->trigger();
        click(w, "B_Grava");
    });
    d.SpeedButton11->trigger();
    const db::QueryResult h = nota(778010);
    ASSERT_EQ(h.rows.size(), 1u);
    EXPECT_EQ(h.value(0, QStringLiteral("VALOR_ICMS")).toDouble(), 0.0);
    EXPECT_EQ(h.value(0, QStringLiteral("BASE_CALCULO_ICMS")).toDouble(), 0.0);
    EXPECT_EQ(h.value(0, QStringLiteral("VALOR_TOTAL")).toDouble(), 500.0);
    const db::QueryResult it = itens(h.value(0, QStringLiteral("ID_NOTA_FISCAL_PRODUTOR")));
    ASSERT_EQ(it.rows.size(), 1u);
    EXPECT_EQ(it.value(0, QStringLiteral("VALOR_ICMS")).toDouble(), 0.0);
    EXPECT_EQ(it.value(0, QStringLiteral("ALIQUOTA_ICMS")).toDouble(), 0.0);
}

// A header save that an item save triggers and that fails its checks leaves the item unsaved
// too; a failing statement anywhere in the item's save writes neither the item nor the
// header's totals, keeps the item pending and in edit, and a later save writes both.
TEST_F(NotaFiscalProdutor, ItemAndHeaderTotalsAreSavedTogetherOrNotAtAll) {
    TF_RecebimentoGadoDetalhe& d = open(3);
    onChild([&](QWidget* w) {
        TF_OrdemCompraDetalheNFP* n = nfp(w);
        cabecalhoNFe(n, 778020);
        // Saved now as the first item action saves it; then the key goes wrong.
        onChild([&](QWidget* iw) {
            db::DataSet& q = *n->Q_NotaFiscal;
            db::DataSet& i = *n->Q_ItemNotaFiscal;
            const db::Value id = q.value(QStringLiteral("ID_NOTA_FISCAL_PRODUTOR"));
            ASSERT_EQ(nota(778020).rows.size(), 1u);
            const QString certa = q.value(QStringLiteral("CHAVE_ACESSO")).toString();
            set(q, QStringLiteral("CHAVE_ACESSO"), chave(51, hoje(), documento(3), 1, 1));
            digitaItem(iw, 2, 30, 1000.55, 12);
            dialogs->clear();
            click(iw, "B_Grava");
            ASSERT_EQ(messageTexts().size(), 1);
            EXPECT_TRUE(messageTexts()[0].contains(QStringLiteral("Número inválido")));
            EXPECT_TRUE(iw->isVisible());
            EXPECT_TRUE(itens(id).empty());
            EXPECT_EQ(nota(778020).value(0, QStringLiteral("VALOR_TOTAL")).toDouble(), 0.0);
            EXPECT_TRUE(i.updatesPending());
            EXPECT_EQ(i.state(), db::DataSet::State::Edit);
            set(q, QStringLiteral("CHAVE_ACESSO"), certa);

            // Every statement of the save may fail.
            int k = 1;
            for (;; ++k) {
                SCOPED_TRACE(k);
                bool fired = false;
                dialogs->clear();
                {
                    schedule::test::FailingStatement failing(conn(), k);
                    click(iw, "B_Grava");
                    fired = failing.fired();
                }
                if (!fired) break;
                ASSERT_LT(k, 200);
                EXPECT_TRUE(iw->isVisible());
                EXPECT_TRUE(itens(id).empty());
                EXPECT_EQ(nota(778020).value(0, QStringLiteral("VALOR_TOTAL")).toDouble(), 0.0);
                EXPECT_EQ(nota(778020).value(0, QStringLiteral("VALOR_ICMS")).toDouble(), 0.0);
                EXPECT_TRUE(i.updatesPending());
                EXPECT_EQ(i.state(), db::DataSet::State::Edit);
                EXPECT_TRUE(editingState(q));
            }
            EXPECT_GE(k, 10); // the walk went through the item's and the header's statements
            EXPECT_FALSE(iw->isVisible());
            ASSERT_EQ(itens(id).rows.size(), 1u);
            EXPECT_EQ(itens(id).value(0, QStringLiteral("VALOR_ICMS")).toDouble(), 120.06);
            EXPECT_EQ(nota(778020).value(0, QStringLiteral("VALOR_TOTAL")).toDouble(), 1000.55);
            EXPECT_EQ(nota(778020).value(0, QStringLiteral("VALOR_ICMS")).toDouble(), 120.06);
            EXPECT_FALSE(i.updatesPending());
            EXPECT_FALSE(q.updatesPending());
        });
        n->SpeedButton14->trigger();
        click(w, "B_Grava");
    });
    d.SpeedButton11->trigger();
}

// The header's own save (a new invoice) with a failure at each statement: nothing written, the
// header still being inserted, and then saved.
TEST_F(NotaFiscalProdutor, HeaderSaveFailingAtEachStatementWritesNothing) {
    TF_RecebimentoGadoDetalhe& d = open(3);
    onChild([&](QWidget* w) {
        TF_OrdemCompraDetalheNFP* n = nfp(w);
        cabecalhoNFe(n, 778030);
        set(*n->Q_NotaFiscal, QStringLiteral("Valor Total"), 10.0);
        int k = 1;
        for (;; ++k) {
            SCOPED_TRACE(k);
            bool fired = false;
            {
                schedule::test::FailingStatement failing(conn(), k);
                click(w, "B_Grava");
                fired = failing.fired();
            }
            if (!fired) break;
            ASSERT_LT(k, 200);
            EXPECT_TRUE(w->isVisible());
            if (!nota(778030).empty()) {
                // Past the commit only the closing's reads are left: the invoice is whole and
                // saved, the window stays open after the error and closes on the next try.
                EXPECT_FALSE(n->Q_NotaFiscal->updatesPending());
                dialogs->clear();
                click(w, "B_Grava");
                EXPECT_TRUE(messageTexts().isEmpty());
                break;
            }
            EXPECT_TRUE(editingState(*n->Q_NotaFiscal));
        }
        EXPECT_GT(k, 5);
        EXPECT_FALSE(w->isVisible());
    });
    d.SpeedButton11->trigger();
    EXPECT_EQ(nota(778030).rows.size(), 1u);
}

// After an item is deleted the total no longer matches: closing shows the difference and the
// window stays open until the total is corrected.
TEST_F(NotaFiscalProdutor, ClosingWithItemsThatDoNotMatchTheTotalKeepsTheWindowOpen) {
    TF_RecebimentoGadoDetalhe& d = open(3);
    const db::Value id =
        scalar(QStringLiteral("SELECT ID_NOTA_FISCAL_PRODUTOR FROM VORNA_PEC.NOTA_FISCAL_PRODUTOR "
                              "WHERE NUMERO_NOTA_FISCAL_PRODUTOR = 45871"));
    ASSERT_FALSE(id.isNull());
    ASSERT_TRUE(d.Q_NotaFiscal->locate(QStringLiteral("ID_NOTA_FISCAL_PRODUTOR"), id));
    onChild([&](QWidget* w) {
        TF_OrdemCompraDetalheNFP* n = nfp(w);
        ASSERT_EQ(n->Q_ItemNotaFiscal->recordCount(), 2);
        EXPECT_TRUE(n->DBEdit_Chave->isEnabled());
        n->Q_ItemNotaFiscal->last();
        dialogs->answer(ScriptedDialogs::Yes);
        n->SpeedButton16->trigger();
        EXPECT_EQ(itens(id).rows.size(), 1u);
        // Deleting an item leaves the header's total as it was.
        EXPECT_EQ(n->Q_NotaFiscal->value(QStringLiteral("Valor Total")).toDouble(), 132300.55);
        dialogs->clear();
        w->close();
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(messageTexts(),
                  QStringList{QStringLiteral("O Total dos Itens (R$ 94500,55) não confere com o "
                                             "Valor Total da Nota (R$ 132300,55)! ")});
        EXPECT_EQ(n->Q_NotaFiscal->state(), db::DataSet::State::Edit);
        set(*n->Q_NotaFiscal, QStringLiteral("Valor Total"), 94500.55);
        dialogs->clear();
        click(w, "B_Grava");
        EXPECT_FALSE(w->isVisible());
        EXPECT_TRUE(messageTexts().isEmpty());
    });
    d.SpeedButton1->trigger();
    EXPECT_EQ(scalar(QStringLiteral("SELECT VALOR_TOTAL FROM VORNA_PEC.NOTA_FISCAL_PRODUTOR WHERE "
                                    "ID_NOTA_FISCAL_PRODUTOR = :ID"),
                     db::Params{{QStringLiteral("ID"), id}})
                  .toDouble(),
              94500.55);
}

// A settled order: every editor read-only, "&Grava" and "&Novo" off, and the window closes.
TEST_F(NotaFiscalProdutor, SettledOrderOnlyShows) {
    exec(QStringLiteral(
        "INSERT INTO \"vorna_pec.acerto\"(id_acerto, id_ordem_compra_gado, encerrado, cancelado) "
        "VALUES (900, 3, 1, 0)"));
    // The invoice does not match its items: a settled order is not held by it.
    exec(QStringLiteral("UPDATE \"vorna_pec.nota_fiscal_produtor\" SET valor_total = 1 WHERE "
                        "numero_nota_fiscal_produtor = 45871"));
    TF_RecebimentoGadoDetalhe& d = open(3);
    ASSERT_TRUE(d.Q_NotaFiscal->locate(QStringLiteral("Número Nota Fiscal"), db::Value(45871)));
    bool seen = false;
    onChild([&](QWidget* w) {
        seen = true;
        TF_OrdemCompraDetalheNFP* n = nfp(w);
        EXPECT_TRUE(n->somenteConsulta());
        EXPECT_FALSE(n->B_Grava->isEnabled());
        EXPECT_FALSE(n->B_Novo->isEnabled());
        EXPECT_TRUE(n->B_Sair->isEnabled());
        EXPECT_FALSE(n->DBLookupComboBox1->isEnabled());
        for (QLineEdit* e :
             {static_cast<QLineEdit*>(n->DBEdit1), static_cast<QLineEdit*>(n->DBEdit5),
              static_cast<QLineEdit*>(n->DBEdit2), static_cast<QLineEdit*>(n->DBEdit3),
              static_cast<QLineEdit*>(n->DBEdit7), static_cast<QLineEdit*>(n->DBEdit6),
              static_cast<QLineEdit*>(n->DBEdit_Frete), static_cast<QLineEdit*>(n->DBEdit_Chave)})
            EXPECT_TRUE(e->isReadOnly() || !e->isEnabled()) << e->objectName().toStdString();
        for (QAction* a :
             {n->SpeedButton14, n->SpeedButton15, n->SpeedButton16, n->SpeedButton7, n->SpeedButton2})
            EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
        EXPECT_EQ(n->DBEdit1->palette().color(QPalette::Base), n->palette().color(QPalette::Button));
        dialogs->clear();
        w->close();
        EXPECT_FALSE(w->isVisible());
        EXPECT_TRUE(messageTexts().isEmpty());
    });
    d.SpeedButton1->trigger();
    EXPECT_TRUE(seen);
}

// A Paraguayan company: the stamp is required, must be the producer's, and the invoice may not
// be issued after its validity (the same day passes).
TEST_F(NotaFiscalProdutor, ParaguayanStampAndItsValidity) {
    exec(QStringLiteral("UPDATE \"vorna.config_vorna\" SET codigo_pais_empresa = 5860"));
    // The producer of order 3 supplies under stamp TB-3 valid until 10 days from now.
    exec(QStringLiteral(
        "INSERT INTO \"vorna_mat.fornecedor\"(codigo_fornecedor, id_entidade, razao_social) SELECT "
        "900, id_entidade_proprietario, 'Produtor' FROM \"vorna_pec.ordem_compra_gado\" WHERE "
        "id_ordem_compra_gado = 3"));
    const double validade = std::floor(conn().serverNow()) + 10;
    exec(
        QStringLiteral("INSERT INTO \"vorna_fis.controle_timbrado\"(id_controle_timbrado, codigo_fornecedor, "
                       "numero_timbrado, data_validade) VALUES (900, 900, 'TB-3', %1)")
            .arg(validade, 0, 'f', 0));
    const QString fim = db::fromDayNumber(validade).toString(QStringLiteral("dd/MM/yyyy"));
    struct Case {
        const char* numero;
        double emissao; // days from the validity
        QString message;
    } cases[] = {
        {"", 0, QStringLiteral("O Número do Timbrado não foi informado! Por favor, verifique!")},
        {"TB-000123", 0, QStringLiteral("Número Timbrado inválido ou não cadastrado! Por favor, verifique!")},
        {"TB-3", 1.2,
         QStringLiteral("A Data de Emissão da Nota (") +
             db::fromDayNumber(validade + 1.2).toString(QStringLiteral("dd/MM/yyyy")) +
             QStringLiteral(") é Maior que a Data de Validade (") + fim +
             QStringLiteral(") do Número do Timbrado! Por favor, verifique!")},
        {"TB-3", 0.9, QString()},
        {"TB-3", -5, QString()},
    };
    qint64 numero = 778040;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.numero << " " << c.emissao);
        TF_RecebimentoGadoDetalhe& d = open(3);
        ++numero;
        onChild([&](QWidget* w) {
            TF_OrdemCompraDetalheNFP* n = nfp(w);
            EXPECT_TRUE(n->Panel_Timbrado->isVisible());
            db::DataSet& q = *n->Q_NotaFiscal;
            set(q, QStringLiteral("Número Nota Fiscal"), numero);
            set(q, QStringLiteral("Valor Total"), 10.0);
            set(q, QStringLiteral("FORMA_PAGAMENTO"), QStringLiteral("CONTADO"));
            set(q, QStringLiteral("Data Emissão"), db::Value::dateTime(validade + c.emissao));
            set(q, QStringLiteral("NUMERO_TIMBRADO"), QString::fromLatin1(c.numero));
            dialogs->clear();
            click(w, "B_Grava");
            EXPECT_EQ(messageTexts(), c.message.isEmpty() ? QStringList{} : QStringList{c.message});
            if (w->isVisible()) dialogs->answer(ScriptedDialogs::No);
        });
        d.SpeedButton11->trigger();
        const db::QueryResult h = nota(numero);
        EXPECT_EQ(h.rows.size(), c.message.isEmpty() ? 1u : 0u);
        if (!h.empty()) {
            EXPECT_EQ(h.value(0, QStringLiteral("ID_CONTROLE_TIMBRADO")).toInt(), 900);
            EXPECT_EQ(h.value(0, QStringLiteral("FORMA_PAGAMENTO")).toString(), QStringLiteral("CONTADO"));
        }
    }
}

// "&Gerar Itens ": one item per species received, at the order's unit price; only once.
TEST_F(NotaFiscalProdutor, ItemsMadeFromTheReceipt) {
    TF_RecebimentoGadoDetalhe& d = open(3);
    const db::QueryResult recebido = conn().query(QStringLiteral(
        "SELECT I.ID_ESPECIE_GADO, SUM(I.QUANTIDADE) Q, MIN(O.VALOR_UNITARIO) P FROM "
        "VORNA_PEC.ITEM_RECEBIMENTO_GADO I JOIN VORNA_PEC.RECEBIMENTO_GADO R ON R.ID_RECEBIMENTO_GADO = "
        "I.ID_RECEBIMENTO_GADO JOIN VORNA_PEC.ITEM_ORDEM_COMPRA_GADO O ON O.ID_ORDEM_COMPRA_GADO = "
        "R.ID_ORDEM_COMPRA_GADO AND O.ID_ESPECIE_GADO = I.ID_ESPECIE_GADO WHERE R.ID_ORDEM_COMPRA_GADO = 3 "
        "GROUP BY I.ID_ESPECIE_GADO ORDER BY 1"));
    ASSERT_EQ(recebido.rows.size(), 2u);
    db::Value id;
    onChild([&](QWidget* w) {
        TF_OrdemCompraDetalheNFP* n = nfp(w);
        set(*n->Q_NotaFiscal, QStringLiteral("Número Nota Fiscal"), 778050);
        set(*n->Q_NotaFiscal, QStringLiteral("Valor Total"), 0.0);
        n->PageControl1->setCurrentWidget(n->TabSheet_Itens);
        n->SpeedButton7->trigger();
        id = n->Q_NotaFiscal->value(QStringLiteral("ID_NOTA_FISCAL_PRODUTOR"));
        EXPECT_EQ(n->Q_ItemNotaFiscal->recordCount(), 2);
        n->SpeedButton7->trigger(); // an invoice with items gets none more
        EXPECT_EQ(n->Q_ItemNotaFiscal->recordCount(), 2);
        dialogs->answer(ScriptedDialogs::No);
    });
    d.SpeedButton11->trigger();
    const db::QueryResult it = itens(id);
    ASSERT_EQ(it.rows.size(), 2u);
    for (size_t r = 0; r < 2; ++r) {
        EXPECT_EQ(it.value(r, QStringLiteral("ID_ESPECIE_GADO")),
                  recebido.value(r, QStringLiteral("ID_ESPECIE_GADO")));
        EXPECT_EQ(it.value(r, QStringLiteral("QUANTIDADE")).toInt(),
                  recebido.value(r, QStringLiteral("Q")).toInt());
        EXPECT_EQ(it.value(r, QStringLiteral("VALOR")).toDouble(),
                  recebido.value(r, QStringLiteral("Q")).toInt() *
                      recebido.value(r, QStringLiteral("P")).toDouble());
    }
    // Without the company's switch nothing is made.
    exec(QStringLiteral("UPDATE \"vorna_pec.parametros\" SET itens_recebido_automatico = 0"));
    open(3);
    onChild([&](QWidget* w) {
        TF_OrdemCompraDetalheNFP* n = nfp(w);
        set(*n->Q_NotaFiscal, QStringLiteral("Número Nota Fiscal"), 778051);
        set(*n->Q_NotaFiscal, QStringLiteral("Valor Total"), 0.0);
        n->PageControl1->setCurrentWidget(n->TabSheet_Itens);
        n->SpeedButton7->trigger();
        EXPECT_TRUE(n->Q_ItemNotaFiscal->isEmpty());
    });
    detail().SpeedButton11->trigger();
}

// Certificates: added, changed, saved and deleted at once; a blank number is not kept. A
// header with items cannot be deleted; without them it goes with its certificates.
TEST_F(NotaFiscalProdutor, CertificatesAndDeletingTheHeader) {
    TF_RecebimentoGadoDetalhe& d = open(3);
    db::Value id;
    onChild([&](QWidget* w) {
        TF_OrdemCompraDetalheNFP* n = nfp(w);
        db::DataSet& a = *n->Q_AtestadoSanitario;
        set(*n->Q_NotaFiscal, QStringLiteral("Número Nota Fiscal"), 778060);
        set(*n->Q_NotaFiscal, QStringLiteral("Valor Total"), 0.0);
        EXPECT_TRUE(n->DBGrid2->readOnly());
        n->SpeedButton2->trigger(); // the new header is written first
        id = n->Q_NotaFiscal->value(QStringLiteral("ID_NOTA_FISCAL_PRODUTOR"));
        EXPECT_FALSE(nota(778060).empty());
        EXPECT_FALSE(n->DBGrid2->readOnly());
        set(a, QStringLiteral("NUMERO_ATESTADO"), QStringLiteral("AS-1"));
        n->SpeedButton5->trigger();
        EXPECT_TRUE(n->DBGrid2->readOnly());
        n->Adiciona2->trigger();
        n->Grava2->trigger(); // blank: not kept
        n->SpeedButton6->trigger();
        n->SpeedButton4->trigger();
        set(a, QStringLiteral("NUMERO_ATESTADO"), QStringLiteral("AS-1-A"));
        n->SpeedButton5->trigger();
        n->SpeedButton2->trigger();
        set(a, QStringLiteral("NUMERO_ATESTADO"), QStringLiteral("AS-2"));
        n->SpeedButton5->trigger();
        click(w, "B_Grava");
    });
    d.SpeedButton11->trigger();
    const auto numeros = [&] {
        QStringList l;
        for (const auto& r :
             conn()
                 .query(QStringLiteral("SELECT NUMERO_ATESTADO FROM VORNA_PEC.ATESTADO_SANITARIO WHERE "
                                       "ID_NOTA_FISCAL_PRODUTOR = :ID ORDER BY 1"),
                        db::Params{{QStringLiteral("ID"), id}})
                 .rows)
            l << r[0].toString();
        return l;
    };
    EXPECT_EQ(numeros(), (QStringList{QStringLiteral("AS-1-A"), QStringLiteral("AS-2")}));

    // The demo's NF-e has items: refused.
    const db::Value comItens =
        scalar(QStringLiteral("SELECT ID_NOTA_FISCAL_PRODUTOR FROM "
                              "VORNA_PEC.NOTA_FISCAL_PRODUTOR WHERE NUMERO_NOTA_FISCAL_PRODUTOR = 45871"));
    ASSERT_TRUE(d.Q_NotaFiscal->locate(QStringLiteral("ID_NOTA_FISCAL_PRODUTOR"), comItens));
    dialogs->clear();
    dialogs->answer(ScriptedDialogs::Yes);
    d.SpeedButton13->trigger();
    EXPECT_EQ(messageTexts().last(),
              QStringLiteral("Não é possível excluir esta nota pois existem itens informados na "
                             "mesma! Por favor, exclua-os e tente novamente!"));
    EXPECT_EQ(itens(comItens).rows.size(), 2u);
    // The new one has none: it goes, certificates and all.
    ASSERT_TRUE(d.Q_NotaFiscal->locate(QStringLiteral("ID_NOTA_FISCAL_PRODUTOR"), id));
    dialogs->answer(ScriptedDialogs::Yes);
    d.SpeedButton13->trigger();
    EXPECT_TRUE(nota(778060).empty());
    EXPECT_TRUE(numeros().isEmpty());
}

} // namespace receiving::test

namespace receiving::test {

// The server's procedure on its own: the invoice's receipt when none is given, once only, and
// its errors.
TEST_F(NotaFiscalProdutor, PackageMakesTheItemsOfTheReceiptOnce) {
    const auto nova = [&](qint64 id, qint64 order, const QString& recebimento) {
        exec(QStringLiteral(
                 "INSERT INTO \"vorna_pec.nota_fiscal_produtor\"(id_nota_fiscal_produtor, "
                 "id_ordem_compra_gado, id_recebimento_gado, id_entidade, id_propriedade_rural, "
                 "codigo_natureza_operacao, numero_nota_fiscal_produtor, valor_total) SELECT %1, %2, %3, "
                 "id_entidade_proprietario, id_propriedade_rural, 2101, %1, 0 FROM "
                 "\"vorna_pec.ordem_compra_gado\" WHERE id_ordem_compra_gado = %2")
                 .arg(id)
                 .arg(order)
                 .arg(recebimento));
    };
    const auto gera = [&](const db::Value& recebimento, qint64 id) {
        conn().execute(sql::nfp::GerarItens().join(u'\n'),
                       db::Params{{QStringLiteral("P_ID_RECEBIMENTO_GADO"), recebimento},
                                  {QStringLiteral("P_ID_NOTA_FISCAL_PRODUTOR"), db::Value(id)}});
    };
    nova(99001, 3,
         QStringLiteral("(SELECT MIN(id_recebimento_gado) FROM \"vorna_pec.recebimento_gado\" WHERE "
                        "id_ordem_compra_gado = 3)"));
    const qint64 cabecas =
        scalar(QStringLiteral("SELECT SUM(I.QUANTIDADE) FROM VORNA_PEC.ITEM_RECEBIMENTO_GADO I "
                              "JOIN VORNA_PEC.RECEBIMENTO_GADO R ON R.ID_RECEBIMENTO_GADO = "
                              "I.ID_RECEBIMENTO_GADO WHERE R.ID_ORDEM_COMPRA_GADO = 3"))
            .toInt();
    for (const db::Value& recebimento : {db::Value(0), db::Value()}) {
        gera(recebimento, 99001); // the second call finds items and adds none
        EXPECT_EQ(
            scalar(QStringLiteral("SELECT SUM(QUANTIDADE) FROM VORNA_PEC.ITEM_NOTA_FISCAL_PRODUTOR WHERE "
                                  "ID_NOTA_FISCAL_PRODUTOR = 99001"))
                .toInt(),
            cabecas);
    }
    struct Erro {
        qint64 nota;
        QString message;
    } erros[] = {
        {99999, QStringLiteral("Nota fiscal de produtor 99999 não encontrada.")},
        // Order 1 has received nothing.
        {99002,
         QStringLiteral("Não há animais recebidos para gerar os itens da nota fiscal de produtor 99002.")},
    };
    nova(99002, 1, QStringLiteral("NULL"));
    for (const Erro& e : erros) {
        SCOPED_TRACE(e.nota);
        try {
            gera(db::Value(0), e.nota);
            ADD_FAILURE() << "no error";
        } catch (const db::DatabaseError& error) {
            EXPECT_TRUE(error.message().contains(e.message)) << error.message().toStdString();
        }
    }
    EXPECT_EQ(count(QStringLiteral("VORNA_PEC.ITEM_NOTA_FISCAL_PRODUTOR"),
                    QStringLiteral("ID_NOTA_FISCAL_PRODUTOR = 99002")),
              0);
}

} // namespace receiving::test

namespace receiving::test {

// "&Novo" saves the invoice, starts the next one with the same order's data and checks the
// one just saved against its items.
TEST_F(NotaFiscalProdutor, NewSavesAndStartsTheNextInvoice) {
    TF_RecebimentoGadoDetalhe& d = open(3);
    onChild([&](QWidget* w) {
        TF_OrdemCompraDetalheNFP* n = nfp(w);
        db::DataSet& q = *n->Q_NotaFiscal;
        set(q, QStringLiteral("Número Nota Fiscal"), 778070);
        set(q, QStringLiteral("Valor Total"), 10.0);
        const db::Value primeira = q.value(QStringLiteral("ID_NOTA_FISCAL_PRODUTOR"));
        dialogs->clear();
        click(w, "B_Novo");
        EXPECT_TRUE(messageTexts().isEmpty());
        EXPECT_EQ(nota(778070).rows.size(), 1u);
        EXPECT_EQ(q.state(), db::DataSet::State::Insert);
        EXPECT_NE(q.value(QStringLiteral("ID_NOTA_FISCAL_PRODUTOR")), primeira);
        EXPECT_EQ(q.value(QStringLiteral("Código Natureza Operação")).toInt(), 2101);
        EXPECT_EQ(q.value(QStringLiteral("MODELO_DOCUMENTO_FISCAL")).toInt(), 4);
        EXPECT_TRUE(n->Q_ItemNotaFiscal->isEmpty());
        dialogs->answer(ScriptedDialogs::No);
    });
    d.SpeedButton11->trigger();
    EXPECT_TRUE(d.Q_NotaFiscal->locate(QStringLiteral("Número Nota Fiscal"), db::Value(778070)));
}

} // namespace receiving::test
