#include "receiving/RecebimentoGadoDetalheSql.h"

#include <algorithm>

namespace receiving::sql::detalhe {

QStringList Q_Pesagem() {
    return {
        QStringLiteral("SELECT P.ID_PESAGEM_GADO,"),
        QStringLiteral("       P.ID_ORDEM_COMPRA_GADO,"),
        QStringLiteral("       P.PLACA_CAMINHAO \"Placa\","),
        QStringLiteral("       P.UF_PLACA \"UF Placa\","),
        QStringLiteral("       P.KM_RODADO \"Km Rodado\","),
        QStringLiteral("       P.DATA_EMBARQUE \"Data Embarque\","),
        QStringLiteral("       P.DATA_CHEGADA \"Data Chegada\","),
        QStringLiteral("       P.MOTORISTA \"Motorista\","),
        QStringLiteral("       P.QUANTIDADE_BOVINO \"Quantidade Bovino\","),
        QStringLiteral("       P.PESO_BRUTO \"Peso Bruto\","),
        QStringLiteral("       P.DATA_PESO_BRUTO \"Data Peso Bruto\","),
        QStringLiteral("       TO_CHAR(P.DATA_PESO_BRUTO, 'HH24:MI') \"Horário Peso Bruto\","),
        QStringLiteral("       P.PESO_LIQUIDO \"Peso Líquido\","),
        QStringLiteral("       P.DATA \"Data\","),
        QStringLiteral("       P.OBSERVACAO \"Observação\","),
        QStringLiteral("       P.BALANCEIRO \"Balanceiro\","),
        QStringLiteral("       P.TARA \"Tara\","),
        QStringLiteral("       P.DATA_TARA \"Data Tara\","),
        QStringLiteral("       TO_CHAR(P.DATA_TARA, 'HH24:MI') \"Horário Tara\","),
        QStringLiteral("       P.ID_PROPRIEDADE_RURAL id_propriedade_rural,"),
        QStringLiteral("       SUBSTR(P.OBSERVACAO, 1, 250) OBSERVACAO_MOSTRA"),
        QStringLiteral("  FROM VORNA_PEC.PESAGEM_GADO P"),
        QStringLiteral(" WHERE P.ID_ORDEM_COMPRA_GADO = :ID_ORDEM_COMPRA_GADO"),
        QStringLiteral(
            "   AND P.ID_PESAGEM_GADO = DECODE(:ID_PESAGEM_GADO, 0, P.ID_PESAGEM_GADO, :ID_PESAGEM_GADO)"),
        QStringLiteral(" ORDER BY ID_PESAGEM_GADO"),
    };
}

QStringList UpdPesagemInsert() {
    return {
        QStringLiteral("INSERT INTO VORNA_PEC.PESAGEM_GADO"),
        QStringLiteral(
            "  (Id_Pesagem_Gado, Id_Ordem_Compra_Gado, Peso_Bruto, Peso_Liquido, Tara, Balanceiro,"),
        QStringLiteral(
            "   Quantidade_Bovino, Data_Peso_Bruto, Data_Tara, Placa_Caminhao, UF_Placa, Km_Rodado,"),
        QStringLiteral("   Motorista, Data_Embarque, Data_Chegada, Observacao)"),
        QStringLiteral("VALUES"),
        QStringLiteral(
            "  (:ID_PESAGEM_GADO, :ID_ORDEM_COMPRA_GADO, :\"Peso Bruto\", :\"Peso Líquido\", :\"Tara\","),
        QStringLiteral(
            "   :\"Balanceiro\", :\"Quantidade Bovino\", :\"Data Peso Bruto\", :\"Data Tara\", :\"Placa\","),
        QStringLiteral(
            "   :\"UF Placa\", :\"Km Rodado\", :\"Motorista\", :\"Data Embarque\", :\"Data Chegada\","),
        QStringLiteral("   :\"Observação\")"),
    };
}

QStringList UpdPesagemModify() {
    return {
        QStringLiteral("UPDATE VORNA_PEC.PESAGEM_GADO"),
        QStringLiteral("   SET Peso_Bruto = :\"Peso Bruto\","),
        QStringLiteral("       Peso_Liquido = :\"Peso Líquido\","),
        QStringLiteral("       Tara = :\"Tara\","),
        QStringLiteral("       Balanceiro = :\"Balanceiro\","),
        QStringLiteral("       Quantidade_Bovino = :\"Quantidade Bovino\","),
        QStringLiteral("       Data_Peso_Bruto = :\"Data Peso Bruto\","),
        QStringLiteral("       Data_Tara = :\"Data Tara\","),
        QStringLiteral("       Placa_Caminhao = :\"Placa\","),
        QStringLiteral("       UF_Placa = :\"UF Placa\","),
        QStringLiteral("       Km_Rodado = :\"Km Rodado\","),
        QStringLiteral("       Motorista = :\"Motorista\","),
        QStringLiteral("       Data_Embarque = :\"Data Embarque\","),
        QStringLiteral("       Data_Chegada = :\"Data Chegada\","),
        QStringLiteral("       Observacao = :\"Observação\""),
        QStringLiteral(" WHERE ID_PESAGEM_GADO = :OLD_ID_PESAGEM_GADO"),
    };
}

QStringList UpdPesagemDelete() {
    return {
        QStringLiteral("DELETE FROM VORNA_PEC.PESAGEM_GADO"),
        QStringLiteral(" WHERE ID_PESAGEM_GADO = :OLD_ID_PESAGEM_GADO"),
    };
}

QStringList Q_Recebimento() {
    return {
        QStringLiteral("SELECT R.ID_RECEBIMENTO_GADO \"Número Recebimento\","),
        QStringLiteral("       P.NOME \"Pecuarista\","),
        QStringLiteral("       P.CODIGO_ENTIDADE \"Código Pecuarista\","),
        QStringLiteral("       PR.DESCRICAO \"Propriedade Rural\","),
        QStringLiteral("       CI.NOME \"Cidade\","),
        QStringLiteral("       CI.UF \"UF\","),
        QStringLiteral("       R.CONFERENTE \"Conferente\","),
        QStringLiteral("       R.DATA_EMISSAO \"Data Emissão\","),
        QStringLiteral("       R.ID_ORDEM_COMPRA_GADO \"Número Ordem\","),
        QStringLiteral("       R.ID_PROPRIEDADE_RURAL \"Código Propriedade Rural\","),
        QStringLiteral("       R.ID_ENTIDADE_PROPRIETARIO,"),
        QStringLiteral("       R.OBSERVACAO \"Observação\","),
        QStringLiteral("       R.ID_PESAGEM_GADO \"Código Pesagem Gado\","),
        QStringLiteral("       R.TEMPO_VIAGEM,"),
        QStringLiteral("       R.TEMPO_VIAGEM TEMPO,"),
        QStringLiteral("       R.MEIO_TRANSPORTE,"),
        QStringLiteral("       R.PECUARISTA_PRINCIPAL,"),
        QStringLiteral("       SUBSTR(R.OBSERVACAO, 1, 250) OBSERVACAO_MOSTRA,"),
        QStringLiteral("       R.SEQUENCIAL_TRANSPORTADORA \"Transportadora\","),
        QStringLiteral("       T.RAZAO_SOCIAL \"Razão Social\","),
        QStringLiteral("       R.KM_RECEBIMENTO \"KM Recebimento\","),
        QStringLiteral("       R.KM_NEGOCIADO \"KM Negociado\","),
        QStringLiteral("       R.DATA_EMBARQUE \"Data Embarque\","),
        QStringLiteral("       R.MOTORISTA \"Motorista\","),
        QStringLiteral("       R.DATA_CHEGADA \"Chegada\","),
        QStringLiteral("       R.PLACA_CAMINHAO \"Placa\","),
        QStringLiteral("       R.UF_PLACA \"UF Placa\","),
        QStringLiteral("       R.MINUTA \"Minuta\","),
        QStringLiteral("       R.CODIGO_TIPO_FROTA \"Codigo Frota\","),
        QStringLiteral("       F.DESCRICAO \"Descrição Frota\","),
        QStringLiteral("       P_OC.CODIGO_ENTIDADE CODIGO_PECUARISTA_OC,"),
        QStringLiteral("       P_OC.NOME nome_pecuraista_oc,"),
        QStringLiteral("       O.ID_PROPRIEDADE_RURAL ID_PROPRIEDADE_RURAL_OC,"),
        QStringLiteral("       PR_OC.DESCRICAO descricao_propriedade_oc,"),
        QStringLiteral("       (SELECT SUM(I.QUANTIDADE)"),
        QStringLiteral("          FROM VORNA_PEC.ITEM_RECEBIMENTO_GADO I"),
        QStringLiteral("         WHERE I.ID_RECEBIMENTO_GADO = R.ID_RECEBIMENTO_GADO) \"Cabeças\","),
        QStringLiteral("       R.CODIGO_MOTORISTA,"),
        QStringLiteral("       R.ID_RECEBIMENTO_GADO_ASSINATURA,"),
        QStringLiteral("       R.EQUIPAMENTO_CODIGO,"),
        QStringLiteral("       EQ.CARIMBO_RECEPCAO,"),
        QStringLiteral("       R.DATA_FECHAMENTO,"),
        QStringLiteral("       R.USUARIO_FECHAMENTO,"),
        QStringLiteral("       MIN(R.ID_RECEBIMENTO_GADO) OVER () ID_RECEBIMENTO_PRINCIPAL,"),
        QStringLiteral("       O.ID_PROPRIEDADE_RURAL_RECEB,"),
        QStringLiteral("       O.ID_ENTIDADE_PROPRIETARIO_RECEB,"),
        QStringLiteral("       P_RECEB.CODIGO_ENTIDADE CODIGO_PECUARISTA_RECEB"),
        QStringLiteral("  FROM VORNA_PEC.RECEBIMENTO_GADO R"),
        QStringLiteral("  JOIN VORNA_VEN.ENTIDADE P ON P.ID_ENTIDADE = R.ID_ENTIDADE_PROPRIETARIO"),
        QStringLiteral(
            "  JOIN VORNA_PEC.PROPRIEDADE_RURAL PR ON PR.ID_PROPRIEDADE_RURAL = R.ID_PROPRIEDADE_RURAL"),
        QStringLiteral("  LEFT JOIN VORNA_FIN.CEP CEP ON CEP.CEP = PR.CEP"),
        QStringLiteral("  LEFT JOIN VORNA_FIN.CIDADE CI ON CI.ID_CIDADE = CEP.CODIGO_CIDADE"),
        QStringLiteral("  LEFT JOIN VORNA_VEN.TRANSPORTADORA T ON T.SEQUENCIAL_TRANSPORTADORA = "
                       "R.SEQUENCIAL_TRANSPORTADORA"),
        QStringLiteral("  LEFT JOIN VORNA_FRO.TIPO_FROTA F ON F.CODIGO_TIPO = R.CODIGO_TIPO_FROTA"),
        QStringLiteral(
            "  JOIN VORNA_PEC.ORDEM_COMPRA_GADO O ON O.ID_ORDEM_COMPRA_GADO = R.ID_ORDEM_COMPRA_GADO"),
        QStringLiteral("  JOIN VORNA_PEC.PROPRIEDADE_RURAL PR_OC ON PR_OC.ID_PROPRIEDADE_RURAL = "
                       "O.ID_PROPRIEDADE_RURAL"),
        QStringLiteral("  JOIN VORNA_VEN.ENTIDADE P_OC ON P_OC.ID_ENTIDADE = O.ID_ENTIDADE_PROPRIETARIO"),
        QStringLiteral("  LEFT JOIN VORNA_VEN.ENTIDADE P_RECEB ON P_RECEB.ID_ENTIDADE = "
                       "O.ID_ENTIDADE_PROPRIETARIO_RECEB"),
        QStringLiteral(
            "  LEFT JOIN VORNA_FRO.EQUIPAMENTO EQ ON EQ.CODIGO_EQUIPAMENTO = R.EQUIPAMENTO_CODIGO"),
        QStringLiteral(" WHERE R.ID_ORDEM_COMPRA_GADO = :ID_ORDEM_COMPRA"),
        QStringLiteral(" ORDER BY \"Número Recebimento\""),
    };
}

namespace {
// The columns the receipt's update object writes, with the fields they come from.
struct Column {
    const char16_t* column;
    const char16_t* field;
};
constexpr Column kReceiptColumns[] = {
    {u"ID_RECEBIMENTO_GADO", u"Número Recebimento"},
    {u"CONFERENTE", u"Conferente"},
    {u"DATA_EMISSAO", u"Data Emissão"},
    {u"ID_ORDEM_COMPRA_GADO", u"Número Ordem"},
    {u"ID_PROPRIEDADE_RURAL", u"Código Propriedade Rural"},
    {u"ID_ENTIDADE_PROPRIETARIO", u"ID_ENTIDADE_PROPRIETARIO"},
    {u"OBSERVACAO", u"Observação"},
    {u"ID_PESAGEM_GADO", u"Código Pesagem Gado"},
    {u"TEMPO_VIAGEM", u"TEMPO_VIAGEM"},
    {u"MEIO_TRANSPORTE", u"MEIO_TRANSPORTE"},
    {u"PECUARISTA_PRINCIPAL", u"PECUARISTA_PRINCIPAL"},
    {u"SEQUENCIAL_TRANSPORTADORA", u"Transportadora"},
    {u"DATA_EMBARQUE", u"Data Embarque"},
    {u"MOTORISTA", u"Motorista"},
    {u"KM_RECEBIMENTO", u"KM Recebimento"},
    {u"KM_NEGOCIADO", u"KM Negociado"},
    {u"DATA_CHEGADA", u"Chegada"},
    {u"PLACA_CAMINHAO", u"Placa"},
    {u"UF_PLACA", u"UF Placa"},
    {u"MINUTA", u"Minuta"},
    {u"CODIGO_TIPO_FROTA", u"Codigo Frota"},
    {u"CODIGO_MOTORISTA", u"CODIGO_MOTORISTA"},
    {u"ID_RECEBIMENTO_GADO_ASSINATURA", u"ID_RECEBIMENTO_GADO_ASSINATURA"},
    {u"EQUIPAMENTO_CODIGO", u"EQUIPAMENTO_CODIGO"},
};

QString bind(const char16_t* field) {
    const QString f = QString::fromUtf16(field);
    const bool plain = std::all_of(
        f.begin(), f.end(), [](QChar c) { return (c.isLetterOrNumber() && c.unicode() < 128) || c == u'_'; });
    return plain ? u':' + f : QStringLiteral(":\"%1\"").arg(f);
}
} // namespace

QStringList Upd_RecebimentoInsert() {
    QStringList columns, values;
    for (const Column& c : kReceiptColumns) {
        columns << QString::fromUtf16(c.column);
        values << bind(c.field);
    }
    return {
        QStringLiteral("INSERT INTO VORNA_PEC.RECEBIMENTO_GADO"),
        QStringLiteral("  (") + columns.join(QStringLiteral(", ")) + u')',
        QStringLiteral("VALUES"),
        QStringLiteral("  (") + values.join(QStringLiteral(", ")) + u')',
    };
}

QStringList Upd_RecebimentoModify() {
    QStringList lines{QStringLiteral("UPDATE VORNA_PEC.RECEBIMENTO_GADO")};
    QStringList sets;
    for (const Column& c : kReceiptColumns) {
        const QString column = QString::fromUtf16(c.column);
        // The key, the checker, the order and the documentation check stay as inserted.
        if (column == u"ID_RECEBIMENTO_GADO" || column == u"CONFERENTE" ||
            column == u"ID_ORDEM_COMPRA_GADO" || column == u"ID_RECEBIMENTO_GADO_ASSINATURA")
            continue;
        sets << (column == u"KM_NEGOCIADO" ? QStringLiteral("KM_NEGOCIADO = NVL(%1, 0)").arg(bind(c.field))
                                           : column + QStringLiteral(" = ") + bind(c.field));
    }
    for (qsizetype i = 0; i < sets.size(); ++i)
        lines << (i == 0 ? QStringLiteral("   SET ") : QStringLiteral("       ")) + sets[i] +
                     (i + 1 < sets.size() ? QStringLiteral(",") : QString());
    lines << QStringLiteral(" WHERE ID_RECEBIMENTO_GADO = :\"OLD_Número Recebimento\"");
    return lines;
}

QStringList Upd_RecebimentoDelete() {
    return {
        QStringLiteral("DELETE FROM VORNA_PEC.RECEBIMENTO_GADO"),
        QStringLiteral(" WHERE ID_RECEBIMENTO_GADO = :\"OLD_Número Recebimento\""),
    };
}

QStringList Q_Total_Recebimento() {
    return {
        QStringLiteral("SELECT T.TOTAL_BOI, T.TOTAL_VACA, T.TOTAL_GERAL, T.PESO_TOTAL,"),
        QStringLiteral("       DECODE(T.TOTAL_GERAL, 0, 0, ROUND(T.PESO_TOTAL / T.TOTAL_GERAL)) MEDIA"),
        QStringLiteral("  FROM (SELECT NVL(SUM(DECODE(E.SEXO, 'M', I.QUANTIDADE, 0)), 0) TOTAL_BOI,"),
        QStringLiteral("               NVL(SUM(DECODE(E.SEXO, 'F', I.QUANTIDADE, 0)), 0) TOTAL_VACA,"),
        QStringLiteral("               NVL(SUM(I.QUANTIDADE), 0) TOTAL_GERAL,"),
        QStringLiteral("               (SELECT NVL(SUM(PG.PESO_LIQUIDO), 0)"),
        QStringLiteral("                  FROM VORNA_PEC.PESAGEM_GADO PG"),
        QStringLiteral("                 WHERE PG.ID_ORDEM_COMPRA_GADO = :ID_ORDEM_COMPRA_GADO) PESO_TOTAL"),
        QStringLiteral("          FROM VORNA_PEC.RECEBIMENTO_GADO R"),
        QStringLiteral("          JOIN VORNA_PEC.ITEM_RECEBIMENTO_GADO I ON I.ID_RECEBIMENTO_GADO = "
                       "R.ID_RECEBIMENTO_GADO"),
        QStringLiteral("          JOIN VORNA_PEC.ESPECIE_GADO E ON E.ID_ESPECIE_GADO = I.ID_ESPECIE_GADO"),
        QStringLiteral("         WHERE R.ID_ORDEM_COMPRA_GADO = :ID_ORDEM_COMPRA_GADO) T"),
    };
}

QStringList Q_NotaFiscal() {
    return {
        QStringLiteral("SELECT N.ID_NOTA_FISCAL_PRODUTOR,"),
        QStringLiteral("       N.CODIGO_NATUREZA_OPERACAO \"Código Natureza Operação\","),
        QStringLiteral("       NAT.NOME \"Descrição Natureza Operação\","),
        QStringLiteral("       N.ID_ORDEM_COMPRA_GADO,"),
        QStringLiteral("       N.ID_PROPRIEDADE_RURAL,"),
        QStringLiteral("       N.ID_ENTIDADE,"),
        QStringLiteral("       E.CODIGO_ENTIDADE \"Código Pecuarista\","),
        QStringLiteral("       E.NOME \"Pecuarista\","),
        QStringLiteral("       PR.DESCRICAO \"Propriedade Rural\","),
        QStringLiteral("       N.NUMERO_NOTA_FISCAL_PRODUTOR \"Número Nota Fiscal\","),
        QStringLiteral("       N.DATA_EMISSAO \"Data Emissão\","),
        QStringLiteral("       N.DATA_ENTRADA \"Data Entrada\","),
        QStringLiteral("       N.VALOR_ICMS \"Valor Icms\","),
        QStringLiteral("       N.ALIQUOTA_ICMS \"Alíquota ICMS\","),
        QStringLiteral("       N.VALOR_TOTAL \"Valor Total\","),
        QStringLiteral("       N.SERIE \"Serie Nota Fiscal\","),
        QStringLiteral("       N.BASE_CALCULO_ICMS,"),
        QStringLiteral("       N.MODELO_DOCUMENTO_FISCAL,"),
        QStringLiteral("       DECODE(N.MODELO_DOCUMENTO_FISCAL, 1, '1 - Nota Fiscal Avulsa',"),
        QStringLiteral("                                         4, '4 - Nota Fiscal de Produtor') "
                       "Descricao_documento_fiscal,"),
        QStringLiteral("       N.ESPECIE,"),
        QStringLiteral("       N.CHAVE_ACESSO,"),
        QStringLiteral("       N.VALOR_ICMS_FRETE_REC_ORIGEM,"),
        QStringLiteral("       N.ID_CONTROLE_TIMBRADO,"),
        QStringLiteral("       N.FORMA_PAGAMENTO,"),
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
        QStringLiteral(" WHERE N.ID_ORDEM_COMPRA_GADO = :ID_ORDEM_COMPRA_GADO"),
        QStringLiteral(" ORDER BY N.NUMERO_NOTA_FISCAL_PRODUTOR"),
    };
}

QStringList Q_TotalNota() {
    // Each invoice counts its value once, however many items it has.
    return {
        QStringLiteral("SELECT COUNT(DISTINCT N.ID_NOTA_FISCAL_PRODUTOR) \"Total Nota\","),
        QStringLiteral("       NVL(SUM(DECODE(E.SEXO, 'F', I.QUANTIDADE, 0)), 0) \"Total Vaca\","),
        QStringLiteral("       NVL(SUM(DECODE(E.SEXO, 'M', I.QUANTIDADE, 0)), 0) \"Total Boi\","),
        QStringLiteral("       (SELECT NVL(SUM(NV.VALOR_TOTAL), 0)"),
        QStringLiteral("          FROM VORNA_PEC.NOTA_FISCAL_PRODUTOR NV"),
        QStringLiteral("         WHERE NV.ID_ORDEM_COMPRA_GADO = :ID_ORDEM_COMPRA_GADO"),
        QStringLiteral("           AND EXISTS (SELECT 1"),
        QStringLiteral("                         FROM VORNA_PEC.ITEM_NOTA_FISCAL_PRODUTOR IV"),
        QStringLiteral(
            "                        WHERE IV.ID_NOTA_FISCAL_PRODUTOR = NV.ID_NOTA_FISCAL_PRODUTOR)) "
            "\"Valor Total Geral\""),
        QStringLiteral("  FROM VORNA_PEC.NOTA_FISCAL_PRODUTOR N"),
        QStringLiteral("  JOIN VORNA_PEC.ITEM_NOTA_FISCAL_PRODUTOR I ON I.ID_NOTA_FISCAL_PRODUTOR = "
                       "N.ID_NOTA_FISCAL_PRODUTOR"),
        QStringLiteral("  LEFT JOIN VORNA_PEC.ESPECIE_GADO E ON E.ID_ESPECIE_GADO = I.ID_ESPECIE_GADO"),
        QStringLiteral(" WHERE N.ID_ORDEM_COMPRA_GADO = :ID_ORDEM_COMPRA_GADO"),
    };
}

QStringList Q_Consulta_Acerto() {
    return {
        QStringLiteral("SELECT A.ENCERRADO"),
        QStringLiteral("  FROM VORNA_PEC.ACERTO A"),
        QStringLiteral(" WHERE A.ID_ORDEM_COMPRA_GADO = :ID_ORDEM_COMPRA_GADO"),
        QStringLiteral("   AND A.ENCERRADO = 1"),
        QStringLiteral("   AND A.CANCELADO <> 1"),
    };
}

QStringList Q_Parametro() {
    return {
        QStringLiteral(
            "SELECT balanca, pesagem_recebimento, itens_compra_automatico, itens_recebido_automatico,"),
        QStringLiteral("       pesagem_item_recebimento, tipo_lote_abate, informar_veiculo_ponto1"),
        QStringLiteral("  FROM VORNA_PEC.PARAMETROS"),
        QStringLiteral(" WHERE codigo_empresa = :CODIGO_EMPRESA"),
    };
}

QStringList Q_VerificaSituacao() {
    return {
        QStringLiteral("SELECT H.TIPO, H.MOTIVO"),
        QStringLiteral("  FROM VORNA_PEC.HISTORICO_BLOQUEIO_PROPRIEDADE H"),
        QStringLiteral(" WHERE H.ID_PROPRIEDADE_RURAL = :ID_PROPRIEDADE_RURAL"),
        QStringLiteral("   AND H.DATA = (SELECT MAX(HM.DATA)"),
        QStringLiteral("                   FROM VORNA_PEC.HISTORICO_BLOQUEIO_PROPRIEDADE HM"),
        QStringLiteral("                  WHERE HM.ID_PROPRIEDADE_RURAL = :ID_PROPRIEDADE_RURAL)"),
        QStringLiteral(" ORDER BY H.ID_HISTORICO_BLOQUEIO DESC"),
    };
}

QStringList Q_Transacao() {
    return {QStringLiteral("SELECT 1 FROM DUAL")};
}

QStringList VerificaExisteEscalaAbate() {
    return {
        QStringLiteral("SELECT 1 EXISTE"),
        QStringLiteral("  FROM VORNA_PEC.LOTE_ABATE L"),
        QStringLiteral(" WHERE L.ID_ORDEM_COMPRA_GADO = :ID_ORDEM_COMPRA_GADO"),
        QStringLiteral("   AND L.DATA_FECHAMENTO IS NOT NULL"),
    };
}

QStringList PropriedadeDoPecuarista() {
    return {
        QStringLiteral("SELECT 1"),
        QStringLiteral("  FROM VORNA_PEC.PROPRIEDADE_RURAL p"),
        QStringLiteral("  JOIN VORNA_VEN.ENTIDADE e ON e.id_entidade = p.id_entidade"),
        QStringLiteral(" WHERE e.codigo_entidade = :CODIGO_PECUARISTA"),
        QStringLiteral("   AND p.id_propriedade_rural = :ID_PROPRIEDADE_RURAL"),
    };
}

QStringList CidadePropriedade() {
    return {
        QStringLiteral("SELECT CI.NOME"),
        QStringLiteral("  FROM VORNA_PEC.PROPRIEDADE_RURAL PR"),
        QStringLiteral("  JOIN VORNA_FIN.CEP CEP ON CEP.CEP = PR.CEP"),
        QStringLiteral("  JOIN VORNA_FIN.CIDADE CI ON CI.ID_CIDADE = CEP.CODIGO_CIDADE"),
        QStringLiteral(" WHERE PR.ID_PROPRIEDADE_RURAL = :ID_PROPRIEDADE_RURAL"),
    };
}

QStringList TempoViagem() {
    return {
        QStringLiteral("SELECT KM_RODADO, DATA_EMBARQUE, DATA_CHEGADA, MOTORISTA, PLACA_CAMINHAO,"),
        QStringLiteral(
            "       TRUNC(VORNA.HORAS(VORNA.DIFERENCA_DATA_HORA(DATA_CHEGADA, DATA_EMBARQUE))) horas,"),
        QStringLiteral(
            "       ROUND(MOD(VORNA.HORAS(VORNA.DIFERENCA_DATA_HORA(DATA_CHEGADA, DATA_EMBARQUE)), 1) * 100) "
            "minutos,"),
        QStringLiteral(
            "       REPLACE(TO_CHAR(VORNA.HORAS(VORNA.DIFERENCA_DATA_HORA(DATA_CHEGADA, DATA_EMBARQUE)),"),
        QStringLiteral("                       'FM999900D00'), ',', ':') tempo"),
        QStringLiteral("  FROM VORNA_PEC.PESAGEM_GADO"),
        QStringLiteral(" WHERE ID_PESAGEM_GADO = :ID_PESAGEM_GADO"),
    };
}

QStringList Veiculo() {
    return {
        QStringLiteral("SELECT eq.codigo_equipamento, eq.carimbo_recepcao, eq.ativo_inativo"),
        QStringLiteral("  FROM VORNA_FRO.EQUIPAMENTO eq"),
        QStringLiteral("  JOIN VORNA_FRO.TIPO_FROTA t ON t.codigo_tipo = eq.codigo_tipo"),
        QStringLiteral(" WHERE eq.numero_placa = :PLACA"),
        QStringLiteral("   AND eq.uf_placa = :UF_PLACA"),
    };
}

QStringList NotaEntradaDaNotaProdutor() {
    return {
        QStringLiteral("SELECT ne.nota_entrada, ne.serie, ne.codigo_empresa, ne.data_entrada"),
        QStringLiteral("  FROM VORNA_MAT.NOTA_ENTRADA_DOCUMENTOS n"),
        QStringLiteral(
            "  JOIN VORNA_MAT.NOTA_ENTRADA ne ON ne.sequencial_nota_entrada = n.sequencial_nota_entrada"),
        QStringLiteral(" WHERE n.id_nota_Fiscal_produtor = :ID_NOTA_FISCAL_PRODUTOR"),
    };
}

QStringList MascaraNumeroDocumento() {
    return {
        QStringLiteral("SELECT mascara_numero_documento"),
        QStringLiteral("  FROM VORNA_MAT.NOTA_ENTRADA_PARAMETROS"),
        QStringLiteral(" WHERE codigo_empresa = :CODIGO_EMPRESA"),
    };
}

QStringList AtualizaOrdemRecebimento() {
    return {
        QStringLiteral("UPDATE VORNA_PEC.ORDEM_COMPRA_GADO"),
        QStringLiteral("   SET id_propriedade_rural_receb = :ID_PROPRIEDADE_RURAL,"),
        QStringLiteral("       id_entidade_proprietario_receb = :ID_ENTIDADE_PROPRIETARIO"),
        QStringLiteral(" WHERE id_ordem_compra_gado = :ID_ORDEM_COMPRA_GADO"),
    };
}

QStringList RecebimentoIntegracao() {
    return {
        QStringLiteral("SELECT ID_RECEBIMENTO_GADO_INTEGRA"),
        QStringLiteral("  FROM VORNA_PEC.RECEBIMENTO_GADO"),
        QStringLiteral(" WHERE ID_ORDEM_COMPRA_GADO = :ID_ORDEM_COMPRA_GADO"),
    };
}

QStringList FecharReabrirRecebimento() {
    return {
        QStringLiteral("BEGIN"),
        QStringLiteral(
            "  VORNA_PEC.PKG_RECEBIMENTO_GADO.FECHAR_REABRIR_RECEBIMENTO_OC(:ID_ORDEM_COMPRA_GADO, "
            ":OPERACAO);"),
        QStringLiteral("END;"),
    };
}

QStringList UltimaConferenciaAssinatura() {
    return {
        QStringLiteral("SELECT id_recebimento_gado_assinatura"),
        QStringLiteral("  FROM VORNA_PEC.RECEBIMENTO_GADO_ASSINATURA"),
        QStringLiteral(" WHERE id_ordem_compra_gado = :ID_ORDEM_COMPRA_GADO"),
        QStringLiteral(" ORDER BY data_conferencia DESC"),
    };
}

} // namespace receiving::sql::detalhe
