// The server side of the receiving detail: the travel time of a truck from loading to arrival,
// and the closing and reopening of the receipts of a purchase order.
#include "server/ReceivingPackages.h"

#include <cmath>
#include <cstdlib>

namespace server {

namespace {

using Args = std::vector<db::Value>;

bool anyNull(const Args& a) {
    for (const db::Value& v : a)
        if (v.isNull()) return true;
    return false;
}

} // namespace

int64_t secondsBetween(double to, double from) {
    return int64_t(std::llround((to - from) * 86400.0));
}

double hoursAndMinutes(int64_t seconds) {
    const int64_t magnitude = std::llabs(seconds);
    const int64_t hours = magnitude / 3600;
    const int64_t minutes = magnitude % 3600 / 60;
    // Built from two exact integers, so that TRUNC gives the hours and the fraction the
    // minutes without a stray hundredth.
    const double value = double(hours) + double(minutes) / 100.0;
    return seconds < 0 ? -value : value;
}

void registerReceivingPackages(db::Connection& conn) {
    // DIFERENCA_DATA_HORA(later, earlier): the time between two moments in days, to the whole
    // second (what the two dates really are apart, free of the day numbers' binary noise).
    conn.registerFunction(
        QStringLiteral("vorna.diferenca_data_hora"), 2,
        [](db::Connection&, const Args& a) -> db::Value {
            if (anyNull(a)) return {};
            return db::Value(double(secondsBetween(a[0].toDayNumber(), a[1].toDayNumber())) / 86400.0);
        },
        true);

    // HORAS(days): a duration in days written as H.MM, whole hours before the point and the
    // minutes after it (1.5 days is 36.00; 5 h 30 min is 5.30).
    conn.registerFunction(
        QStringLiteral("vorna.horas"), 1,
        [](db::Connection&, const Args& a) -> db::Value {
            if (anyNull(a)) return {};
            return db::Value(hoursAndMinutes(int64_t(std::llround(a[0].toDouble() * 86400.0))));
        },
        true);

    // FECHAR_REABRIR_RECEBIMENTO_OC(order, 'F' | 'R'): closes the order's receipts (closing
    // date and user) and marks the order received, or reopens them and gives the order back
    // the state its company's approval rule lists.
    conn.registerProcedure(
        QStringLiteral("vorna_pec.pkg_recebimento_gado.fechar_reabrir_recebimento_oc"),
        [](db::Connection& c, db::CallArgs& a) {
            const db::Value order = a.at(0);
            const QString operacao = a.at(1).toString().trimmed().toUpper();
            if (order.isNull())
                throw db::DatabaseError(QStringLiteral("Ordem de compra não informada para o fechamento do "
                                                       "recebimento."));
            const db::Params key{{QStringLiteral("ID"), db::Value(order.toInt())}};
            const db::QueryResult found = c.query(
                QStringLiteral("SELECT O.SITUACAO, R.APROVACAO_ORDEM_COMPRA\n"
                               "  FROM VORNA_PEC.ORDEM_COMPRA_GADO O\n"
                               "  LEFT JOIN VORNA_PEC.PARAMETROS R ON R.CODIGO_EMPRESA = O.CODIGO_EMPRESA\n"
                               " WHERE O.ID_ORDEM_COMPRA_GADO = :ID"),
                key);
            if (found.empty())
                throw db::DatabaseError(
                    QStringLiteral("Ordem de compra %1 não encontrada.").arg(order.toInt()));
            if (operacao == u"F") {
                c.execute(QStringLiteral("UPDATE VORNA_PEC.RECEBIMENTO_GADO\n"
                                         "   SET DATA_FECHAMENTO = SYSDATE,\n"
                                         "       USUARIO_FECHAMENTO = USER\n"
                                         " WHERE ID_ORDEM_COMPRA_GADO = :ID\n"
                                         "   AND DATA_FECHAMENTO IS NULL"),
                          key);
                const int receipts =
                    int(c.scalar(QStringLiteral("SELECT COUNT(*) FROM VORNA_PEC.RECEBIMENTO_GADO WHERE "
                                                "ID_ORDEM_COMPRA_GADO = :ID"),
                                 key)
                            .toInt());
                if (receipts == 0)
                    throw db::DatabaseError(
                        QStringLiteral("A ordem de compra %1 não tem recebimentos para fechar.")
                            .arg(order.toInt()));
                c.execute(QStringLiteral("UPDATE VORNA_PEC.ORDEM_COMPRA_GADO SET SITUACAO = 'RE' WHERE "
                                         "ID_ORDEM_COMPRA_GADO = :ID"),
                          key);
            } else if (operacao == u"R") {
                c.execute(QStringLiteral("UPDATE VORNA_PEC.RECEBIMENTO_GADO\n"
                                         "   SET DATA_FECHAMENTO = NULL,\n"
                                         "       USUARIO_FECHAMENTO = NULL\n"
                                         " WHERE ID_ORDEM_COMPRA_GADO = :ID"),
                          key);
                if (found.value(0, QStringLiteral("SITUACAO")).toString() == u"RE") {
                    const bool aprova = found.value(0, QStringLiteral("APROVACAO_ORDEM_COMPRA")).toInt() == 1;
                    db::Params p = key;
                    p.set(QStringLiteral("SITUACAO"), aprova ? QStringLiteral("AP") : QStringLiteral("FE"));
                    c.execute(QStringLiteral("UPDATE VORNA_PEC.ORDEM_COMPRA_GADO SET SITUACAO = :SITUACAO "
                                             "WHERE ID_ORDEM_COMPRA_GADO = :ID"),
                              p);
                }
            } else {
                throw db::DatabaseError(
                    QStringLiteral("Operação de recebimento inválida: \"%1\" (use F ou R).").arg(operacao));
            }
        });
}

} // namespace server
