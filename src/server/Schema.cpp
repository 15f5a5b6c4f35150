#include "server/Schema.h"

#include "server/ReceiptWeighingPackages.h"
#include "server/ServerState.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>

namespace server {

namespace {

struct SequenceDef {
    const char* name;  // as the module writes it, lower case
    const char* table; // physical table whose greatest key the sequence starts after
    const char* keyColumn;
};

// Every sequence a window draws keys from, plus one per table that the demo and the
// generator fill, so that the keys they take never collide with the windows' keys.
constexpr SequenceDef kSequences[] = {
    {"vorna_pec.sq_ordem_compra_gado", "vorna_pec.ordem_compra_gado", "id_ordem_compra_gado"},
    {"vorna_pec.sq_item_ordem_compra_gado", "vorna_pec.item_ordem_compra_gado", "id_item_ordem_compra_gado"},
    {"vorna_pec.sq_pesagem_gado", "vorna_pec.pesagem_gado", "id_pesagem_gado"},
    {"vorna_pec.sq_recebimento_gado", "vorna_pec.recebimento_gado", "id_recebimento_gado"},
    {"vorna_pec.sq_item_recebimento_gado", "vorna_pec.item_recebimento_gado", "id_item_recebimento_gado"},
    {"vorna_pec.sq_recebimento_gado_assinatura", "vorna_pec.recebimento_gado_assinatura",
     "id_recebimento_gado_assinatura"},
    {"vorna_pec.sq_lote_abate", "vorna_pec.lote_abate", "id_lote_abate"},
    {"vorna_pec.sq_lote_abate_curral", "vorna_pec.lote_abate_curral", "id_lote_abate_curral"},
    {"vorna_pec.sq_lote_abate_pesagem", "vorna_pec.lote_abate_pesagem", "id_lote_abate_pesagem"},
    {"vorna_pec.sq_lote_abate_preco", "vorna_pec.lote_abate_preco", "id_lote_abate_preco"},
    {"vorna_pec.sq_carcaca_pesagem", "vorna_pec.carcaca_pesagem", "id_carcaca_pesagem"},
    {"vorna_pec.sq_nota_fiscal_produtor", "vorna_pec.nota_fiscal_produtor", "id_nota_fiscal_produtor"},
    {"vorna_pec.sq_item_nota_fiscal_produtor", "vorna_pec.item_nota_fiscal_produtor",
     "id_item_nota_fiscal_produtor"},
    {"vorna_pec.sq_atestado_sanitario", "vorna_pec.atestado_sanitario", "id_atestado_sanitario"},
    {"vorna_pec.sq_ordem_compra_monitoramento", "vorna_pec.ordem_compra_monitoramento",
     "id_ordem_compra_monitoramento"},
    {"vorna_pec.sq_gta", "vorna_pec.gta", "id_gta"},
    {"vorna_pec.sq_dia", "vorna_pec.dia", "id_dia"},
    {"vorna_pec.sq_acerto", "vorna_pec.acerto", "id_acerto"},
    {"vorna_pec.sq_pesagem", "vorna_pec.pesagem", "id_pesagem"},
    {"vorna_pec.sq_pecuarista", "vorna_pec.pecuarista", "id_pecuarista"},
    {"vorna_pec.sq_propriedade_rural", "vorna_pec.propriedade_rural", "id_propriedade_rural"},
    {"vorna_pec.sq_historico_bloqueio", "vorna_pec.historico_bloqueio_propriedade", "id_historico_bloqueio"},
    {"vorna_ven.sq_entidade", "vorna_ven.entidade", "id_entidade"},
    {"vorna_fis.sq_inconsistencia", "vorna_fis.inconsistencia_contabilizacao", "id_inconsistencia"},
    {"vorna_pcp.sq_quorvaneapi_contingencia", "vorna_pcp.quorvaneapi_contingencia",
     "id_quorvaneapi_contingencia"},
    {"vorna_pcp.sq_parametro_balanca", "vorna_pcp.parametro_balanca", "id_parametro_balanca"},
    {"vorna_pcp.sq_parametro_balanca_item", "vorna_pcp.parametro_balanca_item", "id_parametro_balanca_item"},
    {"vorna_fin.sq_previsao_escala_abate", "vorna_fin.previsao_escala_abate", "id_previsao_escala_abate"},
    {"vorna_fin.sq_previsao_escala_empresa", "vorna_fin.previsao_escala_empresa",
     "id_previsao_escala_empresa"},
    {"inac.sq_historico_exportacao_escala", "inac.historico_exportacao_escala", "id_historico"},
};

constexpr SequenceDef kSequencesV2[] = {
    {"vorna.sq_usuario", "vorna.usuario", "user_id"},
};

constexpr SequenceDef kSequencesV6[] = {
    {"vorna_pec.sq_grupo_especie_gado", "vorna_pec.grupo_especie_gado", "id_grupo_especie_gado"},
};

constexpr SequenceDef kSequencesV8[] = {
    {"vorna_pcp.sq_balanca_retorno_zero_lib", "vorna_pcp.balanca_retorno_zero_lib",
     "id_balanca_retorno_zero_lib"},
};

constexpr SequenceDef kIntegrationSequences[] = {
    {"vorna_mat.sq_integracao_log", "vorna_mat.integracao_log", "id_integracao_log"},
    {"vorna_mat.sq_integracao_api", "vorna_mat.integracao_api", "id_integracao_api"},
    {"vorna_mat.sq_integracao_recurso", "vorna_mat.integracao_recurso", "id_integracao_recurso"},
};

void ensureVersionTable(db::Connection& conn) {
    conn.executeNative(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS \"vorna.schema_version\"(id INTEGER PRIMARY KEY CHECK (id = 1), "
        "versao INTEGER NOT NULL, atualizado DATE)"));
}

void setVersion(db::Connection& conn, int version) {
    db::Statement s = conn.prepareNative(QStringLiteral(
        "INSERT INTO \"vorna.schema_version\"(id, versao, atualizado) VALUES (1, :V, :D) "
        "ON CONFLICT(id) DO UPDATE SET versao = excluded.versao, atualizado = excluded.atualizado"));
    s.bind(db::Params{{QStringLiteral("V"), version},
                      {QStringLiteral("D"), db::Value::dateTime(conn.serverNow())}});
    s.execute();
}

template <size_t N> void createSequences(db::Connection& conn, const SequenceDef (&defs)[N]) {
    for (const SequenceDef& d : defs) {
        // An upgraded file may already hold rows: start after the greatest key.
        const QString sql = QStringLiteral("SELECT COALESCE(MAX(%1), 0) FROM \"%2\"")
                                .arg(QString::fromLatin1(d.keyColumn), QString::fromLatin1(d.table));
        db::Statement s = conn.prepareNative(sql);
        const int64_t max = s.next() ? s.value(0).toInt() : 0;
        conn.createSequence(QString::fromLatin1(d.name), max + 1);
    }
}

// Columns added to existing tables by version 3: the scale columns a station row holds for
// its items to fall back on, the rounding of weights per item, and what the maker's
// integration service reads of receipts, lots and carcass weighings.
struct ColumnDef {
    const char* table;
    const char* definition;
};
constexpr ColumnDef kColumnsV3[] = {
    {"vorna_pcp.parametro_balanca", "balanca VARCHAR2(30)"},
    {"vorna_pcp.parametro_balanca", "armazena_buffer NUMBER(10)"},
    {"vorna_pcp.parametro_balanca", "bits_dados NUMBER(10)"},
    {"vorna_pcp.parametro_balanca", "bits_parada NUMBER(5,1)"},
    {"vorna_pcp.parametro_balanca", "bits_segundos NUMBER(10)"},
    {"vorna_pcp.parametro_balanca", "caracter_estab VARCHAR2(5)"},
    {"vorna_pcp.parametro_balanca", "caracter_zerada VARCHAR2(5)"},
    {"vorna_pcp.parametro_balanca", "casas_decimais_arredonda_peso NUMBER(10)"},
    {"vorna_pcp.parametro_balanca", "controle_fluxo VARCHAR2(10)"},
    {"vorna_pcp.parametro_balanca", "fim_string NUMBER(10)"},
    {"vorna_pcp.parametro_balanca", "inicio_string NUMBER(10)"},
    {"vorna_pcp.parametro_balanca", "intervalo_peso NUMBER(10)"},
    {"vorna_pcp.parametro_balanca", "mascara_string_peso VARCHAR2(30)"},
    {"vorna_pcp.parametro_balanca", "numero_decimais NUMBER(10)"},
    {"vorna_pcp.parametro_balanca", "paridade VARCHAR2(10)"},
    {"vorna_pcp.parametro_balanca", "porta VARCHAR2(60)"},
    {"vorna_pcp.parametro_balanca", "posicoes_estab NUMBER(10)"},
    {"vorna_pcp.parametro_balanca", "posicoes_peso NUMBER(10)"},
    {"vorna_pcp.parametro_balanca", "quantidade_verificacao_peso NUMBER(10)"},
    {"vorna_pcp.parametro_balanca", "sleep NUMBER(10)"},
    {"vorna_pcp.parametro_balanca", "tamanho_string NUMBER(10)"},
    {"vorna_pcp.parametro_balanca", "utiliza_estabilizacao_balanca NUMBER(10)"},
    {"vorna_pcp.parametro_balanca", "variacao_verificacao_peso NUMBER(10)"},
    {"vorna_pcp.parametro_balanca", "utiliza_estabilizacao_balancao NUMBER(10)"},
    {"vorna_pcp.parametro_balanca_item", "casas_decimais_arredonda_peso NUMBER(10)"},
    {"vorna_pec.recebimento_gado", "valor_frete NUMBER(15,2)"},
    {"vorna_pec.recebimento_gado", "km_negociado_terra NUMBER(10,1)"},
    {"vorna_pec.recebimento_gado", "cabecas_negociada NUMBER(10)"},
    {"vorna_pec.lote_abate", "integral NUMBER(1)"},
    {"vorna_pec.lote_abate", "habilitado_ue NUMBER(1)"},
    {"vorna_pec.lote_abate", "qtde_graxa_boi NUMBER(10)"},
    {"vorna_pec.lote_abate", "qtde_graxa_vaca NUMBER(10)"},
    {"vorna_pec.lote_abate", "data_encerramento DATE"},
    {"vorna_pec.lote_abate", "usuario_encerramento VARCHAR2(30)"},
    {"vorna_pec.carcaca_pesagem", "id_classificacao_pesagem NUMBER(10)"},
    {"vorna_pec.carcaca_pesagem", "carcaca1 NUMBER(10)"},
    {"vorna_pec.carcaca_pesagem", "carcaca2 NUMBER(10)"},
    {"vorna_pec.carcaca_pesagem", "peso1 NUMBER(15,2)"},
    {"vorna_pec.carcaca_pesagem", "peso2 NUMBER(15,2)"},
    {"vorna_pec.carcaca_pesagem", "id_qualidade_carcaca NUMBER(10)"},
    {"vorna_pec.carcaca_pesagem", "id_tipificacao_gado NUMBER(10)"},
    {"vorna_pec.carcaca_pesagem", "id_tipificacao_carcaca NUMBER(10)"},
    {"vorna_pec.carcaca_pesagem", "id_endereco_almoxarifado NUMBER(10)"},
    {"vorna_pec.carcaca_pesagem", "origem VARCHAR2(1)"},
    {"vorna_pec.carcaca_pesagem", "modificado NUMBER(1)"},
    {"vorna_pec.carcaca_pesagem", "tara NUMBER(15,2)"},
    {"vorna_pec.carcaca_pesagem", "id_ocorrencia_abate NUMBER(10)"},
    {"vorna_pec.carcaca_pesagem", "nome_terminal VARCHAR2(60)"},
};

// Columns added by version 6, each named by a statement of the receipt, item, weighing,
// invoice and slaughter schedule windows or of their reports.
constexpr ColumnDef kColumnsV6[] = {
    // The producer's properties offered in the receipt and invoice searches show the phone.
    {"vorna_pec.propriedade_rural", "telefone VARCHAR2(20)"},
    // The order's truck weighings carry the property the truck came from.
    {"vorna_pec.pesagem_gado",
     "id_propriedade_rural NUMBER(10) REFERENCES \"vorna_pec.propriedade_rural\"(id_propriedade_rural)"},
    // The tax check joins the postal code's city by CODIGO (kept equal to the key, see the
    // step's text).
    {"vorna_fin.cidade", "codigo NUMBER(10)"},
    // The order in which an invoice's sanitary certificates are listed.
    {"vorna_pec.atestado_sanitario", "atestado_sanitario NUMBER(10)"},
    // The forecast schedules print the price per arroba of the ordered animals.
    {"vorna_pec.item_ordem_compra_gado", "valor_arroba NUMBER(15,2)"},
    // The receipt schedules: print only whole lots ('C'), and the heading of the inspection
    // notice instead of the company name. Existing companies keep printing every lot.
    {"vorna_pec.parametros", "imprime_somente_lote_integral NUMBER(1) DEFAULT 0"},
    {"vorna_pec.parametros", "identificacao_empresa_escala VARCHAR2(150)"},
    // The inspection notice counts head per species group.
    {"vorna_pec.especie_gado",
     "id_grupo_especie_gado NUMBER(10) REFERENCES \"vorna_pec.grupo_especie_gado\"(id_grupo_especie_gado)"},
};

// Version 7: the return-to-zero rule of the weighing stations. Off for the stations there
// are; the limit is the largest weight, in the scale's unit, that still counts as an empty scale.
constexpr ColumnDef kColumnsV8[] = {
    {"vorna_pcp.parametro_balanca", "exige_retorno_zero NUMBER(1) DEFAULT 0"},
    {"vorna_pcp.parametro_balanca", "limite_retorno_zero NUMBER(15,2) DEFAULT 20"},
};

// The station's state (waiting for a zero since its last capture) and every capture a user
// released without it.
constexpr const char* kPlantTablesV8 = R"SQL(
CREATE TABLE "vorna_pcp.balanca_retorno_zero" (
  estacao VARCHAR2(60) PRIMARY KEY,
  aguarda_zero NUMBER(1) DEFAULT 0 NOT NULL,
  peso_captura NUMBER(15,2),
  data_captura DATE,
  usuario_captura VARCHAR2(30),
  data_zero DATE
);
CREATE TABLE "vorna_pcp.balanca_retorno_zero_lib" (
  id_balanca_retorno_zero_lib NUMBER(10) PRIMARY KEY,
  estacao VARCHAR2(60) NOT NULL,
  codigo_empresa NUMBER(10),
  usuario VARCHAR2(30) NOT NULL,
  data DATE NOT NULL,
  peso NUMBER(15,2),
  peso_captura_anterior NUMBER(15,2),
  data_captura_anterior DATE,
  janela VARCHAR2(60)
);
CREATE INDEX "vorna_pcp.balanca_retorno_zero_lib_estacao" ON "vorna_pcp.balanca_retorno_zero_lib"(estacao, data);
)SQL";

