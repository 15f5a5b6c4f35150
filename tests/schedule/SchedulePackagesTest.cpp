// The server code of the slaughter schedule on a plant file, called as the module's statements
// call it: hour conversions, the schedule's display functions, the status of a lot, moves and
// renumbering of a day, proposed lot numbers and lot prices.
#include "SchedulePlant.h"

namespace schedule::test {

namespace {

// Day numbers carry the time as a fraction of a day, so at(day, 8) is day + 480 / 1440, a third of
// a day past midnight. The divisor must stay a floating-point literal: in integer arithmetic any
// time before 24:00 would become 0.
double at(double day, int hour, int minute = 0) {
    return day + (hour * 60 + minute) / 1440.0;
}

} // namespace

// Adds the two ways the module reaches server code, a function inside a SELECT and a procedure
// inside a block. Results of procedures are read back with native queries on the tables, so the
// packages under test do not vouch for themselves.
class SchedulePackagesTest : public SchedulePlant {
protected:
    // The expression is pasted into the statement as text, while values named in it, such as :L,
    // are bound from params. An error raised by the function reaches the test as
    // db::DatabaseError.
    db::Value call(const QString& expression, const db::Params& params = {}) {
        return conn().scalar(QStringLiteral("SELECT ") + expression + QStringLiteral(" V FROM DUAL"), params);
    }
    // The block commits its own work, so it does not suit a test that must roll back. When the
    // call raises an error, the COMMIT after it is not reached.
    void block(const QString& call, const db::Params& params = {}) {
        conn().execute(QStringLiteral("BEGIN ") + call + QStringLiteral("; COMMIT; END;"), params);
    }
    // Gives each lot of the line as "sequence:number", for example "2:12". Lots with the same
    // sequence come in key order, which keeps the result stable. The day goes into the SQL through
    // arg(double), which writes six significant digits: enough for a whole day number of that
    // length, but a time of day would be rounded.
    QStringList numbers(int linha = 1) {
        const db::QueryResult r = server::nativeQuery(
            conn(),
            QStringLiteral("SELECT l.sequencia || ':' || l.numero_lote FROM \"vorna_pec.lote_abate\" l "
                           "JOIN \"vorna_pec.ordem_compra_gado\" o ON o.id_ordem_compra_gado = "
                           "l.id_ordem_compra_gado WHERE l.data = %1 AND o.id_linha_producao = %2 "
                           "ORDER BY l.sequencia, l.id_lote_abate")
                .arg(testDay())
                .arg(linha));
        QStringList out;
        for (const auto& row : r.rows)
            out << row[0].toString();
        return out;
    }
    // Binds :D as a date, whereas the native queries compare l.data with the day number from
    // testDay().
    db::Params day() const { return {{QStringLiteral("D"), db::Value(testDate())}}; }
};

TEST_F(SchedulePackagesTest, HourConversions) {
    struct Case {
        const char* expression;
        QString expected;
    };
    // Hours may pass 24: '36:05' is 36 * 60 + 5 = 2165 minutes, and 27.25 becomes 27:15. The colon
    // is optional, as '0600' shows. The 46 / 60 case guards both integer division, which would
    // give 00:00, and cutting minutes instead of rounding them, since 0.7666... * 60 may fall just
    // under 46. A NULL argument is compared as an empty string.
    for (const Case& c : std::vector<Case>{
             {"VORNA.TRANSFORMA_HORA_MINUTO('06:30')", QStringLiteral("390")},
             {"VORNA.TRANSFORMA_HORA_MINUTO('0600')", QStringLiteral("360")},
             {"VORNA.TRANSFORMA_HORA_MINUTO('36:05')", QStringLiteral("2165")},
             {"VORNA.TRANSFORMA_HORA_MINUTO(NULL)", QString()},
             {"VORNA.TRANSFORMA_NUMERO_HORA(2.5)", QStringLiteral("02:30")},
             {"VORNA.TRANSFORMA_NUMERO_HORA(27.25)", QStringLiteral("27:15")},
             {"VORNA.TRANSFORMA_NUMERO_HORA(46 / 60)", QStringLiteral("00:46")},
             {"VORNA.TRANSFORMA_NUMERO_HORA(0)", QStringLiteral("00:00")},
             {"VORNA.TRANSFORMA_HORA_SEGUNDOS('02:30')", QStringLiteral("9000")},
             {"VORNA.TRANSFORMA_HORA_SEGUNDOS(VORNA.TRANSFORMA_NUMERO_HORA(1.5))", QStringLiteral("5400")},
         })
        EXPECT_EQ(call(QString::fromLatin1(c.expression)).toString(), c.expected) << c.expression;
    // Three ways to be malformed: a letter where the colon belongs, minutes beyond 59, and no
    // digits at all.
    for (const char* bad : {"'6h30'", "'06:75'", "'abc'"}) {
        try {
            call(QStringLiteral("VORNA.TRANSFORMA_HORA_MINUTO(%1)").arg(QLatin1String(bad)));
            // Reached only when the call returns instead of raising; without it a conversion that
            // accepted bad text would pass unnoticed.
            ADD_FAILURE() << bad;
        } catch (const db::DatabaseError& e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("Hora inválida"))) << e.message().toStdString();
        }
    }
}

