// The server code of a schedule's closing, called as the module's statements call it: the
// closing stamp and its undo on one line only, the forecast's state, the INAC export replacing
// an earlier one, and the functions of the traceability rows.
#include "SchedulePlant.h"

namespace schedule::test {

class ScheduleClosingPackagesTest : public SchedulePlant {
protected:
    db::Value call(const QString& expression, const db::Params& params = {}) {
        return conn().scalar(QStringLiteral("SELECT ") + expression + QStringLiteral(" V FROM DUAL"), params);
    }
    db::Params day() const { return {{QStringLiteral("D"), db::Value(testDate())}}; }
    QString stamps(int linha) {
        return scalar(QStringLiteral("SELECT group_concat(COALESCE(l.usuario_fechamento, '-'), ',') FROM "
                                     "\"vorna_pec.lote_abate\" l JOIN \"vorna_pec.ordem_compra_gado\" o ON "
                                     "o.id_ordem_compra_gado = l.id_ordem_compra_gado WHERE l.data = %1 AND "
                                     "o.id_linha_producao = %2")
                          .arg(testDay())
                          .arg(linha))
            .toString();
    }
};

TEST_F(ScheduleClosingPackagesTest, ClosingAndUndoingStayOnTheirLineAndTheForecastFollows) {
    addLot({.linha = 1, .sequencia = 1});
    addLot({.linha = 1, .sequencia = 2});
    addLot({.linha = 2, .sequencia = 1});
    const QString situacao =
        QStringLiteral("VORNA_PEC.PKG_ESCALA_ORDEM_COMPRA.SITUACAO_PREVISAO_EMPRESA(%1, :D, 1)");
    EXPECT_EQ(call(situacao.arg(0), day()).toString(), QStringLiteral("A"));

    conn().execute(QStringLiteral("BEGIN VORNA_PEC.PKG_LOTE_ABATE.FECHAR_ESCALA(1, :D, 1); END;"), day());
    EXPECT_EQ(stamps(1), QStringLiteral("VORNA,VORNA"));
    EXPECT_EQ(stamps(2), QStringLiteral("-"));
    EXPECT_EQ(call(situacao.arg(1), day()).toString(), QStringLiteral("F"));
    EXPECT_EQ(call(situacao.arg(0), day()).toString(), QStringLiteral("A"));

    conn().execute(QStringLiteral("BEGIN VORNA_PEC.PKG_LOTE_ABATE.FECHAR_ESCALA(1, :D, 0); END;"), day());
    EXPECT_EQ(call(situacao.arg(0), day()).toString(), QStringLiteral("F"));
    conn().execute(QStringLiteral("BEGIN VORNA_PEC.PKG_LOTE_ABATE.DESFAZ_FECHAMENTO_ESCALA(1, :D, 2); END;"),
                   day());
    EXPECT_EQ(stamps(1), QStringLiteral("VORNA,VORNA"));
    EXPECT_EQ(stamps(2), QStringLiteral("-"));

    // A day without lots has nothing to close or export, and says so.
    const db::Params empty{{QStringLiteral("D"), db::Value(testDate().addDays(3))}};
    for (const char* block : {"BEGIN VORNA_PEC.PKG_LOTE_ABATE.FECHAR_ESCALA(1, :D, 1); END;",
                              "BEGIN INAC.EXPORTA_ESCALA_ABATE(:D, 1); END;"}) {
        try {
            conn().execute(QString::fromLatin1(block), empty);
            ADD_FAILURE() << block;
        } catch (const db::Error& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("não tem lotes"))) << e.what();
        }
    }
}

