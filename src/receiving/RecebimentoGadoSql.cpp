#include "receiving/RecebimentoGadoSql.h"

namespace receiving::sql {

QStringList Q_Empresa() {
    return {
        QStringLiteral("SELECT l.id_linha_producao,"),
        QStringLiteral("       l.codigo_empresa,"),
        QStringLiteral("       l.descricao,"),
        QStringLiteral("       DECODE(l.codigo_empresa, VORNA.PKG_VORNA.Get_Empresa, 1, 2) campo_ordem,"),
        QStringLiteral("       TO_CHAR(e.codigo_empresa, '09') || ' - ' || e.razao_social razao_social,"),
        QStringLiteral("       pesagem_item_recebimento,"),
        QStringLiteral("       l.utiliza_integ_api_quorvane,"),
        QStringLiteral("       l.modo_operacao_integracao"),
        QStringLiteral("  FROM VORNA_PCP.LINHA_PRODUCAO l"),
        QStringLiteral("  JOIN VORNA_FIS.EMPRESA e ON e.codigo_empresa = l.codigo_empresa"),
        QStringLiteral(" WHERE l.ATIVA = 1"),
        QStringLiteral("   AND l.tipo_processo = 'M'"),
        QStringLiteral("   AND VORNA.PERMISSAO_EMPRESA(l.codigo_empresa) = 1"),
        QStringLiteral(" ORDER BY campo_ordem, descricao"),
    };
}

QStringList MainTable() {
    return {
        QStringLiteral("SELECT V.*,"),
        QStringLiteral("       V.\"Distância Terra\" + V.\"Distância Asfalto\" \"Distância Total\""),
        QStringLiteral("  FROM (SELECT C.ID_ORDEM_COMPRA_GADO \"Número Ordem Compra\","),
        QStringLiteral("               C.ID_ORDEM_COMPRA_GADO,"),
        QStringLiteral("               C.DATA_COMPRA \"Data\","),
        QStringLiteral("               A.NOME \"Assessor Pecuário\","),
        QStringLiteral("               P.CODIGO_ENTIDADE \"Codigo Pecuarista\","),
        QStringLiteral("               P.NOME \"Pecuarista\","),
        QStringLiteral("               C.USUARIO \"Comprador\","),
        QStringLiteral("               C.ID_PROPRIEDADE_RURAL,"),
        QStringLiteral("               PR.DESCRICAO \"Propriedade Rural\","),
        QStringLiteral("               "
                       "vorna_pec.pkg_propriedade_rural_distanc.DISTANCIA_PROPRIEDADE_RURAL(C.ID_PROPRIEDADE_"
                       "RURAL, C.CODIGO_EMPRESA, 'T') \"Distância Terra\","),
        QStringLiteral("               "
                       "vorna_pec.pkg_propriedade_rural_distanc.DISTANCIA_PROPRIEDADE_RURAL(C.ID_PROPRIEDADE_"
                       "RURAL, C.CODIGO_EMPRESA, 'A') \"Distância Asfalto\","),
        QStringLiteral("               C.VALOR_TOTAL \"Valor Total\","),
        QStringLiteral("               C.SITUACAO \"Situação\","),
        QStringLiteral(
            "               SUBSTR(VORNA_PEC.PKG_ORDEM_COMPRA_GADO.DESCRICAO_SITUACAO(C.SITUACAO), 1, 20) "
            "\"Descrição Situação\","),
        QStringLiteral("               CI.NOME \"Cidade\","),
        QStringLiteral("               CI.UF \"UF\","),
        QStringLiteral("               C.USUARIO_FECHAMENTO \"Usuário Fechamento\","),
        QStringLiteral("               C.DATA_FECHAMENTO \"Data Fechamento\","),
        QStringLiteral("               C.DATA_APROVACAO \"Data Aprovação\","),
        QStringLiteral("               C.DATA_ABATE \"Data Abate\","),
        QStringLiteral("               C.USUARIO_APROVACAO \"Usuário Aprovação\","),
        QStringLiteral("               P.ID_ENTIDADE,"),
        QStringLiteral("               P.CODIGO_ENTIDADE,"),
        QStringLiteral("               C.ID_ENTIDADE_PROPRIETARIO,"),
        QStringLiteral("               C.PESAR_BALANCA,"),
        QStringLiteral("               C.SEQUENCIAL_TRANSPORTADORA \"Transportadora\","),
        QStringLiteral("               COUNT(*) OVER () \"Total Ordem Compra\","),
        QStringLiteral("               SUM(C.VALOR_TOTAL) OVER () \"Valor Total Geral\","),
        QStringLiteral("               (SELECT SUM(IO.QUANTIDADE)"),
        QStringLiteral("                  FROM VORNA_PEC.ITEM_ORDEM_COMPRA_GADO IO"),
        QStringLiteral("                 WHERE IO.ID_ORDEM_COMPRA_GADO = C.ID_ORDEM_COMPRA_GADO) "
                       "\"Quantidade a Receber\","),
        QStringLiteral("               (SELECT SUM(IR.QUANTIDADE)"),
        QStringLiteral("                  FROM VORNA_PEC.RECEBIMENTO_GADO RG"),
        QStringLiteral("                  JOIN VORNA_PEC.ITEM_RECEBIMENTO_GADO IR ON IR.ID_RECEBIMENTO_GADO "
                       "= RG.ID_RECEBIMENTO_GADO"),
        QStringLiteral("                 WHERE RG.ID_ORDEM_COMPRA_GADO = C.ID_ORDEM_COMPRA_GADO) "
                       "\"Quantidade Recebida\","),
        QStringLiteral("               SUBSTR(vorna_pec.pkg_ordem_compra_gado.lotes(C.ID_ORDEM_COMPRA_GADO), "
                       "1, 20) \"Sequencia\","),
        QStringLiteral("               SUBSTR(C.observacao_recebimento, 1, 250) \"Observação\","),
        QStringLiteral(
            "               DECODE(PA.EXIBICAO_ASSESSOR_RECEBIMENTO, 'R', A.NOME, A.FANTASIA) \"Assessor\","),
        QStringLiteral("               C.ID_PROPRIEDADE_RURAL_RECEB,"),
        QStringLiteral("               PR_RECEB.DESCRICAO DESCRICAO_PROPRIEDADE_RECEB,"),
        QStringLiteral("               P_RECEB.CODIGO_ENTIDADE CODIGO_ENTIDADE_RECEB,"),
        QStringLiteral("               P_RECEB.NOME NOME_PECUARISTA_RECEB"),
        QStringLiteral("          FROM VORNA_PEC.ORDEM_COMPRA_GADO C"),
        QStringLiteral("          JOIN VORNA_PEC.PARAMETRO_ORDEM_COMPRA_GADO PA ON PA.CODIGO_EMPRESA = "
                       "C.CODIGO_EMPRESA"),
        QStringLiteral("          JOIN VORNA_PEC.PARAMETROS R ON R.CODIGO_EMPRESA = C.CODIGO_EMPRESA"),
        QStringLiteral("          LEFT JOIN VORNA_PEC.PROPRIEDADE_RURAL PR ON PR.ID_PROPRIEDADE_RURAL = "
                       "C.ID_PROPRIEDADE_RURAL"),
        QStringLiteral("          LEFT JOIN VORNA_VEN.ENTIDADE A ON A.ID_ENTIDADE = C.ID_ENTIDADE_ACESSOR"),
        QStringLiteral(
            "          LEFT JOIN VORNA_VEN.ENTIDADE P ON P.ID_ENTIDADE = C.ID_ENTIDADE_PROPRIETARIO"),
        QStringLiteral("          LEFT JOIN VORNA_FIN.CEP CEP ON CEP.CEP = PR.CEP"),
        QStringLiteral("          LEFT JOIN VORNA_FIN.CIDADE CI ON CI.ID_CIDADE = CEP.CODIGO_CIDADE"),
        QStringLiteral("          LEFT JOIN VORNA_PEC.PROPRIEDADE_RURAL PR_RECEB ON "
                       "PR_RECEB.ID_PROPRIEDADE_RURAL = C.ID_PROPRIEDADE_RURAL_RECEB"),
        QStringLiteral("          LEFT JOIN VORNA_VEN.ENTIDADE P_RECEB ON P_RECEB.ID_ENTIDADE = "
                       "C.ID_ENTIDADE_PROPRIETARIO_RECEB"),
        QStringLiteral("         WHERE C.ID_LINHA_PRODUCAO = :ID_LINHA_PRODUCAO"),
        QStringLiteral("           AND C.DATA_ABATE = :DATA_ABATE"),
        QStringLiteral("           AND ((R.APROVACAO_ORDEM_COMPRA = 1 AND C.SITUACAO IN ('AP', 'RE'))"),
        QStringLiteral("             OR (R.APROVACAO_ORDEM_COMPRA = 0 AND C.SITUACAO IN ('FE', 'RE')))) V"),
    };
}

namespace {
QStringList totals(const QString& select, const QString& from, const QString& species) {
    return {
        select,
        from,
        QStringLiteral("  JOIN VORNA_PEC.ESPECIE_GADO E ON E.ID_ESPECIE_GADO = %1").arg(species),
        QStringLiteral(" WHERE C.ID_LINHA_PRODUCAO = :ID_LINHA_PRODUCAO"),
        QStringLiteral("   AND C.DATA_ABATE = :DATA_ABATE"),
    };
}
} // namespace

QStringList Q_TotalAReceber() {
    return totals(
        QStringLiteral("SELECT NVL(SUM(DECODE(E.SEXO, 'M', I.QUANTIDADE, 0)), 0) \"Total Boi a Receber\",\n"
                       "       NVL(SUM(DECODE(E.SEXO, 'F', I.QUANTIDADE, 0)), 0) \"Total Vaca a Receber\",\n"
                       "       NVL(SUM(I.QUANTIDADE), 0) \"Total Geral a Receber\""),
        QStringLiteral(
            "  FROM VORNA_PEC.ORDEM_COMPRA_GADO C\n"
            "  JOIN VORNA_PEC.ITEM_ORDEM_COMPRA_GADO I ON I.ID_ORDEM_COMPRA_GADO = C.ID_ORDEM_COMPRA_GADO"),
        QStringLiteral("I.ID_ESPECIE_GADO"));
}

QStringList Q_TotalRecebidas() {
    return totals(
        QStringLiteral("SELECT NVL(SUM(DECODE(E.SEXO, 'M', I.QUANTIDADE, 0)), 0) \"Total Boi Recebido\",\n"
                       "       NVL(SUM(DECODE(E.SEXO, 'F', I.QUANTIDADE, 0)), 0) \"Total Vaca Recebido\",\n"
                       "       NVL(SUM(I.QUANTIDADE), 0) \"Total Geral Recebido\""),
        QStringLiteral(
            "  FROM VORNA_PEC.ORDEM_COMPRA_GADO C\n"
            "  JOIN VORNA_PEC.RECEBIMENTO_GADO R ON R.ID_ORDEM_COMPRA_GADO = C.ID_ORDEM_COMPRA_GADO\n"
            "  JOIN VORNA_PEC.ITEM_RECEBIMENTO_GADO I ON I.ID_RECEBIMENTO_GADO = R.ID_RECEBIMENTO_GADO"),
        QStringLiteral("I.ID_ESPECIE_GADO"));
}

QStringList Q_BalancaPec() {
    return {
        QStringLiteral("SELECT balanca"),
        QStringLiteral("  FROM VORNA_PEC.PARAMETROS"),
        QStringLiteral(" WHERE codigo_empresa = :codigo_empresa"),
    };
}

} // namespace receiving::sql