template <size_t N> void addColumns(db::Connection& conn, const ColumnDef (&defs)[N]) {
    for (const ColumnDef& d : defs) {
        const QString table = QString::fromLatin1(d.table);
        const QString definition = QString::fromLatin1(d.definition);
        db::Statement info =
            conn.prepareNative(QStringLiteral("SELECT 1 FROM pragma_table_info('%1') WHERE name = '%2'")
                                   .arg(table, definition.section(QLatin1Char(' '), 0, 0)));
        if (!info.next())
            conn.executeNative(QStringLiteral("ALTER TABLE \"%1\" ADD COLUMN %2").arg(table, definition));
    }
}

// Gives a column another declared type by rebuilding its table (SQLite cannot alter a
// column): same columns, defaults, NOT NULL, key and indexes; the rows are copied, each value
// taking the new type's affinity.
void retypeColumn(db::Connection& conn, const QString& table, const QString& column, const QString& type) {
    struct Col {
        QString name, type, defaultValue;
        bool notNull = false;
        int pk = 0;
    };
    std::vector<Col> cols;
    db::Statement info = conn.prepareNative(
        QStringLiteral(
            "SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info('%1') ORDER BY cid")
            .arg(table));
    while (info.next())
        cols.push_back({info.value(0).toString(), info.value(1).toString(), info.value(3).toString(),
                        info.value(2).toInt() != 0, int(info.value(4).toInt())});
    if (cols.empty()) throw db::DatabaseError(QStringLiteral("Tabela %1 não existe.").arg(table));
    QStringList indexes;
    db::Statement idx = conn.prepareNative(
        QStringLiteral(
            "SELECT sql FROM sqlite_master WHERE type = 'index' AND tbl_name = '%1' AND sql IS NOT NULL")
            .arg(table));
    while (idx.next())
        indexes << idx.value(0).toString();

    QStringList defs, names, keys;
    std::vector<std::pair<int, QString>> pk;
    for (const Col& c : cols) {
        QString def = c.name + u' ' + (c.name.compare(column, Qt::CaseInsensitive) == 0 ? type : c.type);
        if (c.notNull) def += QStringLiteral(" NOT NULL");
        if (!c.defaultValue.isEmpty()) def += QStringLiteral(" DEFAULT ") + c.defaultValue;
        defs << def;
        names << c.name;
        if (c.pk) pk.emplace_back(c.pk, c.name);
    }
    std::sort(pk.begin(), pk.end());
    for (const auto& k : pk)
        keys << k.second;
    if (!keys.isEmpty()) defs << QStringLiteral("PRIMARY KEY (%1)").arg(keys.join(QStringLiteral(", ")));
    const QString rebuilt = table + QStringLiteral("__novo");
    conn.executeNative(
        QStringLiteral("CREATE TABLE \"%1\" (%2);").arg(rebuilt, defs.join(QStringLiteral(", "))) +
        QStringLiteral("INSERT INTO \"%1\" (%2) SELECT %2 FROM \"%3\";")
            .arg(rebuilt, names.join(QStringLiteral(", ")), table) +
        QStringLiteral("DROP TABLE \"%1\";").arg(table) +
        QStringLiteral("ALTER TABLE \"%1\" RENAME TO \"%2\";").arg(rebuilt, table));
    for (const QString& sql : std::as_const(indexes))
        conn.executeNative(sql);
}