TEST_F(SchedulePackagesTest, WhatTheScheduleShowsOfALot) {
    // Each entry of heads becomes an order item, a receipt item and a pen, so this lot has two
    // pens, one with 12 head of species 1 and one with 8 of species 2.
    const int64_t lot = addLot({.heads = {{1, 12}, {2, 8}}, .chegada = at(testDay() - 1, 8)});
    const int64_t order = orderOf(lot);
    // Both pens get the same remark, yet the function is expected to return it once, not twice.
    exec(QStringLiteral(
             "UPDATE \"vorna_pec.lote_abate_curral\" SET observacao = 'Mancando' WHERE id_lote_abate = %1")
             .arg(lot));
    const db::Params p{{QStringLiteral("L"), db::Value(lot)}, {QStringLiteral("O"), db::Value(order)}};
    const QString pens = call(QStringLiteral("VORNA_PEC.PKG_LOTE_ABATE.CURRAIS(:L)"), p).toString();
    // Only the count is checked, because addLot derives pen numbers from the receipt item keys,
    // which depend on what the demo plant already holds.
    EXPECT_EQ(pens.split(u'/').size(), 2) << pens.toStdString();
    EXPECT_EQ(call(QStringLiteral("VORNA_PEC.PKG_LOTE_ABATE.OBSERVACAO_CURRAIS(:L)"), p).toString(),
              QStringLiteral("Mancando"));
    EXPECT_EQ(call(QStringLiteral("VORNA_PEC.PKG_ESPECIE_GADO.ESPECIE_GADO(:O, NULL, :L)"), p).toString(),
              QStringLiteral("BOI/VACA"));
    // addLot gives every order the property with the lowest key, so the same row is looked up here
    // instead of fixing a name in the test.
    const QString property =
        scalar(QStringLiteral("SELECT descricao FROM \"vorna_pec.propriedade_rural\" ORDER BY "
                              "id_propriedade_rural LIMIT 1"))
            .toString();
    EXPECT_EQ(call(QStringLiteral("VORNA_PEC.PKG_LOTE_ABATE.PROPRIEDADE_RURAL_LOTE(:L)"), p).toString(),
              property);
    EXPECT_EQ(call(QStringLiteral("VORNA_PEC.PKG_LOTE_ABATE.PROPRIEDADE_RURAL(:O)"), p).toString(), property);
    // Rules out null first; otherwise the comparison that follows could pass with both functions
    // returning nothing.
    EXPECT_FALSE(call(QStringLiteral("VORNA_PEC.PKG_LOTE_ABATE.NOME_PECUARISTA_LOTE(:L)"), p).isNull());
    EXPECT_EQ(call(QStringLiteral("VORNA_PEC.PKG_LOTE_ABATE.NOME_PECUARISTA(:O)"), p),
              call(QStringLiteral("VORNA_PEC.PKG_LOTE_ABATE.NOME_PECUARISTA_LOTE(:L)"), p));

    // A lot whose order has not arrived yet: its pens, producer and property are unknown.
    const int64_t waiting = addLot({.heads = {{4, 3}}});
    // With chegada left at 0, addLot writes the order and the lot but no receipt, receipt items or
    // pens.
    const db::Params w{{QStringLiteral("L"), db::Value(waiting)},
                       {QStringLiteral("O"), db::Value(orderOf(waiting))}};
    // The order row itself already holds an owner and a property, so null here means the functions
    // must not fall back on the order before the animals arrive.
    for (const char* f : {"CURRAIS(:L)", "PROPRIEDADE_RURAL_LOTE(:L)", "NOME_PECUARISTA_LOTE(:L)",
                          "OBSERVACAO_CURRAIS(:L)", "NOME_PECUARISTA(:O)"})
        EXPECT_TRUE(call(QStringLiteral("VORNA_PEC.PKG_LOTE_ABATE.") + QLatin1String(f), w).isNull()) << f;
    // Species is the exception: with no receipt to read, it still comes out as TOURO from the
    // order's item of species 4.
    EXPECT_EQ(call(QStringLiteral("VORNA_PEC.PKG_ESPECIE_GADO.ESPECIE_GADO(:O, NULL, :L)"), w).toString(),
              QStringLiteral("TOURO"));
}

