#include "integrations/DMQuorvaneAPI.h"

#include "integrations/HttpClient.h"
#include "integrations/QuorvaneApi.h"

namespace integrations {

namespace {

// The company document of an order's company, digits only (the usual CNPJ punctuation
// removed), at most 20 characters.
constexpr auto kCnpjDigits =
    "SUBSTR(REPLACE(REPLACE(REPLACE(REPLACE(e.cgc, '.', ''), '/', ''), '-', ''), ' ', ''), 1, 20) cnpj";

} // namespace

TDMQuorvaneAPI::TDMQuorvaneAPI(db::Connection& c)
    : q_recebimento_gado(&c), q_recebimento_gado_item(&c), q_recebimento_curral(&c),
      q_recebimento_balancao(&c), q_recebimento_nota_produtor(&c), q_recebimento_nota_produtor_item(&c),
      Q_recebimento_cnpj(&c), Q_OrdemCompraGado(&c), q_lote_abate(&c), q_lote_abate_curral(&c),
      q_carcaca_pesagem_lote(&c), q_carcaca_pesagem(&c), q_lote_abate_cnpj(&c),
      Q_LinhaProducaoOrdemCompra(&c), Q_LinhaProducao(&c), Q_QuorvaneApi_Contingencia(&c),
      q_log_integracao(&c), Q_InsereLog(&c) {
    q_recebimento_gado.setSql(QStringList{
        QStringLiteral("SELECT r.ID_RECEBIMENTO_GADO, r.DATA_EMISSAO, r.CONFERENTE, r.ID_PROPRIEDADE_RURAL,"),
        QStringLiteral(
            "       r.ID_ORDEM_COMPRA_GADO, r.ID_ENTIDADE_PROPRIETARIO, r.OBSERVACAO, r.ID_PESAGEM_GADO,"),
        QStringLiteral("       r.MEIO_TRANSPORTE, r.PECUARISTA_PRINCIPAL, r.KM_RECEBIMENTO, r.KM_NEGOCIADO,"),
        QStringLiteral(
            "       r.DATA_EMBARQUE, r.DATA_CHEGADA, r.PLACA_CAMINHAO, r.VALOR_FRETE, r.KM_NEGOCIADO_TERRA,"),
        QStringLiteral("       r.TEMPO_VIAGEM, r.CABECAS_NEGOCIADA, r.UF_PLACA, r.USUARIO_FECHAMENTO, "
                       "r.DATA_FECHAMENTO,"),
        QStringLiteral("       oc.ID_ORDEM_COMPRA_INTEGRACAO, oc.DATA_ABATE"),
        QStringLiteral("  FROM VORNA_PEC.RECEBIMENTO_GADO r"),
        QStringLiteral(
            " INNER JOIN VORNA_PEC.ORDEM_COMPRA_GADO oc ON oc.ID_ORDEM_COMPRA_GADO = r.ID_ORDEM_COMPRA_GADO"),
        QStringLiteral(" WHERE r.ID_ORDEM_COMPRA_GADO = :ID_ORDEM_COMPRA_GADO"),
        QStringLiteral(" ORDER BY r.ID_RECEBIMENTO_GADO"),
    });
    q_recebimento_gado_item.setSql(QStringList{
        QStringLiteral("SELECT i.ID_ITEM_RECEBIMENTO_GADO, i.ID_ESPECIE_GADO, i.ID_RECEBIMENTO_GADO, "
                       "i.QUANTIDADE, i.ID_RACA"),
        QStringLiteral("  FROM VORNA_PEC.ITEM_RECEBIMENTO_GADO i"),
        QStringLiteral(
            " INNER JOIN VORNA_PEC.RECEBIMENTO_GADO r ON r.ID_RECEBIMENTO_GADO = i.ID_RECEBIMENTO_GADO"),
        QStringLiteral(" WHERE r.ID_ORDEM_COMPRA_GADO = :ID_ORDEM_COMPRA_GADO"),
        QStringLiteral(" ORDER BY i.ID_ITEM_RECEBIMENTO_GADO"),
    });
    q_recebimento_curral.setSql(QStringList{
        QStringLiteral(
            "SELECT c.ID_LOTE_ABATE_CURRAL, c.ID_LOTE_ABATE, c.QUANTIDADE, c.NUMERO_CURRAL, c.OBSERVACAO,"),
        QStringLiteral(
            "       c.ID_ITEM_RECEBIMENTO_GADO, c.SITUACAO, c.QUANTIDADE_MORTO, c.QUANTIDADE_REJEITADO,"),
        QStringLiteral("       c.RASTREADO, c.QUANTIDADE_EMERGENCIA"),
        QStringLiteral("  FROM VORNA_PEC.LOTE_ABATE_CURRAL c"),
        QStringLiteral(" INNER JOIN VORNA_PEC.ITEM_RECEBIMENTO_GADO i ON i.ID_ITEM_RECEBIMENTO_GADO = "
                       "c.ID_ITEM_RECEBIMENTO_GADO"),
        QStringLiteral(
            " INNER JOIN VORNA_PEC.RECEBIMENTO_GADO r ON r.ID_RECEBIMENTO_GADO = i.ID_RECEBIMENTO_GADO"),
        QStringLiteral(" WHERE r.ID_ORDEM_COMPRA_GADO = :ID_ORDEM_COMPRA_GADO"),
        QStringLiteral(" ORDER BY c.ID_LOTE_ABATE_CURRAL"),
    });
    q_recebimento_balancao.setSql(QStringList{
        QStringLiteral("SELECT p.*"),
        QStringLiteral("  FROM VORNA_PEC.PESAGEM_GADO p"),
        QStringLiteral(
            " WHERE p.ID_PESAGEM_GADO IN (SELECT r.ID_PESAGEM_GADO FROM VORNA_PEC.RECEBIMENTO_GADO r"),
        QStringLiteral("                              WHERE r.ID_ORDEM_COMPRA_GADO = :ID_ORDEM_COMPRA_GADO)"),
        QStringLiteral(" ORDER BY p.ID_PESAGEM_GADO"),
    });
    q_recebimento_nota_produtor.setSql(QStringList{
        QStringLiteral("SELECT n.*"),
        QStringLiteral("  FROM VORNA_PEC.NOTA_FISCAL_PRODUTOR n"),
        QStringLiteral(" WHERE n.ID_ORDEM_COMPRA_GADO = :ID_ORDEM_COMPRA_GADO"),
        QStringLiteral(" ORDER BY n.ID_NOTA_FISCAL_PRODUTOR"),
    });
    q_recebimento_nota_produtor_item.setSql(QStringList{
        QStringLiteral("SELECT i.*"),
        QStringLiteral("  FROM VORNA_PEC.ITEM_NOTA_FISCAL_PRODUTOR i"),
        QStringLiteral(" INNER JOIN VORNA_PEC.NOTA_FISCAL_PRODUTOR n ON n.ID_NOTA_FISCAL_PRODUTOR = "
                       "i.ID_NOTA_FISCAL_PRODUTOR"),
        QStringLiteral(" WHERE n.ID_ORDEM_COMPRA_GADO = :ID_ORDEM_COMPRA_GADO"),
        QStringLiteral(" ORDER BY i.ID_ITEM_NOTA_FISCAL_PRODUTOR"),
    });
    Q_recebimento_cnpj.setSql(QStringList{
        QStringLiteral("SELECT ") + QLatin1String(kCnpjDigits),
        QStringLiteral("  FROM VORNA_PEC.ORDEM_COMPRA_GADO oc"),
        QStringLiteral(" INNER JOIN VORNA_FIS.EMPRESA e ON e.CODIGO_EMPRESA = oc.CODIGO_EMPRESA"),
        QStringLiteral(" WHERE oc.ID_ORDEM_COMPRA_GADO = :ID_ORDEM_COMPRA_GADO"),
    });
    Q_OrdemCompraGado.setSql(QStringList{
        QStringLiteral("SELECT oc.id_ordem_compra_integracao"),
        QStringLiteral("  FROM vorna_pec.ordem_compra_gado oc"),
        QStringLiteral(" WHERE oc.id_ordem_compra_gado = :id_ordem_compra_gado"),
    });

    q_lote_abate.setSql(QStringList{
        QStringLiteral(
            "SELECT oc.id_ordem_compra_integracao, la.id_lote_abate, la.data, la.sequencia, la.numero_lote,"),
        QStringLiteral(
            "       la.id_ordem_compra_gado, la.integral, la.situacao_lote, la.rastreado, la.habilitado_ue,"),
        QStringLiteral(
            "       la.qtde_graxa_boi, la.qtde_graxa_vaca, la.data_fechamento, la.usuario_fechamento"),
        QStringLiteral("  FROM vorna_pec.lote_abate la"),
        QStringLiteral(" INNER JOIN vorna_pec.ordem_compra_gado oc ON oc.id_ordem_compra_gado = "
                       "la.id_ordem_compra_gado"),
        QStringLiteral(" WHERE TRUNC(la.data) = TRUNC(:data_abate)"),
        QStringLiteral("   AND oc.id_ordem_compra_integracao IS NOT NULL"),
        QStringLiteral(" ORDER BY la.sequencia, la.id_lote_abate"),
    });
    q_lote_abate_curral.setSql(QStringList{
        QStringLiteral(
            "SELECT c.id_lote_abate_curral, c.id_lote_abate, c.id_item_recebimento_gado, c.numero_curral,"),
        QStringLiteral("       c.quantidade, c.quantidade_morto, c.quantidade_rejeitado, "
                       "c.quantidade_emergencia, c.situacao"),
        QStringLiteral("  FROM vorna_pec.lote_abate_curral c"),
        QStringLiteral(" INNER JOIN vorna_pec.lote_abate la ON la.id_lote_abate = c.id_lote_abate"),
        QStringLiteral(" INNER JOIN vorna_pec.ordem_compra_gado oc ON oc.id_ordem_compra_gado = "
                       "la.id_ordem_compra_gado"),
        QStringLiteral(" WHERE TRUNC(la.data) = TRUNC(:data_abate)"),
        QStringLiteral("   AND oc.id_ordem_compra_integracao IS NOT NULL"),
        QStringLiteral(" ORDER BY la.sequencia, c.id_lote_abate_curral"),
    });

    q_carcaca_pesagem_lote.setSql(QStringList{
        QStringLiteral("SELECT oc.id_ordem_compra_integracao, la.id_lote_abate, la.data_encerramento, "
                       "la.usuario_encerramento"),
        QStringLiteral("  FROM vorna_pec.lote_abate la"),
        QStringLiteral(" INNER JOIN vorna_pec.ordem_compra_gado oc ON oc.id_ordem_compra_gado = "
                       "la.id_ordem_compra_gado"),
        QStringLiteral(" WHERE la.id_lote_abate = :id_lote_abate"),
        QStringLiteral("   AND oc.id_ordem_compra_integracao IS NOT NULL"),
    });
    q_carcaca_pesagem.setSql(QStringList{
        QStringLiteral(
            "SELECT cp.ID_CARCACA_PESAGEM, cp.ID_CLASSIFICACAO_PESAGEM, cp.CARCACA1, cp.CARCACA2, cp.PESO1,"),
        QStringLiteral("       cp.PESO2, cp.ID_QUALIDADE_CARCACA, cp.ID_TIPIFICACAO_GADO, cp.ID_LOTE_ABATE, "
                       "cp.ID_ESPECIE_GADO,"),
        QStringLiteral("       cp.ID_TIPIFICACAO_CARCACA, cp.ID_ENDERECO_ALMOXARIFADO, cp.ORIGEM, "
                       "cp.MODIFICADO, cp.TARA,"),
        QStringLiteral("       cp.ID_OCORRENCIA_ABATE, cp.NOME_TERMINAL"),
        QStringLiteral("  FROM VORNA_PEC.CARCACA_PESAGEM cp"),
        QStringLiteral(" WHERE cp.ID_LOTE_ABATE = :ID_LOTE_ABATE"),
        QStringLiteral(" ORDER BY cp.ID_CARCACA_PESAGEM"),
    });
    q_lote_abate_cnpj.setSql(QStringList{
        QStringLiteral("SELECT ") + QLatin1String(kCnpjDigits),
        QStringLiteral("  FROM vorna_pec.lote_abate la"),
        QStringLiteral(" INNER JOIN vorna_pec.ordem_compra_gado oc ON oc.id_ordem_compra_gado = "
                       "la.id_ordem_compra_gado"),
        QStringLiteral(" INNER JOIN vorna_fis.empresa e ON e.codigo_empresa = oc.codigo_empresa"),
        QStringLiteral(" WHERE la.id_lote_abate = :id_lote_abate"),
    });

    Q_LinhaProducaoOrdemCompra.setSql(QStringList{
        QStringLiteral(
            "SELECT lp.utiliza_integ_api_quorvane, lp.modo_operacao_integracao, lp.id_linha_producao,"),
        QStringLiteral("       oc.id_ordem_compra_integracao"),
        QStringLiteral("  FROM vorna_pec.ordem_compra_gado oc"),
        QStringLiteral(
            " INNER JOIN vorna_pcp.linha_producao lp ON lp.id_linha_producao = oc.id_linha_producao"),
        QStringLiteral(" WHERE oc.id_ordem_compra_gado = :id_ordem_compra_gado"),
    });
    // One integrating line among those with lots on the date is enough, and offline on any
    // of them makes the whole call offline: hence the greatest of each switch.
    Q_LinhaProducao.setSql(QStringList{
        QStringLiteral("SELECT MAX(lp.utiliza_integ_api_quorvane) utiliza_integ_api_quorvane,"),
        QStringLiteral("       MAX(lp.modo_operacao_integracao) modo_operacao_integracao,"),
        QStringLiteral("       MAX(lp.id_linha_producao) id_linha_producao"),
        QStringLiteral("  FROM vorna_pcp.linha_producao lp"),
        QStringLiteral(" WHERE lp.id_linha_producao IN (SELECT oc.id_linha_producao"),
        QStringLiteral("                                  FROM vorna_pec.ordem_compra_gado oc"),
        QStringLiteral("                                 INNER JOIN vorna_pec.lote_abate la ON "
                       "la.id_ordem_compra_gado = oc.id_ordem_compra_gado"),
        QStringLiteral("                                 WHERE TRUNC(la.data) = TRUNC(:data_abate)"),
        QStringLiteral("                                   AND oc.id_ordem_compra_integracao IS NOT NULL)"),
    });
    Q_LinhaProducao.defineField(QStringLiteral("utiliza_integ_api_quorvane"), db::FieldType::Integer);
    Q_LinhaProducao.defineField(QStringLiteral("modo_operacao_integracao"), db::FieldType::Integer);
    Q_LinhaProducao.defineField(QStringLiteral("id_linha_producao"), db::FieldType::Integer);
    Q_QuorvaneApi_Contingencia.setSql(QStringList{
        QStringLiteral("SELECT MAX(c.id_quorvaneapi_contingencia) id_quorvaneapi_contingencia"),
        QStringLiteral("  FROM vorna_pcp.quorvaneapi_contingencia c"),
        QStringLiteral(" WHERE c.id_linha_producao = :id_linha_producao"),
        QStringLiteral("   AND c.data_fim IS NULL"),
    });
    Q_QuorvaneApi_Contingencia.defineField(QStringLiteral("id_quorvaneapi_contingencia"),
                                           db::FieldType::Integer);
    q_log_integracao.setSql(QStringList{
        QStringLiteral("SELECT l.identificador, a.nome nomeAPI, NVL(l.chave_caracter, l.chave) chave,"),
        QStringLiteral("       l.id_quorvaneapi_contingencia"),
        QStringLiteral("  FROM vorna_mat.integracao_log l"),
        QStringLiteral(" INNER JOIN vorna_mat.integracao_recurso r ON r.id_integracao_recurso = "
                       "l.id_integracao_recurso"),
        QStringLiteral(" INNER JOIN vorna_mat.integracao_api a ON a.id_integracao_api = r.id_integracao_api"),
        QStringLiteral(" WHERE l.id_integracao_log = :id_integracao_log"),
    });
    q_log_integracao.defineField(QStringLiteral("chave"), db::FieldType::Text);
    Q_InsereLog.setSql(QStringList{
        QStringLiteral("begin"),
        QStringLiteral("  vorna_mat.pkg_integracao_log.inserir_log(:p_id_integracao_recurso, "
                       ":p_identificador, :p_chave,"),
        QStringLiteral(
            "    :p_situacao, :p_jsonenvio, :p_jsonretorno, :p_mensagemretorno, :p_resolve_pendencia,"),
        QStringLiteral("    :p_id_quorvaneapi_contingencia);"),
        QStringLiteral("end;"),
    });
}

void TDMQuorvaneAPI::reabrir(db::DataSet& query, const QString& param, const db::Value& value) {
    query.close();
    query.setParam(param, value);
    query.open();
}

void TDMQuorvaneAPI::insereLog(db::Connection& dataBase, int64_t idRecurso, const QString& identificador,
                               const QString& chave, const TResultado& resultado,
                               const db::Value& idContingencia) const {
    dataBase.execute(
        Q_InsereLog.sqlText(),
        db::Params{
            {QStringLiteral("p_id_integracao_recurso"), db::Value(idRecurso)},
            {QStringLiteral("p_identificador"), identificador},
            {QStringLiteral("p_chave"), chave},
            {QStringLiteral("p_situacao"), resultado.situacaoIntegracao},
            {QStringLiteral("p_jsonenvio"), resultado.jsonEnvio},
            {QStringLiteral("p_jsonretorno"), truncatedText(resultado.jsonRetorno, kMaxLoggedChars)},
            {QStringLiteral("p_mensagemretorno"), truncatedText(resultado.mensagemRetorno, kMaxLoggedChars)},
            {QStringLiteral("p_resolve_pendencia"), db::Value(0)},
            {QStringLiteral("p_id_quorvaneapi_contingencia"), idContingencia}});
}

} // namespace integrations
