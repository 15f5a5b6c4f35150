// The functions of the cattle packages that the module's statements call for display texts
// and values: rural property distances, purchase order states and an order's slaughter lots.
// Written in the plant's Oracle dialect, as their bodies on the plant's server.
#include "server/ServerState.h"

#include <QHash>

namespace server::detail {

namespace {

using Args = std::vector<db::Value>;

// The name of a purchase order state ("RE" -> "Recebida"); an unknown code as it is.
QString purchaseOrderStateText(const QString& situacao) {
    static const QHash<QString, QString> texts{
        {QStringLiteral("AB"), QStringLiteral("Aberta")},
        {QStringLiteral("FE"), QStringLiteral("Fechada")},
        {QStringLiteral("AP"), QStringLiteral("Aprovada")},
        {QStringLiteral("RE"), QStringLiteral("Recebida")},
        {QStringLiteral("CA"), QStringLiteral("Cancelada")},
        {QStringLiteral("RP"), QStringLiteral("Reprovada")},
    };
    return texts.value(situacao.trimmed().toUpper(), situacao);
}

} // namespace

void registerCattlePackages(db::Connection& conn) {
    // DISTANCIA_PROPRIEDADE_RURAL(property, company, kind): the kilometres of dirt road ('T')
    // or of paved road ('A') from the property to the plant; 0 when not recorded, Null for
    // an unknown property.
    conn.registerFunction(
        QStringLiteral("vorna_pec.pkg_propriedade_rural_distanc.distancia_propriedade_rural"), 3,
        [](db::Connection& c, const Args& a) -> db::Value {
            if (a[0].isNull()) return {};
            const QString kind = a[2].toString().trimmed().toUpper();
            QString column;
            if (kind == u"T")
                column = QStringLiteral("DISTANCIA_TERRA");
            else if (kind == u"A")
                column = QStringLiteral("DISTANCIA_ASFALTO");
            else
                throw db::DatabaseError(
                    QStringLiteral("Tipo de distância inválido: \"%1\" (use T ou A).").arg(kind));
            return c.scalar(QStringLiteral("SELECT NVL(%1, 0) FROM VORNA_PEC.PROPRIEDADE_RURAL "
                                           "WHERE ID_PROPRIEDADE_RURAL = :P")
                                .arg(column),
                            db::Params{{QStringLiteral("P"), a[0]}});
        });

    // PKG_ORDEM_COMPRA_GADO.DESCRICAO_SITUACAO(state): the state's name.
    conn.registerFunction(
        QStringLiteral("vorna_pec.pkg_ordem_compra_gado.descricao_situacao"), 1,
        [](db::Connection&, const Args& a) -> db::Value {
            if (a[0].isNull()) return {};
            return db::Value(purchaseOrderStateText(a[0].toString()));
        },
        true);

    // PKG_ORDEM_COMPRA_GADO.LOTES(order): the schedule sequences of the order's slaughter
    // lots, in order, as "3" or "3/4"; Null when the order has no lot yet.
    conn.registerFunction(
        QStringLiteral("vorna_pec.pkg_ordem_compra_gado.lotes"), 1,
        [](db::Connection& c, const Args& a) -> db::Value {
            if (a[0].isNull()) return {};
            const db::QueryResult lots =
                c.query(QStringLiteral("SELECT TRUNC(SEQUENCIA) SEQUENCIA FROM VORNA_PEC.LOTE_ABATE "
                                       "WHERE ID_ORDEM_COMPRA_GADO = :O AND SEQUENCIA IS NOT NULL "
                                       "ORDER BY DATA, SEQUENCIA"),
                        db::Params{{QStringLiteral("O"), a[0]}});
            if (lots.empty()) return {};
            QStringList sequences;
            for (const auto& row : lots.rows)
                sequences << QString::number(row[0].toInt());
            return db::Value(sequences.join(u'/'));
        });
}

} // namespace server::detail
