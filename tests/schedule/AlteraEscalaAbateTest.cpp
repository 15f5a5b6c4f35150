// The slaughter schedule window on a plant file: opening, forecasts, totals and colours, the
// rate rule, moves, the checks of a lot, new, changed and deleted lots, and the locks of a
// closed or exported schedule.
#include "SchedulePlant.h"
#include "frame/Guard.h"
#include "frame/Module.h"
#include "schedule/ScheduleEntryPoints.h"
#include "schedule/ScheduleStandIns.h"

#include <QAction>
#include <QGroupBox>
#include <QTest>
#include <QToolButton>
#include <optional>

using vorna::Dialogs;
using vorna::test::ScriptedDialogs;

namespace schedule::test {

namespace {

// Reads by row number instead of stepping through the data set, so a test can list the lots and
// still check afterwards which lot is selected. The field is looked up once, by name, and its
// values come back in the order of the list.
std::vector<int64_t> column(const db::DataSet& q, const QString& field) {
    std::vector<int64_t> values;
    const int index = q.fieldByName(field).index();
    for (int row = 0; row < q.recordCount(); ++row)
        values.push_back(q.valueAt(row, index).toInt());
    return values;
}

// Day numbers carry the time as a fraction of a day, counted here in minutes out of 1440. For
// example at(day, 13, 30) is day + 810 / 1440, that is day + 0.5625.
double at(double day, int hour, int minute = 0) {
    return day + (hour * 60 + minute) / 1440.0;
}

// Gives times as text to the minute, so that expected times can be written as plain strings in a
// table. A null becomes "-", which keeps "no time" apart from any real one.
QString minuteText(const db::Value& v) {
    return v.isNull() ? QStringLiteral("-")
                      : db::fromDayNumber(v.toDayNumber()).toString(QStringLiteral("dd/MM HH:mm"));
}

// Selecting everything first makes the keys replace what the editor holds; without it the new text
// would be mixed into the old. An empty text sends no key at all, so it leaves the old content in
// place.
void typeInto(QLineEdit* editor, const QString& text) {
    editor->selectAll();
    QTest::keyClicks(editor, text);
}

// What the user types into the stand-in detail; fields left null are not touched.
struct Typed {
    std::optional<QString> order, numero, sigla, data;
};

// Fills the editors but does not save: the caller still has to trigger B_Grava. The order goes in
// first and the slaughter date last.
void type(StandInLotDetail& d, const Typed& t) {
    if (t.order) typeInto(d.DBEdit1, *t.order);
    if (t.numero) typeInto(d.edtNumeroLote, *t.numero);
    if (t.sigla) typeInto(d.DBEdit2, *t.sigla);
    if (t.data) typeInto(d.edtDataAbate, *t.data);
}

} // namespace

// Adds to the plant the two things these tests share: a record of exceptions that reach the
// handler for unhandled ones, and helpers that prepare orders and drive the detail window.
class AlteraEscalaAbateTest : public SchedulePlant {
protected:
    // The plant is set up first and the handler goes in last. The handler that was there before is
    // kept, because the new one holds a pointer to this fixture and must not outlive it.
    void SetUp() override {
        SchedulePlant::SetUp();
        m_previousHandler = vorna::installUnhandledExceptionHandler(
            [this](QObject*, const std::exception& e) { errors.push_back(QString::fromUtf8(e.what())); });
    }
    // Undoes SetUp in reverse order: the old handler is back before the plant is taken down, so
    // nothing can reach `errors` through the handler after the fixture has gone.
    void TearDown() override {
        vorna::installUnhandledExceptionHandler(std::move(m_previousHandler));
        SchedulePlant::TearDown();
    }

    // An order of the line with its animals received into free pens, and no lot yet.
    int64_t addOrder(LotPlan plan) {
        // The plan is turned to "no pens" because a lot that still holds pens cannot be deleted,
        // and the lot made here is only a way to get its order. The order is read before the
        // delete, while the lot can still lead to it.
        plan.currais = false;
        const int64_t lot = addLot(plan);
        const int64_t order = orderOf(lot);
        exec(QStringLiteral("DELETE FROM \"vorna_pec.lote_abate\" WHERE id_lote_abate = %1").arg(lot));
        return order;
    }

    // The lots of the test day (and `where`).
    int lotCount(const QString& where = QStringLiteral("1 = 1")) {
        // The condition is appended as plain SQL after the day has been filled in, so a percent
        // sign inside it is not taken for a placeholder. A condition with OR needs its own
        // parentheses, since it follows an AND.
        return int(scalar(QStringLiteral("SELECT COUNT(*) FROM \"vorna_pec.lote_abate\" WHERE data = %1 AND ")
                              .arg(testDay()) +
                          where)
                       .toInt());
    }

    // Opens the detail for a new lot, types, saves and reports the table's state after the
    // save (Browse when it went through, Insert when a check stopped it).
    db::DataSet::State newLot(TF_AlteraEscalaAbate& w, const Typed& typed) {
        // Stays Inactive when no detail opens or when the window is of another type, so neither
        // case can be mistaken for Browse or Insert.
        db::DataSet::State after = db::DataSet::State::Inactive;
        // The answer must be in place before B_Novo is triggered below, because it plays the user
        // while the detail is open. It works on locals of this call by reference.
        dialogs->onModal([&](QWidget* window) {
            auto* d = qobject_cast<StandInLotDetail*>(window);
            EXPECT_NE(d, nullptr);
            if (!d) return Dialogs::ModalResult::Cancel;
            type(*d, typed);
            d->B_Grava->trigger();
            // The state is read while the detail is still open and before Cancel is returned, so
            // it shows what the save did and not what closing the window does.
            after = w.MainTable->state();
            return Dialogs::ModalResult::Cancel;
        });
        w.B_Novo->trigger();
        return after;
    }

