#include "server/ProducerInvoicePackages.h"

#include "db/Errors.h"

#include <cmath>

namespace server {

namespace {

qint64 cents(const db::Value& v) {
    return v.isNull() ? 0 : qint64(std::llround(v.toDouble() * 100.0));
}

} // namespace

void registerProducerInvoicePackages(db::Connection& conn) {
    // INSERIR_ITENS_NOTA_AUTOMATICO(receipt, invoice): one item per species of the animals
    // received, with the head received and their value at the order's unit price of the
    // species (exact to the cent). The receipt is the one given; 0 or null takes the invoice's
    // own receipt, and an invoice without one takes every receipt of its order from the
    // invoice's property. An invoice that already has items is left as it is, so that a
    // second call never doubles them.
    conn.registerProcedure(
        QStringLiteral("vorna_pec.pkg_nota_fiscal_produtor.inserir_itens_nota_automatico"),
        [](db::Connection& c, db::CallArgs& a) {
            const db::Value nota = a.at(1);
            if (nota.isNull())
                throw db::DatabaseError(
                    QStringLiteral("Nota fiscal de produtor não informada para gerar os itens."));
            const db::Params chaveNota{{QStringLiteral("NOTA"), db::Value(nota.toInt())}};
            const db::QueryResult cabecalho = c.query(
                QStringLiteral("SELECT ID_ORDEM_COMPRA_GADO, ID_RECEBIMENTO_GADO, ID_PROPRIEDADE_RURAL\n"
                               "  FROM VORNA_PEC.NOTA_FISCAL_PRODUTOR\n"
                               " WHERE ID_NOTA_FISCAL_PRODUTOR = :NOTA"),
                chaveNota);
            if (cabecalho.empty())
                throw db::DatabaseError(
                    QStringLiteral("Nota fiscal de produtor %1 não encontrada.").arg(nota.toInt()));
            const qint64 itens =
                c.scalar(QStringLiteral("SELECT COUNT(*) FROM VORNA_PEC.ITEM_NOTA_FISCAL_PRODUTOR\n"
                                        " WHERE ID_NOTA_FISCAL_PRODUTOR = :NOTA"),
                         chaveNota)
                    .toInt();
            if (itens > 0) return;

            const db::Value ordem = cabecalho.value(0, QStringLiteral("ID_ORDEM_COMPRA_GADO"));
            db::Value recebimento = a.at(0);
            if (recebimento.isNull() || recebimento.toInt() == 0)
                recebimento = cabecalho.value(0, QStringLiteral("ID_RECEBIMENTO_GADO"));
            db::Params p{
                {QStringLiteral("ORDEM"), ordem},
                {QStringLiteral("PROPRIEDADE"), cabecalho.value(0, QStringLiteral("ID_PROPRIEDADE_RURAL"))},
                {QStringLiteral("RECEBIMENTO"),
                 recebimento.isNull() ? db::Value(qint64(0)) : db::Value(recebimento.toInt())}};
            const db::QueryResult especies = c.query(
                QStringLiteral(
                    "SELECT I.ID_ESPECIE_GADO, SUM(I.QUANTIDADE) QUANTIDADE\n"
                    "  FROM VORNA_PEC.ITEM_RECEBIMENTO_GADO I\n"
                    "  JOIN VORNA_PEC.RECEBIMENTO_GADO R ON R.ID_RECEBIMENTO_GADO = I.ID_RECEBIMENTO_GADO\n"
                    " WHERE R.ID_ORDEM_COMPRA_GADO = :ORDEM\n"
                    "   AND (R.ID_RECEBIMENTO_GADO = :RECEBIMENTO\n"
                    "        OR (:RECEBIMENTO = 0 AND R.ID_PROPRIEDADE_RURAL = :PROPRIEDADE))\n"
                    " GROUP BY I.ID_ESPECIE_GADO\n"
                    " ORDER BY I.ID_ESPECIE_GADO"),
                p);
            if (especies.empty())
                throw db::DatabaseError(
                    QStringLiteral(
                        "Não há animais recebidos para gerar os itens da nota fiscal de produtor %1.")
                        .arg(nota.toInt()));
            for (size_t i = 0; i < especies.rows.size(); ++i) {
                const db::Value especie = especies.value(i, QStringLiteral("ID_ESPECIE_GADO"));
                const qint64 quantidade = especies.value(i, QStringLiteral("QUANTIDADE")).toInt();
                const db::Value preco = c.scalar(
                    QStringLiteral("SELECT MIN(VALOR_UNITARIO) FROM VORNA_PEC.ITEM_ORDEM_COMPRA_GADO\n"
                                   " WHERE ID_ORDEM_COMPRA_GADO = :ORDEM AND ID_ESPECIE_GADO = :ESPECIE"),
                    db::Params{{QStringLiteral("ORDEM"), ordem}, {QStringLiteral("ESPECIE"), especie}});
                const qint64 total = cents(preco) * quantidade;
                const db::Value id = c.scalar(
                    QStringLiteral("SELECT VORNA_PEC.SQ_ITEM_NOTA_FISCAL_PRODUTOR.NEXTVAL FROM DUAL"));
                c.execute(QStringLiteral(
                              "INSERT INTO VORNA_PEC.ITEM_NOTA_FISCAL_PRODUTOR\n"
                              "  (ID_ITEM_NOTA_FISCAL_PRODUTOR, ID_NOTA_FISCAL_PRODUTOR, ID_ESPECIE_GADO, "
                              "QUANTIDADE, VALOR,\n"
                              "   BASE_CALCULO_ICMS, ALIQUOTA_ICMS, VALOR_ICMS)\n"
                              "VALUES (:ID, :NOTA, :ESPECIE, :QUANTIDADE, :VALOR, 0, 0, 0)"),
                          db::Params{{QStringLiteral("ID"), id},
                                     {QStringLiteral("NOTA"), db::Value(nota.toInt())},
                                     {QStringLiteral("ESPECIE"), especie},
                                     {QStringLiteral("QUANTIDADE"), db::Value(quantidade)},
                                     {QStringLiteral("VALOR"), db::Value(double(total) / 100.0)}});
            }
        });
}

} // namespace server
