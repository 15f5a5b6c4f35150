#include "server/DemoReceivingDetail.h"

#include "server/Loader.h"

namespace server {

namespace {

using V = db::Value;

QStringList cols(const char* list) {
    return QString::fromLatin1(list).split(QLatin1Char(','), Qt::SkipEmptyParts);
}

void run(db::Connection& conn, const QString& sql, const db::Params& params = {}) {
    db::Statement s = conn.prepareNative(sql);
    s.bind(params);
    s.execute();
}

} // namespace

void addReceivingDetailDemo(db::Connection& conn, double today) {
    Loader L(conn);
    // The producer invoice of order 2 was taken into the supplies entry notes: deleting it from
    // the detail is refused with the note's number.
    L.insert(QStringLiteral("vorna_mat.nota_entrada"),
             cols("sequencial_nota_entrada,codigo_empresa,nota_entrada,serie,data_entrada"),
             {1, 1, 4587, V(QStringLiteral("U")), V::dateTime(today - 1)});
    L.insert(QStringLiteral("vorna_mat.nota_entrada_documentos"),
             cols("sequencial_nota_entrada,id_nota_fiscal_produtor"), {1, 1});
    // Order 7 is settled with its producer: its detail only shows.
    L.insert(QStringLiteral("vorna_pec.acerto"),
             cols("id_acerto,id_ordem_compra_gado,data_acerto,encerrado,cancelado,valor_total"),
             {1, 7, V::dateTime(today), 1, 0, 132300.0});
    // Order 10's receipt is closed: its detail offers "Reabrir".
    run(conn,
        QStringLiteral("UPDATE \"vorna_pec.recebimento_gado\" SET data_fechamento = :D, usuario_fechamento = "
                       "'SUPERVISOR' WHERE id_ordem_compra_gado = 10"),
        db::Params{{QStringLiteral("D"), V::dateTime(today + 0.45)}});
    // Order 4 receives from another producer's property: new receipts start from it.
    run(conn, QStringLiteral("UPDATE \"vorna_pec.ordem_compra_gado\" SET id_propriedade_rural_receb = 8, "
                             "id_entidade_proprietario_receb = 8 WHERE id_ordem_compra_gado = 4"));
    // Property 7 is blocked by its latest entry.
    L.insert(QStringLiteral("vorna_pec.historico_bloqueio_propriedade"),
             cols("id_historico_bloqueio,id_propriedade_rural,data,tipo,motivo,usuario"),
             {3, 7, V::dateTime(today - 2), V(QStringLiteral("B")),
              V(QStringLiteral("Pendência de GTA com a defesa sanitária")), V(QStringLiteral("SUPERVISOR"))});
    // The trucks of order 2 with what the weigher wrote, for the ticket.
    run(conn,
        QStringLiteral("UPDATE \"vorna_pec.pesagem_gado\" SET observacao = :O WHERE id_pesagem_gado = 1"),
        db::Params{{QStringLiteral("O"),
                    V(QStringLiteral(
                        "Carga conferida na balança de entrada; dois animais com lesão no dorso separados no "
                        "curral 7 para inspeção do SIF. Lacre do caminhão 004512."))}});
    run(conn,
        QStringLiteral("UPDATE \"vorna_pec.pesagem_gado\" SET observacao = :O WHERE id_pesagem_gado = 2"),
        db::Params{{QStringLiteral("O"), V(QStringLiteral("Segunda viagem da mesma carreta."))}});
}

} // namespace server
