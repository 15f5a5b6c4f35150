#pragma once

// What the clerk and the planner do in the windows, step by step, shared by the plain day and
// the day with faults.

#include "PlantDay.h"
#include "frame/Text.h"
#include "framework/TF_Preview.h"
#include "receiving/TF_LoginOrdemCompra.h"
#include "receiving/TF_OrdemCompraDetalheNFP.h"
#include "receiving/TF_OrdemCompraDetalheNFPItem.h"
#include "receiving/TF_RecebimentoConferenciaDocumentacao.h"
#include "receiving/TF_RecebimentoGado.h"
#include "receiving/TF_RecebimentoGadoDetalhe.h"
#include "receiving/TF_RecebimentoGadoDetalheRecebimento.h"
#include "receiving/TF_RecebimentoGadoDetalheRecebimentoPesagem.h"
#include "schedule/TF_AlteraEscalaAbate.h"
#include "schedule/TF_AlteraEscalaAbateDetalhe.h"
#include "schedule/TF_SelTipoEscalaAbate.h"
#include "weighing/ScaleReader.h"
#include "weighing/ZeroReturnGuard.h"

#include <QDateTime>
#include <QFile>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSerialPort>
#include <QStandardPaths>
#include <QToolButton>
#include <cmath>

namespace e2e {

using receiving::TF_RecebimentoGado;
using receiving::TF_RecebimentoGadoDetalhe;
using Entrada = receiving::TF_RecebimentoGadoDetalheRecebimento;
using schedule::TF_AlteraEscalaAbate;
using schedule::TF_AlteraEscalaAbateDetalhe;

// Order 4 of the demo: line 1 (the maker's service knows it as 5004), destination UE, whose
// receipts need the documentation check; nothing received yet.
constexpr qint64 kOrdem = 4;

// The truck on the scale (a frame every 20 ms): moving, then 45 t for two seconds; the scale
// back at zero; the empty truck at 17.5 t for two seconds; and again, so that a clerk who misses
// a weight takes it on the next round instead of waiting for a slow one.
inline QString truckOnTheScale() {
    return QStringLiteral("swing:45000~30x10,steady:45000x100,steady:0x25,steady:17500x100");
}

// One batch of an item driven onto the scale: its pen ("Local"), its head and what the scale
// shows for them.
struct Batch {
    const char* curral;
    int vivos;
    double peso;
};
struct ItemPlan {
    int especie;
    int cabecas;
    std::vector<Batch> lotes;
};

// What order 4 bought, as it comes off the truck: 18 steers (species 1) in three batches, two
// into pen C01 and one into C02, and 2 bulls (species 4) in one batch into C03.
inline std::vector<ItemPlan> order4Items() {
    return {{1, 18, {{"C01", 6, 2712}, {"C01", 4, 1796}, {"C02", 8, 3620}}}, {4, 2, {{"C03", 2, 1386}}}};
}

// The items' batches on the scale (a frame every 20 ms), in the order the clerk weighs them,
// the scale empty before each (the station asks for it back at zero between captures), over and
// over. The scale stays empty for the first 2.4 s, while the receipt entry finds it again.
inline QString batchesOnTheScale(const std::vector<ItemPlan>& items) {
    QStringList steps;
    for (const ItemPlan& item : items)
        for (const Batch& b : item.lotes)
            steps << QStringLiteral("steady:0x%1").arg(steps.isEmpty() ? 120 : 15)
                  << QStringLiteral("steady:%1x40").arg(b.peso);
    return steps.join(u',');
}

class Clerk : public PlantDay {
protected:
    // Runs just before the clerk presses "&Grava" on the receipt.
    std::function<void()> beforeSave;
    // Runs as the receipt entry window opens.
    std::function<void()> onEntry;

    static void set(db::DataSet& q, const QString& field, const db::Value& v) {
        q.fieldByName(field).setValue(v);
    }

    // The receiving list from the host's menu, on the order's line and slaughter date.
    TF_RecebimentoGado& receivingList() {
        auto& list = as<TF_RecebimentoGado>(openFromHostMenu(QStringLiteral("recebimento")));
        list.AdrockDateTimeEdit1->setDate(db::fromDayNumber(slaughterDate()).date());
        list.B_LocalizaClick();
        EXPECT_TRUE(list.MainTable->locate(QStringLiteral("Número Ordem Compra"), db::Value(kOrdem)));
        snap(&list, "01-recebimento-do-gado");
        return list;
    }

