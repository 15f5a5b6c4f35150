// The server code the slaughter schedule calls: VORNA_PEC.PKG_LOTE_ABATE (display functions of
// the schedule, moving a lot earlier or later, renumbering a day, proposing a lot number), the
// lot prices of PKG_LOTE_ABATE_CURRAL, PKG_ESPECIE_GADO.ESPECIE_GADO, StatusEscalaAbate, the
// producer's lot numbers of PKG_RECEBIMENTO_GADO and the hour conversions of the VORNA schema.
#include "server/SchedulePackages.h"

#include "server/Native.h"

#include <QRegularExpression>
#include <cmath>

namespace server::detail {

namespace {

using Args = std::vector<db::Value>;

db::Params params(std::initializer_list<std::pair<const char*, db::Value>> list) {
    db::Params p;
    for (const auto& [name, value] : list)
        p.set(QString::fromLatin1(name), value);
    return p;
}

// The functions below run once per row of the schedule: their statements stay prepared on
// the connection, and each call hands its statement back reset however it ends.
class Cached {
public:
    Cached(db::Connection& c, const QString& sql, const db::Params& p) : m_s(c.cachedNative(sql)) {
        m_s.bind(p);
    }
    ~Cached() { m_s.reset(); }
    Cached(const Cached&) = delete;
    Cached& operator=(const Cached&) = delete;
    db::Statement* operator->() { return &m_s; }

private:
    db::Statement& m_s;
};

db::Value cachedScalar(db::Connection& c, const QString& sql, const db::Params& p) {
    Cached s(c, sql, p);
    return s->next() ? s->value(0) : db::Value();
}

// The values of the first column of every row joined by `separator`, each once, in the order
// read; Null when there is none.
db::Value joined(db::Connection& c, const QString& sql, const db::Params& p, const QString& separator) {
    Cached s(c, sql, p);
    QStringList parts;
    while (s->next()) {
        const db::Value v = s->value(0);
        if (v.isNull()) continue;
        const QString text = v.toString().trimmed();
        if (!text.isEmpty() && !parts.contains(text)) parts << text;
    }
    if (parts.isEmpty()) return {};
    return db::Value(parts.join(separator));
}

// The pens of a lot through their receipts: the joins several functions share.
const char* const kPensOfLot = "  FROM \"vorna_pec.lote_abate_curral\" lc "
                               "  JOIN \"vorna_pec.item_recebimento_gado\" ir "
                               "    ON ir.id_item_recebimento_gado = lc.id_item_recebimento_gado "
                               "  JOIN \"vorna_pec.recebimento_gado\" r ON r.id_recebimento_gado = "
                               "ir.id_recebimento_gado ";

// A procedure's writes are all or nothing: inside the caller's transaction a failure takes
// back only what the procedure did (as the server does for a failed call); without one the
// procedure runs in a write transaction of its own, so that what it reads (the neighbours of
// a lot, the highest number of a day) cannot change before it writes.
template <typename F> void atomically(db::Connection& c, F&& work) {
    if (!c.inTransaction()) {
        db::Transaction tx(c);
        work();
        tx.commit();
        return;
    }
    c.executeNative(QStringLiteral("SAVEPOINT vorna_pkg_lote_abate"));
    try {
        work();
        c.executeNative(QStringLiteral("RELEASE vorna_pkg_lote_abate"));
    } catch (...) {
        try {
            c.executeNative(QStringLiteral("ROLLBACK TO vorna_pkg_lote_abate; RELEASE vorna_pkg_lote_abate"));
        } catch (...) {
        }
        throw;
    }
}

double dayOf(const db::Value& v) {
    if (v.isNull()) throw db::DatabaseError(QStringLiteral("A data da escala de abate não foi informada."));
    return std::floor(v.toDayNumber());
}

int64_t codeOf(const db::Value& v) {
    return v.isNull() ? 0 : v.toInt();
}

struct ScheduledLot {
    int64_t id = 0;
    db::Value sequencia;
    db::Value numeroLote;
};

// The lots of one day of a company and line (0: all companies or all lines) in the order of
// the schedule: sequence, lot number, then key so that ties keep one order.
std::vector<ScheduledLot> lotsOfDay(db::Connection& c, double day, int64_t empresa, int64_t linha) {
    db::Statement s = c.prepareNative(QStringLiteral(
        "SELECT l.id_lote_abate, l.sequencia, l.numero_lote "
        "  FROM \"vorna_pec.lote_abate\" l "
        "  JOIN \"vorna_pec.ordem_compra_gado\" o ON o.id_ordem_compra_gado = l.id_ordem_compra_gado "
        " WHERE l.data >= :D AND l.data < :D + 1 "
        "   AND (:E = 0 OR o.codigo_empresa = :E) "
        "   AND (:L = 0 OR o.id_linha_producao = :L) "
        " ORDER BY l.sequencia IS NULL, l.sequencia, l.numero_lote IS NULL, l.numero_lote, l.id_lote_abate"));
    s.bind(params({{"D", day}, {"E", empresa}, {"L", linha}}));
    std::vector<ScheduledLot> lots;
    while (s.next())
        lots.push_back({s.value(0).toInt(), s.value(1), s.value(2)});
    return lots;
}

void setSequence(db::Connection& c, int64_t lot, int64_t sequencia) {
    db::Statement s = c.prepareNative(
        QStringLiteral("UPDATE \"vorna_pec.lote_abate\" SET sequencia = :S WHERE id_lote_abate = :ID"));
    s.bind(params({{"S", sequencia}, {"ID", lot}}));
    s.execute();
}

// Writes the day's order as it stands in `lots`. Distinct sequences are kept as a set and
// handed out again in the new order (a move is then a swap of two numbers and gaps stay);
// a day with repeated or missing sequences is numbered 1, 2, 3 ... instead, since swapping
// equal numbers would not move anything.
void storeOrder(db::Connection& c, const std::vector<ScheduledLot>& before,
                const std::vector<ScheduledLot>& after) {
    std::vector<int64_t> numbers;
    bool distinct = true;
    for (const ScheduledLot& l : before) {
        if (l.sequencia.isNull()) {
            distinct = false;
            break;
        }
        const int64_t n = l.sequencia.toInt();
        if (!numbers.empty() && n <= numbers.back()) distinct = false;
        numbers.push_back(n);
    }
    for (size_t i = 0; i < after.size(); ++i) {
        const int64_t wanted = distinct ? numbers[i] : int64_t(i + 1);
        if (after[i].sequencia.isNull() || after[i].sequencia.toInt() != wanted)
            setSequence(c, after[i].id, wanted);
    }
}

// Moves a lot one place earlier (-1) or later (+1) in its day. The first lot cannot go earlier
// nor the last one later: those moves change nothing.
void moveLot(db::Connection& c, const db::CallArgs& a, int direction) {
    if (a.at(0).isNull()) throw db::DatabaseError(QStringLiteral("Nenhum lote de abate selecionado."));
    const int64_t lot = a.at(0).toInt();
    const double day = dayOf(a.at(1));
    atomically(c, [&] {
        const std::vector<ScheduledLot> before = lotsOfDay(c, day, codeOf(a.at(2)), codeOf(a.at(3)));
        const auto it =
            std::find_if(before.begin(), before.end(), [&](const ScheduledLot& l) { return l.id == lot; });
        if (it == before.end())
            throw db::DatabaseError(
                QStringLiteral("O lote de abate %1 não pertence à escala de %2 desta empresa e "
                               "linha de produção.")
                    .arg(lot)
                    .arg(db::fromDayNumber(day).toString(QStringLiteral("dd/MM/yyyy"))));
        const auto index = size_t(it - before.begin());
        const auto other = int64_t(index) + direction;
        if (other < 0 || other >= int64_t(before.size())) return;
        std::vector<ScheduledLot> after = before;
        std::swap(after[index], after[size_t(other)]);
        storeOrder(c, before, after);
    });
}

// "06:00", "6:30", "0600" or a number of hours and minutes written as 6.3 -> minutes.
double minutesOf(const db::Value& v) {
    const QString text = v.toString().trimmed();
    static const QRegularExpression colon(QStringLiteral("^(\\d{1,4}):(\\d{1,2})(?::(\\d{1,2}))?$"));
    static const QRegularExpression plain(QStringLiteral("^(\\d{1,2})(\\d{2})$"));
    QRegularExpressionMatch m = colon.match(text);
    if (!m.hasMatch()) m = plain.match(text);
    if (m.hasMatch()) {
        const int minutes = m.captured(2).toInt();
        if (minutes < 60) return m.captured(1).toInt() * 60.0 + minutes + m.captured(3).toInt() / 60.0;
    }
    throw db::DatabaseError(QStringLiteral("Hora inválida: \"%1\" (use HH:MI).").arg(text));
}

} // namespace

void registerSchedulePackages(db::Connection& conn) {
    const auto fn = [&conn](const char* name, int argc, db::ServerFunction f, bool deterministic = false) {
        conn.registerFunction(QString::fromLatin1(name), argc, std::move(f), deterministic);
    };

    // ---- hour conversions of the VORNA schema
    // TRANSFORMA_HORA_MINUTO('06:30') = 390: a time of day or a length written as hours and
    // minutes, in minutes.
    fn(
        "vorna.transforma_hora_minuto", 1,
        [](db::Connection&, const Args& a) -> db::Value {
            if (a[0].isNull()) return {};
            return db::Value(minutesOf(a[0]));
        },
        true);
    // TRANSFORMA_NUMERO_HORA(2.5) = '02:30': hours as a number to hours and minutes, rounded to
    // the minute; more than a day stays in hours ('27:15').
    fn(
        "vorna.transforma_numero_hora", 1,
        [](db::Connection&, const Args& a) -> db::Value {
            if (a[0].isNull()) return {};
            const auto minutes = int64_t(std::llround(a[0].toDouble() * 60.0));
            const bool negative = minutes < 0;
            const int64_t m = negative ? -minutes : minutes;
            return db::Value(QStringLiteral("%1%2:%3")
                                 .arg(negative ? QStringLiteral("-") : QString())
                                 .arg(m / 60, 2, 10, QLatin1Char('0'))
                                 .arg(m % 60, 2, 10, QLatin1Char('0')));
        },
        true);
    // TRANSFORMA_HORA_SEGUNDOS('02:30') = 9000.
    fn(
        "vorna.transforma_hora_segundos", 1,
        [](db::Connection&, const Args& a) -> db::Value {
            if (a[0].isNull()) return {};
            QString text = a[0].toString().trimmed();
            const bool negative = text.startsWith(u'-');
            if (negative) text.remove(0, 1);
            const double seconds = std::round(minutesOf(db::Value(text)) * 60.0);
            return db::Value(negative ? -seconds : seconds);
        },
        true);

    // ---- display functions of the schedule
    // CURRAIS(lot): the lot's pens, "3/7/12".
    fn("vorna_pec.pkg_lote_abate.currais", 1, [](db::Connection& c, const Args& a) -> db::Value {
        if (a[0].isNull()) return {};
        return joined(c,
                      QStringLiteral("SELECT numero_curral FROM \"vorna_pec.lote_abate_curral\" "
                                     "WHERE id_lote_abate = :L ORDER BY id_lote_abate_curral"),
                      params({{"L", a[0]}}), QStringLiteral("/"));
    });
    // OBSERVACAO_CURRAIS(lot): the notes of the lot's pens, ", " between them.
    fn("vorna_pec.pkg_lote_abate.observacao_currais", 1, [](db::Connection& c, const Args& a) -> db::Value {
        if (a[0].isNull()) return {};
        return joined(c,
                      QStringLiteral("SELECT observacao FROM \"vorna_pec.lote_abate_curral\" "
                                     "WHERE id_lote_abate = :L ORDER BY id_lote_abate_curral"),
                      params({{"L", a[0]}}), QStringLiteral(", "));
    });
    // PROPRIEDADE_RURAL_LOTE(lot): the rural property of the receipts whose animals are in
    // the lot; Null while the lot has no pen.
    fn("vorna_pec.pkg_lote_abate.propriedade_rural_lote", 1,
       [](db::Connection& c, const Args& a) -> db::Value {
           if (a[0].isNull()) return {};
           return joined(c,
                         QStringLiteral("SELECT pr.descricao ") + QLatin1String(kPensOfLot) +
                             QStringLiteral("  JOIN \"vorna_pec.propriedade_rural\" pr "
                                            "    ON pr.id_propriedade_rural = r.id_propriedade_rural "
                                            " WHERE lc.id_lote_abate = :L ORDER BY lc.id_lote_abate_curral"),
                         params({{"L", a[0]}}), QStringLiteral(" / "));
       });
    // PROPRIEDADE_RURAL(order): the property declared at receiving, else the order's own.
    fn("vorna_pec.pkg_lote_abate.propriedade_rural", 1, [](db::Connection& c, const Args& a) -> db::Value {
        if (a[0].isNull()) return {};
        return cachedScalar(
            c,
            QStringLiteral("SELECT pr.descricao FROM \"vorna_pec.ordem_compra_gado\" o "
                           "  JOIN \"vorna_pec.propriedade_rural\" pr ON pr.id_propriedade_rural = "
                           "       COALESCE(o.id_propriedade_rural_receb, o.id_propriedade_rural) "
                           " WHERE o.id_ordem_compra_gado = :O"),
            params({{"O", a[0]}}));
    });
    // NOME_PECUARISTA_LOTE(lot): the owner named on the receipts of the lot's animals.
    fn("vorna_pec.pkg_lote_abate.nome_pecuarista_lote", 1, [](db::Connection& c, const Args& a) -> db::Value {
        if (a[0].isNull()) return {};
        return joined(c,
                      QStringLiteral("SELECT e.nome ") + QLatin1String(kPensOfLot) +
                          QStringLiteral(
                              "  JOIN \"vorna_ven.entidade\" e ON e.id_entidade = r.id_entidade_proprietario "
                              " WHERE lc.id_lote_abate = :L ORDER BY lc.id_lote_abate_curral"),
                      params({{"L", a[0]}}), QStringLiteral(" / "));
    });
    // NOME_PECUARISTA(order): the owner of the order's main receipt; Null before receiving.
    fn("vorna_pec.pkg_lote_abate.nome_pecuarista", 1, [](db::Connection& c, const Args& a) -> db::Value {
        if (a[0].isNull()) return {};
        return cachedScalar(
            c,
            QStringLiteral("SELECT e.nome FROM \"vorna_pec.recebimento_gado\" r "
                           "  JOIN \"vorna_ven.entidade\" e ON e.id_entidade = r.id_entidade_proprietario "
                           " WHERE r.id_ordem_compra_gado = :O "
                           " ORDER BY COALESCE(r.pecuarista_principal, 0) DESC, r.id_recebimento_gado "
                           " LIMIT 1"),
            params({{"O", a[0]}}));
    });
    // PKG_ESPECIE_GADO.ESPECIE_GADO(order, receipt item, lot): the species of the lot's pens,
    // of the receipt item, or of the order's items, "BOI/VACA".
    fn("vorna_pec.pkg_especie_gado.especie_gado", 3, [](db::Connection& c, const Args& a) -> db::Value {
        if (!a[2].isNull()) {
            const db::Value v =
                joined(c,
                       QStringLiteral(
                           "SELECT e.descricao FROM \"vorna_pec.lote_abate_curral\" lc "
                           "  JOIN \"vorna_pec.item_recebimento_gado\" ir "
                           "    ON ir.id_item_recebimento_gado = lc.id_item_recebimento_gado "
                           "  JOIN \"vorna_pec.especie_gado\" e ON e.id_especie_gado = ir.id_especie_gado "
                           " WHERE lc.id_lote_abate = :L ORDER BY e.id_especie_gado"),
                       params({{"L", a[2]}}), QStringLiteral("/"));
            if (!v.isNull()) return v;
        }
        if (!a[1].isNull())
            return joined(c,
                          QStringLiteral(
                              "SELECT e.descricao FROM \"vorna_pec.item_recebimento_gado\" ir "
                              "  JOIN \"vorna_pec.especie_gado\" e ON e.id_especie_gado = ir.id_especie_gado "
                              " WHERE ir.id_item_recebimento_gado = :I"),
                          params({{"I", a[1]}}), QStringLiteral("/"));
        if (a[0].isNull()) return {};
        return joined(
            c,
            QStringLiteral("SELECT e.descricao FROM \"vorna_pec.item_ordem_compra_gado\" io "
                           "  JOIN \"vorna_pec.especie_gado\" e ON e.id_especie_gado = io.id_especie_gado "
                           " WHERE io.id_ordem_compra_gado = :O ORDER BY e.id_especie_gado"),
            params({{"O", a[0]}}), QStringLiteral("/"));
    });
    // StatusEscalaAbate(lot): where the lot stands on its day.
    fn("vorna_pec.statusescalaabate", 1, [](db::Connection& c, const Args& a) -> db::Value {
        if (a[0].isNull()) return {};
        Cached s(
            c,
            QStringLiteral(
                "SELECT (SELECT COALESCE(SUM(quantidade), 0) FROM \"vorna_pec.lote_abate_curral\" WHERE "
                "id_lote_abate = l.id_lote_abate), "
                "       (SELECT COUNT(*) FROM \"vorna_pec.carcaca_pesagem\" "
                "         WHERE id_lote_abate = l.id_lote_abate AND COALESCE(numero_lado, 1) = 1), "
                "       (SELECT COUNT(*) FROM \"vorna_pec.recebimento_gado\" WHERE id_ordem_compra_gado = "
                "l.id_ordem_compra_gado), "
                "       l.data_fim "
                "  FROM \"vorna_pec.lote_abate\" l WHERE l.id_lote_abate = :L"),
            params({{"L", a[0]}}));
        if (!s->next()) return {};
        const int64_t head = s->value(0).toInt(), killed = s->value(1).toInt(),
                      receipts = s->value(2).toInt();
        if ((killed > 0 && killed >= head) || !s->value(3).isNull())
            return db::Value(QStringLiteral("Abatido"));
        if (killed > 0) return db::Value(QStringLiteral("Em Abate"));
        if (head > 0) return db::Value(QStringLiteral("Alocado"));
        if (receipts > 0) return db::Value(QStringLiteral("Recebido - Sem Currais"));
        return db::Value(QStringLiteral("Aguardando Chegada"));
    });
    // PKG_RECEBIMENTO_GADO.CONCAT_LOTE_PECUARISTA(order): the producer's lot numbers written on
    // the order's receipts, ", " between them.
    fn("vorna_pec.pkg_recebimento_gado.concat_lote_pecuarista", 1,
       [](db::Connection& c, const Args& a) -> db::Value {
           if (a[0].isNull()) return {};
           return joined(
               c,
               QStringLiteral("SELECT ir.nr_lote_pecuarista FROM \"vorna_pec.item_recebimento_gado\" ir "
                              "  JOIN \"vorna_pec.recebimento_gado\" r ON r.id_recebimento_gado = "
                              "ir.id_recebimento_gado "
                              " WHERE r.id_ordem_compra_gado = :O ORDER BY ir.id_item_recebimento_gado"),
               params({{"O", a[0]}}), QStringLiteral(", "));
       });

    // NUMERO_LOTE(order, producer, property, pen state, lot number, tracked, lot, date): the
    // number proposed for a lot. A number already given is kept; a lot of the same day with
    // animals of the same producer, property and pen state (and tracking, unless Null) lends
    // its number; otherwise the next number of the day in the order's company. 0: none.
    fn("vorna_pec.pkg_lote_abate.numero_lote", 8, [](db::Connection& c, const Args& a) -> db::Value {
        const QString given = a[4].isNull() ? QString() : a[4].toString().trimmed();
        if (!given.isEmpty() && given != u"0") return a[4];
        if (a[0].isNull() || a[7].isNull()) return db::Value(0);
        const double day = std::floor(a[7].toDayNumber());
        const db::Value same = nativeScalar(
            c,
            QStringLiteral("SELECT l.numero_lote ") + QLatin1String(kPensOfLot) +
                QStringLiteral(
                    "  JOIN \"vorna_pec.lote_abate\" l ON l.id_lote_abate = lc.id_lote_abate "
                    " WHERE l.data >= :D AND l.data < :D + 1 "
                    "   AND l.id_lote_abate <> COALESCE(:ID, -1) "
                    "   AND l.numero_lote IS NOT NULL AND l.numero_lote <> '0' "
                    "   AND r.id_entidade_proprietario IS :P AND r.id_propriedade_rural IS :PR "
                    "   AND lc.situacao IS :S AND (:T IS NULL OR COALESCE(lc.rastreado, 0) = :T) "
                    "   AND l.id_ordem_compra_gado IN (SELECT o2.id_ordem_compra_gado "
                    "         FROM \"vorna_pec.ordem_compra_gado\" o2 "
                    "         JOIN \"vorna_pec.ordem_compra_gado\" o ON o.codigo_empresa = o2.codigo_empresa "
                    "        WHERE o.id_ordem_compra_gado = :O) "
                    " ORDER BY l.sequencia LIMIT 1"),
            params({{"D", day},
                    {"ID", a[6]},
                    {"P", a[1]},
                    {"PR", a[2]},
                    {"S", a[3]},
                    {"T", a[5]},
                    {"O", a[0]}}));
        if (!same.isNull()) return same;
        const db::Value highest = nativeScalar(
            c,
            QStringLiteral("SELECT MAX(CAST(l.numero_lote AS INTEGER)) FROM \"vorna_pec.lote_abate\" l "
                           "  JOIN \"vorna_pec.ordem_compra_gado\" o2 ON o2.id_ordem_compra_gado = "
                           "l.id_ordem_compra_gado "
                           "  JOIN \"vorna_pec.ordem_compra_gado\" o ON o.codigo_empresa = o2.codigo_empresa "
                           " WHERE o.id_ordem_compra_gado = :O AND l.data >= :D AND l.data < :D + 1 "
                           "   AND l.numero_lote GLOB '[0-9]*' AND NOT l.numero_lote GLOB '*[^0-9]*'"),
            params({{"O", a[0]}, {"D", day}}));
        return db::Value(int64_t(highest.isNull() ? 1 : highest.toInt() + 1));
    });

    // ADIANTA_ABATE / RETARDA_ABATE(lot, date, company, line): the lot one place earlier or
    // later in the day of that company and line (0: all).
    conn.registerProcedure(QStringLiteral("vorna_pec.pkg_lote_abate.adianta_abate"),
                           [](db::Connection& c, db::CallArgs& a) { moveLot(c, a, -1); });
    conn.registerProcedure(QStringLiteral("vorna_pec.pkg_lote_abate.retarda_abate"),
                           [](db::Connection& c, db::CallArgs& a) { moveLot(c, a, +1); });

    // REFAZER_SEQ_NUMERO_LOTE(date, company, line): the day's sequences become 1, 2, 3 ... in
    // their present order. Where the company numbers its lots itself (TIPO_LOTE_ABATE other
    // than 'M'), the lot numbers follow: each distinct number, in the order of the day, gets
    // the next one, so lots that shared a number still share one.
    conn.registerProcedure(
        QStringLiteral("vorna_pec.pkg_lote_abate.refazer_seq_numero_lote"),
        [](db::Connection& c, db::CallArgs& a) {
            const double day = dayOf(a.at(0));
            const int64_t empresa = codeOf(a.at(1)), linha = codeOf(a.at(2));
            atomically(c, [&] {
                const std::vector<ScheduledLot> lots = lotsOfDay(c, day, empresa, linha);
                const bool numbersFollow =
                    nativeScalar(
                        c,
                        QStringLiteral("SELECT COALESCE(tipo_lote_abate, 'A') FROM \"vorna_pec.parametros\" "
                                       "WHERE codigo_empresa = :E"),
                        params({{"E", empresa}}))
                            .toString() != u"M" &&
                    empresa != 0;
                QHash<QString, int64_t> renamed;
                db::Statement number = c.prepareNative(QStringLiteral(
                    "UPDATE \"vorna_pec.lote_abate\" SET numero_lote = :N WHERE id_lote_abate = :ID"));
                for (size_t i = 0; i < lots.size(); ++i) {
                    if (lots[i].sequencia.isNull() || lots[i].sequencia.toInt() != int64_t(i + 1))
                        setSequence(c, lots[i].id, int64_t(i + 1));
                    if (!numbersFollow) continue;
                    const QString old = lots[i].numeroLote.isNull() ? QStringLiteral("#%1").arg(lots[i].id)
                                                                    : lots[i].numeroLote.toString();
                    const int64_t n = renamed.contains(old) ? renamed.value(old) : renamed.size() + 1;
                    renamed.insert(old, n);
                    if (lots[i].numeroLote.toString() != QString::number(n)) {
                        number.reset();
                        number.bind(params({{"N", QString::number(n)}, {"ID", lots[i].id}}));
                        number.execute();
                    }
                }
            });
        });

    // PKG_LOTE_ABATE_CURRAL.ATUALIZA_LOTE_ABATE_PRECO(lot, dead weight, line): the lot's price
    // rows computed again from its pens, one per species: head, live weight of the pens'
    // weighings, the order's unit price per head of that species and the total.
    conn.registerProcedure(
        QStringLiteral("vorna_pec.pkg_lote_abate_curral.atualiza_lote_abate_preco"),
        [](db::Connection& c, db::CallArgs& a) {
            if (a.at(0).isNull()) throw db::DatabaseError(QStringLiteral("Nenhum lote de abate informado."));
            const db::Value lot = a.at(0);
            atomically(c, [&] {
                db::Statement del = c.prepareNative(
                    QStringLiteral("DELETE FROM \"vorna_pec.lote_abate_preco\" WHERE id_lote_abate = :L"));
                del.bind(params({{"L", lot}}));
                del.execute();
                const db::QueryResult rows = nativeQuery(
                    c,
                    QStringLiteral(
                        "SELECT ir.id_especie_gado, SUM(lc.quantidade), "
                        // A weighing's PESO is already net of its tare.
                        "       SUM((SELECT COALESCE(SUM(p.peso), 0) "
                        "              FROM \"vorna_pec.lote_abate_pesagem\" p "
                        "             WHERE p.id_lote_abate_curral = lc.id_lote_abate_curral)), "
                        "       (SELECT AVG(io.valor_unitario) FROM \"vorna_pec.item_ordem_compra_gado\" io "
                        "         WHERE io.id_ordem_compra_gado = r.id_ordem_compra_gado "
                        "           AND io.id_especie_gado = ir.id_especie_gado) ") +
                        QLatin1String(kPensOfLot) +
                        QStringLiteral(" WHERE lc.id_lote_abate = :L "
                                       " GROUP BY ir.id_especie_gado, r.id_ordem_compra_gado ORDER BY 1"),
                    params({{"L", lot}}));
                db::Statement ins = c.prepareNative(QStringLiteral(
                    "INSERT INTO \"vorna_pec.lote_abate_preco\"(id_lote_abate_preco, id_lote_abate, "
                    "id_especie_gado, "
                    "quantidade, peso, valor_unitario, valor_total) VALUES (:ID, :L, :E, :Q, :P, :U, :T)"));
                for (const auto& row : rows.rows) {
                    const int64_t head = row[1].toInt();
                    const double unit = row[3].isNull() ? 0.0 : row[3].toDouble();
                    ins.reset();
                    ins.bind(params({{"ID", c.nextValue(QStringLiteral("vorna_pec.sq_lote_abate_preco"))},
                                     {"L", lot},
                                     {"E", row[0]},
                                     {"Q", head},
                                     {"P", row[2]},
                                     {"U", unit},
                                     {"T", std::round(head * unit * 100.0) / 100.0}}));
                    ins.execute();
                }
            });
        });
}

} // namespace server::detail