    // Texts of the exceptions caught by the handler that SetUp installs. An empty list means none
    // got that far; the deletion test expects exactly one.
    std::vector<QString> errors;

private:
    // Held from SetUp to TearDown, which moves it back.
    vorna::UnhandledExceptionHandler m_previousHandler;
};

TEST_F(AlteraEscalaAbateTest, OpensOnTodaysLotsOfTheCurrentCompanysFirstLine) {
    const int64_t a = addLot({.heads = {{1, 30}, {2, 10}}, .chegada = at(testDay() - 1, 8)});
    const int64_t b = addLot({.heads = {{4, 6}, {5, 9}}, .chegada = at(testDay() - 1, 9)});
    addLot({.linha = 2, .heads = {{1, 12}}, .chegada = at(testDay() - 1, 9)});
    auto w = open();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Altera Escala Abate"));
    EXPECT_EQ(F_AlteraEscalaAbate(), w.get());
    EXPECT_TRUE(dialogs->messages().empty());
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(w->dataAbate(), testDate());
    EXPECT_EQ(w->companyCode(), 1);
    EXPECT_EQ(w->DBLookupComboBox1->currentText(),
              QStringLiteral("1 - Frigorífico Vale do Paranapanema Ltda"));
    EXPECT_EQ(w->lineCode(), 1);
    EXPECT_TRUE(w->DBLookupComboBoxLinha->isEnabled());
    EXPECT_EQ(column(*w->MainTable, QStringLiteral("ID_LOTE_ABATE")), (std::vector<int64_t>{a, b}));
    EXPECT_EQ(w->UltimaSequencia, 2);

    // Totals: bulls count as males, sheep are left out of the total.
    EXPECT_EQ(w->DBText_Machos->text(), QStringLiteral("36"));
    // Males are 30 of the first lot plus 6 bulls of the second, 36 in all. With the 10 females
    // that makes 46, and the 9 sheep are kept in a total of their own.
    EXPECT_EQ(w->DBText_Femeas->text(), QStringLiteral("10"));
    EXPECT_EQ(w->DBText_Total->text(), QStringLiteral("46"));
    EXPECT_EQ(w->MainTable->value(QStringLiteral("QUANTIDADE_OVINOS_TOTAL")).toInt(), 9);
    w->MainTable->last();
    // The quantity of a single lot does include sheep, unlike the window's total: the second lot
    // shows 6 + 9 = 15.
    EXPECT_EQ(w->MainTable->fieldByName(QStringLiteral("QUANTIDADE")).displayText(), QStringLiteral("15"));
    EXPECT_EQ(w->MainTable->value(QStringLiteral("ESPECIE")).toString(), QStringLiteral("TOURO/OVINOS"));
    EXPECT_EQ(w->MainTable->value(QStringLiteral("STATUS")).toString(), QStringLiteral("Alocado"));
    EXPECT_EQ(w->MainTable->value(QStringLiteral("LOTE_RASTREAO")).toString(), QStringLiteral("Não"));

    // What the company's parameters decide: closing in use, pens called "Curral", monitoring on.
    EXPECT_TRUE(w->SpeedButton4->isVisible());
    EXPECT_TRUE(w->GroupBox_Fechamento->isVisible());
    EXPECT_EQ(w->SpeedButton4->text(), QStringLiteral("Fec&har"));
    EXPECT_TRUE(w->B_SolicitarMonitoramento->isVisible());
    EXPECT_TRUE(w->B_Exportar->isVisible()); // the INAC user exists
    EXPECT_FALSE(w->B_Filtro->isVisible());
    const auto columns = w->grdEscala->columns();
    // Tells three cases apart: the title of a visible column, "(oculta)" for a hidden one, and a
    // null string when no column has that field. Field names are compared without regard to case.
    // It looks at the first window, also when called after the second one has opened.
    const auto title = [&](const char* field) -> QString {
        for (const auto& c : w->grdEscala->columns(true))
            if (c.FieldName.compare(QLatin1String(field), Qt::CaseInsensitive) == 0)
                return c.Visible ? c.Title : QStringLiteral("(oculta)");
        return {};
    };
    EXPECT_EQ(title("CURRAL"), QStringLiteral("Curral"));
    EXPECT_EQ(title("PROCEDENCIA"), QStringLiteral("(oculta)"));
    EXPECT_EQ(title("MENSAGEM"), QStringLiteral("Mensagem Retorno"));
    EXPECT_EQ(title("PREVISAO_INICIO"), QStringLiteral("Previsão Início"));
    // The day has lots and is neither closed nor exported, so the whole set of actions is on. The
    // name in the failure text tells which action was off.
    for (QAction* act : {w->B_Novo, w->B_Altera, w->B_Exclui, w->B_Exportar, w->SpeedButton4})
        EXPECT_TRUE(act->isEnabled()) << act->objectName().toStdString();
    EXPECT_TRUE(w->SpeedButton1->isEnabled());
    EXPECT_TRUE(w->SpeedButton3->isEnabled());

    // Another company without closing or monitoring keeps what was decided at the opening.
    setParametro("fechamento_escala_abate", QStringLiteral("0"));
    exec(QStringLiteral(
        "UPDATE \"vorna_pec.parametro_ordem_compra_gado\" SET utiliza_integracao_niceplanet = 0"));
    // The parameters are changed before this window opens, since visibility is decided at the
    // opening. The first window stays open to show that it is not affected.
    auto second = open();
    EXPECT_FALSE(second->SpeedButton4->isVisible());
    EXPECT_FALSE(second->B_SolicitarMonitoramento->isVisible());
    EXPECT_EQ(title("MENSAGEM"), QStringLiteral("Mensagem Retorno"));
    // The title helper reads the first window, so the column of the second one is looked up here
    // directly.
    for (const auto& c : second->grdEscala->columns(true))
        if (c.FieldName.compare(QStringLiteral("MENSAGEM"), Qt::CaseInsensitive) == 0) {
            EXPECT_FALSE(c.Visible);
        }
}

// The test day is 31/01/2026, so the day after it also crosses into another month. One lot on
// either day makes it plain which day the list shows.
TEST_F(AlteraEscalaAbateTest, LeavingTheDateEditorShowsThatDay) {
    const int64_t today = addLot({});
    const int64_t next = addLot({}, testDay() + 1);
    auto w = open();
    EXPECT_EQ(column(*w->MainTable, QStringLiteral("ID_LOTE_ABATE")), (std::vector<int64_t>{today}));
    w->AdrockDateTimeEdit1->setFocus();
    typeInto(w->AdrockDateTimeEdit1, QStringLiteral("01/02/2026"));
    // Typing the keys does not finish the edit, so the signal that leaving the editor would send
    // is emitted by hand.
    emit w->AdrockDateTimeEdit1->editingFinished();
    EXPECT_EQ(w->dataAbate(), testDate().addDays(1));
    EXPECT_EQ(column(*w->MainTable, QStringLiteral("ID_LOTE_ABATE")), (std::vector<int64_t>{next}));
    // "Localiza" with the focus in the editor reads the day once.
    w->B_Localiza->trigger();
    EXPECT_EQ(column(*w->MainTable, QStringLiteral("ID_LOTE_ABATE")), (std::vector<int64_t>{next}));
    EXPECT_TRUE(errors.empty());
}

// Starts from a day with no lots and follows one new lot from the typed fields to the stored row,
// and back to the list and the buttons.
TEST_F(AlteraEscalaAbateTest, AnEmptyDayOffersOnlyANewLotAndItsFirstLotTakesSequenceOne) {
    const int64_t order = addOrder({.heads = {{1, 12}}, .chegada = at(testDay() - 1, 8)});
    auto w = open();
    EXPECT_TRUE(w->MainTable->isEmpty());
    EXPECT_EQ(w->UltimaSequencia, 0);
    EXPECT_FALSE(w->SpeedButton4->isEnabled());
    EXPECT_TRUE(w->B_Novo->isEnabled());
    // These actions work on an existing lot, and the day has none.
    for (QAction* act : {w->B_Altera, w->B_Exclui, w->B_Exportar})
        EXPECT_FALSE(act->isEnabled()) << act->objectName().toStdString();
    EXPECT_FALSE(w->SpeedButton1->isEnabled());
    EXPECT_FALSE(w->SpeedButton3->isEnabled());

    // No date is typed, so the day stored below is the one the window proposes.
    EXPECT_EQ(newLot(*w, {.order = QString::number(order),
                          .numero = QStringLiteral("7"),
                          .sigla = QStringLiteral("MI")}),
              db::DataSet::State::Browse);
    EXPECT_TRUE(errors.empty()) << errors.front().toStdString();
    EXPECT_TRUE(dialogs->messages().empty());
    // The row is read back from the database and not from the window's table, which shows what was
    // really stored, including fields that were never typed.
    const db::QueryResult stored = server::nativeQuery(
        conn(),
        QStringLiteral("SELECT sequencia, data, situacao_lote, rastreado, emergencia, numero_lote, "
                       "id_destino_abate FROM \"vorna_pec.lote_abate\" WHERE id_ordem_compra_gado = %1")
            .arg(order));
    // Stops the test if the row is missing, because front() on an empty list is undefined.
    ASSERT_EQ(stored.rows.size(), 1u);
    const auto& row = stored.rows.front();
    // The last sequence was 0, so the first lot takes 1.
    EXPECT_EQ(row[0].toInt(), 1);
    EXPECT_EQ(row[1].toDayNumber(), testDay());
    EXPECT_EQ(row[2].toString(), QStringLiteral("C"));
    EXPECT_EQ(row[3].toInt(), 0);
    EXPECT_EQ(row[4].toInt(), 0);
    EXPECT_EQ(row[5].toString(), QStringLiteral("7"));
    // Destination 3 is the one whose sigla is MI: the user types the sigla and the lot stores the
    // id.
    EXPECT_EQ(row[6].toInt(), 3);
    // The list shows the new lot, selected, and the day can now be closed.
    EXPECT_EQ(w->MainTable->recordCount(), 1);
    EXPECT_EQ(w->MainTable->value(QStringLiteral("ID_ORDEM_COMPRA_GADO")).toInt(), order);
    EXPECT_EQ(w->MainTable->value(QStringLiteral("SIGLA")).toString(), QStringLiteral("MI"));
    EXPECT_TRUE(w->SpeedButton4->isEnabled());
    // The window lets go of its detail once the detail has closed.
    EXPECT_EQ(w->F_AlteraEscalaAbateDetalhe, nullptr);
}

// At 60 head an hour one head takes one minute, so the forecast of a lot is 22:00 plus the head
// count of the lots before it. The earliest start is the arrival plus 12 hours. A lot is red when
// its forecast comes before its earliest start.
TEST_F(AlteraEscalaAbateTest, ForecastsAndColoursAcrossTheMonthsEnd) {
    // Slaughter from 22:00 at 60 head an hour; 12 hours of rest after arrival.
    setParametro("hora_inicio_abate", QStringLiteral("'22:00'"));
    // The value goes into the SQL as written, so a text brings its own single quotes, while a
    // number or NULL goes without them.
    setParametro("limite_horas_inicio_abate", QStringLiteral("'12:00'"));
    setParametro("quantidade_cabeca_abate_hora", QStringLiteral("60"));
    const double day = testDay();
    // One lot with the two times and the colour it must get. An arrival of 0 stands for a lot not
    // received yet.
    struct Row {
        LotPlan lot;
        const char* previsao;
        const char* liberado;
        bool red;
    };
    // Starts run 22:00, +60 = 23:00, +120 = 01:00, +30 = 01:30, +0 = 01:30, +20 = 01:50. The
    // second lot arrives at 12:00 and may start at 00:00, after its 23:00 forecast, so it is red.
    // The last arrives at 13:30 and may start at 01:30, before its 01:50 forecast, so it is not.
    const std::vector<Row> rows{
        {{.heads = {{1, 60}}, .chegada = at(day - 1, 8)}, "31/01 22:00", "30/01 20:00", false},
        {{.heads = {{2, 120}}, .chegada = at(day, 12)}, "31/01 23:00", "01/02 00:00", true},
        {{.heads = {{1, 30}}, .chegada = at(day, 10)}, "01/02 01:00", "31/01 22:00", false},
        // Not received: no head yet (no time taken) and no earliest start.
        {{.heads = {{1, 50}}, .chegada = 0}, "01/02 01:30", "-", false},
        {{.heads = {{2, 20}}, .chegada = at(day, 14)}, "01/02 01:30", "01/02 02:00", true},
        {{.heads = {{1, 15}}, .chegada = at(day, 13, 30)}, "01/02 01:50", "01/02 01:30", false},
    };
    // Lots are added in table order, so row i of the list is entry i of the table. The forecasts
    // depend on that order.
    for (const Row& r : rows)
        addLot(r.lot);
    auto w = open();
    ASSERT_EQ(w->MainTable->recordCount(), int(rows.size()));
    const int prev = w->MainTable->fieldByName(QStringLiteral("PREVISAO_INICIO")).index();
    const int lib = w->MainTable->fieldByName(QStringLiteral("INICIO_ABATE_LIBERADO")).index();
    for (int i = 0; i < int(rows.size()); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(minuteText(w->MainTable->valueAt(i, prev)), QLatin1String(rows[size_t(i)].previsao));
        EXPECT_EQ(minuteText(w->MainTable->valueAt(i, lib)), QLatin1String(rows[size_t(i)].liberado));
        // The colour is asked of the grid's model, the way a view asks for it. A lot without a
        // colour of its own gives an invalid value, which counts as not red.
        const QVariant colour = w->grdEscala->model()->index(i, 0).data(Qt::ForegroundRole);
        EXPECT_EQ(colour.isValid() && colour.value<QColor>() == kNaoLiberadoColour, rows[size_t(i)].red);
    }
    EXPECT_EQ(w->MainTable->fieldByName(QStringLiteral("PREVISAO_INICIO")).displayText(),
              QStringLiteral("31/01/2026 22:00"));

    // Without a start hour there is no forecast: every lot with an earliest start is red.
    setParametro("hora_inicio_abate", QStringLiteral("NULL"));
    // The window works on a copy of the parameters, so the new value takes effect only after the
    // day is read again.
    w->B_Localiza->trigger();
    for (int i = 0; i < int(rows.size()); ++i) {
        EXPECT_TRUE(w->MainTable->valueAt(i, prev).isNull());
        // The arrival alone decides here. The fourth lot has none, hence no earliest start, and is
        // the one left without a colour.
        EXPECT_EQ(w->grdEscalaDrawCell(i, Qt::ForegroundRole).isValid(), rows[size_t(i)].lot.chegada != 0)
            << i;
    }
}

// 46 head at 2 an hour need 23 hours and the rate goes up to 3, while 45 head need 22.5 hours and
// the rate stays at 2. A rate already higher than needed, such as 9, is not brought down.
TEST_F(AlteraEscalaAbateTest, TheRateRuleOnlyEverRaisesTheRate) {
    struct Case {
        const char* name;
        std::vector<Head> heads; // empty: no lots on the day
        int rate;
        int expected;
    };
    for (const Case& c : std::vector<Case>{
             {"46 head at 2 an hour", {{1, 30}, {4, 6}, {2, 10}}, 2, 3},
             {"46 head at 3 an hour", {{1, 30}, {4, 6}, {2, 10}}, 3, 3},
             {"46 head at 9 an hour", {{1, 46}}, 9, 9},
             {"sheep do not count", {{1, 45}, {5, 2}}, 2, 2},
             {"no lots", {}, 2, 2},
         }) {
        SCOPED_TRACE(c.name);
        // The cases share one database, so the day is emptied before each of them. The pens are
        // released first, because a lot that still holds pens cannot be deleted. The single
        // argument fills both places of the day.
        exec(QStringLiteral(
                 "UPDATE \"vorna_pec.lote_abate_curral\" SET id_lote_abate = NULL WHERE id_lote_abate IN "
                 "(SELECT id_lote_abate FROM \"vorna_pec.lote_abate\" WHERE data = %1); "
                 "DELETE FROM \"vorna_pec.lote_abate\" WHERE data = %1")
                 .arg(testDay()));
        setParametro("quantidade_cabeca_abate_hora", QString::number(c.rate));
        if (!c.heads.empty()) addLot({.heads = c.heads, .chegada = at(testDay() - 1, 8)});
        // Opening the window is what applies the rule, so the lots and the rate have to be stored
        // before it.
        auto w = open();
        // Read from the table of parameters, since the window's own copy still has the old rate.
        EXPECT_EQ(
            scalar(QStringLiteral("SELECT quantidade_cabeca_abate_hora FROM \"vorna_pec.parametros\" WHERE "
                                  "codigo_empresa = 1"))
                .toInt(),
            c.expected);
        // The window's copy of the parameters keeps what it read before the raise.
        EXPECT_EQ(int(w->parametro(QStringLiteral("QUANTIDADE_CABECA_ABATE_HORA"))), c.rate);
    }
}

// The steps build on one another: each starts from the order the previous one left. The lot is
// selected again by its id before every click, and the stored order is checked along with the
// list.
TEST_F(AlteraEscalaAbateTest, MovesFollowTheLotAndStopAtTheEndsOfTheDay) {
    const int64_t a = addLot({.chegada = at(testDay() - 1, 8)});
    const int64_t b = addLot({.chegada = at(testDay() - 1, 8)});
    const int64_t c = addLot({.chegada = at(testDay() - 1, 8)});
    const int64_t other = addLot({.linha = 2, .chegada = at(testDay() - 1, 8)});
    auto w = open();
    using Order = std::vector<std::pair<int64_t, int64_t>>;
    // A failed ASSERT in here leaves this helper and not the test, but it is still reported as a
    // failure.
    const auto select = [&](int64_t lot) {
        ASSERT_TRUE(w->MainTable->locate(QStringLiteral("ID_LOTE_ABATE"), db::Value(lot)));
    };
    struct Step {
        int64_t lot;
        bool earlier;
        Order expected;
    };
    // From a, b, c the last two steps push a down twice: first b, a, c and then b, c, a. The two
    // steps before them move b up and back again, so they end where they began.
    for (const Step& s : std::vector<Step>{
             {a, true, {{a, 1}, {b, 2}, {c, 3}}},  // the first cannot go earlier
             {c, false, {{a, 1}, {b, 2}, {c, 3}}}, // nor the last later
             {b, true, {{b, 1}, {a, 2}, {c, 3}}},
             {b, false, {{a, 1}, {b, 2}, {c, 3}}},
             {a, false, {{b, 1}, {a, 2}, {c, 3}}},
             {a, false, {{b, 1}, {c, 2}, {a, 3}}},
         }) {
        select(s.lot);
        (s.earlier ? w->SpeedButton3 : w->SpeedButton1)->click();
        // The pairs hold lot and sequence, so this also proves that the numbers stay 1, 2, 3
        // without a gap or a duplicate after a move.
        EXPECT_EQ(storedOrder(), s.expected);
        // The list shows the stored order and stays on the moved lot.
        EXPECT_EQ(w->MainTable->value(QStringLiteral("ID_LOTE_ABATE")).toInt(), s.lot);
        EXPECT_EQ(column(*w->MainTable, QStringLiteral("ID_LOTE_ABATE")),
                  (std::vector<int64_t>{s.expected[0].first, s.expected[1].first, s.expected[2].first}));
    }
    EXPECT_EQ(storedOrder(2), (Order{{other, 1}}));
    EXPECT_TRUE(errors.empty());
}

// Company 2 schedules its lines together. It gets a second slaughter line here, because with one
// line the list would look the same either way.
TEST_F(AlteraEscalaAbateTest, AllLinesAtOnceWhenTheCompanySchedulesSo) {
    exec(QStringLiteral(
        "INSERT INTO \"vorna_pcp.linha_producao\"(id_linha_producao, codigo_empresa, descricao, ativa, "
        "tipo_processo) VALUES (5, 2, 'Abate Ovinos', 1, 'M')"));
    const int64_t a = addLot({.linha = 3, .chegada = at(testDay() - 1, 8)});
    // The sequence is given explicitly, so that the lots of the two lines form one run of 1 and 2.
    const int64_t b = addLot({.linha = 5, .sequencia = 2, .chegada = at(testDay() - 1, 8)});
    // The window takes its company from the session, so this must be set before it opens.
    conn().setSessionValue(QStringLiteral("EMPRESA"), db::Value(2));
    auto w = open();
    EXPECT_EQ(w->companyCode(), 2);
    EXPECT_FALSE(w->DBLookupComboBoxLinha->isEnabled());
    // A line code of 0 stands for all lines, shown as "<Todas>", and the choice of line is
    // switched off.
    EXPECT_EQ(w->lineCode(), 0);
    EXPECT_EQ(w->DBLookupComboBoxLinha->currentText(), QStringLiteral("<Todas>"));
    EXPECT_EQ(column(*w->MainTable, QStringLiteral("ID_LOTE_ABATE")), (std::vector<int64_t>{a, b}));
    EXPECT_EQ(w->UltimaSequencia, 2);

    // Back to the company that schedules per line: its first line, and the line choice again.
    w->DBLookupComboBox1->setKeyValue(db::Value(1));
    // Setting the key only changes the selected value; the handler that reacts to the user's
    // choice is called by hand.
    w->DBLookupComboBox1CloseUp();
    EXPECT_TRUE(w->DBLookupComboBoxLinha->isEnabled());
    EXPECT_EQ(w->lineCode(), 1);
    // Both lots belong to lines of company 2, so company 1 has an empty day and its last sequence
    // is 0.
    EXPECT_TRUE(w->MainTable->isEmpty());
    EXPECT_EQ(w->UltimaSequencia, 0);
}

// Each case breaks one rule and expects exactly one message, with its icon and caption. The table
// stays in Insert, nothing is stored, and cancelling afterwards leaves no row in the list.
TEST_F(AlteraEscalaAbateTest, EachCheckOfANewLotShowsItsMessageAndKeepsTheLotInEdit) {
    const int64_t order = addOrder(
        {.heads = {{1, 12}}, .chegada = at(testDay() - 1, 8), .nrLotePecuarista = QStringLiteral("LP-9")});
    const int64_t otherLine = addOrder({.linha = 2, .heads = {{1, 12}}, .chegada = at(testDay() - 1, 8)});
    const int64_t otherCompany = addOrder({.linha = 3, .heads = {{1, 12}}, .chegada = at(testDay() - 1, 8)});
    const QString o = QString::number(order);
    // Documentation refused on the receipt of `order`.
    exec(QStringLiteral(
             "INSERT INTO \"vorna_pec.recebimento_gado_assinatura\"(id_recebimento_gado_assinatura, "
             "id_ordem_compra_gado, documentacao_aceita) VALUES (900, %1, 0); "
             "UPDATE \"vorna_pec.recebimento_gado\" SET id_recebimento_gado_assinatura = 900 "
             "WHERE id_ordem_compra_gado = %1")
             .arg(order));
    // An optional setUp prepares data for its own case, and an empty caption means that the
    // message was shown without one.
    struct Case {
        const char* name;
        Typed typed;
        std::function<void()> setUp;
        QString message;
        Dialogs::Icon icon;
        QString caption;
    };
    // The message lists the numbers given at the receipt; here that is just LP-9, the producer's
    // number of the order.
    const QString lotes =
        QStringLiteral("Atenção! O Número de Lote informado não corresponde ao número de lote "
                       "informado no Recebimento de Gado! Os lotes informados no recebimento são: "
                       "LP-9!");
    const std::vector<Case> cases{
        {"no order",
         {.numero = QStringLiteral("1"), .sigla = QStringLiteral("MI")},
         {},
         QStringLiteral("É necessário selecionar a Ordem de Compra!"),
         Dialogs::Icon::Error,
         {}},
        {"order of another line",
         {.order = QString::number(otherLine), .sigla = QStringLiteral("MI")},
         {},
         QStringLiteral("Ordem de Compra %1 não encontrada na empresa 1!").arg(otherLine),
         Dialogs::Icon::Information,
         {}},
        {"order of another company",
         {.order = QString::number(otherCompany), .sigla = QStringLiteral("MI")},
         {},
         QStringLiteral("Ordem de Compra %1 não encontrada na empresa 1!").arg(otherCompany),
         Dialogs::Icon::Information,
         {}},
        {"unknown destination",
         {.order = o, .sigla = QStringLiteral("XX")},
         {},
         QStringLiteral("Sigla Inválida!!"),
         Dialogs::Icon::Warning,
         {}},
        {"emergency is no origin",
         {.order = o, .sigla = QStringLiteral("EMG")},
         {},
         QStringLiteral("Sigla Inválida!!"),
         Dialogs::Icon::Warning,
         {}},
        {"inactive destination",
         {.order = o, .sigla = QStringLiteral("MI")},
         [&] { exec(QStringLiteral("UPDATE \"vorna_pec.destino_abate\" SET ativo = 0 WHERE sigla = 'MI'")); },
         QStringLiteral("Sigla Inválida!!"),
         Dialogs::Icon::Warning,
         {}},
        {"exports to the EU without a destination",
         {.order = o},
         {},
         QStringLiteral(
             "A empresa da Ordem de Compra está com o parâmetro \"Habilitado Exportação para União "
             "Européia\" marcado.\nÉ obrigatório informar a PROCEDÊNCIA neste caso."),
         Dialogs::Icon::Warning,
         QStringLiteral(".:: Advertência ::.")},
        {"producer's lot numbers",
         {.order = o, .numero = QStringLiteral("99"), .sigla = QStringLiteral("MI")},
         [&] {
             // The check of the producer's numbers is switched on in two places, the general
             // configuration and the company's parameters. The loop turns the first one off again
             // before the next case.
             exec(QStringLiteral("UPDATE \"vorna.config_vorna\" SET lotes_abate_manual_reservados = 1"));
             setParametro("lote_abate_reserva_pecuarista", QStringLiteral("1"));
         },
         lotes,
         Dialogs::Icon::Warning,
         {}},
        {"destination needs the signature check",
         {.order = o, .sigla = QStringLiteral("UE")},
         {},
         QStringLiteral("Atenção! Não é permitido informar a Procedência UE pois a Ordem de Compra %1 possui "
                        "Recebimento sem Conferência de Assinatura ou com a Documentação Recusada.")
             .arg(order),
         Dialogs::Icon::Warning,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts back what the setUp of an earlier case changed, so that an inactive destination or
        // reserved numbers do not decide a later case. It has to run before this case's own setUp.
        exec(QStringLiteral("UPDATE \"vorna_pec.destino_abate\" SET ativo = 1; "
                            "UPDATE \"vorna.config_vorna\" SET lotes_abate_manual_reservados = 0"));
        if (c.setUp) c.setUp();
        // Opened anew for each case and after its setUp, so the window reads the parameters that
        // the case needs.
        auto w = open();
        // Drops anything recorded so far, so that the count below covers only the save.
        dialogs->clear();
        EXPECT_EQ(newLot(*w, c.typed), db::DataSet::State::Insert);
        const auto messages = dialogs->messages();
        // Must hold before messages[0] is read.
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].text, c.message);
        EXPECT_EQ(messages[0].icon, c.icon);
        EXPECT_EQ(messages[0].caption, c.caption);
        EXPECT_EQ(lotCount(), 0);
        EXPECT_TRUE(errors.empty());
        EXPECT_TRUE(w->MainTable->isEmpty());
    }
}

