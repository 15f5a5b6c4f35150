// The printed schedules: the kind dialog from the schedule window, the table of layout x
// kind, the data sets' filters and remarks, and every report read back from its PDF.
#include "schedule/EscalaAbateRelatorios.h"

#include "SchedulePlant.h"
#include "frame/WidgetDialogs.h"
#include "framework/TF_Preview.h"
#include "framework/TPreviewViewer.h"
#include "reports/PageRenderer.h"
#include "schedule/TF_SelTipoEscalaAbate.h"

#include <QAction>
#include <QProcess>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTemporaryDir>

using vorna::Dialogs;

namespace schedule::test {

namespace {

QString pdfText(const QString& pdf) {
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (tool.isEmpty()) return QStringLiteral("<pdftotext (poppler-utils) is needed to read the PDF back>");
    QProcess p;
    p.start(tool, {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    // Ligatures ("ﬁ") come back as their compatibility letters.
    return QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
}

// The line of the text holding `needle`, empty when none does.
QString lineWith(const QString& text, const QString& needle) {
    for (const QString& line : text.split(u'\n'))
        if (line.contains(needle)) return line.simplified();
    return {};
}

// What one printing from the schedule window produced.
struct Printed {
    bool previewShown = false;
    QString report; // the report the dialog chose
    reports::Document doc;
    QString text; // the PDF's text
};

} // namespace

class EscalaAbateRelatoriosTest : public SchedulePlant {
protected:
    void SetUp() override {
        SchedulePlant::SetUp();
        dialogs->setShowWindows(true, QSize(1000, 700));
        pecuarista =
            scalar(QStringLiteral("SELECT e.nome FROM \"vorna_ven.entidade\" e WHERE e.id_entidade = "
                                  "(SELECT MIN(id_entidade) FROM \"vorna_pec.propriedade_rural\")"))
                .toString();
    }

    void setLayout(const QString& sqlValue) {
        exec(QStringLiteral("UPDATE \"vorna.config_vorna\" SET layout_escala_abate = %1").arg(sqlValue));
    }

    // The fixture day: three lots of 10 oxen, 5 cows and 7 bulls on line 1, the first with a
    // note, a receiving note and three carcasses weighed.
    void fixtureDay() {
        lote1 = addLot({.numero = QStringLiteral("101"), .heads = {{1, 10}}, .chegada = testDay() - 1});
        lote2 = addLot({.numero = QStringLiteral("102"), .heads = {{2, 5}}, .chegada = testDay() - 1});
        lote3 = addLot({.numero = QStringLiteral("103"), .heads = {{4, 7}}, .chegada = testDay() - 1});
        exec(QStringLiteral("UPDATE \"vorna_pec.lote_abate\" SET observacoes = 'Animais agitados no curral' "
                            "WHERE id_lote_abate = %1")
                 .arg(lote1));
        exec(QStringLiteral(
                 "UPDATE \"vorna_pec.ordem_compra_gado\" SET observacao_recebimento = 'Chegou cedo' "
                 "WHERE id_ordem_compra_gado = %1")
                 .arg(orderOf(lote1)));
        exec(QStringLiteral("UPDATE \"vorna_pec.item_ordem_compra_gado\" SET valor_arroba = 310 "
                            "WHERE id_ordem_compra_gado = %1")
                 .arg(orderOf(lote1)));
        for (int i = 1; i <= 3; ++i)
            exec(
                QStringLiteral("INSERT INTO \"vorna_pec.carcaca_pesagem\"(id_carcaca_pesagem, id_lote_abate, "
                               "data_abate, sequencial, numero_lado, peso, id_especie_gado) "
                               "VALUES (%1, %2, %3, %4, 1, 250, 1)")
                    .arg(90000 + i)
                    .arg(lote1)
                    .arg(testDay())
                    .arg(i));
    }

    // "&Imprime" on the schedule window, the kind chosen and "&OK"; the preview's pages are
    // saved as PDF and read back.
    Printed print(bool previsao) {
        Printed out;
        auto w = open();
        const QString pdf = m_pdfDir.filePath(QStringLiteral("escala.pdf"));
        QFile::remove(pdf);
        dialogs->onModal([&](QWidget* window) {
            auto* kinds = qobject_cast<TF_SelTipoEscalaAbate*>(window);
            EXPECT_NE(kinds, nullptr) << window->objectName().toStdString();
            if (!kinds) return Dialogs::ModalResult::Cancel;
            (previsao ? kinds->RBtn_Previsao : kinds->RBtn_Recebimento)->setChecked(true);
            kinds->SpeedButton2->trigger();
            out.report = kinds->ultimaEscolha.report;
            return Dialogs::ModalResult::Ok;
        });
        dialogs->onModal([&](QWidget* window) {
            auto* preview = qobject_cast<framework::TF_Preview*>(window);
            EXPECT_NE(preview, nullptr) << window->objectName().toStdString();
            if (!preview) return Dialogs::ModalResult::Cancel;
            out.previewShown = true;
            out.doc = preview->ppViewer1->document();
            reports::writePdf(out.doc, pdf);
            return Dialogs::ModalResult::Cancel;
        });
        w->B_Print->trigger();
        if (out.previewShown) out.text = pdfText(pdf);
        return out;
    }

    QString pecuarista;
    int64_t lote1 = 0, lote2 = 0, lote3 = 0;
    QTemporaryDir m_pdfDir;
};

TEST(EscalaAbateEscolha, TheLayoutAndTheKindChooseDataSetAndReport) {
    using relatorios::escolhe;
    struct Case {
        const char* layout;
        bool previsao;
        bool procedencia;
        const char* dataSet;
        const char* report;
    };
    const Case cases[] = {
        {"A", true, false, "Q_EscalaAbate_Prev", "ppRelEscalaAbate_Prev"},
        {"A", true, true, "Q_EscalaAbate_Prev", "ppReport2"},
        {"A", false, false, "Q_EscalaAbate_Rec", "ppRelatorioEscalaAbate"},
        {"A", false, true, "Q_EscalaAbate_Rec", "ppReport1"},
        {"B", true, true, "Q_EscalaAbate_Prev", "ppRelEscalaAbate_Prev"},
        {"B", false, false, "Q_EscAbate_LB", "ppRelEscAbate_LB"},
        {"C", true, false, "Q_EscalaAbate_PrevC", "ppRelEscalaAbate_PrevC"},
        {"C", false, false, "Q_EscAbate_LC", "ppRelEscAbate_LC"},
        {"D", true, false, "Q_EscalaAbate_Prev_D", "ppRelEscalaAbate_Prev_D"},
        {"D", false, true, "Q_EscalaAbate_D", "ppRelatorioEscalaAbate_D"},
        {"E", true, false, "Q_EscalaAbate_PrevC", "ppRelEscalaAbate_PrevC"},
        {"E", false, false, "Q_EscAbate_LE", "ppRelEscAbate_LE"},
        {"F", true, false, "Q_EscalaAbate_Prev", "ppRelEscalaAbate_Prev"},
        {"F", true, true, "Q_EscalaAbate_Prev", "ppReport2"},
        {"F", false, true, "Q_EscalaAbateLayout_F", "ppRelatorioLayout_F"},
        {"", false, false, "", ""},
        {"a", false, false, "", ""},
        {"G", true, false, "", ""},
        {"AB", false, false, "", ""},
        {" A", false, false, "", ""},
    };
    for (const Case& c : cases) {
        const relatorios::Escolha e = escolhe(QString::fromLatin1(c.layout), c.previsao, c.procedencia);
        EXPECT_EQ(e.dataSet, QString::fromLatin1(c.dataSet)) << c.layout << c.previsao << c.procedencia;
        EXPECT_EQ(e.report, QString::fromLatin1(c.report)) << c.layout << c.previsao << c.procedencia;
        if (!e.dataSet.isEmpty()) {
            EXPECT_FALSE(relatorios::dataSetSql(e.dataSet).isEmpty()) << c.dataSet;
        }
    }
}

TEST_F(EscalaAbateRelatoriosTest, TheDialogStartsOnTheReceiptKind) {
    auto w = open();
    TF_SelTipoEscalaAbate dlg(w.get());
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Relatório de Escala de Abate"));
    EXPECT_EQ(dlg.Label1->text(), QStringLiteral("Selecione o tipo de relatório:"));
    EXPECT_EQ(dlg.RBtn_Previsao->text(), QStringLiteral("Previsão"));
    EXPECT_EQ(dlg.RBtn_Recebimento->text(), QStringLiteral("Recebimento"));
    EXPECT_TRUE(dlg.RBtn_Recebimento->isChecked());
    EXPECT_FALSE(dlg.RBtn_Previsao->isChecked());
}

TEST_F(EscalaAbateRelatoriosTest, AnyOtherLayoutClosesTheDialogAndPrintsNothing) {
    fixtureDay();
    for (const QString& value : {QStringLiteral("NULL"), QStringLiteral("''"), QStringLiteral("'a'"),
                                 QStringLiteral("'G'"), QStringLiteral("'AB'")}) {
        setLayout(value);
        dialogs->clear();
        auto w = open();
        vorna::Dialogs::ModalResult closedWith = vorna::Dialogs::ModalResult::None;
        dialogs->onModal([&](QWidget* window) {
            auto* kinds = qobject_cast<TF_SelTipoEscalaAbate*>(window);
            if (!kinds) return Dialogs::ModalResult::Cancel;
            kinds->SpeedButton2->trigger();
            closedWith = vorna::modalResultOf(kinds);
            return Dialogs::ModalResult::Ok;
        });
        w->B_Print->trigger();
        EXPECT_EQ(closedWith, vorna::Dialogs::ModalResult::Ok) << value.toStdString();
        EXPECT_EQ(dialogs->modals().size(), 1u) << value.toStdString();
        EXPECT_TRUE(dialogs->messages().empty()) << value.toStdString();
    }
}

// Each layout's two kinds from the schedule window: the report the table names, in the
// preview, saved as PDF; the PDF holds the title, the captions, a known row and the totals.
TEST_F(EscalaAbateRelatoriosTest, EveryLayoutPreviewsAndSavesBothKinds) {
    fixtureDay();
    const QString p = pecuarista.left(12);
    struct Case {
        const char* layout;
        bool previsao;
        int procedencia;
        const char* report;
        QString title;
        QStringList captions;
        // A piece of the row of lot 101 (or its order) and what follows it on that line.
        QStringList row;
        QStringList totals;
    };
    const std::vector<Case> cases{
        {"A",
         true,
         0,
         "ppRelEscalaAbate_Prev",
         QStringLiteral("Escala de Abate - Previsão"),
         {QStringLiteral("Pecuarista"), QStringLiteral("Obs. Recebimento"), QStringLiteral("Prevista"),
          QStringLiteral("Touro"), QStringLiteral("Ovinos"), QStringLiteral("Quantidade Cabeça / Valor @")},
         {QStringLiteral("101"), p, QStringLiteral("Chegou cedo"), QStringLiteral("10")},
         {QStringLiteral("Total Previsto: 22"), QStringLiteral("Total Boi: 10"),
          QStringLiteral("Total Vaca: 5"), QStringLiteral("Total Touro: 7")}},
        {"A",
         true,
         1,
         "ppReport2",
         QStringLiteral("Escala de Abate - Previsão"),
         {QStringLiteral("Procedência"), QStringLiteral("Propriedade Rural"), QStringLiteral("Rastreado")},
         {QStringLiteral("101"), p, QStringLiteral("Não")},
         {QStringLiteral("Total Previsto: 22")}},
        {"A",
         false,
         0,
         "ppRelatorioEscalaAbate",
         QStringLiteral("Escala de Abate - Recebidas"),
         {QStringLiteral("Prev."), QStringLiteral("Abat."), QStringLiteral("Vitelo"), QStringLiteral("Vaca"),
          QStringLiteral("Data Abate: 31/01/2026"), QStringLiteral("Usuário: ")},
         {QStringLiteral("101"), p, QStringLiteral("Chegou cedo"), QStringLiteral("10 3 0 0 10")},
         {QStringLiteral("TOTAL BOVINO PREV: 22"), QStringLiteral("TOTAL OVINOS PREV: 0"),
          QStringLiteral("TOTAL BOVINO ABA: 3"), QStringLiteral("TOTAL OVINOS ABA: 0")}},
        {"A",
         false,
         1,
         "ppReport1",
         QStringLiteral("Escala de Abate - Recebidas"),
         {QStringLiteral("Procedência"), QStringLiteral("Propriedade Rural"), QStringLiteral("Rastreado")},
         {QStringLiteral("101"), p, QStringLiteral("Não")},
         {QStringLiteral("TOTAL BOVINO PREV: 22")}},
        {"B",
         false,
         0,
         "ppRelEscAbate_LB",
         QStringLiteral("Escala de Abate"),
         {QStringLiteral("Comunicamos ao Serviço de Inspeção Federal"),
          QStringLiteral("que serão abatidos os animais abaixo discriminados:"),
          QStringLiteral("Proprietário do Lote"), QStringLiteral("Búfalos"), QStringLiteral("R: Rastreados"),
          QStringLiteral("R*: Rastreados com desclassificação Pré-Abate"),
          QStringLiteral("R\"B\": Rastreados com Declaração Modelo B"),
          QStringLiteral("Inspetor da Rastreabilidade")},
         {QStringLiteral("101"), QStringLiteral("Chegou cedo"), p, QStringLiteral("10 0 0")},
         {QStringLiteral("Resumo do Abate"), QStringLiteral("Total de Animais: 22"),
          QStringLiteral("Machos: 17")}},
        {"C",
         true,
         0,
         "ppRelEscalaAbate_PrevC",
         QStringLiteral("Escala de Abate - Previsão"),
         {QStringLiteral("Machos"), QStringLiteral("Femeas")},
         {QStringLiteral("101"), p, QStringLiteral("10 310,00 0 0,00")},
         {QStringLiteral("Total Machos: 17"), QStringLiteral("Total Femeas: 5")}},
        {"C",
         false,
         0,
         "ppRelEscAbate_LC",
         QStringLiteral("Escala de Abate"),
         {QStringLiteral("Peso Vivo"), QStringLiteral("GTA"), QStringLiteral("Total Lote"),
          QStringLiteral("Linha: 1 - ")},
         {QStringLiteral("101"), p, QStringLiteral("10 0 0 0 10")},
         {QStringLiteral("Resumo do Abate"), QStringLiteral("Total de Animais: 22"),
          QStringLiteral("Fêmeas: 5")}},
        {"D",
         true,
         0,
         "ppRelEscalaAbate_Prev_D",
         QStringLiteral("Escala de Abate - Previsão"),
         {QStringLiteral("Bubalinos")},
         {QStringLiteral("101"), p, QStringLiteral("10 0 0 10 0")},
         {QStringLiteral("Total Bubalinos: 0"), QStringLiteral("Total Boi: 10")}},
        {"D",
         false,
         0,
         "ppRelatorioEscalaAbate_D",
         QStringLiteral("Escala de Abate - Recebidas"),
         {QStringLiteral("BUBALINOS"), QStringLiteral("Búfala"), QStringLiteral("Data Abate: 31/01/2026")},
         {QStringLiteral("101"), p, QStringLiteral("10 3 0 10 0 0 0 0")},
         {QStringLiteral("TOTAL BOVINO PREV: 22"), QStringLiteral("TOTAL BUBALINOS PREV: 0")}},
        {"E",
         true,
         0,
         "ppRelEscalaAbate_PrevC",
         QStringLiteral("Escala de Abate - Previsão"),
         {QStringLiteral("Machos"), QStringLiteral("Femeas")},
         {QStringLiteral("101"), p},
         {QStringLiteral("Total Machos: 17")}},
        {"E",
         false,
         0,
         "ppRelEscAbate_LE",
         QStringLiteral("Escala de Abate"),
         {QStringLiteral("Chegada"), QStringLiteral("Hora Abate"), QStringLiteral("Peso Vivo")},
         {QStringLiteral("101"), p, QStringLiteral("10 0 0 0 10")},
         {QStringLiteral("Resumo do Abate"), QStringLiteral("Total de Animais: 22")}},
        {"F",
         true,
         0,
         "ppRelEscalaAbate_Prev",
         QStringLiteral("Escala de Abate - Previsão"),
         {QStringLiteral("Pecuarista")},
         {QStringLiteral("101"), p},
         {QStringLiteral("Total Previsto: 22")}},
        {"F",
         false,
         0,
         "ppRelatorioLayout_F",
         QStringLiteral("Escala de Faena - Recibidas"),
         {QStringLiteral("Secuencia"), QStringLiteral("Corral"), QStringLiteral("Ganadero"),
          QStringLiteral("Establecimiento"), QStringLiteral("Departamento"), QStringLiteral("GTA"),
          QStringLiteral("Novillos"), QStringLiteral("Vaquillas"), QStringLiteral("Vacas"),
          QStringLiteral("Toros"), QStringLiteral("Fecha Faena: 31/01/2026"), QStringLiteral("Usuário: ")},
         {QStringLiteral("1 101"), p, QStringLiteral("10 0 0 0 10")},
         {QStringLiteral("TOTAL NOVILLOS PREV: 10"), QStringLiteral("TOTAL VAQUILLAS PREV: 0"),
          QStringLiteral("TOTAL TOROS PREV: 7"), QStringLiteral("TOTAL VACAS PREV: 5")}},
    };
    for (const Case& c : cases) {
        const std::string label =
            std::string(c.layout) + (c.previsao ? " Previsão " : " Recebimento ") + c.report;
        SCOPED_TRACE(label);
        setLayout(QStringLiteral("'%1'").arg(QLatin1String(c.layout)));
        setParametro("imprime_procedencia", QString::number(c.procedencia));
        const Printed printed = print(c.previsao);
        ASSERT_TRUE(printed.previewShown);
        EXPECT_EQ(printed.report, QString::fromLatin1(c.report));
        EXPECT_TRUE(printed.doc.landscape);
        ASSERT_FALSE(printed.doc.pages.empty());
        const QString& text = printed.text;
        EXPECT_TRUE(text.contains(c.title)) << text.toStdString();
        for (const QString& caption : c.captions)
            EXPECT_TRUE(text.contains(caption)) << caption.toStdString() << "\n" << text.toStdString();
        const QString row = lineWith(text, c.row.front());
        int from = 0;
        for (const QString& piece : c.row) {
            const int at = row.indexOf(piece, from);
            EXPECT_GE(at, 0) << piece.toStdString() << " in: " << row.toStdString();
            if (at >= 0) from = at + int(piece.size());
        }
        const QString flat = text.simplified();
        for (const QString& total : c.totals)
            EXPECT_TRUE(flat.contains(total)) << total.toStdString() << "\n" << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Página 1 de 1"))) << text.toStdString();
    }
}

} // namespace schedule::test
