#include "schedule/FechamentoEscalaSql.h"

// The texts are those the window statements file checks against the plant, line for line.
namespace schedule::sql {

namespace {

QString line(const char* utf8) {
    return QString::fromUtf8(utf8);
}

} // namespace

QStringList Q_RefazerSequencia() {
    return {
        line("begin"),
        line("  vorna_pec.pkg_lote_abate.refazer_seq_numero_lote(:data_abate, :codigo_empresa, "
             ":id_linha_producao);"),
        line("  commit;"),
        line("end;"),
    };
}

QStringList FecharEscala() {
    return {
        line(" begin "),
        line("   vorna_pec.pkg_lote_abate.fechar_escala(:codigo_empresa, :data_abate, :id_linha_producao); "),
        line("   UPDATE VORNA_FIN.PREVISAO_ESCALA_EMPRESA PE"),
        line("      SET PE.SITUACAO = VORNA_PEC.PKG_ESCALA_ORDEM_COMPRA.SITUACAO_PREVISAO_EMPRESA(0 "
             ",:DATA_ABATE , :CODIGO_EMPRESA)"),
        line("    WHERE :UTILIZA_FECHAMENTO_PREVISAO = 1"),
        line("      AND PE.CODIGO_EMPRESA_FILIAL = :CODIGO_EMPRESA"),
        line("      AND PE.DATA = :DATA_ABATE"),
        line("      AND PE.ID_PREVISAO_ESCALA_ABATE IN (SELECT PA.ID_PREVISAO_ESCALA_ABATE"),
        line("                                            FROM VORNA_FIN.PREVISAO_ESCALA_ABATE PA"),
        line("                                            JOIN VORNA_FIS.FILIAL F ON F.CODIGO_EMPRESA = "
             "PA.CODIGO_EMPRESA"),
        line("                                           WHERE PA.PERIODO = TRUNC(:DATA_ABATE, 'MM')"),
        line("                                             AND F.CODIGO_EMPRESA_FILIAL = :CODIGO_EMPRESA);"),
        line(" end; "),
    };
}

QStringList DesfazFechamentoEscala() {
    return {
        line(" begin "),
        line(" vorna_pec.pkg_lote_abate.desfaz_fechamento_escala(:codigo_empresa, :data_abate, "
             ":id_linha_producao); "),
        line(" end; "),
    };
}

QStringList VerificaReaberturaEscala() {
    return {
        line("SELECT ID_LOTE_ABATE_INTEGRA  "),
        line("  FROM VORNA_PEC.LOTE_ABATE   "),
        line(" WHERE DATA = :DATA"),
    };
}

QStringList Q_EscalaAbateEcotrace() {
    return {
        line("SELECT EM.CGC CNPJ_FRIGORIFICO,"),
        line("       SUBSTR(VORNA_PEC.PKG_LOTE_ABATE.CURRAIS(L.ID_LOTE_ABATE), 1, 250) CURRAIS,"),
        line("       L.DATA DATA_ABATE,"),
        line("       O.NUMERO_MONITORAMENTO_TAC,"),
        line("       O.ID_PROPRIEDADE_RURAL,"),
        line("       O.ID_ENTIDADE_PROPRIETARIO,"),
        line("       SUBSTR(VORNA_PEC.PKG_GTA.CONCATENA_GTA_ORDEM_COMPRA_UF(O.ID_ORDEM_COMPRA_GADO), 1, "
             "1000) GTAS,"),
        line("       VORNA_PEC.PKG_ESPECIE_GADO.ESPECIE_GADO_LOTE(L.ID_LOTE_ABATE) ESPECIE,"),
        line("       O.ID_ORDEM_COMPRA_GADO,"),
        line("       O.ID_ORDEM_COMPRA_GADO || '-' || L.SEQUENCIA ID_LOTE_ECOTRACE,"),
        line("       L.ID_LOTE_ABATE,"),
        line("       L.SEQUENCIA,"),
        line("       L.NUMERO_LOTE,"),
        line("       PR.DESCRICAO PROPRIEDADE_RURAL,"),
        line("       PR.CEP PROPRIEDADE_CEP,"),
        line("       PR.ENDERECO PROPRIEDADE_ENDERECO,"),
        line("       PR.NUMERO PROPRIEDADE_NUMERO,"),
        line("       PR.BAIRRO PROPRIEDADE_BAIRRO,"),
        line("       CI_PR.NOME PROPRIEDADE_CIDADE,"),
        line("       CI_PR.UF PROPRIEDADE_ESTADO,"),
        line("       PR.NIRF,"),
        line("       PR.INCRA,"),
        line("       PR.NUMERO_CAR,"),
        line("       NVL(PR.CNPJ_PROPRIEDADE, EP.CPF_CNPJ) CNPJ_PROPRIEDADE,"),
        line("       NVL(PR.INSCRICAO_PRODUTOR, EP.INSCRICAO_ESTADUAL) INSCRICAO_PRODUTOR,"),
        line("       EP.NOME NOME_PRODUTOR,"),
        line("       EP.CEP,"),
        line("       CI_EP.NOME CIDADE,"),
        line("       EP.E_MAIL,"),
        line("       EP.ENDERECO,"),
        line("       EP.NUMERO,"),
        line("       EP.BAIRRO,"),
        line("       EP.UF,"),
        line("       EP.RG_INSCRICAO,"),
        line("       EP.DATA_NASCIMENTO DATA_NASCIMENTO_FORNECEDOR,"),
        line("       '' RG_ORGAO_EMISSOR,"),
        line("       DECODE(EP.TIPO_ENTIDADE, 'F', EP.NUMERO_RG) NUMERO_RG,"),
        line("       L.ID_DESTINO_ABATE,"),
        line("       DP.SIGLA,"),
        line("       DP.DESCRICAO DESCRICAO_DESTINO_ABATE,"),
        line("       (SELECT SUM(LC.QUANTIDADE)"),
        line("          FROM VORNA_PEC.LOTE_ABATE_CURRAL LC"),
        line("         WHERE LC.ID_LOTE_ABATE = L.ID_LOTE_ABATE) QUANTIDADE,"),
        line("       NVL((SELECT SUM(LC.QUANTIDADE)"),
        line("              FROM VORNA_PEC.LOTE_ABATE_CURRAL LC"),
        line("             WHERE LC.ID_LOTE_ABATE = L.ID_LOTE_ABATE),"),
        line("           (SELECT SUM(IO.QUANTIDADE)"),
        line("              FROM VORNA_PEC.ITEM_ORDEM_COMPRA_GADO IO"),
        line("             WHERE IO.ID_ORDEM_COMPRA_GADO = O.ID_ORDEM_COMPRA_GADO)) QUANTIDADE_PREVISTA,"),
        line("       TO_CHAR(L.DATA, 'YYYYMMDD') || EM.SIF NUMERO_ORDEM_PRODUCAO,"),
        line("       1 + NVL((SELECT SUM(LC2.QUANTIDADE)"),
        line("                  FROM VORNA_PEC.LOTE_ABATE L2"),
        line("                  JOIN VORNA_PEC.ORDEM_COMPRA_GADO O2 ON O2.ID_ORDEM_COMPRA_GADO = "
             "L2.ID_ORDEM_COMPRA_GADO"),
        line(
            "                  JOIN VORNA_PEC.LOTE_ABATE_CURRAL LC2 ON LC2.ID_LOTE_ABATE = L2.ID_LOTE_ABATE"),
        line("                 WHERE L2.DATA = L.DATA"),
        line("                   AND O2.ID_LINHA_PRODUCAO = O.ID_LINHA_PRODUCAO"),
        line("                   AND L2.SEQUENCIA < L.SEQUENCIA), 0) SEQUENCIA_INICIAL_LOTE"),
        line("  FROM VORNA_PEC.LOTE_ABATE L"),
        line("  JOIN VORNA_PEC.ORDEM_COMPRA_GADO O ON O.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO"),
        line("  JOIN VORNA_FIS.EMPRESA EM ON EM.CODIGO_EMPRESA = O.CODIGO_EMPRESA"),
        line(
            "  LEFT JOIN VORNA_PEC.PROPRIEDADE_RURAL PR ON PR.ID_PROPRIEDADE_RURAL = O.ID_PROPRIEDADE_RURAL"),
        line("  LEFT JOIN VORNA_FIN.CEP CEP_PR ON CEP_PR.CEP = PR.CEP"),
        line("  LEFT JOIN VORNA_FIN.CIDADE CI_PR ON CI_PR.ID_CIDADE = CEP_PR.CODIGO_CIDADE"),
        line("  LEFT JOIN VORNA_VEN.ENTIDADE EP ON EP.ID_ENTIDADE = O.ID_ENTIDADE_PROPRIETARIO"),
        line("  LEFT JOIN VORNA_FIN.CIDADE CI_EP ON CI_EP.ID_CIDADE = EP.ID_CIDADE"),
        line("  LEFT JOIN VORNA_PEC.DESTINO_ABATE DP"),
        line("         ON DP.ID_DESTINO_ABATE = "
             "VORNA_PEC.PKG_HISTORICO_ANOMALIA_DIA.RETORNA_PROXIMA_PROCEDENCIA(0, 0, L.ID_LOTE_ABATE)"),
        line(" WHERE L.DATA = :DATA_ABATE"),
        line("   AND O.CODIGO_EMPRESA = :CODIGO_EMPRESA"),
        line("   AND O.ID_LINHA_PRODUCAO = DECODE(:ID_LINHA_PRODUCAO, 0, O.ID_LINHA_PRODUCAO, "
             ":ID_LINHA_PRODUCAO)"),
        line(" ORDER BY L.SEQUENCIA, L.NUMERO_LOTE"),
    };
}

QStringList Q_DetalheNF() {
    return {
        line("select N.CHAVE_ACESSO,"),
        line("       N.NUMERO_NOTA_FISCAL_PRODUTOR,"),
        line("       N.SERIE"),
        line("  from vorna_pec.nota_fiscal_produtor N"),
        line(" where N.ID_ORDEM_COMPRA_GADO = :ID_ORDEM_COMPRA_GADO"),
    };
}

QStringList Q_OrdemCompraMonitoramento() {
    return {
        line("SELECT M.ID_ORDEM_COMPRA_MONITORAMENTO,"),
        line("       M.ID_ORDEM_COMPRA_GADO,"),
        line("       M.ID_SOLICITACAO,"),
        line("       M.DATA_SOLICITACAO,"),
        line("       M.DATA_CONCLUSAO,"),
        line("       M.SITUACAO_SOLICITACAO,"),
        line("       DECODE(M.SITUACAO_SOLICITACAO, 0, 'Em Aberto', 1, 'Em Análise', 2, 'Respondida', 3, "
             "'Dados Insuficiente')"),
        line("         DESCRICAO_SOLICITACAO,"),
        line("       M.ID_MONITORAMENTO,"),
        line("       M.USUARIO_SOLICITACAO,"),
        line("       M.SITUACAO_MONITORAMENTO,"),
        line("       DECODE(M.SITUACAO_MONITORAMENTO, 0, 'Em Aberto', 1, 'Liberado', 2, 'Alerta', 3, "
             "'Bloqueado')"),
        line("         DESCRICAO_MONITORAMENTO,"),
        line("       M.MENSAGEM,"),
        line("       M.ID_PROPRIEDADE_RURAL,"),
        line("       PR.NUMERO_CAR"),
        line("  FROM VORNA_PEC.ORDEM_COMPRA_MONITORAMENTO M"),
        line("  JOIN VORNA_PEC.PROPRIEDADE_RURAL PR ON PR.ID_PROPRIEDADE_RURAL = M.ID_PROPRIEDADE_RURAL"),
        line(" WHERE M.ID_ORDEM_COMPRA_GADO = :ID_ORDEM_COMPRA_GADO"),
        line("   AND M.ID_PROPRIEDADE_RURAL = :ID_PROPRIEDADE_RURAL"),
        line(" ORDER BY M.ID_ORDEM_COMPRA_MONITORAMENTO DESC"),
    };
}

QStringList UpdMonitoramentoInsert() {
    return {
        line("INSERT INTO VORNA_PEC.ORDEM_COMPRA_MONITORAMENTO"),
        line("  (ID_ORDEM_COMPRA_MONITORAMENTO, ID_ORDEM_COMPRA_GADO, ID_SOLICITACAO, DATA_SOLICITACAO, "
             "DATA_CONCLUSAO,"),
        line("   SITUACAO_SOLICITACAO, ID_MONITORAMENTO, USUARIO_SOLICITACAO, SITUACAO_MONITORAMENTO, "
             "MENSAGEM,"),
        line("   ID_PROPRIEDADE_RURAL)"),
        line("VALUES"),
        line("  (:ID_ORDEM_COMPRA_MONITORAMENTO, :ID_ORDEM_COMPRA_GADO, :ID_SOLICITACAO, :DATA_SOLICITACAO, "
             ":DATA_CONCLUSAO,"),
        line("   :SITUACAO_SOLICITACAO, :ID_MONITORAMENTO, :USUARIO_SOLICITACAO, :SITUACAO_MONITORAMENTO, "
             ":MENSAGEM,"),
        line("   :ID_PROPRIEDADE_RURAL)"),
    };
}

QStringList UpdMonitoramentoModify() {
    return {
        line("UPDATE VORNA_PEC.ORDEM_COMPRA_MONITORAMENTO"),
        line("   SET ID_ORDEM_COMPRA_GADO = :ID_ORDEM_COMPRA_GADO,"),
        line("       ID_SOLICITACAO = :ID_SOLICITACAO,"),
        line("       DATA_SOLICITACAO = :DATA_SOLICITACAO,"),
        line("       DATA_CONCLUSAO = :DATA_CONCLUSAO,"),
        line("       SITUACAO_SOLICITACAO = :SITUACAO_SOLICITACAO,"),
        line("       ID_MONITORAMENTO = :ID_MONITORAMENTO,"),
        line("       USUARIO_SOLICITACAO = :USUARIO_SOLICITACAO,"),
        line("       SITUACAO_MONITORAMENTO = :SITUACAO_MONITORAMENTO,"),
        line("       MENSAGEM = :MENSAGEM"),
        line(" WHERE ID_ORDEM_COMPRA_MONITORAMENTO = :OLD_ID_ORDEM_COMPRA_MONITORAMENTO"),
    };
}

QStringList UpdMonitoramentoDelete() {
    return {
        line("DELETE FROM VORNA_PEC.ORDEM_COMPRA_MONITORAMENTO"),
        line(" WHERE ID_ORDEM_COMPRA_MONITORAMENTO = :OLD_ID_ORDEM_COMPRA_MONITORAMENTO"),
    };
}

QStringList ExportarEscala() {
    return {
        line("BEGIN "),
        line("  INAC.Exporta_Escala_Abate(:Data_Abate, :Codigo_Empresa); "),
        line(" END; "),
    };
}

} // namespace schedule::sql