// The counterpart of the test before: the same checks are in force, but the data satisfies them.
// The last part swaps the documentation rule to show that the refusal depends on it.
TEST_F(AlteraEscalaAbateTest, WhatTheChecksLetThrough) {
    const int64_t order = addOrder(
        {.heads = {{1, 12}}, .chegada = at(testDay() - 1, 8), .nrLotePecuarista = QStringLiteral("41")});
    // Without an arrival the order has no receipt, which is a different case from a receipt whose
    // documentation was refused.
    const int64_t noReceipt = addOrder({.heads = {{1, 12}}});
    exec(QStringLiteral("UPDATE \"vorna.config_vorna\" SET lotes_abate_manual_reservados = 1"));
    setParametro("lote_abate_reserva_pecuarista", QStringLiteral("1"));
    auto w = open();
    // The producer's own lot number, a destination that needs the check on an order whose
    // documentation was accepted.
    exec(QStringLiteral(
             "INSERT INTO \"vorna_pec.recebimento_gado_assinatura\"(id_recebimento_gado_assinatura, "
             "id_ordem_compra_gado, documentacao_aceita) VALUES (901, %1, 1); "
             "UPDATE \"vorna_pec.recebimento_gado\" SET id_recebimento_gado_assinatura = 901 "
             "WHERE id_ordem_compra_gado = %1")
             .arg(order));
    // Passes two checks at once: 41 is the number the producer gave at the receipt, and UE needs
    // the accepted documentation that was just stored while the window was already open.
    EXPECT_EQ(newLot(*w, {.order = QString::number(order),
                          .numero = QStringLiteral("41"),
                          .sigla = QStringLiteral("UE")}),
              db::DataSet::State::Browse);
    EXPECT_EQ(w->MainTable->value(QStringLiteral("DESCRICAO_DESTINO_ABATE")).toString(),
              QStringLiteral("União Europeia"));
    // An order not received yet has no documentation to refuse.
    setParametro("lote_abate_reserva_pecuarista", QStringLiteral("0"));
    // Makes the window read the parameters again. With the reservation off, number 42 passes
    // although no producer gave it.
    w->B_Localiza->trigger();
    EXPECT_EQ(newLot(*w, {.order = QString::number(noReceipt),
                          .numero = QStringLiteral("42"),
                          .sigla = QStringLiteral("CHN")}),
              db::DataSet::State::Browse);
    EXPECT_TRUE(dialogs->messages().empty());
    EXPECT_EQ(storedOrder().size(), 2u);
    // The second lot follows the first in the sequence: 1, then 2.
    EXPECT_EQ(storedOrder()[1].second, 2);
    // The documentation rule is a seam of its own: another rule decides once registered.
    setDocumentacaoAceitaRule([](db::Connection&, const db::Value&) { return db::Value(0); });
    // This order has no receipt either and would pass like the one before it. So the refusal below
    // can come only from the rule that returns 0.
    const int64_t third = addOrder({.heads = {{1, 5}}});
    EXPECT_EQ(newLot(*w, {.order = QString::number(third), .sigla = QStringLiteral("CHN")}),
              db::DataSet::State::Insert);
    // The rule lives outside the fixture, so it is taken out before the ASSERT, which could leave
    // the test early and let the rule reach other tests.
    setDocumentacaoAceitaRule({});
    ASSERT_EQ(dialogs->messages().size(), 1u);
    EXPECT_TRUE(dialogs->messages()[0].text.startsWith(
        QStringLiteral("Atenção! Não é permitido informar a Procedência CHN")));
}

