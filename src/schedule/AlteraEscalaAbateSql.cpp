#include "schedule/AlteraEscalaAbateSql.h"

namespace schedule::sql {

namespace {

QString line(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// The lots of the day with everything read from their order, pens, receipts and parameters.
// Without `full` the columns after CODIGO_EMPRESA are left out (the rate rule's copy).
QStringList innerQuery(bool full) {
    QStringList q{
        line("        SELECT L.DATA,"),
        line("               L.ID_ORDEM_COMPRA_GADO,"),
        line("               L.ID_LOTE_ABATE,"),
        line("               L.SEQUENCIA,"),
        line("               L.NUMERO_LOTE,"),
        line("               L.SITUACAO_LOTE,"),
        line("               L.DATA_INICIO,"),
        line("               L.DATA_FIM,"),
        line("               SUBSTR(L.OBSERVACOES, 1, 200) OBSERVACOES,"),
        line("               L.RASTREADO,"),
        line("               L.USUARIO_FECHAMENTO,"),
        line("               TO_CHAR(L.DATA_FECHAMENTO, 'DD/MM/YYYY HH24:MI:SS') DATA_FECHAMENTO,"),
        line("               L.ID_DESTINO_ABATE,"),
        line("               L.CAMARA_RESFRIAMENTO,"),
        line("               L.DIF,"),
        line("               L.DIA_PROVAVEL_DESOSSA,"),
        line("               L.EMERGENCIA,"),
        line("               SUBSTR(VORNA_PEC.StatusEscalaAbate(L.ID_LOTE_ABATE), 1, 24) STATUS,"),
        line("               SUBSTR(VORNA_PEC.PKG_LOTE_ABATE.CURRAIS(L.ID_LOTE_ABATE), 1, 40) CURRAL,"),
        line("               NVL(SUBSTR(VORNA_PEC.PKG_LOTE_ABATE.PROPRIEDADE_RURAL_LOTE(L.ID_LOTE_ABATE), 1, "
             "200),"),
        line("                   "
             "NVL(SUBSTR(VORNA_PEC.PKG_LOTE_ABATE.PROPRIEDADE_RURAL(L.ID_ORDEM_COMPRA_GADO), 1, 200),"),
        line("                       SUBSTR(PR.DESCRICAO, 1, 200))) PROCEDENCIA,"),
        line("               NVL(SUBSTR(VORNA_PEC.PKG_LOTE_ABATE.NOME_PECUARISTA_LOTE(L.ID_LOTE_ABATE), 1, "
             "200),"),
        line("                   DECODE(O.ID_ENTIDADE_PROPRIETARIO, NULL, A.NOME,"),
        line("                          "
             "NVL(SUBSTR(VORNA_PEC.PKG_LOTE_ABATE.NOME_PECUARISTA(L.ID_ORDEM_COMPRA_GADO), 1, 200),"),
        line("                              EP.NOME))) PECUARISTA,"),
        line("               SUBSTR(VORNA_PEC.PKG_ESPECIE_GADO.ESPECIE_GADO(L.ID_ORDEM_COMPRA_GADO, NULL, "
             "L.ID_LOTE_ABATE), 1, 200) ESPECIE,"),
        line("               Q.QUANTIDADE,"),
        line("               NVL(Q.QUANTIDADE, (SELECT SUM(IO.QUANTIDADE)"),
        line("                                    FROM VORNA_PEC.ITEM_ORDEM_COMPRA_GADO IO"),
        line("                                   WHERE IO.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO)) "
             "QUANTIDADE_PREVISTA,"),
        line("               NVL(Q.QUANTIDADE_TOURO, 0) QUANTIDADE_TOURO,"),
        line("               NVL(Q.QUANTIDADE_OVINOS, 0) QUANTIDADE_OVINOS,"),
        line("               NVL(Q.QUANTIDADE_BOI, 0) QUANTIDADE_BOI,"),
        line("               NVL(Q.QUANTIDADE_VACA, 0) QUANTIDADE_VACA,"),
        line("               (SELECT R.DATA_CHEGADA"),
        line("                  FROM VORNA_PEC.RECEBIMENTO_GADO R"),
        line("                 WHERE R.ID_RECEBIMENTO_GADO = (SELECT MIN(R1.ID_RECEBIMENTO_GADO)"),
        line("                                                  FROM VORNA_PEC.RECEBIMENTO_GADO R1"),
        line("                                                 WHERE R1.ID_ORDEM_COMPRA_GADO = "
             "L.ID_ORDEM_COMPRA_GADO)) DATA_CHEGADA,"),
        line("               NVL(SUBSTR(O.OBSERVACAO_RECEBIMENTO, 1, 250),"),
        line("                   SUBSTR(VORNA_PEC.PKG_LOTE_ABATE.OBSERVACAO_CURRAIS(L.ID_LOTE_ABATE), 1, "
             "70)) OBSERVACAO_RECEBIMENTO,"),
        line("               DECODE(L.RASTREADO, 0, 'Não', 1, 'Sim') LOTE_RASTREAO,"),
        line("               PR.DESCRICAO PROPRIEDADE_RURAL,"),
        line("               DL.SIGLA,"),
        line("               DL.DESCRICAO DESCRICAO_DESTINO_ABATE,"),
        line("               P.HORA_INICIO_ABATE,"),
        line("               P.LIMITE_HORAS_INICIO_ABATE,"),
        line("               P.QUANTIDADE_CABECA_ABATE_HORA,"),
        line("               P.HABILITADO_UE,"),
        line("               O.DATA_ABATE,"),
        line("               O.ID_LINHA_PRODUCAO,"),
        line(full ? "               O.CODIGO_EMPRESA," : "               O.CODIGO_EMPRESA"),
    };
    if (full)
        q << line("               O.PESO_MORTO,") << line("               O.PRIORIDADE_SOLICITACAO,")
          << line("               O.ID_PROPRIEDADE_RURAL_RECEB,")
          << line("               O.ID_PROPRIEDADE_RURAL,") << line("               PR.NUMERO_CAR,")
          << line("               PR_RECEB.NUMERO_CAR NUMERO_CAR_RECEB,")
          << line("               (SELECT MAX(OM.ID_ORDEM_COMPRA_MONITORAMENTO)")
          << line("                  FROM VORNA_PEC.ORDEM_COMPRA_MONITORAMENTO OM")
          << line("                 WHERE OM.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO) "
                  "ID_ORDEM_COMPRA_MONITORAMENTO");
    q << line("          FROM VORNA_PEC.LOTE_ABATE L")
      << line("          JOIN VORNA_PEC.ORDEM_COMPRA_GADO O ON O.ID_ORDEM_COMPRA_GADO = "
              "L.ID_ORDEM_COMPRA_GADO")
      << line("          JOIN VORNA_PEC.PARAMETROS P ON P.CODIGO_EMPRESA = O.CODIGO_EMPRESA")
      << line("          LEFT JOIN VORNA_VEN.ENTIDADE A ON A.ID_ENTIDADE = O.ID_ENTIDADE_ACESSOR")
      << line("          LEFT JOIN VORNA_VEN.ENTIDADE EP ON EP.ID_ENTIDADE = O.ID_ENTIDADE_PROPRIETARIO")
      << line("          LEFT JOIN VORNA_PEC.PROPRIEDADE_RURAL PR ON PR.ID_PROPRIEDADE_RURAL = "
              "O.ID_PROPRIEDADE_RURAL")
      << line("          LEFT JOIN VORNA_PEC.PROPRIEDADE_RURAL PR_RECEB ON PR_RECEB.ID_PROPRIEDADE_RURAL = "
              "O.ID_PROPRIEDADE_RURAL_RECEB")
      << line("          LEFT JOIN VORNA_PEC.DESTINO_ABATE DL ON DL.ID_DESTINO_ABATE = L.ID_DESTINO_ABATE")
      // The head of each lot by kind, from its pens of the order's receipts, summed once for
      // the whole day rather than once per lot and column.
      << line("          LEFT JOIN (SELECT LC.ID_LOTE_ABATE,")
      << line("                            SUM(LC.QUANTIDADE) QUANTIDADE,")
      << line("                            SUM(CASE WHEN E.SEXO = 'M' AND E.DESCRICAO = 'TOURO' THEN "
              "LC.QUANTIDADE "
              "ELSE 0 END) QUANTIDADE_TOURO,")
      << line("                            SUM(CASE WHEN E.SEXO = 'M' AND E.DESCRICAO = 'OVINOS' THEN "
              "LC.QUANTIDADE "
              "ELSE 0 END) QUANTIDADE_OVINOS,")
      << line("                            SUM(CASE WHEN E.SEXO = 'M' AND E.DESCRICAO NOT IN ('TOURO', "
              "'OVINOS') "
              "THEN LC.QUANTIDADE ELSE 0 END) QUANTIDADE_BOI,")
      << line("                            SUM(CASE WHEN E.SEXO = 'F' THEN LC.QUANTIDADE ELSE 0 END) "
              "QUANTIDADE_VACA")
      << line("                       FROM VORNA_PEC.LOTE_ABATE LQ")
      << line("                       JOIN VORNA_PEC.LOTE_ABATE_CURRAL LC ON LC.ID_LOTE_ABATE = "
              "LQ.ID_LOTE_ABATE")
      << line("                       JOIN VORNA_PEC.ITEM_RECEBIMENTO_GADO IR ON IR.ID_ITEM_RECEBIMENTO_GADO "
              "= "
              "LC.ID_ITEM_RECEBIMENTO_GADO")
      << line("                       JOIN VORNA_PEC.RECEBIMENTO_GADO RG ON RG.ID_RECEBIMENTO_GADO = "
              "IR.ID_RECEBIMENTO_GADO")
      << line("                                                        AND RG.ID_ORDEM_COMPRA_GADO = "
              "LQ.ID_ORDEM_COMPRA_GADO")
      << line(
             "                       JOIN VORNA_PEC.ESPECIE_GADO E ON E.ID_ESPECIE_GADO = IR.ID_ESPECIE_GADO")
      << line("                      WHERE LQ.DATA = :DATA_ABATE")
      << line("                      GROUP BY LC.ID_LOTE_ABATE) Q ON Q.ID_LOTE_ABATE = L.ID_LOTE_ABATE")
      << line("         WHERE L.DATA = :DATA_ABATE")
      << line("           AND (O.CODIGO_EMPRESA = :CODIGO_EMPRESA OR :CODIGO_EMPRESA = 0)")
      << line("           AND (O.ID_LINHA_PRODUCAO = :ID_LINHA_PRODUCAO OR :ID_LINHA_PRODUCAO = 0)")
      << line("         ORDER BY L.SEQUENCIA, L.NUMERO_LOTE) TMP");
    return q;
}

QStringList totals() {
    return {
        line("       SUM(TMP.QUANTIDADE_BOI) OVER () + SUM(TMP.QUANTIDADE_VACA) OVER () +"),
        line("       SUM(TMP.QUANTIDADE_TOURO) OVER () QUANTIDADE_TOTAL,"),
        line("       SUM(TMP.QUANTIDADE_BOI) OVER () + SUM(TMP.QUANTIDADE_TOURO) OVER () "
             "QUANTIDADE_BOI_TOTAL,"),
        line("       SUM(TMP.QUANTIDADE_VACA) OVER () QUANTIDADE_VACA_TOTAL,"),
        line("       SUM(TMP.QUANTIDADE_TOURO) OVER () QUANTIDADE_TOURO_TOTAL,"),
        line("       SUM(TMP.QUANTIDADE_OVINOS) OVER () QUANTIDADE_OVINOS_TOTAL,"),
        line("       SUM(TMP.QUANTIDADE_PREVISTA) OVER () QUANTIDADE_PREVISTA_TOTAL,"),
    };
}

QStringList liberado(const char* end) {
    return {
        line("       CASE WHEN TMP.DATA_CHEGADA IS NOT NULL AND TMP.LIMITE_HORAS_INICIO_ABATE IS NOT NULL"),
        line("            THEN TMP.DATA_CHEGADA + "
             "VORNA.TRANSFORMA_HORA_MINUTO(TMP.LIMITE_HORAS_INICIO_ABATE) / 1440"),
        line("       END INICIO_ABATE_LIBERADO") + QString::fromLatin1(end),
    };
}

const char* const kLineFilter = "   AND (O.ID_LINHA_PRODUCAO = :ID_LINHA_PRODUCAO OR :ID_LINHA_PRODUCAO = 0)";

} // namespace

QStringList MainTable() {
    QStringList q{line("SELECT /*PRG#3281*/ TMP.*,")};
    q << totals();
    // The forecast start: the day's start hour plus the slaughter time of every lot before this
    // one at the company's rate. The lot's own date is the day: a lot moved to another day
    // keeps its order's slaughter date.
    q << line("       CASE WHEN TMP.HORA_INICIO_ABATE IS NOT NULL")
      << line("            THEN TMP.DATA + VORNA.TRANSFORMA_HORA_MINUTO(TMP.HORA_INICIO_ABATE) / 1440 +")
      << line("                 VORNA.TRANSFORMA_HORA_SEGUNDOS(VORNA.TRANSFORMA_NUMERO_HORA(")
      << line("                   NVL(SUM(NVL(TMP.QUANTIDADE,0) / NVL(TMP.QUANTIDADE_CABECA_ABATE_HORA,1))")
      << line("                         OVER (ORDER BY TMP.SEQUENCIA, TMP.NUMERO_LOTE")
      << line(
             "                               ROWS BETWEEN UNBOUNDED PRECEDING AND 1 PRECEDING), 0))) / 86400")
      << line("       END PREVISAO_INICIO,");
    q << liberado(",");
    q << line("       M.ID_MONITORAMENTO,")
      << line("       DECODE(M.SITUACAO_MONITORAMENTO, '0', 'Em Aberto', '1', 'Liberado', '2', 'Alerta',")
      << line("              '3', 'Bloqueado') DESCRICAO_MONITORAMENTO,")
      << line("       M.DATA_SOLICITACAO,") << line("       M.MENSAGEM,") << line("       M.ID_SOLICITACAO,")
      << line("       DECODE(M.SITUACAO_SOLICITACAO, '0', 'Em Aberto', '1', 'Em Análise', '2', 'Respondida',")
      << line("              '3', 'Dados Insuficiente') DESCRICAO_SOLICITACAO") << line("  FROM (");
    q << innerQuery(true);
    q << line("  LEFT JOIN VORNA_PEC.ORDEM_COMPRA_MONITORAMENTO M")
      << line("    ON M.ID_ORDEM_COMPRA_MONITORAMENTO = TMP.ID_ORDEM_COMPRA_MONITORAMENTO")
      << line(" ORDER BY TMP.SEQUENCIA, TMP.NUMERO_LOTE");
    return q;
}

QStringList Q_ValidaQuantidade() {
    QStringList q{line("SELECT /*PRG#3281*/ TMP.*,")};
    q << totals();
    q << liberado("");
    q << line("  FROM (");
    q << innerQuery(false);
    q << line(" ORDER BY TMP.SEQUENCIA, TMP.NUMERO_LOTE");
    return q;
}

QStringList UpdModify() {
    // The sequence of a lot is the server's to change (moves, renumbering): it is written only
    // when the window itself gave the lot a new one (a lot moved to another day goes to the
    // end of that day), so a move made meanwhile by another station is never undone here.
    return {
        line("UPDATE /*PRG#3281*/ VORNA_PEC.LOTE_ABATE"),
        line("   SET OBSERVACOES = :OBSERVACOES,"),
        line("       DATA_INICIO = :DATA_INICIO,"),
        line("       DATA_FIM = :DATA_FIM,"),
        line("       RASTREADO = :RASTREADO,"),
        line("       NUMERO_LOTE = :NUMERO_LOTE,"),
        line("       ID_DESTINO_ABATE = :ID_DESTINO_ABATE,"),
        line("       SITUACAO_LOTE = :SITUACAO_LOTE,"),
        line("       DATA = :DATA,"),
        line("       EMERGENCIA = :EMERGENCIA,"),
        line("       SEQUENCIA = DECODE(:SEQUENCIA, :OLD_SEQUENCIA, SEQUENCIA, :SEQUENCIA)"),
        line(" WHERE ID_LOTE_ABATE = :OLD_ID_LOTE_ABATE"),
    };
}

QStringList UpdInsert() {
    return {
        line("INSERT /*PRG#3281*/ INTO VORNA_PEC.LOTE_ABATE"),
        line("  (ID_LOTE_ABATE, SEQUENCIA, DATA, ID_ORDEM_COMPRA_GADO, OBSERVACOES, RASTREADO,"),
        line("   ID_DESTINO_ABATE, SITUACAO_LOTE, NUMERO_LOTE, EMERGENCIA)"),
        line("VALUES"),
        line("  (:ID_LOTE_ABATE, :SEQUENCIA, :DATA, :ID_ORDEM_COMPRA_GADO, :OBSERVACOES, :RASTREADO,"),
        line("   :ID_DESTINO_ABATE, :SITUACAO_LOTE, :NUMERO_LOTE, :EMERGENCIA)"),
    };
}

QStringList UpdDelete() {
    return {
        line("DELETE /*PRG#3281*/ FROM VORNA_PEC.LOTE_ABATE"),
        line(" WHERE ID_LOTE_ABATE = :OLD_ID_LOTE_ABATE"),
    };
}

QStringList q_empresa() {
    return {
        line("SELECT /*PRG#3281*/ CODIGO_EMPRESA,"),
        line("       CODIGO_EMPRESA || ' - ' || RAZAO_SOCIAL RAZAO_SOCIAL"),
        line("  FROM VORNA_FIS.EMPRESA"),
        line(" WHERE VORNA.PERMISSAO_EMPRESA(CODIGO_EMPRESA) = 1"),
        line(" ORDER BY CODIGO_EMPRESA"),
    };
}

QStringList Q_FormaEscala() {
    return {
        line("select forma_escala_abate "),
        line("  from vorna_pec.parametros "),
        line(" where codigo_empresa = :codigo_empresa "),
    };
}

QStringList Q_Linha() {
    return {
        line("SELECT ID_LINHA_PRODUCAO, DESCRICAO"),
        line("  FROM VORNA_PCP.LINHA_PRODUCAO"),
        line(" WHERE ATIVA = 1"),
        line("   AND (CODIGO_EMPRESA = :CODIGO_EMPRESA OR :CODIGO_EMPRESA = 0)"),
        line("UNION ALL"),
        line("SELECT 0 ID_LINHA_PRODUCAO, '<Todas>' DESCRICAO"),
        line("  FROM DUAL"),
        line(" WHERE :FORMA_ESCALA_ABATE = 'E'"),
        line(" ORDER BY ID_LINHA_PRODUCAO"),
    };
}

QStringList Q_Parametros() {
    return {
        line("SELECT /*PRG#3281*/ *"),
        line("  FROM VORNA_PEC.PARAMETROS"),
        line(" WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA"),
    };
}

QStringList Q_ParametroOrdemCompra() {
    return {
        line("SELECT NVL(UTILIZA_FECHAMENTO_PREVISAO, 0) UTILIZA_FECHAMENTO_PREVISAO,"),
        line("       UTILIZA_INTEGRACAO_NICEPLANET,"),
        line("       NICEPLANET_CODIGO_UNIDADE"),
        line("  FROM VORNA_PEC.PARAMETRO_ORDEM_COMPRA_GADO"),
        line(" WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA"),
    };
}

QStringList Q_Sequencia() {
    return {
        line("select /*PRG#3281*/ max(sequencia)  sequencia"),
        line("  from vorna_pec.lote_abate l"),
        line("  join vorna_pec.ordem_compra_gado o on o.id_ordem_compra_gado = l.id_ordem_compra_gado"),
        line(" where l.data = :data"),
        line("   and o.codigo_empresa = :codigo_empresa"),
        line("   and (o.id_linha_producao = :ID_LINHA_PRODUCAO or :ID_LINHA_PRODUCAO = 0)"),
    };
}

QStringList Q_CarcacaPesagem() {
    return {
        line("SELECT /*PRG#3281*/ COUNT(1) abatidos"),
        line("  FROM VORNA_PEC.CARCACA_PESAGEM C"),
        line("  JOIN VORNA_PEC.LOTE_ABATE L ON L.ID_LOTE_ABATE = C.ID_LOTE_ABATE"),
        line("  JOIN VORNA_PEC.ORDEM_COMPRA_GADO O ON O.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO"),
        line(" WHERE L.DATA = :DATA_ABATE"),
        line("   AND O.CODIGO_EMPRESA = :CODIGO_EMPRESA"),
        line(kLineFilter),
    };
}

QStringList Q_Lotes() {
    return {
        line("SELECT /*PRG#3281*/ l.numero_lote,"),
        line("       COUNT(1) quantidade"),
        line("  FROM vorna_pec.lote_abate l"),
        line("  JOIN vorna_pec.ordem_compra_gado o on o.id_ordem_compra_gado = l.id_ordem_compra_gado"),
        line(" WHERE l.data = :data_abate"),
        line("   AND o.codigo_empresa = :codigo_empresa"),
        line("   AND (o.id_linha_producao = :id_linha_producao or :id_linha_producao = 0)"),
        line(" GROUP BY l.numero_lote"),
        line("HAVING COUNT(l.numero_lote) > 1 "),
    };
}

QStringList Q_TestaMetodo() {
    return {line("select id_integracao_api from vorna_mat.integracao_api where nome = 'ECOTRACE'")};
}

QStringList Q_Usuario() {
    return {line("Select /*PRG#3281*/ *"), line("  From All_users"), line(" Where username = 'INAC'")};
}

QStringList Q_INAC() {
    return {
        line("SELECT /*PRG#3281*/ *"),
        line("  FROM INAC.HISTORICO_EXPORTACAO_ESCALA"),
        line(" WHERE DATA_ABATE = :DATA_ABATE"),
        line("   AND CODIGO_EMPRESA = :CODIGO_EMPRESA"),
    };
}

QStringList Q_AtualizaVelocidade() {
    return {
        line("UPDATE VORNA_PEC.PARAMETROS "),
        line("   SET QUANTIDADE_CABECA_ABATE_HORA = :QUANTIDADE "),
        line(" WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA"),
    };
}

QStringList Q_AdiantaAbate() {
    return {
        line("BEGIN"),
        line("VORNA_PEC.PKG_LOTE_ABATE.ADIANTA_ABATE(:ID_LOTE_ABATE, :DATA, :CODIGO_EMPRESA, "
             ":ID_LINHA_PRODUCAO);"),
        line("COMMIT;"),
        line("END;"),
    };
}

QStringList Q_RetardaAbate() {
    return {
        line("BEGIN"),
        line("VORNA_PEC.PKG_LOTE_ABATE.RETARDA_ABATE(:ID_LOTE_ABATE, :DATA, :CODIGO_EMPRESA, "
             ":ID_LINHA_PRODUCAO);"),
        line("COMMIT;"),
        line("END;"),
    };
}

QStringList Q_ValidaOrdemCompra() {
    return {
        line("SELECT /*PRG#3281*/ 1 FROM VORNA_PEC.ORDEM_COMPRA_GADO C"),
        line(" WHERE C.ID_ORDEM_COMPRA_GADO = :ID_ORDEM_COMPRA_GADO"),
        line("   AND C.CODIGO_EMPRESA       = :CODIGO_EMPRESA"),
        line("   AND (C.ID_LINHA_PRODUCAO = :ID_LINHA_PRODUCAO OR :ID_LINHA_PRODUCAO = 0)"),
    };
}

QStringList Q_ValidaSigla() {
    return {
        line("SELECT /*PRG#3281*/ SIGLA, DESCRICAO,ID_DESTINO_ABATE "),
        line("  FROM VORNA_PEC.DESTINO_ABATE"),
        line(" WHERE TIPO_DESTINO = 'P'"),
        line("   AND NVL(ATIVO,1) = 1"),
        line("   AND SIGLA = :SIGLA"),
    };
}

QStringList Q_LotePecuarista() {
    return {
        line("SELECT 1"),
        line("  FROM VORNA_PEC.ITEM_RECEBIMENTO_GADO I"),
        line("  JOIN VORNA_PEC.RECEBIMENTO_GADO R ON R.ID_RECEBIMENTO_GADO = I.ID_RECEBIMENTO_GADO"),
        line(" WHERE R.ID_ORDEM_COMPRA_GADO = :ID_ORDEM_COMPRA_GADO"),
        line("   AND I.NR_LOTE_PECUARISTA = :LOTE"),
    };
}

QStringList Q_ConcatLotePecuarista() {
    return {line("SELECT VORNA_PEC.PKG_RECEBIMENTO_GADO.CONCAT_LOTE_PECUARISTA(:ID_ORDEM_COMPRA_GADO) LOTES "
                 "FROM DUAL")};
}

QStringList Q_ConferenciaAssinatura() {
    return {
        line("select max(nvl(ras.documentacao_aceita,0)) documentacao_aceita"),
        line("  from vorna_pec.recebimento_gado r"),
        line("  left join vorna_pec.recebimento_gado_assinatura ras"),
        line("    on ras.id_recebimento_gado_assinatura = r.id_recebimento_gado_assinatura"),
        line(" where r.id_ordem_compra_gado = :id_ordem_compra_gado"),
        line(" group by r.id_ordem_compra_gado"),
    };
}

QStringList Q_ExcluiPreco() {
    return {
        line(" BEGIN "),
        line("DELETE FROM vorna_pec.lote_abate_preco  "),
        line("  WHERE id_lote_abate = :ID_LOTE_ABATE; "),
        line(" END ; "),
    };
}

} // namespace schedule::sql