// The SQLite affinity a declared type gives its column.
QString affinityOf(const QString& declared) {
    const QString t = declared.toUpper();
    if (t.contains(u"INT")) return QStringLiteral("INTEGER");
    if (t.contains(u"CHAR") || t.contains(u"CLOB") || t.contains(u"TEXT")) return QStringLiteral("TEXT");
    if (t.isEmpty() || t.contains(u"BLOB")) return QStringLiteral("BLOB");
    if (t.contains(u"REAL") || t.contains(u"FLOA") || t.contains(u"DOUB")) return QStringLiteral("REAL");
    return QStringLiteral("NUMERIC");
}

// Gives a column another declared type with the same affinity ("VARCHAR2(1)" to
// "VARCHAR2(10)") by changing the table's definition in place. Only the declared text
// changes, never a stored value, so the table is not rebuilt: its foreign keys, the keys of
// other tables that point at it, its checks and triggers all stay, and rows of other tables
// referring to it do not stop the change (a rebuild would have to drop the table under them).
void widenColumn(db::Connection& conn, const QString& table, const QString& column, const QString& type) {
    db::Statement def = conn.prepareNative(
        QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = :T"));
    def.bind(db::Params{{QStringLiteral("T"), table}});
    if (!def.next()) throw db::DatabaseError(QStringLiteral("Tabela %1 não existe.").arg(table));
    const QString sql = def.value(0).toString();
    def.reset(); // no cursor stays open on the schema while it changes
    // The column's definition: after "(" or ",", its name (maybe quoted), then its type.
    const QRegularExpression re(
        QStringLiteral("([(,]\\s*\"?%1\"?\\s+)([A-Za-z_][A-Za-z0-9_ ]*?(?:\\([^)]*\\))?)(?=[\\s,)])")
            .arg(QRegularExpression::escape(column)),
        QRegularExpression::CaseInsensitiveOption);
    QRegularExpressionMatchIterator it = re.globalMatch(sql);
    if (!it.hasNext())
        throw db::DatabaseError(QStringLiteral("Coluna %1 não existe em %2.").arg(column, table));
    const QRegularExpressionMatch m = it.next();
    if (it.hasNext()) throw db::DatabaseError(QStringLiteral("Coluna %1 ambígua em %2.").arg(column, table));
    const QString current = m.captured(2);
    if (current.compare(type, Qt::CaseInsensitive) == 0) return;
    if (affinityOf(current) != affinityOf(type))
        throw db::DatabaseError(
            QStringLiteral("A coluna %1.%2 não pode passar de %3 a %4 sem refazer a tabela.")
                .arg(table, column, current, type));
    QString changed = sql;
    changed.replace(m.capturedStart(2), m.capturedLength(2), type);
    db::Statement version = conn.prepareNative(QStringLiteral("PRAGMA schema_version"));
    const int64_t schemaVersion = version.next() ? version.value(0).toInt() : 0;
    version.reset();
    conn.executeNative(QStringLiteral("PRAGMA writable_schema = ON"));
    try {
        db::Statement upd = conn.prepareNative(
            QStringLiteral("UPDATE sqlite_master SET sql = :S WHERE type = 'table' AND name = :T"));
        upd.bind(db::Params{{QStringLiteral("S"), changed}, {QStringLiteral("T"), table}});
        upd.execute();
        // Every connection reads the definitions again when the schema cookie moves.
        conn.executeNative(QStringLiteral("PRAGMA schema_version = %1").arg(schemaVersion + 1));
    } catch (...) {
        conn.executeNative(QStringLiteral("PRAGMA writable_schema = OFF"));
        throw;
    }
    conn.executeNative(QStringLiteral("PRAGMA writable_schema = OFF"));
    db::Statement check = conn.prepareNative(
        QStringLiteral("SELECT type FROM pragma_table_info(:T) WHERE name = :C COLLATE NOCASE"));
    check.bind(db::Params{{QStringLiteral("T"), table}, {QStringLiteral("C"), column}});
    if (!check.next() || check.value(0).toString().compare(type, Qt::CaseInsensitive) != 0)
        throw db::DatabaseError(
            QStringLiteral("Não foi possível mudar o tipo da coluna %1.%2.").arg(table, column));
}

// Version 7: the schedule a company exports to the INAC schema, one row per lot of the day
// (the export replaces the day's rows; its history says when and by whom).
const char* const kInacTablesV9 = R"SQL(
CREATE TABLE "inac.escala_abate" (
  data_abate DATE NOT NULL,
  codigo_empresa NUMBER(10) NOT NULL,
  id_lote_abate NUMBER(10) NOT NULL,
  id_linha_producao NUMBER(10),
  sequencia NUMBER(10),
  numero_lote VARCHAR2(30),
  id_ordem_compra_gado NUMBER(10),
  id_entidade_proprietario NUMBER(10),
  id_propriedade_rural NUMBER(10),
  quantidade NUMBER(10),
  id_destino_abate NUMBER(10),
  data_exportacao DATE,
  usuario VARCHAR2(30),
  PRIMARY KEY (data_abate, codigo_empresa, id_lote_abate)
);
)SQL";