    // "&Detalhe" on the current order: `script` works in the detail while it is shown.
    void inDetail(TF_RecebimentoGado& list, const std::function<void(TF_RecebimentoGadoDetalhe&)>& script) {
        bool shown = false;
        onModal([&](QWidget* w) {
            shown = true;
            snap(w, "02-detalhe-da-ordem");
            script(as<TF_RecebimentoGadoDetalhe>(w));
        });
        list.B_Altera->trigger();
        EXPECT_TRUE(shown);
    }

    // The documentation check of the order, accepted, then the supervisor's confirmation.
    void documentationCheck() {
        onModal(
            [](QWidget* w) {
                auto& check = as<receiving::TF_RecebimentoConferenciaDocumentacao>(w);
                type(check.DBEdit_Nome, QStringLiteral("Antônio Carlos Mendes"));
                type(check.DBEdit_CPF, QStringLiteral("12345678909"));
                snap(&check, "03-conferencia-de-documentacao");
                click(&check, "SpeedButton1");
            },
            Modal::None);
        onModal(
            [this](QWidget* w) {
                auto& login = as<receiving::TF_LoginOrdemCompra>(w);
                type(login.Edit1, m_demo.supervisorUser);
                for (const QChar c : m_demo.supervisorPassword)
                    QTest::keyClick(login.Edit2, char(c.unicode()));
                snap(&login, "04-confirmacao-do-supervisor");
                QTest::mouseClick(login.B_Ok, Qt::LeftButton);
            },
            Modal::None);
    }

    // The truck as the clerk types it.
    static void truck(Entrada& w) {
        db::DataSet& q = *w.detalhe().Q_Recebimento;
        set(q, QStringLiteral("Placa"), QStringLiteral("BOI2E45"));
        set(q, QStringLiteral("UF Placa"), QStringLiteral("MS"));
        set(q, QStringLiteral("Motorista"), QStringLiteral("José Carlos Pereira"));
        set(q, QStringLiteral("KM Recebimento"), 71.5);
        w.AdrockDBMaskEdit1->refresh();
        w.DBEdit9->refresh();
    }
    void weighingDates(Entrada& w) {
        db::DataSet& p = *w.detalhe().Q_Pesagem;
        const db::Value hoje = db::Value::dateTime(std::floor(m_conn->serverNow()));
        set(p, QStringLiteral("Data Peso Bruto"), hoje);
        set(p, QStringLiteral("Data Tara"), hoje);
        w.AdrockDBDateTimeEdit1->refresh();
        w.AdrockDBDateTimeEdit2->refresh();
    }

    // Waits for the scale to show `weight` steady and allowed to be taken.
    static bool capturable(Entrada& w, double weight, int ms = 15000) {
        return weighing::test::waitUntil(
            [&] { return w.balanca().captureAllowed() && w.balanca().lastReading().weight == weight; }, ms);
    }

