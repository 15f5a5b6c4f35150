#include "server/SyntheticPlant.h"

#include "server/DemoPlant.h"
#include "server/Native.h"
#include "server/Schema.h"

#include <QElapsedTimer>
#include <cmath>
#include <random>
#include <sqlite3.h>

namespace server {

namespace {

// A prepared INSERT bound by position with raw values: the generator writes millions of
// rows and the per-row cost is what it measures.
class Insert {
public:
    Insert(db::Connection& conn, const char* sql) : m_stmt(conn.prepareNative(QString::fromLatin1(sql))) {}
    Insert& i(int64_t v) {
        sqlite3_bind_int64(m_stmt.handle(), ++m_n, v);
        return *this;
    }
    Insert& d(double v) {
        sqlite3_bind_double(m_stmt.handle(), ++m_n, v);
        return *this;
    }
    Insert& t(const char* v) {
        sqlite3_bind_text(m_stmt.handle(), ++m_n, v, -1, SQLITE_STATIC);
        return *this;
    }
    Insert& null() {
        sqlite3_bind_null(m_stmt.handle(), ++m_n);
        return *this;
    }
    void run(int64_t& rows) {
        m_stmt.execute();
        sqlite3_reset(m_stmt.handle());
        m_n = 0;
        ++rows;
    }

private:
    db::Statement m_stmt;
    int m_n = 0;
};

int64_t nextKey(db::Connection& conn, const char* table, const char* column) {
    db::Statement s = conn.prepareNative(QStringLiteral("SELECT COALESCE(MAX(%1), 0) + 1 FROM \"%2\"")
                                             .arg(QString::fromLatin1(column), QString::fromLatin1(table)));
    return s.next() ? s.value(0).toInt() : 1;
}

} // namespace

SyntheticReport generateSyntheticPlant(db::Connection& conn, const SyntheticOptions& options) {
    QElapsedTimer timer;
    timer.start();
    // A large page cache keeps the one big transaction from spilling pages to the log file
    // while it runs, and a bulk load of a benchmark file needs no sync per commit; both
    // settings end with this session.
    conn.executeNative(QStringLiteral("PRAGMA cache_size = -262144; PRAGMA synchronous = OFF"));
    db::Transaction tx(conn);
    if (nativeScalar(conn, QStringLiteral("SELECT COUNT(*) FROM \"vorna_fis.empresa\"")).toInt() == 0)
        buildDemoPlant(conn);

    std::mt19937 rng(options.seed);
    const auto between = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const int producers = int(
        nativeScalar(conn, QStringLiteral("SELECT COUNT(*) FROM \"vorna_pec.propriedade_rural\"")).toInt());
    db::Statement props = conn.prepareNative(QStringLiteral(
        "SELECT id_propriedade_rural, id_entidade FROM \"vorna_pec.propriedade_rural\" ORDER BY 1"));
    std::vector<std::pair<int64_t, int64_t>> property;
    while (props.next())
        property.emplace_back(props.value(0).toInt(), props.value(1).toInt());
    if (producers == 0)
        throw db::DatabaseError(QStringLiteral("A planta não tem propriedades rurais para gerar ordens."));

    SyntheticReport report;
    SyntheticProgress progress;
    progress.days = options.days;
    const auto tell = [&](int day, double date) {
        if (!options.progress) return;
        progress.day = day;
        progress.date = date;
        progress.rows = report.rows;
        progress.seconds = timer.nsecsElapsed() / 1e9;
        if (!options.progress(progress)) throw db::Abort();
    };
    int64_t oc = nextKey(conn, "vorna_pec.ordem_compra_gado", "id_ordem_compra_gado");
    int64_t item = nextKey(conn, "vorna_pec.item_ordem_compra_gado", "id_item_ordem_compra_gado");
    int64_t pes = nextKey(conn, "vorna_pec.pesagem_gado", "id_pesagem_gado");
    int64_t rec = nextKey(conn, "vorna_pec.recebimento_gado", "id_recebimento_gado");
    int64_t itemRec = nextKey(conn, "vorna_pec.item_recebimento_gado", "id_item_recebimento_gado");
    int64_t lote = nextKey(conn, "vorna_pec.lote_abate", "id_lote_abate");
    int64_t curral = nextKey(conn, "vorna_pec.lote_abate_curral", "id_lote_abate_curral");
    int64_t lotePes = nextKey(conn, "vorna_pec.lote_abate_pesagem", "id_lote_abate_pesagem");
    int64_t carcaca = nextKey(conn, "vorna_pec.carcaca_pesagem", "id_carcaca_pesagem");

    Insert qOrder(conn, "INSERT INTO \"vorna_pec.ordem_compra_gado\"(id_ordem_compra_gado, codigo_empresa, "
                        "id_linha_producao, "
                        "data_compra, data_abate, id_entidade_proprietario, id_propriedade_rural, usuario, "
                        "valor_total, situacao, "
                        "usuario_fechamento, data_fechamento, pesar_balanca, rastreado, id_destino_abate) "
                        "VALUES (?,1,?,?,?,?,?,'COMPRADOR',?,'RE','COMPRADOR',?,1,0,3)");
    Insert qItem(
        conn,
        "INSERT INTO \"vorna_pec.item_ordem_compra_gado\"(id_item_ordem_compra_gado, id_ordem_compra_gado, "
        "id_especie_gado, id_raca, quantidade, valor_unitario, valor_total) VALUES (?,?,?,1,?,3150,?)");
    Insert qPes(
        conn,
        "INSERT INTO \"vorna_pec.pesagem_gado\"(id_pesagem_gado, id_ordem_compra_gado, data, placa_caminhao, "
        "uf_placa, data_chegada, quantidade_bovino, peso_bruto, data_peso_bruto, tara, data_tara, "
        "peso_liquido, "
        "balanceiro) VALUES (?,?,?,'ABC1D23','SP',?,?,?,?,?,?,?,'VORNA')");
    Insert qRec(
        conn,
        "INSERT INTO \"vorna_pec.recebimento_gado\"(id_recebimento_gado, id_ordem_compra_gado, conferente, "
        "data_emissao, id_propriedade_rural, id_entidade_proprietario, id_pesagem_gado, data_chegada, "
        "placa_caminhao, uf_placa, data_fechamento, usuario_fechamento) "
        "VALUES (?,?,'VORNA',?,?,?,?,?,'ABC1D23','SP',?,'VORNA')");
    Insert qItemRec(
        conn,
        "INSERT INTO \"vorna_pec.item_recebimento_gado\"(id_item_recebimento_gado, id_recebimento_gado, "
        "id_especie_gado, id_raca, quantidade) VALUES (?,?,?,1,?)");
    Insert qLote(
        conn,
        "INSERT INTO \"vorna_pec.lote_abate\"(id_lote_abate, id_ordem_compra_gado, data, sequencia, "
        "numero_lote, "
        "situacao_lote, data_inicio, data_fim, rastreado, id_destino_abate, emergencia, usuario_fechamento, "
        "data_fechamento) VALUES (?,?,?,?,?,'F',?,?,0,3,0,'VORNA',?)");
    Insert qCurral(
        conn, "INSERT INTO \"vorna_pec.lote_abate_curral\"(id_lote_abate_curral, id_item_recebimento_gado, "
              "id_lote_abate, numero_curral, quantidade, situacao, quantidade_morto, quantidade_rejeitado, "
              "quantidade_emergencia, rastreado) VALUES (?,?,?,?,?,'F',0,0,0,0)");
    Insert qLotePes(
        conn,
        "INSERT INTO \"vorna_pec.lote_abate_pesagem\"(id_lote_abate_pesagem, id_item_recebimento_gado, "
        "id_lote_abate_curral, numero_curral, quantidade, peso, tara, manual, tipo_pesagem, data_criacao, "
        "usuario_criacao) VALUES (?,?,?,?,?,?,850,0,'V',?,'VORNA')");
    Insert qCarcaca(
        conn, "INSERT INTO \"vorna_pec.carcaca_pesagem\"(id_carcaca_pesagem, id_lote_abate, data_abate, "
              "sequencial, "
              "numero_lado, peso, id_especie_gado, data_pesagem, usuario) VALUES (?,?,?,?,1,?,?,?,'VORNA')");

    const double firstDay = std::floor(conn.serverNow()) - options.days;
    char lotNumber[24];
    char penNumber[8];
    tell(0, firstDay);
    for (int day = 0; day < options.days; ++day) {
        const double d = firstDay + day;
        int sequence[3] = {0, 0, 0};
        int animalOfDay = 0;
        for (int o = 0; o < options.ordersPerDay; ++o) {
            const int line = 1 + (o & 1);
            const auto& [prop, owner] = property[size_t(between(0, int(property.size()) - 1))];
            const int species[2] = {1, 2};
            const int qty[2] = {between(4, 20), between(0, 12)};
            const int head = qty[0] + qty[1];
            qOrder.i(oc)
                .i(line)
                .d(d - between(2, 10))
                .d(d)
                .i(owner)
                .i(prop)
                .d(head * 3150.0)
                .d(d - 1)
                .run(report.rows);
            const double arrival = d - 1 + 0.25 + between(0, 600) / 1440.0;
            const double gross = 16800.0 + head * between(470, 540);
            qPes.i(pes)
                .i(oc)
                .d(d - 1)
                .d(arrival)
                .i(head)
                .d(gross)
                .d(arrival + 0.01)
                .d(16800.0)
                .d(arrival + 0.05)
                .d(gross - 16800.0)
                .run(report.rows);
            qRec.i(rec).i(oc).d(d - 1).i(prop).i(owner).i(pes).d(arrival).d(d).run(report.rows);
            const double start = d + 0.25 + sequence[line] * 0.01;
            qLote.i(lote).i(oc).d(d).i(++sequence[line]);
            std::snprintf(lotNumber, sizeof lotNumber, "%d", sequence[line]);
            qLote.t(lotNumber).d(start).d(start + head / 1440.0).d(d + 0.9).run(report.rows);
            for (int k = 0; k < 2; ++k) {
                if (!qty[k]) continue;
                qItem.i(item++).i(oc).i(species[k]).i(qty[k]).d(qty[k] * 3150.0).run(report.rows);
                qItemRec.i(itemRec).i(rec).i(species[k]).i(qty[k]).run(report.rows);
                std::snprintf(penNumber, sizeof penNumber, "%d", 1 + (o % 40));
                qCurral.i(curral).i(itemRec).i(lote).t(penNumber).i(qty[k]).run(report.rows);
                qLotePes.i(lotePes++)
                    .i(itemRec)
                    .i(curral)
                    .t(penNumber)
                    .i(qty[k])
                    .d(qty[k] * 495.0 + 850)
                    .d(arrival + 0.1)
                    .run(report.rows);
                for (int a = 0; a < qty[k]; ++a)
                    qCarcaca.i(carcaca++)
                        .i(lote)
                        .d(d)
                        .i(++animalOfDay)
                        .d(between(2400, 3300) / 10.0)
                        .i(species[k])
                        .d(start + a / 1440.0)
                        .run(report.rows);
                ++curral;
                ++itemRec;
            }
            ++oc;
            ++pes;
            ++rec;
            ++lote;
        }
        tell(day + 1, d);
    }
    syncSequences(conn);
    tx.commit();
    report.seconds = timer.nsecsElapsed() / 1e9;
    return report;
}

} // namespace server
