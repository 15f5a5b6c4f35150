// The server side of the receipt entry: the items a receipt takes from its purchase order.
#include "server/ReceiptEntryPackages.h"

namespace server {

void registerReceiptEntryPackages(db::Connection& conn) {
    // INSERIR_ITENS_AUTOMATICO(order, receipt): for each species and breed the order bought,
    // an item of the head not yet received by the order's other receipts (nothing when all
    // arrived). A receipt of another order is an error; one that already has items is left
    // as it is.
    conn.registerProcedure(
        QStringLiteral("vorna_pec.pkg_item_recebimento_gado.inserir_itens_automatico"),
        [](db::Connection& c, db::CallArgs& a) {
            const db::Value ordem = a.at(0);
            const db::Value recebimento = a.at(1);
            if (ordem.isNull() || recebimento.isNull())
                throw db::DatabaseError(QStringLiteral(
                    "Ordem de compra e recebimento devem ser informados para incluir os itens."));
            const db::Params chave{{QStringLiteral("ORDEM"), db::Value(ordem.toInt())},
                                   {QStringLiteral("RECEBIMENTO"), db::Value(recebimento.toInt())}};
            const db::QueryResult r =
                c.query(QStringLiteral("SELECT ID_ORDEM_COMPRA_GADO FROM VORNA_PEC.RECEBIMENTO_GADO\n"
                                       " WHERE ID_RECEBIMENTO_GADO = :RECEBIMENTO"),
                        chave);
            if (r.empty() || r.rows[0][0].toInt() != ordem.toInt())
                throw db::DatabaseError(QStringLiteral("O recebimento %1 não pertence à ordem de compra %2.")
                                            .arg(recebimento.toInt())
                                            .arg(ordem.toInt()));
            // A receipt that already has items gets nothing more: they would be counted twice.
            if (c.scalar(QStringLiteral("SELECT COUNT(*) FROM VORNA_PEC.ITEM_RECEBIMENTO_GADO\n"
                                        " WHERE ID_RECEBIMENTO_GADO = :RECEBIMENTO"),
                         chave)
                    .toInt() > 0)
                return;
            const db::QueryResult itens = c.query(
                QStringLiteral("SELECT I.ID_ESPECIE_GADO, I.ID_RACA,\n"
                               "       SUM(I.QUANTIDADE) -\n"
                               "       NVL((SELECT SUM(R.QUANTIDADE)\n"
                               "              FROM VORNA_PEC.ITEM_RECEBIMENTO_GADO R\n"
                               "              JOIN VORNA_PEC.RECEBIMENTO_GADO G ON G.ID_RECEBIMENTO_GADO = "
                               "R.ID_RECEBIMENTO_GADO\n"
                               "             WHERE G.ID_ORDEM_COMPRA_GADO = :ORDEM\n"
                               "               AND R.ID_ESPECIE_GADO = I.ID_ESPECIE_GADO\n"
                               "               AND NVL(R.ID_RACA, 0) = NVL(I.ID_RACA, 0)), 0) QUANTIDADE\n"
                               "  FROM VORNA_PEC.ITEM_ORDEM_COMPRA_GADO I\n"
                               " WHERE I.ID_ORDEM_COMPRA_GADO = :ORDEM\n"
                               " GROUP BY I.ID_ESPECIE_GADO, I.ID_RACA\n"
                               " ORDER BY I.ID_ESPECIE_GADO, I.ID_RACA"),
                chave);
            for (const auto& row : itens.rows) {
                if (row[2].isNull() || row[2].toInt() <= 0) continue;
                db::Params p = chave;
                p.set(QStringLiteral("ESPECIE"), row[0]);
                p.set(QStringLiteral("RACA"), row[1]);
                p.set(QStringLiteral("QUANTIDADE"), row[2]);
                c.execute(QStringLiteral(
                              "INSERT INTO VORNA_PEC.ITEM_RECEBIMENTO_GADO\n"
                              "  (ID_ITEM_RECEBIMENTO_GADO, ID_RECEBIMENTO_GADO, ID_ESPECIE_GADO, ID_RACA,\n"
                              "   QUANTIDADE)\n"
                              "VALUES (VORNA_PEC.SQ_ITEM_RECEBIMENTO_GADO.NEXTVAL, :RECEBIMENTO, :ESPECIE,\n"
                              "        :RACA, :QUANTIDADE)"),
                          p);
            }
        });
}

} // namespace server
