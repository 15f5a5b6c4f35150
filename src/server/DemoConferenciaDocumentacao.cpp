#include "server/DemoConferenciaDocumentacao.h"

#include "server/Native.h"

namespace server {

namespace {

QString xmlEscaped(const QString& text) {
    return text.toHtmlEscaped();
}

// A card as the office scans it: the producer's name, document and a signature stroke.
QByteArray cardPicture(const QString& nome, const QString& documento, int seed) {
    const QString svg =
        QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"640\" height=\"360\" viewBox=\"0 0 640 "
            "360\">\n"
            "  <rect x=\"4\" y=\"4\" width=\"632\" height=\"352\" rx=\"12\" fill=\"#fdfbf2\" "
            "stroke=\"#5a5a5a\" "
            "stroke-width=\"2\"/>\n"
            "  <text x=\"32\" y=\"56\" font-family=\"sans-serif\" font-size=\"26\" "
            "font-weight=\"bold\">Cartão "
            "de Assinatura</text>\n"
            "  <text x=\"32\" y=\"100\" font-family=\"sans-serif\" font-size=\"20\">%1</text>\n"
            "  <text x=\"32\" y=\"130\" font-family=\"sans-serif\" font-size=\"16\">CPF/CNPJ: %2</text>\n"
            "  <path d=\"M60 260 C 110 %3, 150 300, 200 250 S 290 %4, 330 260 S 420 230, 470 268\" "
            "fill=\"none\" stroke=\"#1b2f7a\" stroke-width=\"3\"/>\n"
            "  <line x1=\"40\" y1=\"300\" x2=\"600\" y2=\"300\" stroke=\"#5a5a5a\"/>\n"
            "  <text x=\"40\" y=\"324\" font-family=\"sans-serif\" font-size=\"14\">Assinatura do "
            "responsável</text>\n"
            "</svg>\n")
            .arg(xmlEscaped(nome), xmlEscaped(documento))
            .arg(200 + seed * 7 % 40)
            .arg(210 + seed * 13 % 50);
    return svg.toUtf8();
}

} // namespace

void addDemoSignatureCards(db::Connection& conn) {
    // The producers of tomorrow's orders 1 to 4 of line 1 (order 4's destination requires the check).
    const db::QueryResult producers = nativeQuery(
        conn, QStringLiteral("SELECT DISTINCT p.id_pecuarista, e.nome, p.cpf_cnpj, o.id_ordem_compra_gado "
                             "FROM \"vorna_pec.ordem_compra_gado\" o "
                             "JOIN \"vorna_pec.pecuarista\" p ON p.id_entidade = o.id_entidade_proprietario "
                             "JOIN \"vorna_ven.entidade\" e ON e.id_entidade = p.id_entidade "
                             "WHERE o.id_ordem_compra_gado IN (1, 2, 3, 4) ORDER BY o.id_ordem_compra_gado"));
    db::Statement insert = conn.prepareNative(QStringLiteral(
        "INSERT INTO \"vorna_pec.pecuarista_assinatura\"(id_pecuarista_assinatura, id_pecuarista, "
        "cartao_assinatura_nome, cartao_assinatura_arquivo, data_vigencia) VALUES (:ID, :P, :NOME, :ARQ, "
        "NULL)"));
    const int64_t first =
        nativeScalar(conn, QStringLiteral("SELECT COALESCE(MAX(id_pecuarista_assinatura), 0) FROM "
                                          "\"vorna_pec.pecuarista_assinatura\""))
            .toInt();
    int64_t id = first;
    for (size_t i = 0; i < producers.rows.size(); ++i) {
        const auto& row = producers.rows[i];
        const int64_t pecuarista = row[0].toInt();
        insert.bind(db::Params{
            {QStringLiteral("ID"), db::Value(++id)},
            {QStringLiteral("P"), db::Value(pecuarista)},
            {QStringLiteral("NOME"), QStringLiteral("cartao-assinatura-%1-vigente.svg").arg(pecuarista)},
            {QStringLiteral("ARQ"),
             db::Value::blob(cardPicture(row[1].toString(), row[2].toString(), int(pecuarista)))}});
        insert.execute();
        insert.reset();
    }
}

} // namespace server