    // Weighs the receipt's items in batches into pens, in the window the receipt entry opens for
    // them on a line that weighs per item: the species, then each batch as the scale shows it
    // steady (the scale back at zero between two), its pen and head, "(F5) Confirma"; "&Grava".
    void includeItems(Entrada& w, const std::vector<ItemPlan>& items) {
        using Pesagem = receiving::TF_RecebimentoGadoDetalheRecebimentoPesagem;
        bool first = true;
        for (const ItemPlan& plan : items) {
            SCOPED_TRACE(plan.especie);
            bool closed = false;
            onModal([&](QWidget* window) {
                auto& item = as<Pesagem>(window);
                if (std::exchange(first, false)) {
                    // The truck has left the scale and the animals come onto it: the
                    // window's reader finds the scale again after the indicator's restart.
                    const QDateTime plugged = QDateTime::currentDateTime();
                    ASSERT_TRUE(scale->plug(batchesOnTheScale(items)));
                    ASSERT_TRUE(weighing::test::waitUntil(
                        [&] {
                            return item.balanca().status() == weighing::ScaleReader::Status::Live &&
                                   item.balanca().lastReadingAt() > plugged;
                        },
                        15000))
                        << item.lbStatusBalanca->text().toStdString();
                }
                set(*item.MainTable, QStringLiteral("Código Espécie"), plan.especie);
                item.DBEdit1Exit();
                for (const Batch& b : plan.lotes) {
                    SCOPED_TRACE(b.curral);
                    ASSERT_TRUE(weighing::test::waitUntil(
                        [&] {
                            return item.balanca().captureAllowed() &&
                                   item.balanca().lastReading().weight == b.peso &&
                                   item.retornoZero().captureAllowed();
                        },
                        15000))
                        << item.lbStatusBalanca->text().toStdString();
                    type(item.edtLocal, QString::fromLatin1(b.curral));
                    type(item.NumEditQuantidade, QString::number(b.vivos));
                    item.rbVivos->setChecked(true);
                    const qsizetype shown = dialogs->messages().size();
                    QKeyEvent f5(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
                    item.FormKeyPress(&f5);
                    ASSERT_EQ(dialogs->messages().size(), shown) << shownSoFar().toStdString();
                }
                EXPECT_EQ(item.MainTable->value(QStringLiteral("Quantidade")).toInt(), plan.cabecas);
                if (plan.especie == items.front().especie) snap(&item, "06-pesagem-dos-itens");
                click(&item, "B_Grava");
                closed = !item.isVisible();
            });
            w.SpeedButton4->trigger();
            EXPECT_TRUE(closed) << shownSoFar().toStdString();
        }
    }

    // A valid NF-e key (modulus-11 digit) for what the clerk types.
    static QString nfeKey(int estado, const QDate& emissao, const QString& doc, int serie, qint64 numero) {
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
    QString producerDocument() {
        return vorna::DigitsOnly(
                   scalar(QStringLiteral("SELECT p.cpf_cnpj FROM \"vorna_pec.pecuarista\" p JOIN "
                                         "\"vorna_pec.ordem_compra_gado\" o ON "
                                         "o.id_entidade_proprietario = p.id_entidade WHERE "
                                         "o.id_ordem_compra_gado = %1")
                              .arg(kOrdem))
                       .toString())
            .rightJustified(14, u'0');
    }

    // The producer's NF-e of the order ("Inclui" on the invoices tab): model 55, number, series,
    // key, then its items; "&Grava". Returns the key typed (empty: the window stayed open).
    QString producerInvoice(TF_RecebimentoGadoDetalhe& d, qint64 numero,
                            const std::vector<std::tuple<int, int, double>>& items) {
        QString key;
        onModal([&](QWidget* w) {
            auto& n = as<receiving::TF_OrdemCompraDetalheNFP>(w);
            db::DataSet& q = *n.Q_NotaFiscal;
            framework::DBLookupComboBox* c = n.DBLookupComboBox1;
            for (int i = 0; i < n.Q_modeloDocumentoFiscal->recordCount(); ++i)
                if (n.Q_modeloDocumentoFiscal->valueAt(i, 0).toInt() == 5) {
                    c->setCurrentIndex(i);
                    emit c->activated(i);
                }
            const QDate hoje = db::fromDayNumber(m_conn->serverNow()).date();
            const QString typed = nfeKey(35, hoje, producerDocument(), 1, numero);
            set(q, QStringLiteral("Número Nota Fiscal"), numero);
            set(q, QStringLiteral("Serie Nota Fiscal"), QStringLiteral("1"));
            set(q, QStringLiteral("Valor Total"), 0.0);
            set(q, QStringLiteral("CHAVE_ACESSO"), typed);
            n.DBEdit_Chave->refresh();
            snap(&n, "07-nota-fiscal-do-produtor");
            for (const auto& [especie, quantidade, valor] : items) {
                onModal([&, especie = especie, quantidade = quantidade, valor = valor](QWidget* iw) {
                    auto& item = as<receiving::TF_OrdemCompraDetalheNFPItem>(iw);
                    db::DataSet& i = *item.DBEdit1->dataSet();
                    set(i, QStringLiteral("Código"), especie);
                    item.DBEdit1->OnExit(item.DBEdit1->widget());
                    set(i, QStringLiteral("Quantidade"), quantidade);
                    set(i, QStringLiteral("Valor Total"), valor);
                    item.DBEdit3->OnExit(item.DBEdit3->widget());
                    click(iw, "B_Grava");
                });
                n.SpeedButton14->trigger();
            }
            click(w, "B_Grava");
            if (!w->isVisible()) key = typed;
        });
        d.SpeedButton11->trigger();
        return key;
    }

    // The receipt's weighing ticket from its entry window: raw codes to the station's text
    // printer (LPT1), then the preview printed to `pdf`.
    void printTicket(TF_RecebimentoGadoDetalhe& d, qint64 receipt, const QString& pdf) {
        EXPECT_TRUE(d.Q_Recebimento->locate(QStringLiteral("Número Recebimento"), db::Value(receipt)));
        onModal([&](QWidget* window) {
            auto& w = as<Entrada>(window);
            dialogs->answerPrinterSetup(true);
            w.SpeedButton8->click();
            onModal(
                [&](QWidget* p) {
                    auto& preview = as<framework::TF_Preview>(p);
                    snap(&preview, "08-ticket-de-pesagem");
                    dialogs->answerPrinterSetupToPdf(pdf);
                    preview.B_Imprime->click();
                },
                Modal::Cancel);
            w.VisualizarTicket();
        });
        d.SpeedButton6->trigger();
    }

    // ---- the planner ----

    // A new lot of the order from the next `pens` free pens; "&Grava". Returns the lot.
    int64_t newLot(TF_AlteraEscalaAbate& w, int pens) {
        int64_t lot = 0;
        onModal([&](QWidget* window) {
            auto& d = as<TF_AlteraEscalaAbateDetalhe>(window);
            leave(d.DBEdit1, QString::number(kOrdem));
            lot = d.MainTable->value(QStringLiteral("ID_LOTE_ABATE")).toInt();
            for (int i = 0; i < pens; ++i)
                QTest::mouseClick(d.SpeedButton1, Qt::LeftButton);
            EXPECT_EQ(d.Q_CurralAlocado->recordCount(), pens);
            if (pens == 2) snap(&d, "10-lote-de-abate");
            d.B_Grava->trigger();
        });
        w.B_Novo->trigger();
        return lot;
    }

    // "&Imprime", the receipt schedule in `layout`, the preview printed to `pdf`; the PDF's text.
    QString printSchedule(TF_AlteraEscalaAbate& w, const char* layout, const QString& pdf) {
        m_conn->executeNative(QStringLiteral("UPDATE \"vorna.config_vorna\" SET layout_escala_abate = '%1'")
                                  .arg(QLatin1String(layout)));
        QFile::remove(pdf);
        onModal([](QWidget* window) {
            auto& kinds = as<schedule::TF_SelTipoEscalaAbate>(window);
            kinds.RBtn_Recebimento->setChecked(true);
            snap(&kinds, "11-relatorio-de-escala");
            kinds.SpeedButton2->trigger();
        });
        onModal(
            [&](QWidget* p) {
                auto& preview = as<framework::TF_Preview>(p);
                snap(&preview,
                     layout[0] == 'A' ? "12-escala-recebidas-layout-a" : "13-escala-recebidas-layout-f");
                dialogs->answerPrinterSetupToPdf(pdf);
                preview.B_Imprime->click();
            },
            Modal::Cancel);
        w.B_Print->trigger();
        return pdfText(pdf);
    }

    static QString pdfText(const QString& pdf) {
        const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        EXPECT_FALSE(tool.isEmpty()) << "pdftotext (poppler-utils) reads the PDF back";
        EXPECT_TRUE(QFile::exists(pdf)) << pdf.toStdString();
        QProcess p;
        p.start(tool, {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
    }

    // The closing button pressed and confirmed.
    void pressClosing(TF_AlteraEscalaAbate& w) {
        dialogs->answer(Dialogs::Yes);
        w.SpeedButton4->trigger();
        QApplication::processEvents();
    }

    // The whole receipt as the clerk enters it: documentation check, truck and weights from the
    // scale, the items; "&Grava". Returns the receipt's number (0: not saved).
    qint64 enterReceipt(TF_RecebimentoGadoDetalhe& d, double bruto, double tara,
                        const std::vector<ItemPlan>& items) {
        qint64 receipt = 0;
        documentationCheck();
        onModal([&](QWidget* window) {
            auto& w = as<Entrada>(window);
            if (onEntry) onEntry();
            EXPECT_TRUE(w.balanca().isConnected()) << w.lblBalanca->text().toStdString();
            truck(w);
            weighingDates(w);
            EXPECT_TRUE(capturable(w, bruto)) << w.lblBalanca->text().toStdString();
            w.b_PesoBruto->click();
            EXPECT_TRUE(capturable(w, tara)) << w.lblBalanca->text().toStdString();
            w.b_Tara->click();
            snap(&w, "05-controle-recebimento-gado");
            includeItems(w, items);
            const qint64 id = w.MainTable->value(QStringLiteral("Número Recebimento")).toInt();
            if (beforeSave) beforeSave();
            click(&w, "B_Grava");
            if (!w.isVisible())
                receipt = id;
            else
                dialogs->answer(Dialogs::No); // closing the refused receipt drops it
        });
        d.SpeedButton5->trigger();
        return receipt;
    }
};

} // namespace e2e