// The window holds data that another station has since changed. Saving must write what the user
// edited without bringing back the old sequence; only a new date gives the lot a new place.
TEST_F(AlteraEscalaAbateTest, ChangingALotKeepsItsPlaceUnlessItMovesToAnotherDay) {
    const int64_t a = addLot({.chegada = at(testDay() - 1, 8)});
    const int64_t b = addLot({.chegada = at(testDay() - 1, 8)});
    // Takes sequence 1 of tomorrow, so that a lot moved there has to go behind it.
    addLot({.chegada = at(testDay() - 1, 8)}, testDay() + 1);
    // Lots need a destination here, or the save would stop at the check for a company that exports
    // to the EU. 3 is the destination MI.
    exec(QStringLiteral("UPDATE \"vorna_pec.lote_abate\" SET id_destino_abate = 3"));
    auto w = open();
    // Selected before the other station's move, so the window still has a at sequence 1 when the
    // change begins.
    ASSERT_TRUE(w->MainTable->locate(QStringLiteral("ID_LOTE_ABATE"), db::Value(a)));
    // Another station moves the lot meanwhile: a change made here must not undo that.
    conn().execute(QStringLiteral("BEGIN VORNA_PEC.PKG_LOTE_ABATE.RETARDA_ABATE(%1, :D, 1, 1); END;").arg(a),
                   db::Params{{QStringLiteral("D"), db::Value(testDate())}});
    dialogs->setShowWindows(true);
    dialogs->onModal([&](QWidget* window) {
        auto* d = qobject_cast<StandInLotDetail*>(window);
        // The order of an existing lot cannot be changed in the detail.
        EXPECT_TRUE(d->DBEdit1->isReadOnly());
        typeInto(d->edtNumeroLote, QStringLiteral("55"));
        d->B_Grava->trigger();
        return Dialogs::ModalResult::Ok;
    });
    w->B_Altera->trigger();
    // The list had a at 1 and b at 2, but the stored order is now b, a. The save changed the
    // number of the lot and left that order alone.
    EXPECT_EQ(storedOrder(), (std::vector<std::pair<int64_t, int64_t>>{{b, 1}, {a, 2}}));
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT numero_lote FROM \"vorna_pec.lote_abate\" WHERE id_lote_abate = %1")
                   .arg(a))
            .toString(),
        QStringLiteral("55"));
    // The list is read again after the save and the selection is still on the changed lot, which
    // the next edit relies on.
    EXPECT_EQ(w->MainTable->value(QStringLiteral("ID_LOTE_ABATE")).toInt(), a);

    // To tomorrow: the end of tomorrow's schedule.
    dialogs->onModal([&](QWidget* window) {
        auto* d = qobject_cast<StandInLotDetail*>(window);
        typeInto(d->edtDataAbate, testDate().addDays(1).toString(QStringLiteral("dd/MM/yyyy")));
        d->B_Grava->trigger();
        return Dialogs::ModalResult::Ok;
    });
    // A double click on the list opens the same detail as B_Altera, for the selected lot a.
    w->grdEscala->OnDblClick();
    EXPECT_TRUE(errors.empty());
    // Tomorrow already has a lot at 1, so a goes to the end with 2.
    EXPECT_EQ(storedOrder(1, testDay() + 1).back(), (std::pair<int64_t, int64_t>{a, 2}));
    EXPECT_EQ(column(*w->MainTable, QStringLiteral("ID_LOTE_ABATE")), (std::vector<int64_t>{b}));
}

