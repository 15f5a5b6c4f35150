/*
 * Holds the SQL and the visual layout of the producer invoice form. The functions in sql::nfp
 * return statement text, and the constructor loads part of it into datasets and update objects,
 * then binds editors and grids to them by field name. Those names are the quoted column aliases of
 * the SELECTs, and the same names return as parameters in the INSERT and UPDATE texts, so an alias
 * must be changed in all these places together. Header and item edits are cached, while
 * certificates are written directly. The constructor opens no dataset and gives the buttons no
 * behaviour.
 */
#include "receiving/TCF_OrdemCompraDetalheNFP.h"

#include "framework/FormSupport.h"

#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace receiving {

namespace sql::nfp {

// Reads one invoice with the names that go with its codes. The inner joins mean that an invoice
// whose entity or operation nature is not found gives no row at all, while the LEFT JOINs let one
// without a property or a stamp through. Names, stamp number and validity come from the joined
// tables for display, and the update statements do not write them back.
QStringList Q_NotaFiscal() {
    return {
        QStringLiteral("SELECT /*PRG# 3363*/ N.ID_NOTA_FISCAL_PRODUTOR,"),
        QStringLiteral("       N.CODIGO_NATUREZA_OPERACAO \"Código Natureza Operação\","),
        QStringLiteral("       N.ID_ORDEM_COMPRA_GADO,"),
        QStringLiteral("       N.ID_PROPRIEDADE_RURAL,"),
        QStringLiteral("       N.ID_ENTIDADE,"),
        QStringLiteral("       E.CODIGO_ENTIDADE \"Código Pecuarista\","),
        QStringLiteral("       E.NOME \"Pecuarista\","),
        QStringLiteral("       PR.DESCRICAO \"Propriedade Rural\","),
        QStringLiteral("       NAT.NOME \"Descrição Natureza Operação\","),
        QStringLiteral("       N.NUMERO_NOTA_FISCAL_PRODUTOR \"Número Nota Fiscal\","),
        QStringLiteral("       N.DATA_EMISSAO \"Data Emissão\","),
        QStringLiteral("       N.DATA_ENTRADA \"Data Entrada\","),
        QStringLiteral("       N.VALOR_ICMS \"Valor Icms\","),
        QStringLiteral("       N.ALIQUOTA_ICMS \"Alíquota ICMS\","),
        QStringLiteral("       N.VALOR_TOTAL \"Valor Total\","),
        QStringLiteral("       N.SERIE \"Serie Nota Fiscal\","),
        QStringLiteral("       N.BASE_CALCULO_ICMS,"),
        QStringLiteral("       N.MODELO_DOCUMENTO_FISCAL,"),
        QStringLiteral("       N.ESPECIE,"),
        QStringLiteral("       N.CHAVE_ACESSO,"),
        QStringLiteral("       N.VALOR_ICMS_FRETE_REC_ORIGEM,"),
        QStringLiteral("       N.ID_CONTROLE_TIMBRADO,"),
        QStringLiteral("       N.FORMA_PAGAMENTO,"),
        QStringLiteral("       N.ID_RECEBIMENTO_GADO,"),
        QStringLiteral("       CT.NUMERO_TIMBRADO,"),
        QStringLiteral("       CT.DATA_VALIDADE"),
        QStringLiteral("  FROM VORNA_PEC.NOTA_FISCAL_PRODUTOR N"),
        QStringLiteral("  JOIN VORNA_VEN.ENTIDADE E ON E.ID_ENTIDADE = N.ID_ENTIDADE"),
        QStringLiteral(
            "  LEFT JOIN VORNA_PEC.PROPRIEDADE_RURAL PR ON PR.ID_PROPRIEDADE_RURAL = N.ID_PROPRIEDADE_RURAL"),
        QStringLiteral("  JOIN VORNA_MAT.NATUREZA_OPERACAO NAT ON NAT.CODIGO_NATUREZA_OPERACAO = "
                       "N.CODIGO_NATUREZA_OPERACAO"),
        QStringLiteral(
            "  LEFT JOIN VORNA_FIS.CONTROLE_TIMBRADO CT ON CT.ID_CONTROLE_TIMBRADO = N.ID_CONTROLE_TIMBRADO"),
        QStringLiteral(" WHERE N.ID_NOTA_FISCAL_PRODUTOR = :ID_NOTA_FISCAL_PRODUTOR"),
    };
}

// The producer is saved from the code, not from the ID_ENTIDADE that was read: the subselect turns
// the code into the id, and a code with no match gives NULL. DECODE turns a receipt id of 0 into
// NULL, so that "no receipt" is not stored as a reference to receipt 0; an id of 57 stays 57.
QStringList UpdNotaFiscalInsert() {
    return {
        QStringLiteral("INSERT INTO VORNA_PEC.NOTA_FISCAL_PRODUTOR"),
        QStringLiteral("  (ID_NOTA_FISCAL_PRODUTOR, CODIGO_NATUREZA_OPERACAO, ID_ORDEM_COMPRA_GADO, "
                       "ID_PROPRIEDADE_RURAL, ID_ENTIDADE,"),
        QStringLiteral(
            "   NUMERO_NOTA_FISCAL_PRODUTOR, DATA_EMISSAO, DATA_ENTRADA, VALOR_ICMS, ALIQUOTA_ICMS, "
            "VALOR_TOTAL, SERIE,"),
        QStringLiteral("   BASE_CALCULO_ICMS, MODELO_DOCUMENTO_FISCAL, ESPECIE, CHAVE_ACESSO, "
                       "VALOR_ICMS_FRETE_REC_ORIGEM,"),
        QStringLiteral("   ID_CONTROLE_TIMBRADO, FORMA_PAGAMENTO, ID_RECEBIMENTO_GADO)"),
        QStringLiteral("VALUES"),
        QStringLiteral("  (:ID_NOTA_FISCAL_PRODUTOR, :\"Código Natureza Operação\", :ID_ORDEM_COMPRA_GADO, "
                       ":ID_PROPRIEDADE_RURAL,"),
        QStringLiteral(
            "   (SELECT E.ID_ENTIDADE FROM VORNA_VEN.ENTIDADE E WHERE E.CODIGO_ENTIDADE = :\"Código "
            "Pecuarista\"),"),
        QStringLiteral("   :\"Número Nota Fiscal\", :\"Data Emissão\", :\"Data Entrada\", :\"Valor Icms\", "
                       ":\"Alíquota ICMS\", :\"Valor Total\","),
        QStringLiteral("   :\"Serie Nota Fiscal\", :BASE_CALCULO_ICMS, :MODELO_DOCUMENTO_FISCAL, :ESPECIE, "
                       ":CHAVE_ACESSO,"),
        QStringLiteral("   :VALOR_ICMS_FRETE_REC_ORIGEM, :ID_CONTROLE_TIMBRADO, :FORMA_PAGAMENTO,"),
        QStringLiteral("   DECODE(:ID_RECEBIMENTO_GADO, 0, NULL, :ID_RECEBIMENTO_GADO))"),
    };
}

// The row is found by the OLD_ parameter, and the key is not in the SET list, so an edit cannot
// renumber an invoice. Producer code and receipt id are converted exactly as in the INSERT; a
// change to either rule has to be made in both statements.
QStringList UpdNotaFiscalModify() {
    return {
        QStringLiteral("UPDATE VORNA_PEC.NOTA_FISCAL_PRODUTOR"),
        QStringLiteral("   SET CODIGO_NATUREZA_OPERACAO = :\"Código Natureza Operação\","),
        QStringLiteral("       ID_ORDEM_COMPRA_GADO = :ID_ORDEM_COMPRA_GADO,"),
        QStringLiteral("       ID_PROPRIEDADE_RURAL = :ID_PROPRIEDADE_RURAL,"),
        QStringLiteral("       ID_ENTIDADE = (SELECT E.ID_ENTIDADE FROM VORNA_VEN.ENTIDADE E WHERE "
                       "E.CODIGO_ENTIDADE = :\"Código Pecuarista\"),"),
        QStringLiteral("       NUMERO_NOTA_FISCAL_PRODUTOR = :\"Número Nota Fiscal\","),
        QStringLiteral("       DATA_EMISSAO = :\"Data Emissão\","),
        QStringLiteral("       DATA_ENTRADA = :\"Data Entrada\","),
        QStringLiteral("       VALOR_ICMS = :\"Valor Icms\","),
        QStringLiteral("       ALIQUOTA_ICMS = :\"Alíquota ICMS\","),
        QStringLiteral("       VALOR_TOTAL = :\"Valor Total\","),
        QStringLiteral("       SERIE = :\"Serie Nota Fiscal\","),
        QStringLiteral("       BASE_CALCULO_ICMS = :BASE_CALCULO_ICMS,"),
        QStringLiteral("       MODELO_DOCUMENTO_FISCAL = :MODELO_DOCUMENTO_FISCAL,"),
        QStringLiteral("       ESPECIE = :ESPECIE,"),
        QStringLiteral("       CHAVE_ACESSO = :CHAVE_ACESSO,"),
        QStringLiteral("       VALOR_ICMS_FRETE_REC_ORIGEM = :VALOR_ICMS_FRETE_REC_ORIGEM,"),
        QStringLiteral("       ID_CONTROLE_TIMBRADO = :ID_CONTROLE_TIMBRADO,"),
        QStringLiteral("       FORMA_PAGAMENTO = :FORMA_PAGAMENTO,"),
        QStringLiteral(
            "       ID_RECEBIMENTO_GADO = DECODE(:ID_RECEBIMENTO_GADO, 0, NULL, :ID_RECEBIMENTO_GADO)"),
        QStringLiteral(" WHERE ID_NOTA_FISCAL_PRODUTOR = :OLD_ID_NOTA_FISCAL_PRODUTOR"),
    };
}

// Removes the header row alone. Items and certificates live in their own tables under the same
// invoice id, and this statement does not address them.
QStringList UpdNotaFiscalDelete() {
    return {QStringLiteral("DELETE FROM VORNA_PEC.NOTA_FISCAL_PRODUTOR"),
            QStringLiteral(" WHERE ID_NOTA_FISCAL_PRODUTOR = :OLD_ID_NOTA_FISCAL_PRODUTOR")};
}

// A constant list taken from DUAL, with no table behind it. The first column is an internal number
// that the invoice stores, not the fiscal model printed in the text: 5 stands for '55 - Nota
// Fiscal Eletrônica' and 6 for '01 - Nota Fiscal Modelo 1'. Renumbering a line would give another
// model to invoices already saved. The column names come from the first SELECT of the union.
QStringList Q_modeloDocumentoFiscal() {
    return {
        QStringLiteral(
            "SELECT 1 MODELO_DOCUMENTO_FISCAL, '1B - Nota Fiscal Avulsa' DESCRICAO, 'NFP' ESPECIE FROM DUAL"),
        QStringLiteral("UNION ALL"),
        QStringLiteral("SELECT 4, '04 - Nota Fiscal de Produtor', 'NFP' FROM DUAL"),
        QStringLiteral("UNION ALL"),
        QStringLiteral("SELECT 5, '55 - Nota Fiscal Eletrônica', 'NFe' FROM DUAL"),
        QStringLiteral("UNION ALL"),
        QStringLiteral("SELECT 6, '01 - Nota Fiscal Modelo 1', 'NF' FROM DUAL"),
        QStringLiteral("UNION ALL"),
        QStringLiteral("SELECT 7, 'GTA - Guia Trânsito Animal', 'GTA' FROM DUAL"),
    };
}

// The answer lies in whether a row comes back: there is one when the purchase order has an acerto
// that is closed and not cancelled. A NULL in cancelado does not pass "<> 1", so such a row does
// not count.
QStringList Q_Consulta_Acerto() {
    return {QStringLiteral("SELECT a.encerrado FROM vorna_pec.acerto a WHERE a.id_ordem_compra_gado = "
                           ":id_ordem_compra_gado AND encerrado = 1 AND cancelado <> 1")};
}

// SEQUENCIAL_GRUPO_ICMS is the same column through which grupoIcms() finds the tax group of the
// company. A company without a PARAMETROS row gives an empty result here and there.
QStringList Q_Parametro() {
    return {QStringLiteral("SELECT NATUREZA_FORA_ESTADO,"),
            QStringLiteral("       NATUREZA_DENTRO_ESTADO,"),
            QStringLiteral("       ITENS_RECEBIDO_AUTOMATICO,"),
            QStringLiteral("       SEQUENCIAL_GRUPO_ICMS"),
            QStringLiteral("  FROM VORNA_PEC.PARAMETROS"),
            QStringLiteral(" WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA")};
}

QStringList Q_NotaEntradaParametros() {
    return {QStringLiteral("SELECT MASCARA_NUMERO_DOCUMENTO"),
            QStringLiteral("  FROM VORNA_MAT.NOTA_ENTRADA_PARAMETROS"),
            QStringLiteral(" WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA")};
}

QStringList Q_UfEmpresa() {
    return {QStringLiteral("SELECT UF"), QStringLiteral("  FROM VORNA_FIS.EMPRESA"),
            QStringLiteral(" WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA")};
}

// Finds a producer by the typed code, but only if the entity also holds a relationship of the
// requested type. An entity that exists without that relationship gives no row, just like an
// unknown code.
QStringList Pecuarista() {
    return {QStringLiteral(
        "SELECT E.Nome, E.Id_Entidade FROM VORNA_VEN.RELACIONAMENTO_ENTIDADE R, VORNA_VEN.ENTIDADE E, "
        "VORNA_VEN.TIPO_ENTIDADE T WHERE T.CODIGO_TIPO_ENTIDADE = :codigo_entidade AND T.ID_TIPO_ENTIDADE = "
        "R.ID_TIPO_ENTIDADE AND R.ID_ENTIDADE = E.ID_ENTIDADE AND E.CODIGO_ENTIDADE = :codigo_pecuarista")};
}

// Returns every property of the producer, not just one; the ordering makes the lowest id come
// first. With properties 40, 7 and 12 the first row is 7, so a caller that wants the first
// property must read one row and stop.
QStringList PrimeiraPropriedade() {
    return {QStringLiteral("SELECT P.ID_PROPRIEDADE_RURAL,"),
            QStringLiteral("       P.DESCRICAO"),
            QStringLiteral("  FROM VORNA_VEN.RELACIONAMENTO_ENTIDADE R,"),
            QStringLiteral("       VORNA_VEN.ENTIDADE E,"),
            QStringLiteral("       VORNA_VEN.TIPO_ENTIDADE T,"),
            QStringLiteral("       VORNA_PEC.PROPRIEDADE_RURAL P"),
            QStringLiteral(" WHERE T.CODIGO_TIPO_ENTIDADE = :codigo_entidade"),
            QStringLiteral("   AND T.ID_TIPO_ENTIDADE = R.ID_TIPO_ENTIDADE"),
            QStringLiteral("   AND R.ID_ENTIDADE = E.ID_ENTIDADE"),
            QStringLiteral("   AND E.CODIGO_ENTIDADE = :codigo_pecuarista"),
            QStringLiteral("   AND P.ID_ENTIDADE = E.ID_ENTIDADE"),
            QStringLiteral(" ORDER BY P.ID_PROPRIEDADE_RURAL")};
}

// Asks for the property and its owner together, so a property of another producer gives no row.
// The query thereby checks ownership as well as fetching the description.
QStringList DescricaoPropriedade() {
    return {QStringLiteral("SELECT DESCRICAO"), QStringLiteral("  FROM VORNA_PEC.PROPRIEDADE_RURAL"),
            QStringLiteral(" WHERE ID_PROPRIEDADE_RURAL = :ID_PROPRIEDADE_RURAL"),
            QStringLiteral("   AND ID_ENTIDADE = :ID_ENTIDADE")};
}

QStringList DescricaoNatureza() {
    return {QStringLiteral("SELECT NOME"), QStringLiteral("  FROM VORNA_MAT.NATUREZA_OPERACAO"),
            QStringLiteral(" WHERE CODIGO_NATUREZA_OPERACAO = :CODIGO_NATUREZA_OPERACAO")};
}

// The entity type is fixed at 5 here, while Pecuarista() takes it as a parameter. Both have to use
// the same type, or the search would offer producers that the lookup then fails to find.
QStringList PesquisaPecuarista() {
    return {QStringLiteral("Select e.codigo_entidade \"Entidade\", e.nome \"Nome\", e.CPF_CNPJ \"CPF/CNPJ\" "
                           "from vorna_ven.v_entidade "
                           "e, vorna_ven.relacionamento_entidade r, vorna_ven.tipo_entidade t where "
                           "t.codigo_tipo_entidade = 5 and "
                           "t.id_tipo_entidade = r.id_tipo_entidade and e.id_entidade = r.id_entidade")};
}

// The text ends in "id_entidade = " and the id completes it, so 42 gives "... where id_entidade =
// 42". The result is one string with no parameter left to fill, and a further condition can be
// appended with "and". An id that owns no property is still valid SQL and gives an empty list.
QString PesquisaPropriedade(qint64 idEntidade) {
    // The id is a number from the database, written as digits: nothing typed reaches the text.
    return QStringLiteral(
               "Select id_propriedade_rural \"Propriedade Rural\", inscricao_produtor \"Inscrição "
               "Produtor\", cep \"Cep\", cnpj_propriedade \"CNPJ\", endereco||' '||numero "
               "\"Endereço\", telefone \"Telefone\" from vorna_pec.propriedade_rural where id_entidade = ") +
           QString::number(idEntidade);
}

QStringList PesquisaNatureza() {
    return {QStringLiteral("Select codigo_natureza_operacao \"Código Natureza\", nome \"Descrição\" from "
                           "vorna_mat.natureza_operacao")};
}

// A stamp belongs to a supplier, so the producer is reached through the supplier record that has
// the same entity id. A number registered for another supplier is not found, nor is one for an
// entity with no supplier record. The validity date is returned but not tested, so an expired
// stamp also comes back and the caller has to compare the date.
QStringList Timbrado() {
    return {QStringLiteral("SELECT c.id_controle_timbrado, c.numero_timbrado, c.data_validade FROM "
                           "vorna_fis.controle_timbrado c, "
                           "vorna_mat.fornecedor f WHERE c.codigo_fornecedor = f.codigo_fornecedor AND "
                           "f.id_entidade = :id_entidade "
                           "AND c.numero_timbrado = :numero_timbrado")};
}

namespace {
// Common body of the two tax queries. It goes from the property through its postal code, city and
// state to a region, and then to the item of the company's ICMS group for that region and
// operation nature. Every join is an inner one, so a single missing link, such as a postal code
// that is not registered, empties the result. Both arguments are pasted in as SQL text, not bound
// as parameters, so pass fixed column names as the two callers do.
QStringList grupoIcms(const QString& coluna, const QString& cidade) {
    // Both region codes are trimmed, so that padding in one table does not stop a match: 'AB ' and
    // 'AB' count as equal.
    return {QStringLiteral("SELECT ") + coluna,
            QStringLiteral("  FROM vorna_pec.propriedade_rural p,"),
            QStringLiteral("       vorna_fin.cep cep,"),
            QStringLiteral("       vorna_fin.cidade cid,"),
            QStringLiteral("       vorna_mat.estado est,"),
            QStringLiteral("       vorna_ven.item_grupo_icms i,"),
            QStringLiteral("       vorna_pec.parametros a,"),
            QStringLiteral("       vorna_fis.situacao_tributaria sit"),
            QStringLiteral(" WHERE p.cep = cep.cep"),
            QStringLiteral("   AND cep.codigo_cidade = cid.") + cidade,
            QStringLiteral("   AND cid.uf = est.uf"),
            QStringLiteral("   AND trim(est.codigo_regiao_uf) = TRIM(i.destino)"),
            QStringLiteral("   AND a.sequencial_grupo_icms = i.sequencial_grupo_icms"),
            QStringLiteral("   AND i.codigo_situacao_tributaria = sit.codigo_situacao_tributaria"),
            QStringLiteral("   AND p.id_propriedade_rural = :id_propriedade_rural"),
            QStringLiteral("   AND a.codigo_empresa = :codigo_empresa"),
            QStringLiteral("   AND i.codigo_natureza_operacao = :codigo_natureza_operacao")};
}
} // namespace

// Gives the type of taxation of the situation found, where GrupoIcms() gives the code of the
// situation itself. Both need the property, the company and the operation nature as parameters.
QStringList VerificaTributacao() {
    return grupoIcms(QStringLiteral("sit.codigo_tipo_tributacao"), QStringLiteral("codigo"));
}

QStringList GrupoIcms() {
    return grupoIcms(QStringLiteral("i.codigo_situacao_tributaria"), QStringLiteral("id_cidade"));
}

// Answers whether a property belongs to a producer: one that is not theirs gives no row. Unlike
// DescricaoPropriedade() it works from the producer code, so the entity id need not be known yet,
// and it also demands the type 5 relationship.
QStringList PropriedadePecuarista() {
    return {QStringLiteral("SELECT P.id_propriedade_rural"),
            QStringLiteral("  FROM VORNA_VEN.RELACIONAMENTO_ENTIDADE R,"),
            QStringLiteral("       VORNA_VEN.ENTIDADE E,"),
            QStringLiteral("       VORNA_VEN.TIPO_ENTIDADE T,"),
            QStringLiteral("       VORNA_PEC.PROPRIEDADE_RURAL P"),
            QStringLiteral(" WHERE T.CODIGO_TIPO_ENTIDADE = 5"),
            QStringLiteral("   AND T.ID_TIPO_ENTIDADE = R.ID_TIPO_ENTIDADE"),
            QStringLiteral("   AND R.ID_ENTIDADE = E.ID_ENTIDADE"),
            QStringLiteral("   AND E.CODIGO_ENTIDADE = :codigo_pecuarista"),
            QStringLiteral("   AND P.ID_ENTIDADE = E.ID_ENTIDADE"),
            QStringLiteral("   AND P.ID_PROPRIEDADE_RURAL = :id_propriedade_rural")};
}

// Fetches the state's code and the producer's document for the access key. DECODE takes the CNPJ
// when utiliza_cnpj_sefaz is 1 and cpf_cnpj in every other case, NULL included. The padded column
// fills the document to 14 characters, the width of a CNPJ: the 11 digits 12345678901 become
// 00012345678901. LPAD also cuts anything longer than 14, so a document stored with punctuation
// would lose its end.
QStringList ChaveAcesso() {
    return {QStringLiteral("SELECT est.codigo_orgao_sefaz,"),
            QStringLiteral("       decode(pec.utiliza_cnpj_sefaz, 1, pec.cnpj, pec.cpf_cnpj) documento,"),
            QStringLiteral(
                "       lpad(decode(pec.utiliza_cnpj_sefaz, 1, pec.cnpj, pec.cpf_cnpj), 14, '0') cpf_cnpj"),
            QStringLiteral("  FROM vorna_pec.propriedade_rural p,"),
            QStringLiteral("       vorna_fin.cep cep,"),
            QStringLiteral("       vorna_fin.cidade cid,"),
            QStringLiteral("       vorna_mat.estado est,"),
            QStringLiteral("       vorna_pec.pecuarista pec,"),
            QStringLiteral("       vorna_ven.entidade en"),
            QStringLiteral(" WHERE p.cep = cep.cep"),
            QStringLiteral("   AND cep.codigo_cidade = cid.id_cidade"),
            QStringLiteral("   AND cid.uf = est.uf"),
            QStringLiteral("   AND en.id_entidade = p.id_entidade"),
            QStringLiteral("   AND pec.id_entidade = en.id_entidade"),
            QStringLiteral("   AND p.id_propriedade_rural = :propriedade_rural")};
}

// An existence test: it gives the constant 1 once for each item, so three items give three rows of
// 1. Check whether the result is empty and do not read the value as a count.
QStringList ItensDaNota() {
    return {QStringLiteral("SELECT 1"), QStringLiteral("  FROM VORNA_PEC.ITEM_NOTA_FISCAL_PRODUTOR"),
            QStringLiteral(" WHERE ID_NOTA_FISCAL_PRODUTOR = :ID_NOTA_FISCAL_PRODUTOR")};
}

// The unit price is not stored but worked out from value and quantity: 100.00 for 3 head gives
// 33.33. Multiplying back gives 99.99, so the stored value remains the true total. A quantity of 0
// or NULL gives a price of 0 instead of a division by zero, because DECODE does not evaluate the
// branch it does not take.
QStringList Q_ItemNotaFiscal() {
    return {QStringLiteral("SELECT I.ID_ITEM_NOTA_FISCAL_PRODUTOR,"),
            QStringLiteral("       I.ID_NOTA_FISCAL_PRODUTOR,"),
            QStringLiteral("       I.ID_ESPECIE_GADO \"Código\","),
            QStringLiteral("       E.DESCRICAO \"Espécie\","),
            QStringLiteral("       I.QUANTIDADE \"Quantidade\","),
            QStringLiteral(
                "       DECODE(NVL(I.QUANTIDADE, 0), 0, 0, ROUND(I.VALOR / I.QUANTIDADE, 2)) \"Unitário\","),
            QStringLiteral("       I.VALOR \"Valor Total\","),
            QStringLiteral("       I.OBSERVACAO,"),
            QStringLiteral("       I.BASE_CALCULO_ICMS,"),
            QStringLiteral("       I.ALIQUOTA_ICMS,"),
            QStringLiteral("       I.VALOR_ICMS"),
            QStringLiteral("  FROM VORNA_PEC.ITEM_NOTA_FISCAL_PRODUTOR I"),
            QStringLiteral("  JOIN VORNA_PEC.ESPECIE_GADO E ON E.ID_ESPECIE_GADO = I.ID_ESPECIE_GADO"),
            QStringLiteral(" WHERE I.ID_NOTA_FISCAL_PRODUTOR = :ID_NOTA_FISCAL_PRODUTOR"),
            QStringLiteral(" ORDER BY I.ID_ITEM_NOTA_FISCAL_PRODUTOR")};
}

// The parameter :"Código" is the species id, as aliased in Q_ItemNotaFiscal(), and not the key of
// the item. Species name and unit price have no parameter, since one comes from a join and the
// other is calculated.
QStringList Upd_ItemNotaFiscalInsert() {
    return {QStringLiteral("INSERT INTO VORNA_PEC.ITEM_NOTA_FISCAL_PRODUTOR"),
            QStringLiteral(
                "  (ID_ITEM_NOTA_FISCAL_PRODUTOR, ID_NOTA_FISCAL_PRODUTOR, ID_ESPECIE_GADO, QUANTIDADE, "
                "VALOR, OBSERVACAO,"),
            QStringLiteral("   BASE_CALCULO_ICMS, ALIQUOTA_ICMS, VALOR_ICMS)"),
            QStringLiteral("VALUES"),
            QStringLiteral("  (:ID_ITEM_NOTA_FISCAL_PRODUTOR, :ID_NOTA_FISCAL_PRODUTOR, :\"Código\", "
                           ":\"Quantidade\", :\"Valor Total\", :OBSERVACAO,"),
            QStringLiteral("   :BASE_CALCULO_ICMS, :ALIQUOTA_ICMS, :VALOR_ICMS)")};
}

// The invoice id is left out of the SET list, so an edited item stays with its invoice.
QStringList Upd_ItemNotaFiscalModify() {
    return {QStringLiteral("UPDATE VORNA_PEC.ITEM_NOTA_FISCAL_PRODUTOR"),
            QStringLiteral("   SET ID_ESPECIE_GADO = :\"Código\","),
            QStringLiteral("       QUANTIDADE = :\"Quantidade\","),
            QStringLiteral("       VALOR = :\"Valor Total\","),
            QStringLiteral("       OBSERVACAO = :OBSERVACAO,"),
            QStringLiteral("       BASE_CALCULO_ICMS = :BASE_CALCULO_ICMS,"),
            QStringLiteral("       ALIQUOTA_ICMS = :ALIQUOTA_ICMS,"),
            QStringLiteral("       VALOR_ICMS = :VALOR_ICMS"),
            QStringLiteral(" WHERE ID_ITEM_NOTA_FISCAL_PRODUTOR = :OLD_ID_ITEM_NOTA_FISCAL_PRODUTOR")};
}

QStringList Upd_ItemNotaFiscalDelete() {
    return {QStringLiteral("DELETE FROM VORNA_PEC.ITEM_NOTA_FISCAL_PRODUTOR"),
            QStringLiteral(" WHERE ID_ITEM_NOTA_FISCAL_PRODUTOR = :OLD_ID_ITEM_NOTA_FISCAL_PRODUTOR")};
}

// With SELECT * the field names are the column names of the table itself, so renaming a column
// there breaks the bindings of DBGrid2 and the parameters of the three statements that follow.
QStringList Q_AtestadoSanitario() {
    return {QStringLiteral("SELECT *"), QStringLiteral("  FROM VORNA_PEC.ATESTADO_SANITARIO"),
            QStringLiteral(" WHERE ID_NOTA_FISCAL_PRODUTOR = :ID_NOTA_FISCAL_PRODUTOR"),
            QStringLiteral(" ORDER BY ATESTADO_SANITARIO")};
}

QStringList Upd_AtestadoSanitarioInsert() {
    return {QStringLiteral("INSERT INTO VORNA_PEC.ATESTADO_SANITARIO"),
            QStringLiteral("  (ID_ATESTADO_SANITARIO, ID_NOTA_FISCAL_PRODUTOR, NUMERO_ATESTADO)"),
            QStringLiteral("VALUES"),
            QStringLiteral("  (:ID_ATESTADO_SANITARIO, :ID_NOTA_FISCAL_PRODUTOR, :NUMERO_ATESTADO)")};
}

// Unlike the item update, this one also writes the invoice id. The field must still hold the right
// invoice when an edit is posted, or the certificate would move to another one.
QStringList Upd_AtestadoSanitarioModify() {
    return {QStringLiteral("UPDATE VORNA_PEC.ATESTADO_SANITARIO"),
            QStringLiteral("   SET ID_NOTA_FISCAL_PRODUTOR = :ID_NOTA_FISCAL_PRODUTOR,"),
            QStringLiteral("       NUMERO_ATESTADO = :NUMERO_ATESTADO"),
            QStringLiteral(" WHERE ID_ATESTADO_SANITARIO = :OLD_ID_ATESTADO_SANITARIO")};
}

QStringList Upd_AtestadoSanitarioDelete() {
    return {QStringLiteral("DELETE FROM VORNA_PEC.ATESTADO_SANITARIO"),
            QStringLiteral(" WHERE ID_ATESTADO_SANITARIO = :OLD_ID_ATESTADO_SANITARIO")};
}

// An anonymous PL/SQL block: the work is done in the database and gets nothing but the two ids.
// Header edits still waiting in the cache are therefore unknown to the procedure, and rows it
// writes do not pass through Q_ItemNotaFiscal, which has to be read again to show them.
QStringList GerarItens() {
    return {QStringLiteral("BEGIN vorna_pec.pkg_nota_fiscal_produtor.inserir_itens_nota_automatico( "
                           ":p_id_recebimento_gado, :p_id_nota_fiscal_produtor ); END;")};
}

// Reads the total as saved, which can differ from the one on screen while header edits are cached.
// NVL turns an empty total into 0, but an invoice that is not in the table gives no row, so the
// two cases can be told apart.
QStringList ValorTotalNota() {
    return {QStringLiteral("SELECT NVL(valor_total,0) VALOR_TOTAL FROM vorna_pec.nota_fiscal_produtor WHERE "
                           "id_nota_fiscal_produtor = :id_nota_fiscal_produtor")};
}

// Offers active species only, whereas Especie() below finds an inactive one as well.
QStringList PesquisaEspecie() {
    return {QStringLiteral("Select id_especie_gado \"Código\", Descricao \"Descrição\" from "
                           "vorna_pec.especie_gado where ativo = 1")};
}

// Returns ativo instead of filtering on it, so the caller can tell an unknown species (no row)
// from one that exists but is inactive.
QStringList Especie() {
    return {QStringLiteral("select descricao, ativo from vorna_pec.especie_gado where id_especie_gado "
                           "=:id_especie_gado")};
}

} // namespace sql::nfp