TEST_F(SchedulePackagesTest, StatusOfALotThroughItsDay) {
    const int64_t lot = addLot({.heads = {{1, 2}}});
    // Captures lot by reference and stays tied to that first lot; statusOf below takes the key as
    // an argument. The cut at 24 characters leaves the 18 of "Aguardando Chegada" whole.
    const auto status = [&] {
        return call(QStringLiteral("SUBSTR(VORNA_PEC.StatusEscalaAbate(:L), 1, 24)"),
                    db::Params{{QStringLiteral("L"), db::Value(lot)}})
            .toString();
    };
    EXPECT_EQ(status(), QStringLiteral("Aguardando Chegada"));
    // With currais false the pens are written but their id_lote_abate stays null, so the animals
    // are received while the lot has no pens.
    const int64_t received = addLot({.heads = {{1, 2}}, .chegada = at(testDay() - 1, 8), .currais = false});
    EXPECT_EQ(call(QStringLiteral("VORNA_PEC.StatusEscalaAbate(:L)"),
                   db::Params{{QStringLiteral("L"), db::Value(received)}})
                  .toString(),
              QStringLiteral("Recebido - Sem Currais"));
    // Removes only the lot row; its purchase order and order item stay in the plant.
    exec(QStringLiteral("DELETE FROM \"vorna_pec.lote_abate\" WHERE id_lote_abate = %1").arg(lot));
    const int64_t allocated = addLot({.heads = {{1, 2}}, .chegada = at(testDay() - 1, 8)});
    const auto statusOf = [&](int64_t l) {
        return call(QStringLiteral("VORNA_PEC.StatusEscalaAbate(:L)"),
                    db::Params{{QStringLiteral("L"), db::Value(l)}})
            .toString();
    };
    EXPECT_EQ(statusOf(allocated), QStringLiteral("Alocado"));
    // The lot has two head, so the first animal weighed leaves it partly slaughtered and the
    // second completes it.
    for (int animal = 1; animal <= 2; ++animal) {
        // Each animal gets two rows, one per side, under the same sequencial. Keys go up by two
        // per animal, 900002 and 900003, then 900004 and 900005, so they do not collide. The
        // status has to count animals: counting rows would already reach two after the first
        // animal.
        exec(QStringLiteral(
                 "INSERT INTO \"vorna_pec.carcaca_pesagem\"(id_carcaca_pesagem, id_lote_abate, sequencial, "
                 "numero_lado, peso) VALUES (%1, %2, %3, 1, 280), (%4, %2, %3, 2, 281)")
                 .arg(900000 + animal * 2)
                 .arg(allocated)
                 .arg(animal)
                 .arg(900001 + animal * 2));
        EXPECT_EQ(statusOf(allocated), animal == 1 ? QStringLiteral("Em Abate") : QStringLiteral("Abatido"));
    }
}