// One lot can be deleted and the other cannot, and both have a price. The prices must share the
// fate of their lot, so the delete is all or nothing.
TEST_F(AlteraEscalaAbateTest, DeletingALotTakesItsPricesOrLeavesBoth) {
    const int64_t free = addLot({.chegada = at(testDay() - 1, 8), .currais = false});
    const int64_t withPens = addLot({.chegada = at(testDay() - 1, 8)});
    // One price row for each lot, so a count of 1 or 0 later tells whether the prices were kept or
    // went with the lot.
    for (int64_t lot : {free, withPens})
        exec(QStringLiteral("INSERT INTO \"vorna_pec.lote_abate_preco\"(id_lote_abate_preco, id_lote_abate, "
                            "id_especie_gado, quantidade, valor_unitario, valor_total) VALUES (%1, %2, 1, "
                            "20, 3000, 60000)")
                 .arg(conn().nextValue(QStringLiteral("vorna_pec.sq_lote_abate_preco")))
                 .arg(lot));
    auto w = open();
    const auto prices = [&](int64_t lot) {
        return scalar(QStringLiteral(
                          "SELECT COUNT(*) FROM \"vorna_pec.lote_abate_preco\" WHERE id_lote_abate = %1")
                          .arg(lot))
            .toInt();
    };
    // Asked first; No keeps everything.
    ASSERT_TRUE(w->MainTable->locate(QStringLiteral("ID_LOTE_ABATE"), db::Value(free)));
    // The answer is set before the trigger, because the question comes up while the action runs.
    dialogs->answer(Dialogs::No);
    w->B_Exclui->trigger();
    EXPECT_EQ(dialogs->messages().back().text, QStringLiteral("Deseja excluir registro?"));
    EXPECT_EQ(lotCount(), 2);
    EXPECT_EQ(prices(free), 1);

    dialogs->answer(Dialogs::Yes);
    w->B_Exclui->trigger();
    EXPECT_EQ(lotCount(QStringLiteral("id_lote_abate = %1").arg(free)), 0);
    EXPECT_EQ(prices(free), 0);
    EXPECT_EQ(column(*w->MainTable, QStringLiteral("ID_LOTE_ABATE")), (std::vector<int64_t>{withPens}));

    // A lot that still holds pens cannot go: its prices stay with it.
    dialogs->answer(Dialogs::Yes);
    // The list holds only the lot with pens by now, so that is the one the action tries to delete.
    w->B_Exclui->trigger();
    // The refusal of the database is not handled by the action and arrives at the handler
    // installed by the fixture.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(lotCount(QStringLiteral("id_lote_abate = %1").arg(withPens)), 1);
    // The price is still there after the failed delete, so no half of the work was kept.
    EXPECT_EQ(prices(withPens), 1);
    EXPECT_EQ(column(*w->MainTable, QStringLiteral("ID_LOTE_ABATE")), (std::vector<int64_t>{withPens}));
    // A failed delete must not leave a transaction open, or later changes on this connection would
    // become part of it.
    EXPECT_FALSE(conn().inTransaction());
}

