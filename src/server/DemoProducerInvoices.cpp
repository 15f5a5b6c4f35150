#include "server/DemoProducerInvoices.h"

#include "db/Value.h"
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

V scalar(db::Connection& conn, const QString& sql) {
    db::Statement s = conn.prepareNative(sql);
    return s.next() ? s.value(0) : V();
}

QString digits(const QString& text) {
    QString d;
    for (QChar c : text)
        if (c.isDigit()) d += c;
    return d;
}

} // namespace

int nfeKeyCheckDigit(const QString& first43) {
    int sum = 0, weight = 2;
    for (int i = int(first43.size()) - 1; i >= 0; --i) {
        sum += first43[i].digitValue() * weight;
        weight = weight == 9 ? 2 : weight + 1;
    }
    const int r = sum % 11;
    return r < 2 ? 0 : 11 - r;
}

void addProducerInvoiceDemo(db::Connection& conn, double today) {
    Loader L(conn);
    // A tax situation of the taxed kind (type 1).
    L.insert(QStringLiteral("vorna_fis.situacao_tributaria"),
             cols("codigo_situacao_tributaria,descricao,codigo_tipo_tributacao"),
             {0, V(QStringLiteral("Tributada integralmente")), 1});
    // ICMS groups by the region of the property's state (3 Southeast, 4 South, 5 Centre-West).
    struct Item {
        int grupo;
        const char* regiao;
        int natureza;
        int situacao;
        double aliquota;
    };
    for (const Item& i :
         {Item{1, "3", 1101, 41, 0.0}, Item{1, "4", 2101, 0, 12.0}, Item{1, "5", 2101, 0, 12.0},
          Item{2, "5", 1101, 41, 0.0}, Item{2, "3", 2101, 90, 0.0}, Item{2, "4", 2101, 0, 12.0}})
        L.insert(QStringLiteral("vorna_ven.item_grupo_icms"),
                 cols("sequencial_grupo_icms,destino,codigo_natureza_operacao,codigo_situacao_tributaria,"
                      "aliquota_icms"),
                 {i.grupo, V(QString::fromLatin1(i.regiao)), i.natureza, i.situacao, i.aliquota});
    run(conn, QStringLiteral(
                  "UPDATE \"vorna_pec.parametros\" SET sequencial_grupo_icms = 2 WHERE codigo_empresa = 2"));
    // Each invoice's operation nature follows its property's state against its company's.
    run(conn,
        QStringLiteral(
            "UPDATE \"vorna_pec.nota_fiscal_produtor\" SET codigo_natureza_operacao = CASE WHEN "
            "(SELECT e.uf FROM \"vorna_fis.empresa\" e WHERE e.codigo_empresa = "
            "\"vorna_pec.nota_fiscal_produtor\".codigo_empresa) = "
            "(SELECT c.uf FROM \"vorna_pec.propriedade_rural\" p JOIN \"vorna_fin.cep\" z ON z.cep = p.cep "
            "JOIN \"vorna_fin.cidade\" c ON c.id_cidade = z.codigo_cidade WHERE p.id_propriedade_rural = "
            "\"vorna_pec.nota_fiscal_produtor\".id_propriedade_rural) THEN 1101 ELSE 2101 END"));

    // Order 3 (a Mato Grosso property of a company producer): its electronic invoice, issued
    // yesterday, with the key its producer's document gives.
    const V entidade = scalar(
        conn, QStringLiteral("SELECT id_entidade_proprietario FROM \"vorna_pec.ordem_compra_gado\" WHERE "
                             "id_ordem_compra_gado = 3"));
    if (entidade.isNull()) return;
    const QString documento =
        digits(scalar(conn,
                      QStringLiteral("SELECT cpf_cnpj FROM \"vorna_pec.pecuarista\" WHERE id_entidade = %1")
                          .arg(entidade.toInt()))
                   .toString())
            .rightJustified(14, QLatin1Char('0'));
    const V sefaz = scalar(
        conn, QStringLiteral(
                  "SELECT s.codigo_orgao_sefaz FROM \"vorna_pec.propriedade_rural\" p JOIN \"vorna_fin.cep\" "
                  "z ON z.cep = p.cep JOIN \"vorna_fin.cidade\" c ON c.id_cidade = z.codigo_cidade JOIN "
                  "\"vorna_mat.estado\" s ON s.uf = c.uf WHERE p.id_propriedade_rural = 3"));
    const V recebimento =
        scalar(conn, QStringLiteral("SELECT MIN(id_recebimento_gado) FROM "
                                    "\"vorna_pec.recebimento_gado\" WHERE id_ordem_compra_gado = 3"));
    const double emissao = today - 1;
    const QDate dia = db::fromDayNumber(emissao).date();
    const qint64 numero = 45871;
    // State, year and month, issuer, model 55, series 001, number, issue type 1, the code.
    const QString inicio = QStringLiteral("%1").arg(sefaz.toInt(), 2, 10, QLatin1Char('0')) +
                           dia.toString(QStringLiteral("yyMM")) + documento + QStringLiteral("55001") +
                           QStringLiteral("%1").arg(numero, 9, 10, QLatin1Char('0')) +
                           QStringLiteral("100045871");
    const QString chave = inicio + QString::number(nfeKeyCheckDigit(inicio));
    const int64_t id =
        scalar(conn, QStringLiteral("SELECT COALESCE(MAX(id_nota_fiscal_produtor), 0) + 1 FROM "
                                    "\"vorna_pec.nota_fiscal_produtor\""))
            .toInt();
    // Two species at 12 %: 30 VACA for 94,500.55 and 12 NOVILHA for 37,800.00.
    L.insert(
        QStringLiteral("vorna_pec.nota_fiscal_produtor"),
        cols("id_nota_fiscal_produtor,id_ordem_compra_gado,id_recebimento_gado,codigo_empresa,id_entidade,id_"
             "propriedade_rural,codigo_natureza_operacao,numero_nota_fiscal_produtor,serie,especie,modelo_"
             "documento_fiscal,data_emissao,data_entrada,base_calculo_icms,aliquota_icms,valor_icms,valor_"
             "total,valor_icms_frete_rec_origem,chave_acesso"),
        {V(id), 3, recebimento, 1, entidade, 3, 2101, V(numero), V(QStringLiteral("1")),
         V(QStringLiteral("NFe")), 5, V::dateTime(emissao), V::dateTime(today), 132300.55, 12.0, 15876.06,
         132300.55, 0.0, V(chave)});
    const int64_t item =
        scalar(conn, QStringLiteral("SELECT COALESCE(MAX(id_item_nota_fiscal_produtor), 0) FROM "
                                    "\"vorna_pec.item_nota_fiscal_produtor\""))
            .toInt();
    L.insert(
        QStringLiteral("vorna_pec.item_nota_fiscal_produtor"),
        cols("id_item_nota_fiscal_produtor,id_nota_fiscal_produtor,id_especie_gado,quantidade,valor,"
             "observacao,"
             "base_calculo_icms,aliquota_icms,valor_icms"),
        {V(item + 1), V(id), 2, 30, 94500.55, V(QStringLiteral("Vacas gordas")), 94500.55, 12.0, 11340.06});
    L.insert(QStringLiteral("vorna_pec.item_nota_fiscal_produtor"),
             cols("id_item_nota_fiscal_produtor,id_nota_fiscal_produtor,id_especie_gado,quantidade,valor,"
                  "observacao,"
                  "base_calculo_icms,aliquota_icms,valor_icms"),
             {V(item + 2), V(id), 3, 12, 37800.0, V(), 37800.0, 12.0, 4536.0});
    const int64_t atestado =
        scalar(conn, QStringLiteral("SELECT COALESCE(MAX(id_atestado_sanitario), 0) + 1 FROM "
                                    "\"vorna_pec.atestado_sanitario\""))
            .toInt();
    L.insert(QStringLiteral("vorna_pec.atestado_sanitario"),
             cols("id_atestado_sanitario,id_nota_fiscal_produtor,numero_atestado,atestado_sanitario"),
             {V(atestado), V(id), V(QStringLiteral("AS-MT-20931")), 1});
}

} // namespace server
