// The demo rows of the slaughter lot detail: received animals still waiting in their pens for
// a lot, and a lot whose pens may no longer change.
#include "server/DemoLotDetail.h"

#include "server/Loader.h"
#include "server/Native.h"

namespace server {

namespace {

using V = db::Value;

QStringList cols(const char* list) {
    return QString::fromLatin1(list).split(u',');
}

V text(const char* utf8) {
    return V(QString::fromUtf8(utf8));
}

int64_t nextKey(db::Connection& conn, const char* table, const char* column) {
    return nativeScalar(conn, QStringLiteral("SELECT COALESCE(MAX(%1), 0) + 1 FROM \"%2\"")
                                  .arg(QLatin1String(column), QLatin1String(table)))
        .toInt();
}

} // namespace

int64_t addDemoLotDetail(db::Connection& conn, double today) {
    Loader L(conn);
    const db::QueryResult farms = nativeQuery(
        conn, QStringLiteral("SELECT id_entidade, id_propriedade_rural FROM \"vorna_pec.propriedade_rural\" "
                             "ORDER BY id_propriedade_rural"));
    if (farms.rows.size() < 3) return 0;
    int64_t oc = nextKey(conn, "vorna_pec.ordem_compra_gado", "id_ordem_compra_gado");
    int64_t item = nextKey(conn, "vorna_pec.item_ordem_compra_gado", "id_item_ordem_compra_gado");
    int64_t rec = nextKey(conn, "vorna_pec.recebimento_gado", "id_recebimento_gado");
    int64_t itemRec = nextKey(conn, "vorna_pec.item_recebimento_gado", "id_item_recebimento_gado");
    int64_t curral = nextKey(conn, "vorna_pec.lote_abate_curral", "id_lote_abate_curral");

    struct Pen {
        int farm; // the receipt's producer and farm
        int especie;
        int quantidade;
        const char* numero;
        const char* observacao;
        int rastreado;
    };
    struct Order {
        int farm;
        std::vector<Pen> pens;
    };
    const Order orders[] = {
        // One receipt, two pens of one producer: the lot the planner builds this morning.
        {8, {{8, 1, 24, "14", "Lote separado na chegada", 0}, {8, 2, 16, "15", nullptr, 0}}},
        // A second receipt from another producer, tracked animals: it cannot share the lot.
        {9, {{9, 1, 18, "16", nullptr, 0}, {10, 1, 12, "17", "Animais rastreados", 1}}},
    };
    for (const Order& o : orders) {
        const auto& owner = farms.rows[size_t(o.farm) % farms.rows.size()];
        int head = 0;
        for (const Pen& p : o.pens)
            head += p.quantidade;
        L.insert(
            QStringLiteral("vorna_pec.ordem_compra_gado"),
            cols("id_ordem_compra_gado,codigo_empresa,id_linha_producao,data_compra,data_abate,id_entidade_"
                 "acessor,id_entidade_proprietario,id_propriedade_rural,usuario,valor_total,situacao,"
                 "usuario_aprovacao,data_aprovacao,pesar_balanca,sequencial_transportadora,rastreado,"
                 "id_destino_abate,peso_morto,cabecas_negociada"),
            {V(oc), 1, 1, V::dateTime(today - 4), V::dateTime(today), owner[0], owner[0], owner[1],
             text("COMPRADOR"), head * 3150.0, text("RE"), text("SUPERVISOR"), V::dateTime(today - 2), 1, 1,
             0, 3, 0.0, head});
        QHash<int, int64_t> receiptOf; // farm -> receipt
        for (const Pen& p : o.pens) {
            const auto& farm = farms.rows[size_t(p.farm) % farms.rows.size()];
            if (!receiptOf.contains(p.farm)) {
                receiptOf.insert(p.farm, rec);
                L.insert(
                    QStringLiteral("vorna_pec.recebimento_gado"),
                    cols("id_recebimento_gado,id_ordem_compra_gado,conferente,data_emissao,id_propriedade_"
                         "rural,id_entidade_proprietario,pecuarista_principal,data_chegada,placa_caminhao,"
                         "uf_placa,data_fechamento,usuario_fechamento"),
                    {V(rec), V(oc), text("VORNA"), V::dateTime(today - 1), farm[1], farm[0],
                     p.farm == o.farm ? 1 : 0, V::dateTime(today - 1 + 0.7), text("QRT4B21"), text("MS"),
                     V::dateTime(today - 1 + 0.8), text("VORNA")});
                ++rec;
            }
            L.insert(QStringLiteral("vorna_pec.item_ordem_compra_gado"),
                     cols("id_item_ordem_compra_gado,id_ordem_compra_gado,id_especie_gado,id_raca,quantidade,"
                          "valor_unitario,valor_total"),
                     {V(item++), V(oc), p.especie, 1, p.quantidade, 3150.0, 3150.0 * p.quantidade});
            L.insert(QStringLiteral("vorna_pec.item_recebimento_gado"),
                     cols("id_item_recebimento_gado,id_recebimento_gado,id_especie_gado,id_raca,quantidade"),
                     {V(itemRec), V(receiptOf.value(p.farm)), p.especie, 1, p.quantidade});
            L.insert(QStringLiteral("vorna_pec.lote_abate_curral"),
                     cols("id_lote_abate_curral,id_item_recebimento_gado,numero_curral,quantidade,observacao,"
                          "situacao,quantidade_morto,quantidade_rejeitado,quantidade_emergencia,rastreado"),
                     {V(curral++), V(itemRec), text(p.numero), p.quantidade,
                      p.observacao ? text(p.observacao) : V(), text("C"), 0, 0, 0, p.rastreado});
            ++itemRec;
        }
        ++oc;
    }

    // Today's first weighed lot with prices is released for invoicing.
    db::Statement released = conn.prepareNative(
        QStringLiteral("UPDATE \"vorna_pec.lote_abate\" SET data_liberacao_fat = :D WHERE id_lote_abate = ("
                       "SELECT MIN(l.id_lote_abate) FROM \"vorna_pec.lote_abate\" l "
                       " WHERE l.data >= :T AND l.data < :T + 1 "
                       "   AND EXISTS (SELECT 1 FROM \"vorna_pec.lote_abate_preco\" p WHERE p.id_lote_abate "
                       "= l.id_lote_abate))"));
    released.bind(db::Params{{QStringLiteral("D"), V::dateTime(today + 0.3)}, {QStringLiteral("T"), today}});
    released.execute();
    return L.rows() + 1;
}

} // namespace server