// Goes through the states of a day one after the other. Each state is removed from the data before
// the next is added, so a lock can be traced to a single cause, and a new window is opened for
// each.
TEST_F(AlteraEscalaAbateTest, ClosedWeighedAndExportedDaysLockTheEditSet) {
    const int64_t a = addLot({.chegada = at(testDay() - 1, 8)});
    addLot({.chegada = at(testDay() - 1, 8)});
    // Six digits, 1 for enabled: new, change, delete, export, then move earlier and move later. So
    // "111100" means that just the two moves are locked.
    const auto editSet = [](TF_AlteraEscalaAbate& w) {
        QString s;
        for (QAction* act : {w.B_Novo, w.B_Altera, w.B_Exclui, w.B_Exportar})
            s += act->isEnabled() ? u'1' : u'0';
        for (QToolButton* b : {w.SpeedButton3, w.SpeedButton1})
            s += b->isEnabled() ? u'1' : u'0';
        return s;
    };
    {
        auto w = open();
        EXPECT_EQ(editSet(*w), QStringLiteral("111111"));
    }
    // A carcass weighed: slaughter has begun, the lots stay where they are.
    exec(QStringLiteral(
             "INSERT INTO \"vorna_pec.carcaca_pesagem\"(id_carcaca_pesagem, id_lote_abate, data_abate, "
             "sequencial, numero_lado, peso) VALUES (900001, %1, %2, 1, 1, 280)")
             .arg(a)
             .arg(testDay()));
    {
        auto w = open();
        // Lots can still be added, changed, deleted and exported; what stops is changing their
        // order.
        EXPECT_EQ(editSet(*w), QStringLiteral("111100"));
        // Without closing in use the weighing does not hold the moves.
        setParametro("fechamento_escala_abate", QStringLiteral("0"));
        // Reading the day again also reads the parameters, so the open window follows the change.
        w->B_Localiza->trigger();
        EXPECT_EQ(editSet(*w), QStringLiteral("111111"));
        // Closing is put back in use for the states that follow.
        setParametro("fechamento_escala_abate", QStringLiteral("1"));
    }
    // Removed so that the locks checked next come from the closing and not from the weighing.
    exec(QStringLiteral("DELETE FROM \"vorna_pec.carcaca_pesagem\" WHERE id_carcaca_pesagem = 900001"));
    // Closed: the caption records it and nothing can change.
    exec(QStringLiteral(
             "UPDATE \"vorna_pec.lote_abate\" SET usuario_fechamento = 'VORNA', data_fechamento = %1")
             .arg(at(testDay() - 1, 18), 0, 'f', 8));
    {
        auto w = open();
        EXPECT_EQ(w->SpeedButton4->text(), QStringLiteral("&Desfazer Fechar"));
        // The closing button itself stays on, since it is the way to undo the closing.
        EXPECT_TRUE(w->SpeedButton4->isEnabled());
        EXPECT_EQ(editSet(*w), QStringLiteral("000000"));
        EXPECT_EQ(w->DBText_UsuarioFechamento->text(), QStringLiteral("VORNA"));
        // The closing was stored as the day before plus 0.75, which is 18:00. It was written with
        // eight decimals, fine enough to keep the seconds exact.
        EXPECT_EQ(w->DBText_DataFechamento->text(), QStringLiteral("30/01/2026 18:00:00"));
    }
    // Opens the day again, so that the export alone accounts for the next lock.
    exec(QStringLiteral(
        "UPDATE \"vorna_pec.lote_abate\" SET usuario_fechamento = NULL, data_fechamento = NULL"));
    // Exported to INAC: locked as well, whatever the closing says.
    exec(QStringLiteral(
             "INSERT INTO \"inac.historico_exportacao_escala\"(id_historico, data_abate, codigo_empresa) "
             "VALUES (1, %1, 1)")
             .arg(testDay()));
    {
        auto w = open();
        EXPECT_EQ(w->SpeedButton4->text(), QStringLiteral("Fec&har"));
        EXPECT_EQ(editSet(*w), QStringLiteral("000000"));
        // Asking for the edit set to be enabled does not get past the export: the lock is checked
        // again inside the call.
        w->setEditSetEnabled(true);
        EXPECT_EQ(editSet(*w), QStringLiteral("000000"));
        // The export does not lock the closing, which has its own button and can still be used.
        EXPECT_TRUE(w->SpeedButton4->isEnabled());
    }
    // Without the INAC user there is no export and nothing to lock.
    exec(QStringLiteral("DELETE FROM \"vorna.usuario\" WHERE username = 'INAC'"));
    {
        auto w = open();
        EXPECT_FALSE(w->B_Exportar->isVisible());
        // The export record is still in the history, yet it no longer locks anything once the INAC
        // user is gone.
        EXPECT_EQ(editSet(*w).left(3), QStringLiteral("111"));
    }
}