TEST_F(SchedulePackagesTest, MovesKeepTheDaysNumbersAndMendRepeatedOnes) {
    // The sequences leave gaps on purpose, so a swap of numbers can be told apart from a
    // renumbering to 1, 2, 3.
    const int64_t a = addLot({.sequencia = 2}), b = addLot({.sequencia = 5}), c = addLot({.sequencia = 9});
    const int64_t elsewhere = addLot({.linha = 2, .sequencia = 3});
    // The arguments after the lot are the day, company 1 and the line. Since block() commits, each
    // move starts from the result of the one before, and the expected orders below must be read in
    // sequence.
    const auto move = [&](const char* proc, int64_t lot, int linha = 1) {
        block(QStringLiteral("VORNA_PEC.PKG_LOTE_ABATE.%1(%2, :D, 1, %3)")
                  .arg(QLatin1String(proc))
                  .arg(lot)
                  .arg(linha),
              day());
    };
    using Order = std::vector<std::pair<int64_t, int64_t>>;
    move("ADIANTA_ABATE", c);
    EXPECT_EQ(storedOrder(), (Order{{a, 2}, {c, 5}, {b, 9}})); // gaps stay: the numbers are swapped
    move("RETARDA_ABATE", a);
    // Lot a held 2 and the next lot, c, held 5, so they trade these numbers and b keeps 9.
    EXPECT_EQ(storedOrder(), (Order{{c, 2}, {a, 5}, {b, 9}}));
    EXPECT_EQ(storedOrder(2), (Order{{elsewhere, 3}}));
    // Line 0: the lots of every line of the company form one day.
    move("RETARDA_ABATE", elsewhere, 0);
    // Across both lines the day read c 2, elsewhere 3, a 5, b 9. Moving elsewhere back swaps it
    // with a, so it takes 5 and a takes 3, although they are on different lines.
    EXPECT_EQ(storedOrder(2), (Order{{elsewhere, 5}}));
    EXPECT_EQ(storedOrder(), (Order{{c, 2}, {a, 3}, {b, 9}}));

    // Repeated numbers would not move anything when swapped: the day is numbered anew.
    exec(QStringLiteral("UPDATE \"vorna_pec.lote_abate\" SET sequencia = 4 WHERE id_lote_abate IN (%1, %2)")
             .arg(a)
             .arg(b));
    // The day now reads c 2, a 4, b 4, with a before b by key. Moving b forward must put it ahead
    // of a, which gives c, b, a numbered 1, 2, 3.
    move("ADIANTA_ABATE", b);
    EXPECT_EQ(storedOrder(), (Order{{c, 1}, {b, 2}, {a, 3}}));

    // A lot of another day or line is refused and nothing changes.
    try {
        move("ADIANTA_ABATE", elsewhere);
        ADD_FAILURE() << "moved a lot of another line";
    } catch (const db::DatabaseError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("não pertence à escala de 31/01/2026")))
            << e.message().toStdString();
    }
    EXPECT_EQ(storedOrder(), (Order{{c, 1}, {b, 2}, {a, 3}}));
    // The error skipped the COMMIT in block(), so this makes sure no transaction is left open on
    // the connection for later statements.
    EXPECT_FALSE(conn().inTransaction());
}