void applyStep(db::Connection& conn, int version) {
    switch (version) {
    case 1:
        conn.executeNative(QString::fromUtf8(detail::kPlantTablesV1));
        createSequences(conn, kSequences);
        break;
    case 2:
        conn.executeNative(QString::fromUtf8(detail::kPlantTablesV2));
        createSequences(conn, kSequencesV2);
        break;
    case 3:
        addColumns(conn, kColumnsV3);
        break;
    case 4:
        // The billing method is a name ('METODO_C'), which the windows compare as text.
        retypeColumn(conn, QStringLiteral("vorna.config_vorna"), QStringLiteral("calculo_faturamento"),
                     QStringLiteral("VARCHAR2(20)"));
        break;
    case 5:
        // Nothing to change in the file: values are checked against their column's type as
        // they are written (the engine reads the types from the table).
        break;
    case 6:
        addColumns(conn, kColumnsV6);
        conn.executeNative(QString::fromUtf8(detail::kPlantTablesV6));
        // The payment form of a Paraguayan invoice is a word ('CONTADO', 'CREDITO').
        widenColumn(conn, QStringLiteral("vorna_pec.nota_fiscal_produtor"), QStringLiteral("forma_pagamento"),
                    QStringLiteral("VARCHAR2(10)"));
        createSequences(conn, kSequencesV6);
        break;
    case 7:
        // Storing a documentation check looks for receipts that refer to the order's older
        // checks (and deleting one has its foreign key checked): without this index each is a
        // scan of every receipt of the plant.
        conn.executeNative(
            QStringLiteral("CREATE INDEX IF NOT EXISTS \"vorna_pec.recebimento_gado_assinatura_ref\" "
                           "ON \"vorna_pec.recebimento_gado\"(id_recebimento_gado_assinatura);"));
        break;
    case 8:
        addColumns(conn, kColumnsV8);
        conn.executeNative(QString::fromUtf8(kPlantTablesV8));
        createSequences(conn, kSequencesV8);
        break;
    case 9:
        conn.executeNative(QString::fromUtf8(kInacTablesV9));
        break;
    case 10:
        // The pen lots follow the receipt weighings (ReceiptWeighingPackages.cpp).
        conn.executeNative(QString::fromUtf8(detail::kReceiptWeighingTriggersV10));
        break;
    default:
        throw db::DatabaseError(QStringLiteral("Versão de esquema desconhecida: %1").arg(version));
    }
}

