#include "server/ScalePackages.h"

#include "db/Connection.h"

namespace server {

void registerScalePackages(db::Connection& conn) {
    // The port is stored as the station names it ("COM3"), never as the device it maps to on
    // this computer: another station reads the same row.
    conn.registerProcedure(
        QStringLiteral("vorna_pcp.pkg_parametro_balanca_item.setar_porta_serial_balanca"),
        [](db::Connection& c, db::CallArgs& args) {
            if (args.size() != 2)
                throw db::DatabaseError(QStringLiteral("PLS-00306: número ou tipos de argumentos errados na "
                                                       "chamada para 'SETAR_PORTA_SERIAL_BALANCA'"));
            const db::Value item = args.at(0);
            const QString port = args.at(1).toString().trimmed();
            if (item.isNull() || port.isEmpty()) return;
            db::Statement st =
                c.prepare(QStringLiteral("UPDATE vorna_pcp.parametro_balanca_item SET porta = :porta "
                                         "WHERE id_parametro_balanca_item = :item"));
            st.bind(db::Params{{QStringLiteral("porta"), port}, {QStringLiteral("item"), item}});
            st.execute();
        });
}

} // namespace server
