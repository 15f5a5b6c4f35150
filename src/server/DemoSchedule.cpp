// The slaughter schedules of the demo plant beyond the lots of tomorrow's orders: today's
// schedule of company 1 (the day the schedule window opens on), with lots whose trucks came in
// late, an order still on the road, notes on the pens, a request for the farms' monitoring,
// carcasses weighed on the second line and prices of those lots. Tomorrow's orders and lots are
// the demo's own (the receiving list counts on them as they are).
#include "server/DemoSchedule.h"

#include "server/Loader.h"
#include "server/Native.h"

#include <cmath>

namespace server {

namespace {

using V = db::Value;

QStringList cols(const char* list) {
    return QString::fromLatin1(list).split(u',');
}

V date(double day) {
    return V::dateTime(day);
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

int64_t addDemoSchedule(db::Connection& conn, double today) {
    Loader L(conn);
    // The producers and properties of the demo, in order.
    const db::QueryResult farms = nativeQuery(
        conn, QStringLiteral("SELECT id_entidade, id_propriedade_rural FROM \"vorna_pec.propriedade_rural\" "
                             "ORDER BY id_propriedade_rural"));
    if (farms.rows.empty()) return 0;
    int64_t oc = nextKey(conn, "vorna_pec.ordem_compra_gado", "id_ordem_compra_gado");
    int64_t item = nextKey(conn, "vorna_pec.item_ordem_compra_gado", "id_item_ordem_compra_gado");
    int64_t rec = nextKey(conn, "vorna_pec.recebimento_gado", "id_recebimento_gado");
    int64_t itemRec = nextKey(conn, "vorna_pec.item_recebimento_gado", "id_item_recebimento_gado");
    int64_t curral = nextKey(conn, "vorna_pec.lote_abate_curral", "id_lote_abate_curral");
    int64_t lote = nextKey(conn, "vorna_pec.lote_abate", "id_lote_abate");
    int64_t carcaca = nextKey(conn, "vorna_pec.carcaca_pesagem", "id_carcaca_pesagem");
    int64_t preco = nextKey(conn, "vorna_pec.lote_abate_preco", "id_lote_abate_preco");
    int64_t monit = nextKey(conn, "vorna_pec.ordem_compra_monitoramento", "id_ordem_compra_monitoramento");
    QHash<QString, int> sequence; // day and line -> last sequence
    for (const char* existing : {"SELECT l.data || '/' || o.id_linha_producao, MAX(l.sequencia) FROM "
                                 "\"vorna_pec.lote_abate\" l JOIN \"vorna_pec.ordem_compra_gado\" o ON "
                                 "o.id_ordem_compra_gado = l.id_ordem_compra_gado GROUP BY 1"}) {
        for (const auto& row : nativeQuery(conn, QString::fromLatin1(existing)).rows)
            sequence.insert(row[0].toString(), int(row[1].toInt()));
    }

    struct Lot {
        double day;
        int linha;
        int farm;
        int boi, vaca, touro;
        double chegada; // 0: still on the road
        int destino;    // 1 UE, 2 CHN, 3 MI
        const char* notaCurral;
        int abatidos;
        bool monitoramento;
    };
    const Lot lots[] = {
        // Today, line 1: received yesterday; one truck in this morning is held back.
        {today, 1, 0, 42, 0, 0, today - 1 + 0.70, 3, nullptr, 0, true},
        {today, 1, 1, 20, 18, 2, today - 1 + 0.75, 1, "Animais agitados", 0, false},
        {today, 1, 2, 0, 36, 0, today - 1 + 0.80, 3, nullptr, 0, false},
        {today, 1, 3, 28, 0, 0, today + 0.20, 2, nullptr, 0, true},
        {today, 1, 4, 16, 16, 0, today - 1 + 0.85, 3, "Descarregar no curral 5", 0, false},
        {today, 1, 5, 30, 6, 0, 0, 3, nullptr, 0, false},
        // Today, line 2: slaughter under way.
        {today, 2, 6, 22, 0, 0, today - 1 + 0.60, 3, nullptr, 22, false},
        {today, 2, 7, 18, 12, 0, today - 1 + 0.65, 3, nullptr, 9, false},
    };
    for (const Lot& l : lots) {
        const auto& farm = farms.rows[size_t(l.farm) % farms.rows.size()];
        const int head = l.boi + l.vaca + l.touro;
        const bool received = l.chegada != 0;
        L.insert(
            QStringLiteral("vorna_pec.ordem_compra_gado"),
            cols("id_ordem_compra_gado,codigo_empresa,id_linha_producao,data_compra,data_abate,id_entidade_"
                 "acessor,id_entidade_proprietario,id_propriedade_rural,usuario,valor_total,situacao,usuario_"
                 "fechamento,data_fechamento,usuario_aprovacao,data_aprovacao,pesar_balanca,sequencial_"
                 "transportadora,rastreado,id_destino_abate,peso_morto,cabecas_negociada"),
            {V(oc),
             1,
             l.linha,
             date(l.day - 4),
             date(l.day),
             farm[0],
             farm[0],
             farm[1],
             text("COMPRADOR"),
             head * 3150.0,
             text(received ? "RE" : "AP"),
             text("COMPRADOR"),
             date(l.day - 3),
             text("SUPERVISOR"),
             date(l.day - 2),
             1,
             1,
             0,
             l.destino,
             0.0,
             head});
        int64_t receipt = 0;
        if (received) {
            receipt = rec++;
            L.insert(
                QStringLiteral("vorna_pec.recebimento_gado"),
                cols("id_recebimento_gado,id_ordem_compra_gado,conferente,data_emissao,id_propriedade_rural,"
                     "id_entidade_proprietario,pecuarista_principal,data_chegada,placa_caminhao,uf_placa"),
                {V(receipt), V(oc), text("VORNA"), date(std::floor(l.chegada)), farm[1], farm[0], 1,
                 date(l.chegada), text("BRA2E19"), text("SP")});
        }
        const int64_t lot = lote++;
        const int seq = ++sequence[QStringLiteral("%1/%2").arg(l.day).arg(l.linha)];
        L.insert(QStringLiteral("vorna_pec.lote_abate"),
                 cols("id_lote_abate,id_ordem_compra_gado,data,sequencia,numero_lote,situacao_lote,rastreado,"
                      "id_destino_abate,emergencia"),
                 {V(lot), V(oc), date(l.day), seq, QString::number(100 + seq), text("C"), 0, l.destino, 0});
        std::vector<std::pair<int, int>> kinds{{1, l.boi}, {2, l.vaca}, {4, l.touro}};
        int weighed = 0;
        for (const auto& [especie, quantidade] : kinds) {
            if (!quantidade) continue;
            L.insert(QStringLiteral("vorna_pec.item_ordem_compra_gado"),
                     cols("id_item_ordem_compra_gado,id_ordem_compra_gado,id_especie_gado,id_raca,quantidade,"
                          "valor_unitario,valor_total"),
                     {V(item++), V(oc), especie, 1, quantidade, 3150.0, 3150.0 * quantidade});
            if (!received) continue;
            L.insert(
                QStringLiteral("vorna_pec.item_recebimento_gado"),
                cols("id_item_recebimento_gado,id_recebimento_gado,id_especie_gado,id_raca,quantidade,nr_"
                     "lote_pecuarista"),
                {V(itemRec), V(receipt), especie, 1, quantidade, QStringLiteral("LP-%1").arg(oc)});
            L.insert(
                QStringLiteral("vorna_pec.lote_abate_curral"),
                cols("id_lote_abate_curral,id_item_recebimento_gado,id_lote_abate,numero_curral,quantidade,"
                     "observacao,situacao,quantidade_morto,quantidade_rejeitado,quantidade_emergencia,"
                     "rastreado"),
                {V(curral++), V(itemRec), V(lot), QString::number(30 + (oc % 12)), quantidade,
                 l.notaCurral ? text(l.notaCurral) : V(), text("C"), 0, 0, 0, 0});
            ++itemRec;
            for (int a = 0; a < quantidade && weighed < l.abatidos; ++a, ++weighed)
                L.insert(
                    QStringLiteral("vorna_pec.carcaca_pesagem"),
                    cols("id_carcaca_pesagem,id_lote_abate,data_abate,sequencial,numero_lado,peso,id_especie_"
                         "gado,data_pesagem,usuario"),
                    {V(carcaca++), V(lot), date(l.day), weighed + 1, 1, 250.0 + (a % 7) * 9.5, especie,
                     date(l.day + 0.25 + weighed / 1440.0), text("VORNA")});
            if (l.abatidos > 0)
                L.insert(
                    QStringLiteral("vorna_pec.lote_abate_preco"),
                    cols("id_lote_abate_preco,id_lote_abate,id_especie_gado,quantidade,peso,valor_unitario,"
                         "valor_total"),
                    {V(preco++), V(lot), especie, quantidade, quantidade * 498.0, 3150.0,
                     3150.0 * quantidade});
        }
        if (l.monitoramento)
            L.insert(
                QStringLiteral("vorna_pec.ordem_compra_monitoramento"),
                cols("id_ordem_compra_monitoramento,id_ordem_compra_gado,id_propriedade_rural,id_solicitacao,"
                     "id_monitoramento,data_solicitacao,usuario_solicitacao,situacao_solicitacao,situacao_"
                     "monitoramento,mensagem"),
                {V(monit++), V(oc), farm[1], QStringLiteral("SOL-%1").arg(7000 + oc),
                 l.farm == 0 ? V(QStringLiteral("TAC-%1").arg(900 + oc)) : V(), date(today - 1),
                 text("VORNA"), text(l.farm == 0 ? "2" : "1"), text(l.farm == 0 ? "1" : "0"),
                 text(l.farm == 0 ? "Propriedade sem pendências socioambientais."
                                  : "Solicitação em análise.")});
        ++oc;
    }
    return L.rows();
}

} // namespace server