int upgradeTo(db::Connection& conn, int target, bool integration) {
    db::Transaction tx(conn);
    ensureVersionTable(conn);
    const int from = schemaVersion(conn);
    const int newest = integration ? kIntegrationSchemaVersion : kSchemaVersion;
    if (from > newest)
        throw db::DatabaseError(
            QStringLiteral("O banco de dados %1 foi criado por uma versão mais nova do programa (esquema %2; "
                           "este programa conhece até o %3).")
                .arg(conn.path())
                .arg(from)
                .arg(newest));
    for (int v = from + 1; v <= target; ++v) {
        if (integration) {
            conn.executeNative(QString::fromUtf8(detail::kIntegrationTablesV1));
            createSequences(conn, kIntegrationSequences);
        } else {
            applyStep(conn, v);
        }
    }
    if (target > from) setVersion(conn, target);
    tx.commit();
    return from;
}

} // namespace

int schemaVersion(db::Connection& conn) {
    db::Statement t = conn.prepareNative(
        QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'vorna.schema_version'"));
    if (!t.next()) return 0;
    db::Statement s =
        conn.prepareNative(QStringLiteral("SELECT versao FROM \"vorna.schema_version\" WHERE id = 1"));
    return s.next() ? int(s.value(0).toInt()) : 0;
}

int createOrUpgrade(db::Connection& conn) {
    return upgradeTo(conn, kSchemaVersion, false);
}

void createSchemaVersion(db::Connection& conn, int version) {
    upgradeTo(conn, version, false);
}

int createOrUpgradeIntegration(db::Connection& integrationConn) {
    return upgradeTo(integrationConn, kIntegrationSchemaVersion, true);
}

namespace {

// Moves the sequences kept by each of `keepers` past the greatest key of their tables in
// `conn`'s file (never backwards).
template <size_t N>
void syncSome(db::Connection& conn, std::initializer_list<db::Connection*> keepers,
              const SequenceDef (&defs)[N]) {
    for (const SequenceDef& d : defs) {
        db::Statement t = conn.prepareNative(QStringLiteral("SELECT 1 FROM sqlite_master WHERE name = :T"));
        t.bind(db::Params{{QStringLiteral("T"), QString::fromLatin1(d.table)}});
        if (!t.next()) continue;
        db::Statement m =
            conn.prepareNative(QStringLiteral("SELECT COALESCE(MAX(%1), 0) FROM \"%2\"")
                                   .arg(QString::fromLatin1(d.keyColumn), QString::fromLatin1(d.table)));
        const db::Value max = m.next() ? m.value(0) : db::Value(0);
        const db::Params params{{QStringLiteral("M"), max},
                                {QStringLiteral("N"), QString::fromLatin1(d.name)}};
        for (db::Connection* c : keepers) {
            if (!c) continue;
            // The session's own table: an attached file may hold one of the same name.
            db::Statement s = c->prepareNative(
                QStringLiteral("UPDATE %1\"vorna.sequences\" SET last_value = MAX(last_value, :M) "
                               "WHERE name = :N AND last_value < :M")
                    .arg(c == &conn ? QStringLiteral("main.") : QString()));
            s.bind(params);
            s.execute();
        }
    }
}

} // namespace

void syncSequences(db::Connection& conn) {
    // Where the server is installed, the values are drawn from the integration file's
    // sequences: they move past the keys too.
    const auto state = detail::stateOf(conn);
    db::Connection* keeper = state && state->writer && state->writer != &conn ? state->writer : nullptr;
    syncSome(conn, {&conn, keeper}, kSequences);
    syncSome(conn, {&conn, keeper}, kSequencesV2);
    syncSome(conn, {&conn, keeper}, kSequencesV6);
    syncSome(conn, {&conn, keeper}, kSequencesV8);
    syncSome(conn, {&conn, keeper}, kIntegrationSequences);
}

void detail::moveSequencesPastKeys(db::Connection& plant, db::Connection& keeper) {
    syncSome(plant, {&keeper}, kSequences);
    syncSome(plant, {&keeper}, kSequencesV2);
    syncSome(plant, {&keeper}, kSequencesV6);
    syncSome(plant, {&keeper}, kSequencesV8);
    syncSome(plant, {&keeper}, kIntegrationSequences);
}

QStringList plantObjects() {
    return {
        QStringLiteral("INAC.ESCALA_ABATE"),
        QStringLiteral("INAC.HISTORICO_EXPORTACAO_ESCALA"),
        QStringLiteral("VORNA.CONFIG_VORNA"),
        QStringLiteral("VORNA.VORNA_SESSION"),
        QStringLiteral("VORNA_FIN.CEP"),
        QStringLiteral("VORNA_FIN.CIDADE"),
        QStringLiteral("VORNA_FIN.PREVISAO_ESCALA_ABATE"),
        QStringLiteral("VORNA_FIN.PREVISAO_ESCALA_EMPRESA"),
        QStringLiteral("VORNA_FIS.CONTROLE_TIMBRADO"),
        QStringLiteral("VORNA_FIS.EMPRESA"),
        QStringLiteral("VORNA_FIS.FILIAL"),
        QStringLiteral("VORNA_FIS.INCONSISTENCIA_CONTABILIZACAO"),
        QStringLiteral("VORNA_FIS.SITUACAO_TRIBUTARIA"),
        QStringLiteral("VORNA_FRO.EQUIPAMENTO"),
        QStringLiteral("VORNA_FRO.TIPO_FROTA"),
        QStringLiteral("VORNA_MAT.ESTADO"),
        QStringLiteral("VORNA_MAT.FORNECEDOR"),
        QStringLiteral("VORNA_MAT.INTEGRACAO_API"),
        QStringLiteral("VORNA_MAT.INTEGRACAO_LOG"),
        QStringLiteral("VORNA_MAT.INTEGRACAO_RECURSO"),
        QStringLiteral("VORNA_MAT.NATUREZA_OPERACAO"),
        QStringLiteral("VORNA_MAT.NOTA_ENTRADA"),
        QStringLiteral("VORNA_MAT.NOTA_ENTRADA_DOCUMENTOS"),
        QStringLiteral("VORNA_MAT.NOTA_ENTRADA_PARAMETROS"),
        QStringLiteral("VORNA_PCP.BALANCA"),
        QStringLiteral("VORNA_PCP.LINHA_PRODUCAO"),
        QStringLiteral("VORNA_PCP.PARAMETRO_BALANCA"),
        QStringLiteral("VORNA_PCP.PARAMETRO_BALANCA_ITEM"),
        QStringLiteral("VORNA_PCP.QUORVANEAPI_CONTINGENCIA"),
        QStringLiteral("VORNA_PEC.ACERTO"),
        QStringLiteral("VORNA_PEC.ACERTO_LOTE"),
        QStringLiteral("VORNA_PEC.ATESTADO_SANITARIO"),
        QStringLiteral("VORNA_PEC.CARCACA_PESAGEM"),
        QStringLiteral("VORNA_PEC.CARCACA_PESAGEM_ECOTRACE"),
        QStringLiteral("VORNA_PEC.CATEGORIA_PESAGEM"),
        QStringLiteral("VORNA_PEC.DESTINO_ABATE"),
        QStringLiteral("VORNA_PEC.DIA"),
        QStringLiteral("VORNA_PEC.ESPECIE_GADO"),
        QStringLiteral("VORNA_PEC.GRUPO_ESPECIE_GADO"),
        QStringLiteral("VORNA_PEC.GTA"),
        QStringLiteral("VORNA_PEC.HISTORICO_BLOQUEIO_PROPRIEDADE"),
        QStringLiteral("VORNA_PEC.ITEM_NOTA_FISCAL_PRODUTOR"),
        QStringLiteral("VORNA_PEC.ITEM_ORDEM_COMPRA_GADO"),
        QStringLiteral("VORNA_PEC.ITEM_RECEBIMENTO_GADO"),
        QStringLiteral("VORNA_PEC.LOTE_ABATE"),
        QStringLiteral("VORNA_PEC.LOTE_ABATE_CURRAL"),
        QStringLiteral("VORNA_PEC.LOTE_ABATE_PESAGEM"),
        QStringLiteral("VORNA_PEC.LOTE_ABATE_PRECO"),
        QStringLiteral("VORNA_PEC.MOTIVO_RECUSA_DOCUMENTACAO"),
        QStringLiteral("VORNA_PEC.NOTA_FISCAL_PRODUTOR"),
        QStringLiteral("VORNA_PEC.ORDEM_COMPRA_GADO"),
        QStringLiteral("VORNA_PEC.ORDEM_COMPRA_MONITORAMENTO"),
        QStringLiteral("VORNA_PEC.PARAMETROS"),
        QStringLiteral("VORNA_PEC.PARAMETRO_ORDEM_COMPRA_GADO"),
        QStringLiteral("VORNA_PEC.PECUARISTA"),
        QStringLiteral("VORNA_PEC.PECUARISTA_ASSINATURA"),
        QStringLiteral("VORNA_PEC.PESAGEM"),
        QStringLiteral("VORNA_PEC.PESAGEM_GADO"),
        QStringLiteral("VORNA_PEC.PROPRIEDADE_RURAL"),
        QStringLiteral("VORNA_PEC.RACA"),
        QStringLiteral("VORNA_PEC.RECEBIMENTO_GADO"),
        QStringLiteral("VORNA_PEC.RECEBIMENTO_GADO_ASSINATURA"),
        QStringLiteral("VORNA_RH.FUNCIONARIO"),
        QStringLiteral("VORNA_VEN.ENTIDADE"),
        QStringLiteral("VORNA_VEN.ITEM_GRUPO_ICMS"),
        QStringLiteral("VORNA_VEN.PRODUTO"),
        QStringLiteral("VORNA_VEN.RELACIONAMENTO_ENTIDADE"),
        QStringLiteral("VORNA_VEN.TIPO_ENTIDADE"),
        QStringLiteral("VORNA_VEN.TRANSPORTADORA"),
        QStringLiteral("VORNA_VEN.V_ENTIDADE"),
        QStringLiteral("ALL_USERS"),
    };
}

QStringList sequenceNames() {
    QStringList r;
    for (const SequenceDef& d : kSequences)
        r << QString::fromLatin1(d.name).toUpper();
    for (const SequenceDef& d : kSequencesV2)
        r << QString::fromLatin1(d.name).toUpper();
    for (const SequenceDef& d : kSequencesV6)
        r << QString::fromLatin1(d.name).toUpper();
    for (const SequenceDef& d : kSequencesV8)
        r << QString::fromLatin1(d.name).toUpper();
    for (const SequenceDef& d : kIntegrationSequences)
        r << QString::fromLatin1(d.name).toUpper();
    return r;
}

QString integrationPathFor(const QString& plantPath) {
    const QFileInfo fi(plantPath);
    const QString suffix = fi.completeSuffix();
    const QString base = fi.path() + QLatin1Char('/') + fi.baseName() + QStringLiteral("-integracao");
    return suffix.isEmpty() ? base : base + QLatin1Char('.') + suffix;
}

} // namespace server
