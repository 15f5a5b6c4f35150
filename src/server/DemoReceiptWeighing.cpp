#include "server/DemoReceiptWeighing.h"

#include "server/Native.h"

namespace server {

qint64 addReceiptWeighingDemo(db::Connection& conn) {
    // An item whose weighings are all live head of its one pen, and add up to that pen's head:
    // written again through the allocation, it keeps every count the other demos rely on.
    const db::Value item = nativeScalar(
        conn,
        QStringLiteral(
            "SELECT MIN(i.id_item_recebimento_gado) FROM \"vorna_pec.item_recebimento_gado\" i "
            "  JOIN \"vorna_pec.recebimento_gado\" r ON r.id_recebimento_gado = i.id_recebimento_gado "
            "  JOIN \"vorna_pec.ordem_compra_gado\" o ON o.id_ordem_compra_gado = r.id_ordem_compra_gado "
            "  JOIN \"vorna_pec.lote_abate_curral\" c ON c.id_item_recebimento_gado = "
            "i.id_item_recebimento_gado "
            " WHERE o.codigo_empresa = 1 AND r.data_fechamento IS NULL AND c.id_lote_abate IS NOT NULL "
            "   AND (SELECT COUNT(*) FROM \"vorna_pec.lote_abate_curral\" x "
            "         WHERE x.id_item_recebimento_gado = i.id_item_recebimento_gado) = 1 "
            "   AND COALESCE(c.quantidade_morto, 0) = 0 AND COALESCE(c.quantidade_rejeitado, 0) = 0 "
            "   AND COALESCE(c.quantidade_emergencia, 0) = 0 "
            "   AND EXISTS (SELECT 1 FROM \"vorna_pec.lote_abate_pesagem\" p "
            "                WHERE p.id_item_recebimento_gado = i.id_item_recebimento_gado) "
            "   AND NOT EXISTS (SELECT 1 FROM \"vorna_pec.lote_abate_pesagem\" p "
            "                    WHERE p.id_item_recebimento_gado = i.id_item_recebimento_gado "
            "                      AND (p.tipo_pesagem <> 'V' OR p.id_lote_abate_curral <> "
            "c.id_lote_abate_curral "
            "                           OR p.numero_curral IS NOT c.numero_curral)) "
            "   AND c.quantidade = (SELECT SUM(p.quantidade) FROM \"vorna_pec.lote_abate_pesagem\" p "
            "                        WHERE p.id_item_recebimento_gado = i.id_item_recebimento_gado)"));
    if (item.isNull()) return 0;
    const db::Params p{{QStringLiteral("I"), item}};
    conn.executeNative(QStringLiteral("CREATE TEMP TABLE vorna_demo_pesagem AS SELECT * FROM "
                                      "\"vorna_pec.lote_abate_pesagem\" WHERE 0"));
    const auto run = [&](const QString& sql) {
        db::Statement s = conn.prepareNative(sql);
        s.bind(p);
        s.execute();
    };
    run(QStringLiteral("INSERT INTO vorna_demo_pesagem SELECT * FROM \"vorna_pec.lote_abate_pesagem\" "
                       "WHERE id_item_recebimento_gado = :I"));
    run(QStringLiteral("DELETE FROM \"vorna_pec.lote_abate_pesagem\" WHERE id_item_recebimento_gado = :I"));
    run(QStringLiteral(
        "INSERT INTO \"vorna_pec.lote_abate_pesagem\"(id_lote_abate_pesagem, id_item_recebimento_gado, "
        "id_lote_abate_curral, numero_curral, quantidade, peso, tara, manual, tipo_pesagem, "
        "data_criacao, usuario_criacao) "
        "SELECT id_lote_abate_pesagem, id_item_recebimento_gado, NULL, numero_curral, quantidade, peso, "
        "tara, manual, tipo_pesagem, data_criacao, usuario_criacao FROM vorna_demo_pesagem "
        "WHERE id_item_recebimento_gado = :I ORDER BY id_lote_abate_pesagem"));
    conn.executeNative(QStringLiteral("DROP TABLE temp.vorna_demo_pesagem"));
    return item.toInt();
}

} // namespace server