TEST_F(SchedulePackagesTest, RenumberingADay) {
    const int64_t a = addLot({.sequencia = 3, .numero = QStringLiteral("10")});
    const int64_t b = addLot({.sequencia = 7, .numero = QStringLiteral("12")});
    const int64_t c = addLot({.sequencia = 7, .numero = QStringLiteral("12")});
    const int64_t d = addLot({.sequencia = 11, .numero = QStringLiteral("15")});
    (void)a, (void)b, (void)c, (void)d;
    // Manual numbers (company 1 numbers its lots by hand): only the sequences change.
    block(QStringLiteral("VORNA_PEC.PKG_LOTE_ABATE.REFAZER_SEQ_NUMERO_LOTE(:D, 1, 1)"), day());
    // Sequences 3, 7, 7, 11 close up to 1 to 4, and the two lots tied at 7 get separate sequences
    // while keeping number 12.
    EXPECT_EQ(numbers(), (QStringList{QStringLiteral("1:10"), QStringLiteral("2:12"), QStringLiteral("3:12"),
                                      QStringLiteral("4:15")}));
    // Automatic numbers follow the sequence; lots that shared a number still share one.
    setParametro("tipo_lote_abate", QStringLiteral("'A'"));
    block(QStringLiteral("VORNA_PEC.PKG_LOTE_ABATE.REFAZER_SEQ_NUMERO_LOTE(:D, 1, 1)"), day());
    // The numbers count distinct old numbers, not lots: 10, 12, 12, 15 become 1, 2, 2, 3, so the
    // last lot has sequence 4 but number 3.
    EXPECT_EQ(numbers(), (QStringList{QStringLiteral("1:1"), QStringLiteral("2:2"), QStringLiteral("3:2"),
                                      QStringLiteral("4:3")}));
}

TEST_F(SchedulePackagesTest, ProposedLotNumbers) {
    // The lot to be matched: it carries number 7 although its sequence is 1, so a result of 7 can
    // come only from its number.
    const int64_t first =
        addLot({.numero = QStringLiteral("7"), .heads = {{1, 5}}, .chegada = at(testDay() - 1, 8)});
    // This lot's pens are left outside it, as when a number is proposed before the pens are
    // allocated.
    const int64_t second = addLot({.heads = {{1, 5}}, .chegada = at(testDay() - 1, 8), .currais = false});
    // The search goes from pen to receipt item to receipt and filters by order, because these pens
    // have no lot key to filter by.
    const QString pen = QStringLiteral(
        "SELECT r.id_entidade_proprietario, r.id_propriedade_rural, lc.situacao FROM "
        "\"vorna_pec.lote_abate_curral\" lc "
        "JOIN \"vorna_pec.item_recebimento_gado\" ir ON ir.id_item_recebimento_gado = "
        "lc.id_item_recebimento_gado "
        "JOIN \"vorna_pec.recebimento_gado\" r ON r.id_recebimento_gado = ir.id_recebimento_gado "
        "WHERE r.id_ordem_compra_gado = %1");
    const db::QueryResult p = server::nativeQuery(conn(), pen.arg(orderOf(second)));
    // Must be an ASSERT: the lambda and the checks below read p.rows[0], which would be out of
    // range if no pen were found.
    ASSERT_EQ(p.rows.size(), 1u);
    // Varies only the given number, the producer and the tracked flag; order, property, pen state,
    // lot and day stay those of the second lot.
    const auto propose = [&](const db::Value& numero, const db::Value& produtor, const db::Value& rastreado) {
        return call(QStringLiteral("vorna_pec.pkg_lote_abate.numero_lote(:O, :P, :PR, :S, :N, :R, :L, :D)"),
                    db::Params{{QStringLiteral("O"), db::Value(orderOf(second))},
                               {QStringLiteral("P"), produtor},
                               {QStringLiteral("PR"), p.rows[0][1]},
                               {QStringLiteral("S"), p.rows[0][2]},
                               {QStringLiteral("N"), numero},
                               {QStringLiteral("R"), rastreado},
                               {QStringLiteral("L"), db::Value(second)},
                               {QStringLiteral("D"), db::Value(testDate())}})
            .toString();
    };
    (void)first;
    // The same producer, property and pen state on the day: the number of that lot.
    EXPECT_EQ(propose(db::Value(), p.rows[0][0], db::Value()), QStringLiteral("7"));
    // Zero counts as no number given, and a tracked flag of 0 gives the same result as null.
    EXPECT_EQ(propose(db::Value(0), p.rows[0][0], db::Value(0)), QStringLiteral("7"));
    // Tracked animals do not join untracked ones.
    EXPECT_EQ(propose(db::Value(), p.rows[0][0], db::Value(1)), QStringLiteral("8"));
    // Another producer: the day's next number; a number already given stays.
    EXPECT_EQ(propose(db::Value(), db::Value(-1), db::Value()), QStringLiteral("8"));
    // The producer here is the matching one, so without the given number the answer would be 7.
    EXPECT_EQ(propose(db::Value(QStringLiteral("31")), p.rows[0][0], db::Value()), QStringLiteral("31"));
}