TEST_F(ScheduleClosingPackagesTest, AnExportReplacesTheDaysEarlierOneAndKeepsEveryExportInTheHistory) {
    const int64_t a =
        addLot({.linha = 1, .sequencia = 1, .heads = {{1, 12}, {2, 8}}, .chegada = testDay() - 1});
    addLot({.linha = 2, .sequencia = 1, .heads = {{1, 5}}, .chegada = testDay() - 1});
    conn().execute(QStringLiteral("BEGIN INAC.EXPORTA_ESCALA_ABATE(:D, 1); END;"), day());
    exec(QStringLiteral(
             "DELETE FROM \"vorna_pec.lote_abate_curral\" WHERE id_lote_abate IN (SELECT id_lote_abate "
             "FROM \"vorna_pec.lote_abate\" WHERE data = %1 AND id_lote_abate <> %2)")
             .arg(testDay())
             .arg(a));
    exec(QStringLiteral("DELETE FROM \"vorna_pec.lote_abate\" WHERE data = %1 AND id_lote_abate <> %2")
             .arg(testDay())
             .arg(a));
    conn().execute(QStringLiteral("BEGIN INAC.EXPORTA_ESCALA_ABATE(:D, 1); END;"), day());
    EXPECT_EQ(scalar(QStringLiteral(
                         "SELECT group_concat(id_lote_abate || ':' || quantidade || ':' || usuario) FROM "
                         "\"inac.escala_abate\""))
                  .toString(),
              QStringLiteral("%1:20:VORNA").arg(a));
    EXPECT_EQ(scalar(QStringLiteral(
                         "SELECT COUNT(*) FROM \"inac.historico_exportacao_escala\" WHERE data_abate = %1")
                         .arg(testDay()))
                  .toInt(),
              2);
}

TEST_F(ScheduleClosingPackagesTest, TheTraceabilityRowsFunctions) {
    const int64_t lot = addLot({.sequencia = 1, .heads = {{2, 8}, {1, 12}}, .chegada = testDay() - 1});
    const int64_t order = orderOf(lot);
    const int64_t bare = addLot({.sequencia = 2, .heads = {{4, 3}}});
    exec(QStringLiteral(
             "INSERT INTO \"vorna_pec.gta\"(id_gta, id_ordem_compra_gado, numero_gta, serie, uf, "
             "data_emissao) VALUES (90001, %1, '123457', NULL, 'MS', %2), (90002, %1, '123456', '1', "
             "'MS', %3), (90003, %1, '123456', '1', 'MS', %3)")
             .arg(order)
             .arg(testDay() - 2)
             .arg(testDay() - 3));
    const db::Params o{{QStringLiteral("O"), db::Value(order)}};
    EXPECT_EQ(call(QStringLiteral("VORNA_PEC.PKG_GTA.CONCATENA_GTA_ORDEM_COMPRA_UF(:O)"), o).toString(),
              QStringLiteral("123456-1/MS, 123457/MS"));
    EXPECT_TRUE(call(QStringLiteral("VORNA_PEC.PKG_GTA.CONCATENA_GTA_ORDEM_COMPRA_UF(:O)"),
                     {{QStringLiteral("O"), db::Value(orderOf(bare))}})
                    .isNull());
    // Species of the pens, else of the order.
    EXPECT_EQ(call(QStringLiteral("VORNA_PEC.PKG_ESPECIE_GADO.ESPECIE_GADO_LOTE(%1)").arg(lot)).toString(),
              QStringLiteral("BOI/VACA"));
    EXPECT_EQ(call(QStringLiteral("VORNA_PEC.PKG_ESPECIE_GADO.ESPECIE_GADO_LOTE(%1)").arg(bare)).toString(),
              QStringLiteral("TOURO"));
    // The lot's destination, else its order's.
    const QString destino =
        QStringLiteral("VORNA_PEC.PKG_HISTORICO_ANOMALIA_DIA.RETORNA_PROXIMA_PROCEDENCIA(0, 0, %1)");
    EXPECT_EQ(call(destino.arg(lot)).toInt(), 3);
    exec(QStringLiteral("UPDATE \"vorna_pec.lote_abate\" SET id_destino_abate = 1 WHERE id_lote_abate = %1")
             .arg(lot));
    EXPECT_EQ(call(destino.arg(lot)).toInt(), 1);
    EXPECT_TRUE(call(destino.arg(999999)).isNull());
}

} // namespace schedule::test
