#include "server/DemoReceiptEntry.h"

#include "server/Loader.h"

namespace server {

void addReceiptEntryDemo(db::Connection& conn, double today) {
    Loader L(conn);
    const auto cols = [](const char* list) {
        return QString::fromLatin1(list).split(QLatin1Char(','), Qt::SkipEmptyParts);
    };
    using V = db::Value;
    // A truck the fleet register knows without its reception stamp.
    L.insert(
        QStringLiteral("vorna_fro.equipamento"),
        cols("codigo_equipamento,codigo_tipo,descricao,numero_placa,uf_placa,carimbo_recepcao,ativo_inativo"),
        {101, 2, QStringLiteral("Truck sem carimbo"), QStringLiteral("SEM0A00"), QStringLiteral("MS"), V(),
         QStringLiteral("A")});
    // Its weighing on the truck scale this morning, offered by the entry's " Pesagem" button.
    L.insert(
        QStringLiteral("vorna_pec.pesagem"),
        cols("id_pesagem,id_categoria_pesagem,placa,uf_placa,data_criacao,peso_bruto,data_peso_bruto,tara,"
             "data_tara,peso_liquido,observacao,cancelado"),
        {101, 1, QStringLiteral("SEM0A00"), QStringLiteral("MS"), V::dateTime(today + 0.25), 41200.0,
         V::dateTime(today + 0.25), 15400.0, V::dateTime(today + 0.27), 25800.0,
         QStringLiteral("Truck sem carimbo de recepção"), 0});
}

} // namespace server