TEST_F(SchedulePackagesTest, LotPricesFollowThePensAndGoBackWithTheCallersTransaction) {
    // The weighings as the batch weighing stores them: PESO net, TARA beside it (priced once).
    const int64_t lot = addLot({.heads = {{1, 12}, {2, 8}}, .chegada = at(testDay() - 1, 8)});
    // Weights are 500 per head, so the pens weigh 6000 and 4000. The tare of 850 is there to show
    // up if it were taken off a second time: the first weight would then be 5150. Adding the pen
    // key to 900000 keeps the weighing keys unique.
    exec(QStringLiteral(
             "INSERT INTO \"vorna_pec.lote_abate_pesagem\"(id_lote_abate_pesagem, id_item_recebimento_gado, "
             "id_lote_abate_curral, quantidade, peso, tara) SELECT 900000 + id_lote_abate_curral, "
             "id_item_recebimento_gado, id_lote_abate_curral, quantidade, quantidade * 500, 850 "
             "FROM \"vorna_pec.lote_abate_curral\" WHERE id_lote_abate = %1")
             .arg(lot));
    const QString update = QStringLiteral("vorna_pec.pkg_lote_abate_curral.atualiza_lote_abate_preco(:p_id_"
                                          "lote_abate,:peso_morto, :id_linha_producao)");
    const db::Params params{{QStringLiteral("p_id_lote_abate"), db::Value(lot)},
                            {QStringLiteral("peso_morto"), db::Value(0)},
                            {QStringLiteral("id_linha_producao"), db::Value(1)}};
    // Gives one "species:head:weight:value" text per price row. Sorting is by that text, which is
    // enough for the single-digit species used here.
    const auto prices = [&] {
        const db::QueryResult r = server::nativeQuery(
            conn(),
            QStringLiteral("SELECT id_especie_gado || ':' || quantidade || ':' || peso || ':' || valor_total "
                           "FROM \"vorna_pec.lote_abate_preco\" WHERE id_lote_abate = %1 ORDER BY 1")
                .arg(lot));
        QStringList out;
        for (const auto& row : r.rows)
            out << row[0].toString();
        return out;
    };
    block(update, params);
    block(update, params); // computed again, not added
    // Values match the order items, priced at 3000 a head: 12 * 3000 = 36000 and 8 * 3000 = 24000.
    // Had the second run added to the first, the figures would be doubled or the rows repeated.
    EXPECT_EQ(prices(), (QStringList{QStringLiteral("1:12:6000:36000"), QStringLiteral("2:8:4000:24000")}));

    // Inside the caller's transaction the prices go back with it.
    exec(QStringLiteral("UPDATE \"vorna_pec.lote_abate_curral\" SET quantidade = 1 WHERE id_lote_abate = %1")
             .arg(lot));
    conn().startTransaction();
    // Built by hand instead of through block(), whose COMMIT would end the caller's transaction
    // and leave nothing to roll back.
    conn().execute(QStringLiteral("BEGIN ") + update + QStringLiteral("; END;"), params);
    EXPECT_EQ(prices().size(), 2u);
    conn().rollback();
    // The pens were cut to 1 head before the transaction began, so finding 12 and 8 again means
    // the earlier price rows came back, not that they were computed anew.
    EXPECT_EQ(prices(), (QStringList{QStringLiteral("1:12:6000:36000"), QStringLiteral("2:8:4000:24000")}));
}

} // namespace schedule::test