namespace {

namespace sqls = sql::nfp;

// Names the dataset and gives it its SQL, but does not open it. Parameters such as
// :ID_NOTA_FISCAL_PRODUTOR still have to be filled before it is opened.
db::DataSet* query(QObject* owner, const QString& name, const QStringList& sql) {
    auto* q = new db::DataSet(nullptr, owner);
    q->setObjectName(name);
    q->setSql(sql);
    return q;
}

QLabel* caption(QWidget* parent, const QString& text) {
    auto* l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

// The editor class cannot be deduced from the arguments, so each call names it, as in
// editor<DBEdit>(...). The field name is a plain string that the compiler does not check: it must
// match a column or alias of the query, accents included.
template <typename Editor>
Editor* editor(QWidget* parent, const QString& name, db::DataSet* q, const QString& field) {
    auto* e = new Editor(parent);
    e->setObjectName(name);
    e->setDataSource(q, field);
    return e;
}

// Shows a field without letting the user edit it. The minimum width keeps the frame visible while
// the field is empty.
framework::DBText* text(QWidget* parent, const QString& name, db::DataSet* q, const QString& field) {
    auto* t = new framework::DBText(parent);
    t->setObjectName(name);
    t->setFrameShape(QFrame::StyledPanel);
    t->setMinimumWidth(60);
    t->setDataSource(q, field);
    return t;
}

// Without a focus policy the button is skipped by Tab, and a click leaves the focus in the code
// editor beside it instead of moving it to the button.
QToolButton* searchButton(QWidget* parent, const QString& name, const QString& hint) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(QStringLiteral("..."));
    b->setToolTip(hint);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// Creates an action together with a tool button that shows it, and returns the action. Text, icon,
// hint and enabled state reach the button through the action, so change them there and not on the
// button. The action belongs to the form and the button to the tab panel.
QAction* tabButton(QWidget* form, QWidget* panel, QBoxLayout* layout, const QString& name,
                   const QString& text, const QString& hint, QStyle::StandardPixmap icon,
                   bool showText = false) {
    auto* action = new QAction(form->style()->standardIcon(icon), text, form);
    action->setObjectName(name);
    action->setToolTip(hint);
    action->setStatusTip(hint);
    auto* button = new QToolButton(panel);
    // Action and button carry the same object name, so a findChild() by name has to state the type
    // to get the right one.
    button->setObjectName(name);
    button->setDefaultAction(action);
    button->setAutoRaise(true);
    button->setToolButtonStyle(showText ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
    button->setIconSize(QSize(20, 20));
    layout->addWidget(button);
    return action;
}

// Shows the menu on a right click in the grid and makes its shortcuts work there. Call it once the
// menu is complete, because its actions are read a single time: one added later would appear in
// the menu but have no working shortcut on the grid.
void gridPopup(framework::DBGrid* grid, QMenu* menu) {
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scroll area the signal gives the position relative to the viewport, so the viewport
    // does the mapping; mapping from the grid itself would shift the menu by the frame and header.
    QObject::connect(grid, &QWidget::customContextMenuRequested, menu,
                     [menu, grid](const QPoint& at) { menu->popup(grid->viewport()->mapToGlobal(at)); });
    // Adding the actions to the grid lets their keys work while the menu is closed. The widget
    // context limits them to the time when the grid has the focus, so a key such as Return keeps
    // its usual meaning in the header editors.
    for (QAction* a : menu->actions()) {
        a->setShortcutContext(Qt::WidgetShortcut);
        grid->addAction(a);
    }
}

} // namespace

// Runs in a fixed order: datasets and their update objects first, then the editors bound to them,
// then the layouts and tabs. Several members have the same name as the function that returns their
// SQL, which is why those functions are called with the sqls:: prefix.
TCF_OrdemCompraNFP::TCF_OrdemCompraNFP(QWidget* parent)
    : TF_DetailGrid5(parent), Q_modeloDocumentoFiscal(query(this, QStringLiteral("Q_modeloDocumentoFiscal"),
                                                            sqls::Q_modeloDocumentoFiscal())),
      Q_Consulta_Acerto(query(this, QStringLiteral("Q_Consulta_Acerto"), sqls::Q_Consulta_Acerto())),
      Q_Parametro(query(this, QStringLiteral("Q_Parametro"), sqls::Q_Parametro())),
      Q_ItemNotaFiscal(query(this, QStringLiteral("Q_ItemNotaFiscal"), sqls::Q_ItemNotaFiscal())),
      Q_AtestadoSanitario(query(this, QStringLiteral("Q_AtestadoSanitario"), sqls::Q_AtestadoSanitario())) {
    setObjectName(QStringLiteral("F_OrdemCompraDetalheNFP"));
    setWindowTitle(QStringLiteral("Notas Fiscais dos Produtores"));

    Q_NotaFiscal = query(this, QStringLiteral("Q_NotaFiscal"), sqls::Q_NotaFiscal());
    Q_NotaFiscal->paramByName(QStringLiteral("ID_NOTA_FISCAL_PRODUTOR")).setType(db::FieldType::Float);
    // The SELECT joins five tables, so the statements that write to the invoice table are given
    // explicitly.
    UpdNotaFiscal.setInsertSql(sqls::UpdNotaFiscalInsert());
    UpdNotaFiscal.setModifySql(sqls::UpdNotaFiscalModify());
    UpdNotaFiscal.setDeleteSql(sqls::UpdNotaFiscalDelete());
    Q_NotaFiscal->setUpdateObject(&UpdNotaFiscal);
    // Header edits stay in memory until they are applied. The items below work the same way, so
    // both can be written or dropped together.
    Q_NotaFiscal->setCachedUpdates(true);
    Upd_ItemNotaFiscal.setInsertSql(sqls::Upd_ItemNotaFiscalInsert());
    Upd_ItemNotaFiscal.setModifySql(sqls::Upd_ItemNotaFiscalModify());
    Upd_ItemNotaFiscal.setDeleteSql(sqls::Upd_ItemNotaFiscalDelete());
    Q_ItemNotaFiscal->setUpdateObject(&Upd_ItemNotaFiscal);
    Q_ItemNotaFiscal->setCachedUpdates(true);
    // Certificates are written as they are posted or deleted.
    Upd_AtestadoSanitario.setInsertSql(sqls::Upd_AtestadoSanitarioInsert());
    Upd_AtestadoSanitario.setModifySql(sqls::Upd_AtestadoSanitarioModify());
    Upd_AtestadoSanitario.setDeleteSql(sqls::Upd_AtestadoSanitarioDelete());
    Q_AtestadoSanitario->setUpdateObject(&Upd_AtestadoSanitario);
    // Cancelling the cached edits of header and items does not by itself take back a certificate
    // that was already posted.
    Q_AtestadoSanitario->setCachedUpdates(false);
    // These three serve for lookups and have no update object.
    for (db::DataSet* q : {Q_modeloDocumentoFiscal, Q_Consulta_Acerto, Q_Parametro})
        q->setReadOnly(true);

    // ---- header
    Panel_Cabecalho = new QGroupBox(QStringLiteral("Nota Fiscal"), this);
    Panel_Cabecalho->setObjectName(QStringLiteral("Panel_Cabecalho"));
    auto* g = new QGridLayout(Panel_Cabecalho);
    g->setContentsMargins(8, 4, 8, 6);
    g->setHorizontalSpacing(6);
    g->setVerticalSpacing(4);
    QWidget* p = Panel_Cabecalho;
    using framework::DBDateEdit;
    using framework::DBEdit;
    using framework::DBNumberEdit;

    DBLookupComboBox1 = editor<framework::DBLookupComboBox>(
        p, QStringLiteral("DBLookupComboBox1"), Q_NotaFiscal, QStringLiteral("MODELO_DOCUMENTO_FISCAL"));
    // The combo stores the number and shows the text: choosing '55 - Nota Fiscal Eletrônica' puts
    // 5 into the invoice. The list comes from its own dataset, which has to be open for the texts
    // to appear.
    DBLookupComboBox1->setListSource(Q_modeloDocumentoFiscal, QStringLiteral("MODELO_DOCUMENTO_FISCAL"),
                                     QStringLiteral("DESCRICAO"));
    // Bound to the invoice's own ESPECIE, not to the column of the same name in the model list.
    // The combo above is tied to the model number alone, so a new choice needs code that copies
    // the matching ESPECIE.
    DBText_Especie = text(p, QStringLiteral("DBText_Especie"), Q_NotaFiscal, QStringLiteral("ESPECIE"));
    DBEdit1 =
        editor<DBEdit>(p, QStringLiteral("DBEdit1"), Q_NotaFiscal, QStringLiteral("Número Nota Fiscal"));
    DBEdit1->setMaxLength(9);
    DBEdit5 = editor<DBEdit>(p, QStringLiteral("DBEdit5"), Q_NotaFiscal, QStringLiteral("Serie Nota Fiscal"));
    DBEdit5->setMaxLength(5);
    // Holds the producer code, which the update statements turn into the entity id. The name
    // beside it is a separate field filled by the query, so after a new code is typed it has to be
    // looked up and set.
    DBEdit2 = editor<DBEdit>(p, QStringLiteral("DBEdit2"), Q_NotaFiscal, QStringLiteral("Código Pecuarista"));
    SpeedButton3 =
        searchButton(p, QStringLiteral("SpeedButton3"), QStringLiteral("Pesquisa Pecuarista (F3)"));
    DBText_Pecuarista =
        text(p, QStringLiteral("DBText_Pecuarista"), Q_NotaFiscal, QStringLiteral("Pecuarista"));
    // Here the user types the property id itself, which is saved as it stands; there is no
    // separate code as there is for the producer.
    DBEdit3 =
        editor<DBEdit>(p, QStringLiteral("DBEdit3"), Q_NotaFiscal, QStringLiteral("ID_PROPRIEDADE_RURAL"));
    SpeedButton12 =
        searchButton(p, QStringLiteral("SpeedButton12"), QStringLiteral("Pesquisa Propriedade Rural (F3)"));
    DBText_Propriedade =
        text(p, QStringLiteral("DBText_Propriedade"), Q_NotaFiscal, QStringLiteral("Propriedade Rural"));
    DBEdit7 = editor<DBEdit>(p, QStringLiteral("DBEdit7"), Q_NotaFiscal,
                             QStringLiteral("Código Natureza Operação"));
    SpeedButton1 =
        searchButton(p, QStringLiteral("SpeedButton1"), QStringLiteral("Pesquisa Natureza de Operação (F3)"));
    DBText_Natureza = text(p, QStringLiteral("DBText_Natureza"), Q_NotaFiscal,
                           QStringLiteral("Descrição Natureza Operação"));
    DBDateEdit1 =
        editor<DBDateEdit>(p, QStringLiteral("DBDateEdit1"), Q_NotaFiscal, QStringLiteral("Data Emissão"));
    DBDateEdit2 =
        editor<DBDateEdit>(p, QStringLiteral("DBDateEdit2"), Q_NotaFiscal, QStringLiteral("Data Entrada"));
    DBEdit6 = editor<DBNumberEdit>(p, QStringLiteral("DBEdit6"), Q_NotaFiscal, QStringLiteral("Valor Total"));
    DBEdit_Frete = editor<DBNumberEdit>(p, QStringLiteral("DBEdit_Frete"), Q_NotaFiscal,
                                        QStringLiteral("VALOR_ICMS_FRETE_REC_ORIGEM"));
    DBEdit_Base = editor<DBNumberEdit>(p, QStringLiteral("DBEdit_Base"), Q_NotaFiscal,
                                       QStringLiteral("BASE_CALCULO_ICMS"));
    DBEdit_Aliquota = editor<DBNumberEdit>(p, QStringLiteral("DBEdit_Aliquota"), Q_NotaFiscal,
                                           QStringLiteral("Alíquota ICMS"));
    DBEdit_Icms =
        editor<DBNumberEdit>(p, QStringLiteral("DBEdit_Icms"), Q_NotaFiscal, QStringLiteral("Valor Icms"));
    // The three tax fields stay bound and show what the dataset holds, but the user cannot type in
    // them, and Tab passes them by.
    for (DBEdit* e : {static_cast<DBEdit*>(DBEdit_Base), static_cast<DBEdit*>(DBEdit_Aliquota),
                      static_cast<DBEdit*>(DBEdit_Icms)}) {
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
    }
    DBEdit_Chave =
        editor<DBEdit>(p, QStringLiteral("DBEdit_Chave"), Q_NotaFiscal, QStringLiteral("CHAVE_ACESSO"));

    // Places a caption in column c and its widget in column c + 1, so each pair takes two columns
    // and c is 0, 2, 4 or 6. A span of 7 starting from c = 0 fills columns 1 to 7, the rest of the
    // line.
    const auto row = [&](int r, int c, const QString& label, QWidget* w, int span = 1) {
        g->addWidget(caption(p, label), r, c);
        g->addWidget(w, r, c + 1, 1, span);
    };
    // Packs code editor, search button and description into one widget that fits a single grid
    // cell. Adding the three to the inner layout moves them from the panel into the box as their
    // parent. The editor is held to 90 pixels and the description takes the remaining width.
    const auto withButton = [p](QWidget* e, QToolButton* b, QWidget* t) {
        auto* box = new QWidget(p);
        auto* h = new QHBoxLayout(box);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(2);
        e->setMaximumWidth(90);
        h->addWidget(e);
        h->addWidget(b);
        h->addWidget(t, 1);
        return box;
    };
    row(0, 0, QStringLiteral("Modelo"), DBLookupComboBox1);
    row(0, 2, QStringLiteral("Espécie"), DBText_Especie);
    row(0, 4, QStringLiteral("Número"), DBEdit1);
    row(0, 6, QStringLiteral("Série"), DBEdit5);
    row(1, 0, QStringLiteral("Pecuarista"), withButton(DBEdit2, SpeedButton3, DBText_Pecuarista), 7);
    row(2, 0, QStringLiteral("Propriedade Rural"), withButton(DBEdit3, SpeedButton12, DBText_Propriedade), 7);
    row(3, 0, QStringLiteral("Natureza Operação"), withButton(DBEdit7, SpeedButton1, DBText_Natureza), 7);
    row(4, 0, QStringLiteral("Data Emissão"), DBDateEdit1);
    row(4, 2, QStringLiteral("Data Entrada"), DBDateEdit2);
    row(4, 4, QStringLiteral("Valor Total"), DBEdit6);
    row(4, 6, QStringLiteral("ICMS Frete Origem"), DBEdit_Frete);
    row(5, 0, QStringLiteral("Base Cálculo ICMS"), DBEdit_Base);
    row(5, 2, QStringLiteral("Alíquota ICMS"), DBEdit_Aliquota);
    row(5, 4, QStringLiteral("Valor ICMS"), DBEdit_Icms);
    row(6, 0, QStringLiteral("Chave de Acesso"), DBEdit_Chave, 7);
    // The odd columns hold the editors, so these share the spare width while the captions keep
    // their natural size.
    for (int c : {1, 3, 5, 7})
        g->setColumnStretch(c, 1);

    // ---- stamp (Paraguay)
    Panel_Timbrado = new QGroupBox(QStringLiteral("Timbrado"), this);
    Panel_Timbrado->setObjectName(QStringLiteral("Panel_Timbrado"));
    auto* t = new QHBoxLayout(Panel_Timbrado);
    t->setContentsMargins(8, 4, 8, 6);
    // The number shown comes from the joined stamp table and is not saved from here. The invoice
    // stores ID_CONTROLE_TIMBRADO, so a typed number has to be resolved to that id, which is what
    // Timbrado() returns.
    DBETimbrado = editor<DBEdit>(Panel_Timbrado, QStringLiteral("DBETimbrado"), Q_NotaFiscal,
                                 QStringLiteral("NUMERO_TIMBRADO"));
    DBEdit_Validade = editor<DBDateEdit>(Panel_Timbrado, QStringLiteral("DBEdit_Validade"), Q_NotaFiscal,
                                         QStringLiteral("DATA_VALIDADE"));
    // The validity belongs to the stamp record and not to the invoice, so it is shown but cannot
    // be edited.
    DBEdit_Validade->setReadOnly(true);
    DBEdit_Validade->setFocusPolicy(Qt::NoFocus);
    DBComboBox_FormaPagamento =
        editor<framework::DBComboBox>(Panel_Timbrado, QStringLiteral("DBComboBox_FormaPagamento"),
                                      Q_NotaFiscal, QStringLiteral("FORMA_PAGAMENTO"));
    DBComboBox_FormaPagamento->addItems({QStringLiteral("CONTADO"), QStringLiteral("CREDITO")});
    t->addWidget(caption(Panel_Timbrado, QStringLiteral("Nº Timbrado")));
    t->addWidget(DBETimbrado, 1);
    t->addWidget(caption(Panel_Timbrado, QStringLiteral("Validade")));
    t->addWidget(DBEdit_Validade);
    t->addWidget(caption(Panel_Timbrado, QStringLiteral("Forma Pagamento")));
    t->addWidget(DBComboBox_FormaPagamento);

    // ---- tabs
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    TabSheet_Itens = new QWidget(PageControl1);
    TabSheet_Itens->setObjectName(QStringLiteral("TabSheet_Itens"));
    TabSheet_Atestados = new QWidget(PageControl1);
    TabSheet_Atestados->setObjectName(QStringLiteral("TabSheet_Atestados"));
    PageControl1->addTab(TabSheet_Itens, QStringLiteral("Itens"));
    PageControl1->addTab(TabSheet_Atestados, QStringLiteral("Atestados Sanitários"));

    {
        auto* v = new QVBoxLayout(TabSheet_Itens);
        v->setContentsMargins(4, 4, 4, 4);
        auto* bar = new QHBoxLayout;
        // The SpeedButton members set through tabButton() hold actions, so code connects to
        // triggered(). SpeedButton1, SpeedButton3 and SpeedButton12 in the header are real tool
        // buttons with clicked().
        SpeedButton14 = tabButton(this, TabSheet_Itens, bar, QStringLiteral("SpeedButton14"),
                                  QStringLiteral("Inclui Itens na NFP"),
                                  QStringLiteral("Inclui Itens na NFP"), QStyle::SP_FileIcon);
        SpeedButton15 = tabButton(this, TabSheet_Itens, bar, QStringLiteral("SpeedButton15"),
                                  QStringLiteral("Altera Itens na NFP"),
                                  QStringLiteral("Altera Itens na NFP"), QStyle::SP_FileDialogDetailedView);
        SpeedButton16 = tabButton(this, TabSheet_Itens, bar, QStringLiteral("SpeedButton16"),
                                  QStringLiteral("Exclui Itens na NFP"),
                                  QStringLiteral("Exclui Itens na NFP"), QStyle::SP_TrashIcon);
        bar->addSpacing(12);
        // The one button of the two tabs that passes true for showText, so its caption appears
        // beside the icon; the others show an icon and a hint.
        SpeedButton7 = tabButton(
            this, TabSheet_Itens, bar, QStringLiteral("SpeedButton7"), QStringLiteral("&Gerar Itens "),
            QStringLiteral("Gerar os itens a partir do recebimento"), QStyle::SP_BrowserReload, true);
        bar->addStretch(1);
        v->addLayout(bar);
        DBGrid1 = new framework::DBGrid(TabSheet_Itens);
        DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
        DBGrid1->setReadOnly(true);
        DBGrid1->setDataSet(Q_ItemNotaFiscal);
        DBGrid1->scaleWidthsToFont(true);
        // Each entry gives field, title and width. The field names must match the aliases in
        // Q_ItemNotaFiscal(), while the titles are free: BASE_CALCULO_ICMS appears as "Base ICMS".
        // The literals decay to pointers, which gives all the tuples one type, as the braced list
        // requires.
        for (const auto& [field, title, width] :
             {std::tuple{u"Código", u"Código", 50}, std::tuple{u"Espécie", u"Espécie", 150},
              std::tuple{u"Quantidade", u"Quantidade", 70}, std::tuple{u"Unitário", u"Unitário", 90},
              std::tuple{u"Valor Total", u"Valor Total", 100},
              std::tuple{u"BASE_CALCULO_ICMS", u"Base ICMS", 90},
              std::tuple{u"ALIQUOTA_ICMS", u"Alíquota", 60}, std::tuple{u"VALOR_ICMS", u"Valor ICMS", 90}})
            DBGrid1->addColumn(QString::fromUtf16(field), QString::fromUtf16(title), width);
        v->addWidget(DBGrid1, 1);
        // PopupMenu2 is not created in this constructor, so it must already exist with its actions
        // at this point.
        gridPopup(DBGrid1, PopupMenu2);
    }
    {
        auto* v = new QVBoxLayout(TabSheet_Atestados);
        v->setContentsMargins(4, 4, 4, 4);
        auto* bar = new QHBoxLayout;
        SpeedButton2 = tabButton(this, TabSheet_Atestados, bar, QStringLiteral("SpeedButton2"),
                                 QStringLiteral("&Adiciona"), QStringLiteral("Adiciona Atestado Sanitário"),
                                 QStyle::SP_FileIcon);
        SpeedButton4 = tabButton(this, TabSheet_Atestados, bar, QStringLiteral("SpeedButton4"),
                                 QStringLiteral("&Modifica"), QStringLiteral("Modifica Atestado Sanitário"),
                                 QStyle::SP_FileDialogDetailedView);
        SpeedButton5 =
            tabButton(this, TabSheet_Atestados, bar, QStringLiteral("SpeedButton5"), QStringLiteral("Grava"),
                      QStringLiteral("Grava Atestado Sanitário"), QStyle::SP_DialogSaveButton);
        SpeedButton6 = tabButton(this, TabSheet_Atestados, bar, QStringLiteral("SpeedButton6"),
                                 QStringLiteral("&Exclui"), QStringLiteral("Exclui Atestado Sanitário"),
                                 QStyle::SP_TrashIcon);
        bar->addStretch(1);
        v->addLayout(bar);
        DBGrid2 = new framework::DBGrid(TabSheet_Atestados);
        DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
        DBGrid2->setReadOnly(true);
        DBGrid2->setDataSet(Q_AtestadoSanitario);
        DBGrid2->scaleWidthsToFont(true);
        // Both names are columns of the ATESTADO_SANITARIO table, since its query defines no
        // aliases.
        DBGrid2->addColumn(QStringLiteral("ID_ATESTADO_SANITARIO"), QStringLiteral("Código"), 70);
        DBGrid2->addColumn(QStringLiteral("NUMERO_ATESTADO"), QStringLiteral("Atestados Sanitários"), 250);
        v->addWidget(DBGrid2, 1);
        // The menu entries are actions of their own, apart from those on the toolbar above.
        // Adiciona2 and SpeedButton2 stand for the same command, so both need connecting, and both
        // need enabling or disabling together.
        PopupMenu3 = new QMenu(this);
        PopupMenu3->setObjectName(QStringLiteral("PopupMenu3"));
        Adiciona2 = PopupMenu3->addAction(QStringLiteral("&Adiciona"));
        Adiciona2->setObjectName(QStringLiteral("Adiciona2"));
        Adiciona2->setShortcut(QKeySequence(Qt::Key_Insert));
        Modifica2 = PopupMenu3->addAction(QStringLiteral("&Modifica"));
        Modifica2->setObjectName(QStringLiteral("Modifica2"));
        // This is the main Return key; the keypad Enter is a different key in Qt and does not
        // trigger the entry.
        Modifica2->setShortcut(QKeySequence(Qt::Key_Return));
        Grava2 = PopupMenu3->addAction(QStringLiteral("Grava"));
        Grava2->setObjectName(QStringLiteral("Grava2"));
        Exclui2 = PopupMenu3->addAction(QStringLiteral("&Exclui"));
        Exclui2->setObjectName(QStringLiteral("Exclui2"));
        Exclui2->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
        // Comes after the last addAction(), because gridPopup() copies the actions that exist at
        // that moment.
        gridPopup(DBGrid2, PopupMenu3);
    }

    // The three parts are stacked in the order in which they are added. Only the tabs have a
    // stretch factor, so extra height goes to the grids and the two header panels stay compact.
    mainLayout()->addWidget(Panel_Cabecalho);
    mainLayout()->addWidget(Panel_Timbrado);
    mainLayout()->addWidget(PageControl1, 1);
    FirstTabField = DBLookupComboBox1;
    resize(860, 600);
}

// Gathers the six datasets of the form, so that a caller can treat them as a group. A dataset
// added to the class must be added here too, or such a caller will pass it over.
std::vector<db::DataSet*> TCF_OrdemCompraNFP::dataSets() const {
    return {Q_NotaFiscal, Q_modeloDocumentoFiscal, Q_Consulta_Acerto,
            Q_Parametro,  Q_ItemNotaFiscal,        Q_AtestadoSanitario};
}

// Lists the editors that can be locked as a group. The three tax fields are absent and are
// read-only from the start. The model combo, both dates, the access key and the stamp panel are
// absent too, so locking this list leaves them as they were.
std::vector<QWidget*> TCF_OrdemCompraNFP::editoresBloqueaveis() const {
    return {DBEdit1, DBEdit5, DBEdit2, DBEdit3, DBEdit7, DBEdit6, DBEdit_Frete};
}

} // namespace receiving
