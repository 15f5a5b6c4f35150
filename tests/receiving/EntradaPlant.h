#pragma once

#include "../weighing/TestSupport.h"
#include "DetalhePlant.h"
#include "frame/Guard.h"
#include "framework/TF_PesquisaGlobal5.h"
#include "receiving/TF_RecebimentoGadoDetalheRecebimento.h"
#include "receiving/TF_RecebimentoGadoDetalheRecebimentoDetalhe.h"
#include "weighing/ScaleReader.h"

#include <QPushButton>
#include <optional>

namespace receiving::test {

// The receiving detail of the demo plant with the real receipt entry and item windows, the
// truck weighed with the receipt (company 1), items entered in the plain item window, and a
// work folder of its own whose port table points the station's COM1 at a pseudo-terminal when
// a test plugs in the virtual scale.
class EntradaPlant : public DetalhePlant {
protected:
    using Entrada = TF_RecebimentoGadoDetalheRecebimento;
    using Item = TF_RecebimentoGadoDetalheRecebimentoDetalhe;

    void SetUp() override {
        DetalhePlant::SetUp();
        registerReceiptEntryWindow();
        exec(QStringLiteral(
            "UPDATE \"vorna_pec.parametros\" SET pesagem_recebimento = 0, itens_compra_automatico = 0"));
        exec(QStringLiteral("UPDATE \"vorna_pcp.linha_producao\" SET pesagem_item_recebimento = 0"));
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    }

    void TearDown() override {
        DetalhePlant::TearDown();
        m_scale.reset();
    }

    // The station's scale: a generic indicator (STX, mark E/I, six digits, CR) on COM1, which
    // the work folder's port table maps to a pseudo-terminal.
    weighing::test::Pty& plugScale() {
        m_scale = std::make_unique<weighing::test::Pty>();
        work.setPorts({{QStringLiteral("COM1"), m_scale->path()}});
        weighing::TParametrizacaoPeriferico p;
        p.Parametrizado = true;
        p.TipoRotinaBalanca = QStringLiteral("G");
        p.balancaComunicacao = QStringLiteral("S");
        p.PortaComunicacao = QStringLiteral("COM1");
        p.BitsSegundos = 9600;
        p.BitsDados = 8;
        p.BitsParada = 1;
        p.CaracterInicio = 2;
        p.CaracterFim = 13;
        p.PosicoesInicioEstab = 2;
        p.CaracterEstab = QStringLiteral("E");
        p.PosicoesInicioPeso = 3;
        p.TamanhoString = 6;
        p.NumeroDecimais = 0;
        p.UtilizaEstabilizacaoBalanca = 1;
        station = p;
        return *m_scale;
    }
    static QByteArray frame(const char* mark, const char* digits) {
        return QByteArray("\x02") + mark + digits + "\r";
    }
    // Sends frames until the reader shows the weight (stable or not, as sent).
    static bool send(Entrada& w, weighing::test::Pty& scale, const char* mark, const char* digits) {
        return weighing::test::waitUntil([&] {
            scale.write(frame(mark, digits));
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            const weighing::ScaleReading& r = w.balanca().lastReading();
            return r.raw.contains(QString::fromLatin1(digits)) && r.stable == (mark[0] == 'E') &&
                   w.balanca().lastReadingAt().isValid();
        });
    }

    // A new receipt of the order through "Inclui Recebimento do Gado"; `script` works in the
    // entry window as its user does.
    void newEntry(qint64 order, const std::function<void(Entrada&)>& script) {
        TF_RecebimentoGadoDetalhe& d = open(order);
        list->parametroPeriferico = station;
        dialogs->clear();
        onChild([&](QWidget* w) {
            auto* e = dynamic_cast<Entrada*>(w);
            ASSERT_NE(e, nullptr) << w->metaObject()->className();
            script(*e);
        });
        d.SpeedButton5->trigger();
    }
    // The receipt `id` of the order changed in the entry window.
    void changeEntry(qint64 order, qint64 id, const std::function<void(Entrada&)>& script) {
        TF_RecebimentoGadoDetalhe& d = open(order);
        ASSERT_TRUE(d.Q_Recebimento->locate(QStringLiteral("Número Recebimento"), db::Value(id)));
        list->parametroPeriferico = station;
        dialogs->clear();
        onChild([&](QWidget* w) {
            auto* e = dynamic_cast<Entrada*>(w);
            ASSERT_NE(e, nullptr);
            script(*e);
        });
        d.SpeedButton6->trigger();
    }

    // The truck and its dates as a clerk types them; the receipt passes the detail's checks.
    void truck(Entrada& w, const char* placa = "ABC1D23", const char* uf = "SP") {
        db::DataSet& q = *w.detalhe().Q_Recebimento;
        set(q, QStringLiteral("Placa"), QString::fromLatin1(placa));
        set(q, QStringLiteral("UF Placa"), QString::fromLatin1(uf));
        set(q, QStringLiteral("Motorista"), QStringLiteral("José Carlos Pereira"));
        set(q, QStringLiteral("KM Recebimento"), 71.5);
        w.AdrockDBMaskEdit1->refresh();
        w.DBEdit9->refresh();
    }
    // The weighing dates the capture buttons ask for.
    void weighingDates(Entrada& w) {
        db::DataSet& p = *w.detalhe().Q_Pesagem;
        const db::Value hoje = db::Value::dateTime(std::floor(conn().serverNow()));
        set(p, QStringLiteral("Data Peso Bruto"), hoje);
        set(p, QStringLiteral("Data Tara"), hoje);
        w.AdrockDBDateTimeEdit1->refresh();
        w.AdrockDBDateTimeEdit2->refresh();
    }

    struct Pen {
        const char* curral;
        int vivos;
        int mortos = 0;
    };
    // What the next item window does: species, head and pens, then "&Grava". Returns whether it
    // closed.
    void onItem(int especie, int cabecas, std::vector<Pen> pens, bool* closed = nullptr) {
        dialogs->onModal([=](QWidget* w) {
            auto* item = dynamic_cast<Item*>(w);
            EXPECT_NE(item, nullptr);
            if (!item) return Modal::Cancel;
            db::DataSet& q = *item->MainTable;
            set(q, QStringLiteral("Código Espécie"), especie);
            item->DBEdit1Exit();
            set(q, QStringLiteral("Quantidade"), cabecas);
            for (const Pen& p : pens) {
                item->SpeedButton4->trigger();
                EXPECT_EQ(item->Q_Curral->state(), db::DataSet::State::Insert);
                set(*item->Q_Curral, QStringLiteral("Número Curral"), QString::fromLatin1(p.curral));
                set(*item->Q_Curral, QStringLiteral("Quantidade"), p.vivos);
                set(*item->Q_Curral, QStringLiteral("QUANTIDADE_MORTO"), p.mortos);
                item->Q_Curral->post();
            }
            click(item, "B_Grava");
            if (closed) *closed = !item->isVisible();
            return Modal::Ok;
        });
    }

    static void press(QPushButton* b) { b->click(); }

    db::QueryResult rows(const QString& sql) { return conn().query(sql); }

    weighing::test::WorkFolderScope work;
    // The station's scale parameters the entry finds on the list (none unless a test plugs the
    // virtual scale in: the list reads the demo's network scale at each search).
    weighing::TParametrizacaoPeriferico station;
    std::unique_ptr<weighing::test::Pty> m_scale;
};

} // namespace receiving::test