// Checks the wiring of the buttons: the print action opens its selection window, and the closing,
// export and monitoring actions each call the handler registered for them.
TEST_F(AlteraEscalaAbateTest, PrintingAndTheClosingButtonsReachTheirHandlers) {
    addLot({.chegada = at(testDay() - 1, 8)});
    auto w = open();
    dialogs->onModal([](QWidget* window) {
        EXPECT_EQ(window->windowTitle(), QStringLiteral("Relatório de Escala de Abate"));
        return Dialogs::ModalResult::Cancel;
    });
    w->B_Print->trigger();
    const auto modals = dialogs->modals();
    ASSERT_EQ(modals.size(), 1u);
    EXPECT_EQ(modals[0].caption, QStringLiteral("F_SelTipoEscalaAbate"));
    // Nothing of the selection window is left as a child of this window once it has been
    // cancelled.
    EXPECT_EQ(w->findChild<QWidget*>(QStringLiteral("F_SelTipoEscalaAbate")), nullptr);

    QStringList called;
    // The handlers are given by position: closing, export, monitoring. The first notes the caption
    // of the window it receives, which shows that it was called with the right one and before any
    // change of state.
    setClosingHandlers({[&](TF_AlteraEscalaAbate& s) { called << s.SpeedButton4->text(); },
                        [&](TF_AlteraEscalaAbate&) { called << QStringLiteral("exportar"); },
                        [&](TF_AlteraEscalaAbate&) { called << QStringLiteral("monitoramento"); }});
    w->SpeedButton4->trigger();
    w->B_Exportar->trigger();
    w->B_SolicitarMonitoramento->trigger();
    registerWindows();
    // The comparison covers the order too, so it would also reveal an action tied to the wrong
    // handler or one called twice.
    EXPECT_EQ(called, (QStringList{QStringLiteral("Fec&har"), QStringLiteral("exportar"),
                                   QStringLiteral("monitoramento")}));
}

} // namespace schedule::test
