#include "server/DemoReceiptWeighing.h"

#include "server/Native.h"

namespace server {

void addReceiptWeighingDemo(db::Connection& conn, double today) {
    // The first open receipt of company 1 whose order has no lot released for invoicing.
    const db::Value receipt = nativeScalar(
        conn,
        QStringLiteral(
            "SELECT MIN(r.id_recebimento_gado) FROM \"vorna_pec.recebimento_gado\" r "
            "  JOIN \"vorna_pec.ordem_compra_gado\" o ON o.id_ordem_compra_gado = r.id_ordem_compra_gado "
            " WHERE o.codigo_empresa = 1 AND r.data_fechamento IS NULL "
            "   AND NOT EXISTS (SELECT 1 FROM \"vorna_pec.lote_abate\" l "
            "                    WHERE l.id_ordem_compra_gado = o.id_ordem_compra_gado "
            "                      AND l.data_liberacao_fat IS NOT NULL)"));
    if (receipt.isNull()) return;
    const db::Params r{{QStringLiteral("R"), receipt}};
    const db::Value species = nativeScalar(
        conn,
        QStringLiteral(
            "SELECT MIN(i.id_especie_gado) FROM \"vorna_pec.item_ordem_compra_gado\" i "
            "  JOIN \"vorna_pec.recebimento_gado\" r ON r.id_ordem_compra_gado = i.id_ordem_compra_gado "
            " WHERE r.id_recebimento_gado = :R"),
        r);
    if (species.isNull()) return;
    const db::Value item = db::Value(conn.nextValue(QStringLiteral("vorna_pec.sq_item_recebimento_gado")));
    db::Statement ins = conn.prepareNative(QStringLiteral(
        "INSERT INTO \"vorna_pec.item_recebimento_gado\"(id_item_recebimento_gado, "
        "id_recebimento_gado, id_especie_gado, id_raca, quantidade) VALUES (:I, :R, :E, NULL, 9)"));
    ins.bind(db::Params{
        {QStringLiteral("I"), item}, {QStringLiteral("R"), receipt}, {QStringLiteral("E"), species}});
    ins.execute();
    // Three batches on the scale; the pens' lots come from the database.
    struct Batch {
        const char* curral;
        int quantidade;
        double peso;
        const char* tipo;
    };
    for (const Batch& b :
         {Batch{"21", 5, 2480.5, "V"}, Batch{"22", 3, 1520.0, "V"}, Batch{"22", 1, 410.0, "M"}}) {
        db::Statement w = conn.prepareNative(QStringLiteral(
            "INSERT INTO \"vorna_pec.lote_abate_pesagem\"(id_lote_abate_pesagem, id_item_recebimento_gado, "
            "numero_curral, quantidade, peso, tara, manual, tipo_pesagem, data_criacao, usuario_criacao) "
            "VALUES (vorna_nextval('vorna_pec.sq_lote_abate_pesagem'), :I, :C, :Q, :P, 0, 0, :T, :D, "
            "'VORNA')"));
        w.bind(db::Params{{QStringLiteral("I"), item},
                          {QStringLiteral("C"), QString::fromLatin1(b.curral)},
                          {QStringLiteral("Q"), b.quantidade},
                          {QStringLiteral("P"), b.peso},
                          {QStringLiteral("T"), QString::fromLatin1(b.tipo)},
                          {QStringLiteral("D"), db::Value::dateTime(today)}});
        w.execute();
    }
}

} // namespace server
