/*
 * Supplies the Oracle statements for a cattle receipt, its items and the pens they are allocated
 * to, as lists of text lines; nothing is executed here. The query, insert, update and delete of a
 * grid belong together: the quoted column aliases of the query return as bind names in the writes,
 * so an alias must be renamed in all of them. Lookups mostly come in pairs, a search that lists
 * candidates and a query that resolves one chosen code. Two searches join a number into their text
 * through a shared helper and one joins a date; the other statements are fixed text.
 */
#include "receiving/TF_RecebimentoGadoDetalheRecebimentoSql.h"

namespace receiving::sql::entrada {

namespace {
// Turns a numeric id into plain digits for joining to SQL text. Formatting the double directly
// would keep six significant digits, so 1234567 would come out as 1.23457e+06 and match the wrong
// rows. The cast drops any fraction (12.9 gives 12), and the value must be finite and fit in 64
// bits.
QString number(double value) {
    return QString::number(qint64(value));
}
} // namespace

// Species and receipt are inner joins, so an item needs both to appear. The breed is a left join:
// an item without one is still listed, with CODIGO_RACA and DESCRICAO_RACA null.
QStringList Q_Item() {
    return {
        QStringLiteral("SELECT I.ID_ESPECIE_GADO \"Código Espécie\","),
        QStringLiteral("       E.DESCRICAO \"Espécie\","),
        QStringLiteral("       I.QUANTIDADE \"Quantidade\","),
        QStringLiteral("       I.ID_RECEBIMENTO_GADO,"),
        QStringLiteral("       I.ID_ITEM_RECEBIMENTO_GADO,"),
        QStringLiteral("       I.ID_RACA,"),
        QStringLiteral("       R.CODIGO_RACA,"),
        QStringLiteral("       R.DESCRICAO DESCRICAO_RACA,"),
        QStringLiteral("       RE.ID_ORDEM_COMPRA_GADO"),
        QStringLiteral("  FROM VORNA_PEC.ITEM_RECEBIMENTO_GADO I"),
        QStringLiteral(
            "  JOIN VORNA_PEC.RECEBIMENTO_GADO RE ON RE.ID_RECEBIMENTO_GADO = I.ID_RECEBIMENTO_GADO"),
        QStringLiteral("  JOIN VORNA_PEC.ESPECIE_GADO E ON E.ID_ESPECIE_GADO = I.ID_ESPECIE_GADO"),
        QStringLiteral("  LEFT JOIN VORNA_PEC.RACA R ON R.ID_RACA = I.ID_RACA"),
        QStringLiteral(" WHERE I.ID_RECEBIMENTO_GADO = :ID_RECEBIMENTO_GADO"),
        QStringLiteral(" ORDER BY I.ID_ITEM_RECEBIMENTO_GADO"),
    };
}

// The item key is a bind like the other values, so the statement draws no number itself. Only
// columns of the item table are written; the species and breed descriptions that Q_Item shows come
// from its joins.
QStringList Upd_ItemInsert() {
    return {
        QStringLiteral("INSERT INTO VORNA_PEC.ITEM_RECEBIMENTO_GADO"),
        QStringLiteral(
            "  (ID_ESPECIE_GADO, QUANTIDADE, ID_RECEBIMENTO_GADO, ID_ITEM_RECEBIMENTO_GADO, ID_RACA)"),
        QStringLiteral("VALUES"),
        QStringLiteral(
            "  (:\"Código Espécie\", :\"Quantidade\", :ID_RECEBIMENTO_GADO, :ID_ITEM_RECEBIMENTO_GADO,"),
        QStringLiteral("   :ID_RACA)"),
    };
}

// The row is found by the OLD_ bind, the key as it was read. ID_RECEBIMENTO_GADO is not in the SET
// list, so an edit cannot move an item to another receipt.
QStringList Upd_ItemModify() {
    return {
        QStringLiteral("UPDATE VORNA_PEC.ITEM_RECEBIMENTO_GADO"),
        QStringLiteral("   SET ID_ESPECIE_GADO = :\"Código Espécie\","),
        QStringLiteral("       QUANTIDADE = :\"Quantidade\","),
        QStringLiteral("       ID_RACA = :ID_RACA"),
        QStringLiteral(" WHERE ID_ITEM_RECEBIMENTO_GADO = :OLD_ID_ITEM_RECEBIMENTO_GADO"),
    };
}

// Matches on the key alone. If the row is already gone, Oracle deletes nothing and raises no
// error, so only the affected row count tells the difference.
QStringList Upd_ItemDelete() {
    return {
        QStringLiteral("DELETE FROM VORNA_PEC.ITEM_RECEBIMENTO_GADO"),
        QStringLiteral(" WHERE ID_ITEM_RECEBIMENTO_GADO = :OLD_ID_ITEM_RECEBIMENTO_GADO"),
    };
}

// USER is the Oracle login of the session, so the permissions depend on the connection and need no
// bind. NVL turns an unset permission into 0, but a login without an employee row gives no row at
// all, which the caller must treat separately.
QStringList Q_Funcionario() {
    return {
        QStringLiteral("SELECT NVL(F.PERMITE_RECEPCIONAR_ESPECIE, 0) PERMITE_RECEPCIONAR_ESPECIE,"),
        QStringLiteral("       NVL(F.PERMITE_PESOMANUAL_RECEBIMENTO, 0) PERMITE_PESOMANUAL_RECEBIMENTO"),
        QStringLiteral("  FROM VORNA_RH.FUNCIONARIO F"),
        QStringLiteral(" WHERE F.USERNAME = USER"),
    };
}

// Starts from a weighing but needs a receipt that points to it, since plate and remarks come from
// the receipt: a weighing not yet used by one returns nothing. Each of the two weighing moments is
// split into a date text and an hour and minute text, for separate fields.
QStringList Q_Ticket() {
    return {
        QStringLiteral("SELECT PG.ID_PESAGEM_GADO,"),
        QStringLiteral("       PG.DATA,"),
        QStringLiteral("       RG.PLACA_CAMINHAO PLACA,"),
        QStringLiteral("       PG.PESO_BRUTO,"),
        QStringLiteral("       PG.TARA,"),
        QStringLiteral("       PG.PESO_LIQUIDO,"),
        QStringLiteral("       RG.OBSERVACAO,"),
        QStringLiteral("       TO_CHAR(PG.DATA_PESO_BRUTO, 'DD/MM/YYYY') \"DATA_PESO_BRUTO\","),
        QStringLiteral("       TO_CHAR(PG.DATA_TARA, 'DD/MM/YYYY') \"DATA_TARA\","),
        QStringLiteral("       TO_CHAR(PG.DATA_PESO_BRUTO, 'HH24:MI') \"HORÁRIO PESO BRUTO\","),
        QStringLiteral("       TO_CHAR(PG.DATA_TARA, 'HH24:MI') \"HORÁRIO TARA\""),
        QStringLiteral("  FROM VORNA_PEC.RECEBIMENTO_GADO RG, VORNA_PEC.PESAGEM_GADO PG"),
        QStringLiteral(" WHERE RG.ID_PESAGEM_GADO = PG.ID_PESAGEM_GADO"),
        QStringLiteral("   AND PG.ID_PESAGEM_GADO = :ID_PESAGEM_GADO"),
    };
}

// The inner query adds PESO_VIVO, which is the weight for type 'V' and 0 for other types; the
// outer one repeats the grand totals on each row. Weighings of 400 with type 'V' and 350 with
// another type give PESO_VIVO 400 and 0, and TOTAL_PESO 750 on both. A column added to the inner
// SELECT must also go into GROUP BY, or Oracle rejects the statement. With no weighings there is
// no row, hence no zero total either.
QStringList Q_PesagemCurral() {
    return {
        QStringLiteral("SELECT T.*,"),
        QStringLiteral("       SUM(T.PESO) OVER () TOTAL_PESO,"),
        QStringLiteral("       SUM(T.QUANTIDADE) OVER () TOTAL_QUANTIDADE"),
        QStringLiteral("  FROM (SELECT SUM(DECODE(LAP.TIPO_PESAGEM, 'V', LAP.PESO, 0)) PESO_VIVO,"),
        QStringLiteral("               LAP.ID_LOTE_ABATE_PESAGEM, LAP.ID_LOTE_ABATE_CURRAL,"),
        QStringLiteral(
            "               LAP.ID_ITEM_RECEBIMENTO_GADO, LAP.NUMERO_CURRAL, LAP.QUANTIDADE, LAP.PESO,"),
        QStringLiteral(
            "               LAP.TARA, LAP.MANUAL, LAP.TIPO_PESAGEM, LAP.DATA_CRIACAO, LAP.USUARIO_CRIACAO"),
        QStringLiteral("          FROM VORNA_PEC.LOTE_ABATE_PESAGEM LAP"),
        QStringLiteral("          JOIN VORNA_PEC.ITEM_RECEBIMENTO_GADO IRG"),
        QStringLiteral("            ON IRG.ID_ITEM_RECEBIMENTO_GADO = LAP.ID_ITEM_RECEBIMENTO_GADO"),
        QStringLiteral("         WHERE IRG.ID_RECEBIMENTO_GADO = :ID_RECEBIMENTO_GADO"),
        QStringLiteral("         GROUP BY LAP.ID_LOTE_ABATE_PESAGEM, LAP.ID_LOTE_ABATE_CURRAL,"),
        QStringLiteral(
            "               LAP.ID_ITEM_RECEBIMENTO_GADO, LAP.NUMERO_CURRAL, LAP.QUANTIDADE, LAP.PESO,"),
        QStringLiteral("               LAP.TARA, LAP.MANUAL, LAP.TIPO_PESAGEM, LAP.DATA_CRIACAO,"),
        QStringLiteral("               LAP.USUARIO_CRIACAO) T"),
        QStringLiteral(" ORDER BY T.ID_LOTE_ABATE_PESAGEM DESC"),
    };
}

// An entity can have several relationship rows, and the join would list it once for each; DISTINCT
// folds them into one line.
QStringList PesquisaPecuarista() {
    return {
        QStringLiteral(
            "SELECT DISTINCT E.CODIGO_ENTIDADE \"Entidade\", E.NOME \"Nome\", E.CPF_CNPJ \"CPF/CNPJ\""),
        QStringLiteral("  FROM VORNA_VEN.V_ENTIDADE E"),
        QStringLiteral("  JOIN VORNA_VEN.RELACIONAMENTO_ENTIDADE R ON R.ID_ENTIDADE = E.ID_ENTIDADE"),
        QStringLiteral("  JOIN VORNA_VEN.TIPO_ENTIDADE T ON T.ID_TIPO_ENTIDADE = R.ID_TIPO_ENTIDADE"),
        QStringLiteral(" WHERE T.CODIGO_TIPO_ENTIDADE = 5"),
    };
}

// Keeps the same entity type condition as PesquisaPecuarista, so a typed code resolves only if the
// search could offer it. Change the two together.
QStringList Pecuarista() {
    return {
        QStringLiteral("SELECT E.NOME, E.ID_ENTIDADE"),
        QStringLiteral("  FROM VORNA_VEN.V_ENTIDADE E"),
        QStringLiteral("  JOIN VORNA_VEN.RELACIONAMENTO_ENTIDADE R ON R.ID_ENTIDADE = E.ID_ENTIDADE"),
        QStringLiteral("  JOIN VORNA_VEN.TIPO_ENTIDADE T ON T.ID_TIPO_ENTIDADE = R.ID_TIPO_ENTIDADE"),
        QStringLiteral(" WHERE T.CODIGO_TIPO_ENTIDADE = 5"),
        QStringLiteral("   AND E.CODIGO_ENTIDADE = :CODIGO_ENTIDADE"),
    };
}

// The left join only brings the telephone: a property stays listed when the view has no row for
// its owner. Oracle treats null as empty text in a concatenation, so a missing street number still
// leaves the street visible.
QStringList PesquisaPropriedade(double idEntidade) {
    return {
        QStringLiteral("SELECT P.ID_PROPRIEDADE_RURAL \"Propriedade Rural\", P.INSCRICAO_PRODUTOR "
                       "\"Inscrição Produtor\","),
        QStringLiteral("       P.CEP \"Cep\", P.CNPJ_PROPRIEDADE \"CNPJ\","),
        QStringLiteral("       P.ENDERECO || ' ' || P.NUMERO \"Endereço\", E.TELEFONE \"Telefone\""),
        QStringLiteral("  FROM VORNA_PEC.PROPRIEDADE_RURAL P"),
        QStringLiteral("  LEFT JOIN VORNA_VEN.V_ENTIDADE E ON E.ID_ENTIDADE = P.ID_ENTIDADE"),
        QStringLiteral(" WHERE P.ID_ENTIDADE = ") + number(idEntidade),
    };
}

// Lists the weighings of one order only, the same tie that PesagemGado checks again when a code is
// entered.
QStringList PesquisaPesagemGado(double idOrdemCompra) {
    return {
        QStringLiteral(
            "SELECT ID_PESAGEM_GADO \"Código\", PLACA_CAMINHAO \"Placa\", DATA \"Data\", MOTORISTA "
            "\"Motorista\""),
        QStringLiteral("  FROM VORNA_PEC.PESAGEM_GADO"),
        QStringLiteral(" WHERE ID_ORDEM_COMPRA_GADO = ") + number(idOrdemCompra),
    };
}

// Both the weighing and the order must match, so the code of a weighing that belongs to another
// order finds nothing. Arrival is passed before departure to the difference function, as in
// TempoViagem; swapping them in one place would make the two disagree.
QStringList PesagemGado() {
    return {
        QStringLiteral("SELECT KM_RODADO, DATA_EMBARQUE, DATA_CHEGADA, MOTORISTA, PLACA_CAMINHAO, UF_PLACA,"),
        QStringLiteral(
            "       LPAD(TRUNC(VORNA.HORAS(VORNA.DIFERENCA_DATA_HORA(DATA_CHEGADA, DATA_EMBARQUE))), 2, "
            "'0') HORAS,"),
        QStringLiteral(
            "       LPAD(ROUND(MOD(VORNA.HORAS(VORNA.DIFERENCA_DATA_HORA(DATA_CHEGADA, DATA_EMBARQUE)), "
            "1), 2) * 100, 2, '0') MINUTOS"),
        QStringLiteral("  FROM VORNA_PEC.PESAGEM_GADO"),
        QStringLiteral(" WHERE ID_PESAGEM_GADO = :ID_PESAGEM_GADO"),
        QStringLiteral("   AND ID_ORDEM_COMPRA_GADO = :ID_ORDEM_COMPRA_GADO"),
    };
}

// The inner join hides carriers whose entity is absent from the view, although no column of the
// view is selected.
QStringList PesquisaTransportadora() {
    return {
        QStringLiteral("SELECT T.SEQUENCIAL_TRANSPORTADORA \"Código\", T.RAZAO_SOCIAL \"Transportadora\""),
        QStringLiteral("  FROM VORNA_VEN.TRANSPORTADORA T"),
        QStringLiteral("  JOIN VORNA_VEN.V_ENTIDADE E ON E.ID_ENTIDADE = T.ID_ENTIDADE"),
    };
}

// Unlike the search, this keeps a carrier whose entity is absent from the view. ENTIDADE is then
// null while ID_ENTIDADE still holds the stored value, so the caller can tell an unknown code (no
// row) from a carrier without a visible entity.
QStringList Transportadora() {
    return {
        QStringLiteral("SELECT T.RAZAO_SOCIAL, T.ID_ENTIDADE, E.ID_ENTIDADE ENTIDADE"),
        QStringLiteral("  FROM VORNA_VEN.TRANSPORTADORA T"),
        QStringLiteral("  LEFT JOIN VORNA_VEN.V_ENTIDADE E ON E.ID_ENTIDADE = T.ID_ENTIDADE"),
        QStringLiteral(" WHERE T.SEQUENCIAL_TRANSPORTADORA = :CODIGO"),
    };
}

QStringList PesquisaFrota() {
    return {
        QStringLiteral("SELECT CODIGO_TIPO \"Código\", DESCRICAO \"Descrição\""),
        QStringLiteral("  FROM VORNA_FRO.TIPO_FROTA"),
        QStringLiteral(" WHERE VISIBILIDADE_COMPRAS = 1"),
    };
}

// Repeats the visibility condition of PesquisaFrota, so a hidden fleet type cannot be entered by
// typing its code.
QStringList Frota() {
    return {
        QStringLiteral("SELECT DESCRICAO"),
        QStringLiteral("  FROM VORNA_FRO.TIPO_FROTA"),
        QStringLiteral(" WHERE CODIGO_TIPO = :CODIGO"),
        QStringLiteral("   AND VISIBILIDADE_COMPRAS = 1"),
    };
}

// Offers employees in situation 'A' who also have an entity in the view; the join acts purely as a
// filter.
QStringList PesquisaMotorista() {
    return {
        QStringLiteral("SELECT F.CODIGO_FUNCIONARIO \"Código\", F.NOME \"Nome\""),
        QStringLiteral("  FROM VORNA_RH.FUNCIONARIO F"),
        QStringLiteral("  JOIN VORNA_VEN.V_ENTIDADE E ON E.ID_ENTIDADE = F.ID_ENTIDADE"),
        QStringLiteral(" WHERE F.SITUACAO = 'A'"),
        QStringLiteral(" ORDER BY F.NOME"),
    };
}

// Looks up by code alone, without the situation and entity conditions of the search, so an
// employee in another situation still resolves to a name.
QStringList Motorista() {
    return {
        QStringLiteral("SELECT F.NOME, F.ID_ENTIDADE"),
        QStringLiteral("  FROM VORNA_RH.FUNCIONARIO F"),
        QStringLiteral(" WHERE F.CODIGO_FUNCIONARIO = :CODIGO"),
    };
}

// Computes travel time from the two moments passed in, before they are stored. Both binds are text
// and must follow the day, month, year and 24-hour mask, or TO_DATE raises an error. The subquery
// names the hours H so that both columns work from one expression; an H of 7.5 gives HORAS '07'.
QStringList TempoViagem() {
    return {
        QStringLiteral("SELECT LPAD(TRUNC(T.H), 2, '0') HORAS,"),
        QStringLiteral("       LPAD(ROUND(MOD(T.H, 1), 2) * 100, 2, '0') MINUTOS"),
        QStringLiteral("  FROM (SELECT VORNA.HORAS(VORNA.DIFERENCA_DATA_HORA("),
        QStringLiteral("                 TO_DATE(:CHEGADA, 'DD/MM/YYYY HH24:MI:SS'),"),
        QStringLiteral("                 TO_DATE(:EMBARQUE, 'DD/MM/YYYY HH24:MI:SS'))) H"),
        QStringLiteral("          FROM DUAL) T"),
    };
}

// Returns the visibility flag instead of filtering on it, so the caller can tell an unregistered
// plate (no row) from a vehicle whose type is hidden. Plate and state are compared exactly as
// stored.
QStringList Veiculo() {
    return {
        QStringLiteral("SELECT E.CODIGO_EQUIPAMENTO, E.CARIMBO_RECEPCAO, T.CODIGO_TIPO, T.DESCRICAO,"),
        QStringLiteral("       T.VISIBILIDADE_COMPRAS"),
        QStringLiteral("  FROM VORNA_FRO.EQUIPAMENTO E"),
        QStringLiteral("  JOIN VORNA_FRO.TIPO_FROTA T ON T.CODIGO_TIPO = E.CODIGO_TIPO"),
        QStringLiteral(" WHERE E.NUMERO_PLACA = :PLACA"),
        QStringLiteral("   AND E.UF_PLACA = :UF"),
    };
}

// Lists scale weighings from three days before the slaughter date onward, with no upper limit: for
// the 10th, those created from midnight of the 7th. A null CANCELADO counts as not cancelled.
QStringList PesquisaPesagemBalanca(const QDate& dataAbate) {
    // The date pattern for Qt and the TO_DATE mask must describe the same layout; in Qt the month
    // is capital MM, as small mm means minutes. In the weight mask, FM removes padding and D takes
    // the decimal sign of the session, so 1234.5 shows as 1234.50 or 1234,50.
    return {
        QStringLiteral("SELECT P.ID_PESAGEM \"Número\", P.PLACA \"Placa\", P.DATA_CRIACAO \"Data\","),
        QStringLiteral("       TO_CHAR(P.PESO_BRUTO, 'FM9999990D00') \"Peso Bruto\","),
        QStringLiteral("       TO_CHAR(P.TARA, 'FM9999990D00') \"Tara\", P.OBSERVACAO \"Observação\""),
        QStringLiteral("  FROM VORNA_PEC.PESAGEM P"),
        QStringLiteral(
            "  JOIN VORNA_PEC.CATEGORIA_PESAGEM CA ON CA.ID_CATEGORIA_PESAGEM = P.ID_CATEGORIA_PESAGEM"),
        QStringLiteral(" WHERE CA.VISUALIZA_RECEBIMENTO = 1"),
        QStringLiteral("   AND NVL(P.CANCELADO, 0) = 0"),
        QStringLiteral("   AND P.DATA_CRIACAO + 3 >= TO_DATE('%1', 'DD/MM/YYYY')")
            .arg(dataAbate.toString(QStringLiteral("dd/MM/yyyy"))),
        QStringLiteral(" ORDER BY P.DATA_CRIACAO DESC, P.ID_PESAGEM DESC"),
    };
}

// Reads by id alone: the category, cancellation and date conditions of PesquisaPesagemBalanca are
// not applied again here.
QStringList PesagemBalanca() {
    return {
        QStringLiteral("SELECT PESO_BRUTO, DATA_PESO_BRUTO, TARA, DATA_TARA, PESO_LIQUIDO, PLACA, UF_PLACA"),
        QStringLiteral("  FROM VORNA_PEC.PESAGEM"),
        QStringLiteral(" WHERE ID_PESAGEM = :ID_PESAGEM"),
    };
}

// Answers by presence: one row if the species is allowed, none if not. It is allowed when it
// exists and PESO_MORTO is 1, or when the order has an item of that species. Species 4 missing
// from the order passes with PESO_MORTO 1, but with 0 or null it finds no row. ID_ESPECIE_GADO
// occurs twice under one name and must have the same value in both places.
QStringList EspeciesPermitidas() {
    return {
        QStringLiteral("SELECT 1"),
        QStringLiteral("  FROM DUAL"),
        QStringLiteral(" WHERE EXISTS (SELECT 1 FROM VORNA_PEC.ESPECIE_GADO E"),
        QStringLiteral("               WHERE E.ID_ESPECIE_GADO = :ID_ESPECIE_GADO"),
        QStringLiteral("                 AND NVL(:PESO_MORTO, 0) = 1)"),
        QStringLiteral("    OR EXISTS (SELECT 1 FROM VORNA_PEC.ITEM_ORDEM_COMPRA_GADO I"),
        QStringLiteral("               WHERE I.ID_ORDEM_COMPRA_GADO = :ID_ORDEM_COMPRA_GADO"),
        QStringLiteral("                 AND I.ID_ESPECIE_GADO = :ID_ESPECIE_GADO)"),
    };
}

// An anonymous PL/SQL block, so the semicolon after END is required, while the plain SQL
// statements here carry none. The block has no COMMIT of its own.
QStringList InserirItensAutomatico() {
    return {
        QStringLiteral("BEGIN "),
        QStringLiteral("       vorna_pec.pkg_item_recebimento_gado.inserir_itens_automatico( "
                       ":p_id_ordem_compra_gado, :p_id_recebimento_gado); "),
        QStringLiteral("END; "),
    };
}

// COUNT without grouping returns exactly one row, so a receipt without items reads as 0 and not as
// an empty result.
QStringList QuantidadeItens() {
    return {
        QStringLiteral("SELECT COUNT(*) FROM VORNA_PEC.ITEM_RECEBIMENTO_GADO"),
        QStringLiteral(" WHERE ID_RECEBIMENTO_GADO = :ID_RECEBIMENTO_GADO"),
    };
}

// Unset flags and an unset property read as 0, but the owner's code stays null when there is no
// owner, because the left join keeps the order. Callers therefore test the two halves of that pair
// differently.
QStringList OrdemCompra() {
    return {
        QStringLiteral("SELECT NVL(O.PESO_MORTO, 0) PESO_MORTO, NVL(O.RASTREADO, 0) RASTREADO,"),
        QStringLiteral("       NVL(O.PESAR_BALANCA, 0) PESAR_BALANCA,"),
        QStringLiteral("       NVL(O.ID_PROPRIEDADE_RURAL_RECEB, 0) ID_PROPRIEDADE_RURAL_RECEB,"),
        QStringLiteral("       E.CODIGO_ENTIDADE CODIGO_ENTIDADE_RECEB"),
        QStringLiteral("  FROM VORNA_PEC.ORDEM_COMPRA_GADO O"),
        QStringLiteral(
            "  LEFT JOIN VORNA_VEN.ENTIDADE E ON E.ID_ENTIDADE = O.ID_ENTIDADE_PROPRIETARIO_RECEB"),
        QStringLiteral(" WHERE O.ID_ORDEM_COMPRA_GADO = :ID_ORDEM_COMPRA_GADO"),
    };
}

// ---- item window

QStringList Q_Curral() {
    // The carcass count is a subquery because a join would repeat the pen row for each carcass and
    // distort its quantities. A pen without a lot is kept by the left join, with null lot fields
    // and a count of 0.
    return {
        QStringLiteral("SELECT L.NUMERO_CURRAL \"Número Curral\","),
        QStringLiteral("       L.QUANTIDADE \"Quantidade\","),
        QStringLiteral("       L.OBSERVACAO \"Observação\","),
        QStringLiteral("       L.ID_LOTE_ABATE,"),
        QStringLiteral("       L.ID_LOTE_ABATE_CURRAL,"),
        QStringLiteral("       L.ID_ITEM_RECEBIMENTO_GADO,"),
        QStringLiteral("       L.SITUACAO,"),
        QStringLiteral("       L.QUANTIDADE_MORTO,"),
        QStringLiteral("       L.QUANTIDADE_REJEITADO,"),
        QStringLiteral("       L.QUANTIDADE_EMERGENCIA,"),
        QStringLiteral("       (SELECT COUNT(*) FROM VORNA_PEC.CARCACA_PESAGEM C"),
        QStringLiteral("         WHERE C.ID_LOTE_ABATE = L.ID_LOTE_ABATE) CARCACA_PESAGEM,"),
        QStringLiteral("       L.RASTREADO,"),
        QStringLiteral("       LA.DATA,"),
        QStringLiteral("       LA.NUMERO_LOTE,"),
        QStringLiteral("       LA.SEQUENCIA"),
        QStringLiteral("  FROM VORNA_PEC.LOTE_ABATE_CURRAL L"),
        QStringLiteral("  LEFT JOIN VORNA_PEC.LOTE_ABATE LA ON LA.ID_LOTE_ABATE = L.ID_LOTE_ABATE"),
        QStringLiteral(" WHERE L.ID_ITEM_RECEBIMENTO_GADO = :ID_ITEM_RECEBIMENTO_GADO"),
        QStringLiteral(" ORDER BY L.ID_LOTE_ABATE_CURRAL"),
    };
}

// Lot date, number, sequence and carcass count from Q_Curral are absent here, as they do not
// belong to the pen table. ID_LOTE_ABATE links the pen to its lot and is set only by this insert,
// not by the update.
QStringList Upd_CurralInsert() {
    return {
        QStringLiteral("INSERT INTO VORNA_PEC.LOTE_ABATE_CURRAL"),
        QStringLiteral("  (NUMERO_CURRAL, QUANTIDADE, OBSERVACAO, ID_LOTE_ABATE, ID_LOTE_ABATE_CURRAL,"),
        QStringLiteral(
            "   ID_ITEM_RECEBIMENTO_GADO, SITUACAO, QUANTIDADE_MORTO, QUANTIDADE_REJEITADO, RASTREADO,"),
        QStringLiteral("   QUANTIDADE_EMERGENCIA)"),
        QStringLiteral("VALUES"),
        QStringLiteral("  (:\"Número Curral\", :\"Quantidade\", :\"Observação\", :ID_LOTE_ABATE, "
                       ":ID_LOTE_ABATE_CURRAL,"),
        QStringLiteral(
            "   :ID_ITEM_RECEBIMENTO_GADO, :SITUACAO, :QUANTIDADE_MORTO, :QUANTIDADE_REJEITADO, :RASTREADO,"),
        QStringLiteral("   :QUANTIDADE_EMERGENCIA)"),
    };
}

// Leaves ID_LOTE_ABATE and ID_ITEM_RECEBIMENTO_GADO out of the SET list: changing them in the grid
// has no effect on the stored row.
QStringList Upd_CurralModify() {
    return {
        QStringLiteral("UPDATE VORNA_PEC.LOTE_ABATE_CURRAL"),
        QStringLiteral("   SET NUMERO_CURRAL = :\"Número Curral\","),
        QStringLiteral("       QUANTIDADE = :\"Quantidade\","),
        QStringLiteral("       OBSERVACAO = :\"Observação\","),
        QStringLiteral("       SITUACAO = :SITUACAO,"),
        QStringLiteral("       QUANTIDADE_MORTO = :QUANTIDADE_MORTO,"),
        QStringLiteral("       QUANTIDADE_REJEITADO = :QUANTIDADE_REJEITADO,"),
        QStringLiteral("       RASTREADO = :RASTREADO,"),
        QStringLiteral("       QUANTIDADE_EMERGENCIA = :QUANTIDADE_EMERGENCIA"),
        QStringLiteral(" WHERE ID_LOTE_ABATE_CURRAL = :OLD_ID_LOTE_ABATE_CURRAL"),
    };
}

// Removes the pen row only; the statement does not touch the lot it refers to.
QStringList Upd_CurralDelete() {
    return {
        QStringLiteral("DELETE FROM VORNA_PEC.LOTE_ABATE_CURRAL"),
        QStringLiteral(" WHERE ID_LOTE_ABATE_CURRAL = :OLD_ID_LOTE_ABATE_CURRAL"),
    };
}

// A species with a null ATIVO is left out, since null is not equal to 1.
QStringList PesquisaEspecie() {
    return {
        QStringLiteral("SELECT DESCRICAO \"Espécie\", ID_ESPECIE_GADO \"Código\""),
        QStringLiteral("  FROM VORNA_PEC.ESPECIE_GADO"),
        QStringLiteral(" WHERE ATIVO = 1"),
    };
}

// Returns ATIVO as a column, with null read as 0, so an inactive species can be told from an
// unknown id, which gives no row.
QStringList Especie() {
    return {
        QStringLiteral("SELECT DESCRICAO, NVL(ATIVO, 0) ATIVO"),
        QStringLiteral("  FROM VORNA_PEC.ESPECIE_GADO"),
        QStringLiteral(" WHERE ID_ESPECIE_GADO = :ID_ESPECIE_GADO"),
    };
}

// Shows the breed's code, whereas items store ID_RACA, so a choice made here still has to be
// turned into the id before an item is saved.
QStringList PesquisaRaca() {
    return {
        QStringLiteral("SELECT CODIGO_RACA \"Código\", DESCRICAO \"Descrição\""),
        QStringLiteral("  FROM VORNA_PEC.RACA"),
    };
}

// Counts weighed carcasses over all lots of the order, while the count in Q_Curral covers a single
// lot. The result is one row, 0 when nothing has been weighed.
QStringList CarcacaPesadaOrdem() {
    return {
        QStringLiteral("SELECT COUNT(*)"),
        QStringLiteral("  FROM VORNA_PEC.CARCACA_PESAGEM C"),
        QStringLiteral("  JOIN VORNA_PEC.LOTE_ABATE L ON L.ID_LOTE_ABATE = C.ID_LOTE_ABATE"),
        QStringLiteral(" WHERE L.ID_ORDEM_COMPRA_GADO = :ID_ORDEM_COMPRA_GADO"),
    };
}

// Returns a row for each lot of the order; the ordering puts the lowest id first, so the caller
// must read just the first row. Without ORDER BY, which lot came first would be left to Oracle.
QStringList PrimeiroLoteOrdem() {
    return {
        QStringLiteral("SELECT NUMERO_LOTE"),
        QStringLiteral("  FROM VORNA_PEC.LOTE_ABATE"),
        QStringLiteral(" WHERE ID_ORDEM_COMPRA_GADO = :ID_ORDEM_COMPRA_GADO"),
        QStringLiteral(" ORDER BY ID_LOTE_ABATE"),
    };
}

// Filters by order and not by lot, so all lots of the order receive the same number.
QStringList AtualizaNumeroLote() {
    return {
        QStringLiteral("UPDATE VORNA_PEC.LOTE_ABATE"),
        QStringLiteral("   SET NUMERO_LOTE = :NUMERO_LOTE"),
        QStringLiteral(" WHERE ID_ORDEM_COMPRA_GADO = :ID_ORDEM_COMPRA_GADO"),
    };
}

// Changes a single lot, unlike AtualizaNumeroLote; other lots of the order keep their situation.
QStringList SituacaoLote() {
    return {
        QStringLiteral("UPDATE VORNA_PEC.LOTE_ABATE"),
        QStringLiteral("   SET SITUACAO_LOTE = :SITUACAO"),
        QStringLiteral(" WHERE ID_LOTE_ABATE = :ID_LOTE_ABATE"),
    };
}

// An order with no tracking flag reads as 0, but an unknown order gives no row, because NVL works
// on a row that was found.
QStringList RastreadoOrdem() {
    return {
        QStringLiteral("SELECT NVL(RASTREADO, 0)"),
        QStringLiteral("  FROM VORNA_PEC.ORDEM_COMPRA_GADO"),
        QStringLiteral(" WHERE ID_ORDEM_COMPRA_GADO = :ID_ORDEM_COMPRA_GADO"),
    };
}

// Adds up the head already placed in pens for one item, including dead, rejected and emergency
// animals. The inner NVLs matter because one null would make a pen's whole sum null, and SUM would
// skip it: 10, 1, null and 2 count as 13. The outer NVL gives 0 when the item has no pens yet.
QStringList CabecasAlocadas() {
    return {
        QStringLiteral(
            "SELECT NVL(SUM(NVL(QUANTIDADE, 0) + NVL(QUANTIDADE_MORTO, 0) + NVL(QUANTIDADE_REJEITADO, 0) +"),
        QStringLiteral("               NVL(QUANTIDADE_EMERGENCIA, 0)), 0)"),
        QStringLiteral("  FROM VORNA_PEC.LOTE_ABATE_CURRAL"),
        QStringLiteral(" WHERE ID_ITEM_RECEBIMENTO_GADO = :ID_ITEM_RECEBIMENTO_GADO"),
    };
}

} // namespace receiving::sql::entrada
