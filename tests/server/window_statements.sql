-- The statements of the cattle receiving and slaughter schedule windows, written in the plant's
-- Oracle dialect as the windows send them, with test values for their binds.
-- tests/server/WindowStatementsTest.cpp runs every one through the module's translator on a
-- fresh demo plant with the server installed (one test per window); each statement's writes
-- are rolled back afterwards, unless the statement commits by itself.
--
-- Format. A statement starts with its header, comment lines holding one directive each:
--   -- @name Window.Statement     the window (its class) and the statement's name; unique
--   -- @bind NAME = value         one per bind of the statement. NAME as the statement writes
--                                 it (a field with blanks or accents in double quotes, as
--                                 update objects name it: "OLD_Número Recebimento"). value: a
--                                 number, 'text', NULL, DATE 'yyyy-mm-dd[ hh24:mi:ss]', or
--                                 TODAY, TODAY+n, TODAY-n, NOW by the server clock (the demo's
--                                 orders, receipts and lots are for TODAY+1)
--   -- @rows                      a query gives at least one row on the demo plant, a write
--                                 changes at least one row
--   -- @waits schema.pkg.name/n   a server function of n arguments that the server does not
--   -- @waits schema.pkg.name     have yet (without /n: a procedure). Until it is written the
--                                 test stands in for it (a function answering NULL, a
--                                 procedure doing nothing) so that the rest of the statement
--                                 is still checked; the test prints which statements wait
--                                 for what. Once the server has it, the real one runs.
-- then the statement's lines, then a line holding only "/". Comment lines outside a
-- statement (like these) are free text. Everything inside the statement, comments included,
-- is sent as it stands.
--
-- Writing statements for the embedded plant: ANSI joins (no (+)), no AS before a table
-- alias, no ; after a plain statement, no PL/SQL control flow in blocks (a condition goes
-- into the WHERE of the statement it guards). docs/sql-dialect.md has the rest.


-- ===================================================================================
-- Receiving detail: the order's truck weighings, receipts, producer invoices, checks
-- before a receipt is stored, and the closing and reopening of the order's receipts.
-- ===================================================================================

-- @name TF_RecebimentoGadoDetalhe.Q_Pesagem
-- @bind ID_ORDEM_COMPRA_GADO = 2
-- @bind ID_PESAGEM_GADO = 0
-- @rows
SELECT P.ID_PESAGEM_GADO,
       P.ID_ORDEM_COMPRA_GADO,
       P.PLACA_CAMINHAO "Placa",
       P.UF_PLACA "UF Placa",
       P.KM_RODADO "Km Rodado",
       P.DATA_EMBARQUE "Data Embarque",
       P.DATA_CHEGADA "Data Chegada",
       P.MOTORISTA "Motorista",
       P.QUANTIDADE_BOVINO "Quantidade Bovino",
       P.PESO_BRUTO "Peso Bruto",
       P.DATA_PESO_BRUTO "Data Peso Bruto",
       TO_CHAR(P.DATA_PESO_BRUTO, 'HH24:MI') "Horário Peso Bruto",
       P.PESO_LIQUIDO "Peso Líquido",
       P.DATA "Data",
       P.OBSERVACAO "Observação",
       P.BALANCEIRO "Balanceiro",
       P.TARA "Tara",
       P.DATA_TARA "Data Tara",
       TO_CHAR(P.DATA_TARA, 'HH24:MI') "Horário Tara",
       P.ID_PROPRIEDADE_RURAL,
       SUBSTR(P.OBSERVACAO, 1, 250) OBSERVACAO_MOSTRA
  FROM VORNA_PEC.PESAGEM_GADO P
 WHERE P.ID_ORDEM_COMPRA_GADO = :ID_ORDEM_COMPRA_GADO
   AND P.ID_PESAGEM_GADO = DECODE(:ID_PESAGEM_GADO, 0, P.ID_PESAGEM_GADO, :ID_PESAGEM_GADO)
 ORDER BY P.ID_PESAGEM_GADO
/

-- @name TF_RecebimentoGadoDetalhe.UpdPesagem.Insert
-- @bind ID_PESAGEM_GADO = 9001
-- @bind ID_ORDEM_COMPRA_GADO = 2
-- @bind "Peso Bruto" = 48250
-- @bind "Peso Líquido" = 30450
-- @bind "Tara" = 17800
-- @bind "Balanceiro" = 'VORNA'
-- @bind "Quantidade Bovino" = 18
-- @bind "Data Peso Bruto" = DATE '2026-12-15 07:40:00'
-- @bind "Data Tara" = DATE '2026-12-15 08:05:00'
-- @bind "Placa" = 'ABC1D23'
-- @bind "UF Placa" = 'SP'
-- @bind "Km Rodado" = 312.5
-- @bind "Motorista" = 'José Carlos Pereira'
-- @bind "Data Embarque" = DATE '2026-12-14 22:10:00'
-- @bind "Data Chegada" = DATE '2026-12-15 07:30:00'
-- @bind "Observação" = 'Carga sem ocorrências'
-- @rows
INSERT INTO VORNA_PEC.PESAGEM_GADO
  (ID_PESAGEM_GADO, ID_ORDEM_COMPRA_GADO, PESO_BRUTO, PESO_LIQUIDO, TARA, BALANCEIRO, QUANTIDADE_BOVINO,
   DATA_PESO_BRUTO, DATA_TARA, PLACA_CAMINHAO, UF_PLACA, KM_RODADO, MOTORISTA, DATA_EMBARQUE, DATA_CHEGADA,
   OBSERVACAO)
VALUES
  (:ID_PESAGEM_GADO, :ID_ORDEM_COMPRA_GADO, :"Peso Bruto", :"Peso Líquido", :"Tara", :"Balanceiro",
   :"Quantidade Bovino", :"Data Peso Bruto", :"Data Tara", :"Placa", :"UF Placa", :"Km Rodado", :"Motorista",
   :"Data Embarque", :"Data Chegada", :"Observação")
/

-- @name TF_RecebimentoGadoDetalhe.UpdPesagem.Modify
-- @bind "Peso Bruto" = 48250
-- @bind "Peso Líquido" = 30450
-- @bind "Tara" = 17800
-- @bind "Balanceiro" = 'VORNA'
-- @bind "Quantidade Bovino" = 18
-- @bind "Data Peso Bruto" = DATE '2026-12-15 07:40:00'
-- @bind "Data Tara" = DATE '2026-12-15 08:05:00'
-- @bind "Placa" = 'ABC1D23'
-- @bind "UF Placa" = 'SP'
-- @bind "Km Rodado" = 312.5
-- @bind "Motorista" = 'José Carlos Pereira'
-- @bind "Data Embarque" = DATE '2026-12-14 22:10:00'
-- @bind "Data Chegada" = DATE '2026-12-15 07:30:00'
-- @bind "Observação" = 'Carga sem ocorrências'
-- @bind OLD_ID_PESAGEM_GADO = 1
-- @rows
UPDATE VORNA_PEC.PESAGEM_GADO
   SET PESO_BRUTO = :"Peso Bruto",
       PESO_LIQUIDO = :"Peso Líquido",
       TARA = :"Tara",
       BALANCEIRO = :"Balanceiro",
       QUANTIDADE_BOVINO = :"Quantidade Bovino",
       DATA_PESO_BRUTO = :"Data Peso Bruto",
       DATA_TARA = :"Data Tara",
       PLACA_CAMINHAO = :"Placa",
       UF_PLACA = :"UF Placa",
       KM_RODADO = :"Km Rodado",
       MOTORISTA = :"Motorista",
       DATA_EMBARQUE = :"Data Embarque",
       DATA_CHEGADA = :"Data Chegada",
       OBSERVACAO = :"Observação"
 WHERE ID_PESAGEM_GADO = :OLD_ID_PESAGEM_GADO
/

-- @name TF_RecebimentoGadoDetalhe.UpdPesagem.Delete
-- @bind OLD_ID_PESAGEM_GADO = 2
-- @rows
DELETE FROM VORNA_PEC.PESAGEM_GADO
 WHERE ID_PESAGEM_GADO = :OLD_ID_PESAGEM_GADO
/

-- @name TF_RecebimentoGadoDetalhe.Q_Recebimento
-- @bind ID_ORDEM_COMPRA = 2
-- @rows
SELECT R.ID_RECEBIMENTO_GADO "Número Recebimento",
       P.NOME "Pecuarista",
       P.CODIGO_ENTIDADE "Código Pecuarista",
       PR.DESCRICAO "Propriedade Rural",
       CI.NOME "Cidade",
       CI.UF "UF",
       R.CONFERENTE "Conferente",
       R.DATA_EMISSAO "Data Emissão",
       R.ID_ORDEM_COMPRA_GADO "Número Ordem",
       R.ID_PROPRIEDADE_RURAL "Código Propriedade Rural",
       R.ID_ENTIDADE_PROPRIETARIO,
       R.OBSERVACAO "Observação",
       R.ID_PESAGEM_GADO "Código Pesagem Gado",
       R.TEMPO_VIAGEM,
       R.TEMPO_VIAGEM TEMPO,
       R.MEIO_TRANSPORTE,
       R.PECUARISTA_PRINCIPAL,
       SUBSTR(R.OBSERVACAO, 1, 250) OBSERVACAO_MOSTRA,
       R.SEQUENCIAL_TRANSPORTADORA "Transportadora",
       T.RAZAO_SOCIAL "Razão Social",
       R.KM_RECEBIMENTO "KM Recebimento",
       R.KM_NEGOCIADO "KM Negociado",
       R.DATA_EMBARQUE "Data Embarque",
       R.MOTORISTA "Motorista",
       R.DATA_CHEGADA "Chegada",
       R.PLACA_CAMINHAO "Placa",
       R.UF_PLACA "UF Placa",
       R.MINUTA "Minuta",
       R.CODIGO_TIPO_FROTA "Codigo Frota",
       F.DESCRICAO "Descrição Frota",
       P_OC.CODIGO_ENTIDADE CODIGO_PECUARISTA_OC,
       P_OC.NOME NOME_PECURAISTA_OC,
       O.ID_PROPRIEDADE_RURAL ID_PROPRIEDADE_RURAL_OC,
       PR_OC.DESCRICAO DESCRICAO_PROPRIEDADE_OC,
       (SELECT SUM(I.QUANTIDADE)
          FROM VORNA_PEC.ITEM_RECEBIMENTO_GADO I
         WHERE I.ID_RECEBIMENTO_GADO = R.ID_RECEBIMENTO_GADO) "Cabeças",
       R.CODIGO_MOTORISTA,
       R.ID_RECEBIMENTO_GADO_ASSINATURA,
       R.EQUIPAMENTO_CODIGO,
       EQ.CARIMBO_RECEPCAO,
       R.DATA_FECHAMENTO,
       R.USUARIO_FECHAMENTO,
       MIN(R.ID_RECEBIMENTO_GADO) OVER () ID_RECEBIMENTO_PRINCIPAL,
       O.ID_PROPRIEDADE_RURAL_RECEB,
       O.ID_ENTIDADE_PROPRIETARIO_RECEB,
       P_RECEB.CODIGO_ENTIDADE CODIGO_PECUARISTA_RECEB
  FROM VORNA_PEC.RECEBIMENTO_GADO R
  JOIN VORNA_VEN.ENTIDADE P ON P.ID_ENTIDADE = R.ID_ENTIDADE_PROPRIETARIO
  JOIN VORNA_PEC.PROPRIEDADE_RURAL PR ON PR.ID_PROPRIEDADE_RURAL = R.ID_PROPRIEDADE_RURAL
  LEFT JOIN VORNA_FIN.CEP CEP ON CEP.CEP = PR.CEP
  LEFT JOIN VORNA_FIN.CIDADE CI ON CI.ID_CIDADE = CEP.CODIGO_CIDADE
  LEFT JOIN VORNA_VEN.TRANSPORTADORA T ON T.SEQUENCIAL_TRANSPORTADORA = R.SEQUENCIAL_TRANSPORTADORA
  LEFT JOIN VORNA_FRO.TIPO_FROTA F ON F.CODIGO_TIPO = R.CODIGO_TIPO_FROTA
  JOIN VORNA_PEC.ORDEM_COMPRA_GADO O ON O.ID_ORDEM_COMPRA_GADO = R.ID_ORDEM_COMPRA_GADO
  JOIN VORNA_PEC.PROPRIEDADE_RURAL PR_OC ON PR_OC.ID_PROPRIEDADE_RURAL = O.ID_PROPRIEDADE_RURAL
  JOIN VORNA_VEN.ENTIDADE P_OC ON P_OC.ID_ENTIDADE = O.ID_ENTIDADE_PROPRIETARIO
  LEFT JOIN VORNA_VEN.ENTIDADE P_RECEB ON P_RECEB.ID_ENTIDADE = O.ID_ENTIDADE_PROPRIETARIO_RECEB
  LEFT JOIN VORNA_FRO.EQUIPAMENTO EQ ON EQ.CODIGO_EQUIPAMENTO = R.EQUIPAMENTO_CODIGO
 WHERE R.ID_ORDEM_COMPRA_GADO = :ID_ORDEM_COMPRA
 ORDER BY "Número Recebimento"
/

-- @name TF_RecebimentoGadoDetalhe.Upd_Recebimento.Insert
-- @bind "Número Recebimento" = 9001
-- @bind "Conferente" = 'VORNA'
-- @bind "Data Emissão" = TODAY+1
-- @bind "Número Ordem" = 2
-- @bind "Código Propriedade Rural" = 2
-- @bind ID_ENTIDADE_PROPRIETARIO = 2
-- @bind "Observação" = 'Terceira carreta'
-- @bind "Código Pesagem Gado" = 9001
-- @bind TEMPO_VIAGEM = '09:20'
-- @bind MEIO_TRANSPORTE = 'CA'
-- @bind PECUARISTA_PRINCIPAL = 0
-- @bind "Transportadora" = 3
-- @bind "Data Embarque" = DATE '2026-12-14 22:10:00'
-- @bind "Motorista" = 'José Carlos Pereira'
-- @bind "KM Recebimento" = 312.5
-- @bind "KM Negociado" = 0
-- @bind "Chegada" = NOW
-- @bind "Placa" = 'ABC1D23'
-- @bind "UF Placa" = 'SP'
-- @bind "Minuta" = 'MN-5521'
-- @bind "Codigo Frota" = 1
-- @bind CODIGO_MOTORISTA = 1
-- @bind ID_RECEBIMENTO_GADO_ASSINATURA = 1
-- @bind EQUIPAMENTO_CODIGO = 1
-- @rows
INSERT INTO VORNA_PEC.RECEBIMENTO_GADO
  (ID_RECEBIMENTO_GADO, CONFERENTE, DATA_EMISSAO, ID_ORDEM_COMPRA_GADO, ID_PROPRIEDADE_RURAL,
   ID_ENTIDADE_PROPRIETARIO, OBSERVACAO, ID_PESAGEM_GADO, TEMPO_VIAGEM, MEIO_TRANSPORTE, PECUARISTA_PRINCIPAL,
   SEQUENCIAL_TRANSPORTADORA, DATA_EMBARQUE, MOTORISTA, KM_RECEBIMENTO, KM_NEGOCIADO, DATA_CHEGADA,
   PLACA_CAMINHAO, UF_PLACA, MINUTA, CODIGO_TIPO_FROTA, CODIGO_MOTORISTA, ID_RECEBIMENTO_GADO_ASSINATURA,
   EQUIPAMENTO_CODIGO)
VALUES
  (:"Número Recebimento", :"Conferente", :"Data Emissão", :"Número Ordem", :"Código Propriedade Rural",
   :ID_ENTIDADE_PROPRIETARIO, :"Observação", :"Código Pesagem Gado", :TEMPO_VIAGEM, :MEIO_TRANSPORTE,
   :PECUARISTA_PRINCIPAL, :"Transportadora", :"Data Embarque", :"Motorista", :"KM Recebimento",
   :"KM Negociado", :"Chegada", :"Placa", :"UF Placa", :"Minuta", :"Codigo Frota", :CODIGO_MOTORISTA,
   :ID_RECEBIMENTO_GADO_ASSINATURA, :EQUIPAMENTO_CODIGO)
/

-- @name TF_RecebimentoGadoDetalhe.Upd_Recebimento.Modify
-- @bind "Data Emissão" = TODAY+1
-- @bind "Código Propriedade Rural" = 2
-- @bind ID_ENTIDADE_PROPRIETARIO = 2
-- @bind "Observação" = 'Primeira carreta'
-- @bind "Código Pesagem Gado" = 1
-- @bind TEMPO_VIAGEM = '09:20'
-- @bind MEIO_TRANSPORTE = 'CA'
-- @bind PECUARISTA_PRINCIPAL = 0
-- @bind "Transportadora" = 3
-- @bind "Data Embarque" = DATE '2026-12-14 22:10:00'
-- @bind "Motorista" = 'José Carlos Pereira'
-- @bind "KM Recebimento" = 312.5
-- @bind "KM Negociado" = NULL
-- @bind "Chegada" = NOW
-- @bind "Placa" = 'GAD3F67'
-- @bind "UF Placa" = 'MT'
-- @bind "Minuta" = NULL
-- @bind "Codigo Frota" = 2
-- @bind CODIGO_MOTORISTA = 1
-- @bind EQUIPAMENTO_CODIGO = 3
-- @bind "OLD_Número Recebimento" = 1
-- @rows
UPDATE VORNA_PEC.RECEBIMENTO_GADO
   SET DATA_EMISSAO = :"Data Emissão",
       ID_PROPRIEDADE_RURAL = :"Código Propriedade Rural",
       ID_ENTIDADE_PROPRIETARIO = :ID_ENTIDADE_PROPRIETARIO,
       OBSERVACAO = :"Observação",
       ID_PESAGEM_GADO = :"Código Pesagem Gado",
       TEMPO_VIAGEM = :TEMPO_VIAGEM,
       MEIO_TRANSPORTE = :MEIO_TRANSPORTE,
       PECUARISTA_PRINCIPAL = :PECUARISTA_PRINCIPAL,
       SEQUENCIAL_TRANSPORTADORA = :"Transportadora",
       DATA_EMBARQUE = :"Data Embarque",
       MOTORISTA = :"Motorista",
       KM_RECEBIMENTO = :"KM Recebimento",
       KM_NEGOCIADO = NVL(:"KM Negociado", 0),
       DATA_CHEGADA = :"Chegada",
       PLACA_CAMINHAO = :"Placa",
       UF_PLACA = :"UF Placa",
       MINUTA = :"Minuta",
       CODIGO_TIPO_FROTA = :"Codigo Frota",
       CODIGO_MOTORISTA = :CODIGO_MOTORISTA,
       EQUIPAMENTO_CODIGO = :EQUIPAMENTO_CODIGO
 WHERE ID_RECEBIMENTO_GADO = :"OLD_Número Recebimento"
/

-- A receipt whose items are still there cannot go (its items refer to it).
-- @name TF_RecebimentoGadoDetalhe.Upd_Recebimento.Delete
-- @bind "OLD_Número Recebimento" = 9999
DELETE FROM VORNA_PEC.RECEBIMENTO_GADO
 WHERE ID_RECEBIMENTO_GADO = :"OLD_Número Recebimento"
/

-- @name TF_RecebimentoGadoDetalhe.Q_Total_Recebimento
-- @bind ID_ORDEM_COMPRA_GADO = 2
-- @rows
SELECT T.TOTAL_BOI,
       T.TOTAL_VACA,
       T.TOTAL_GERAL,
       T.PESO_TOTAL,
       DECODE(T.TOTAL_GERAL, 0, 0, ROUND(T.PESO_TOTAL / T.TOTAL_GERAL)) MEDIA
  FROM (SELECT NVL(SUM(DECODE(E.SEXO, 'M', I.QUANTIDADE, 0)), 0) TOTAL_BOI,
               NVL(SUM(DECODE(E.SEXO, 'F', I.QUANTIDADE, 0)), 0) TOTAL_VACA,
               NVL(SUM(I.QUANTIDADE), 0) TOTAL_GERAL,
               (SELECT NVL(SUM(P.PESO_LIQUIDO), 0)
                  FROM VORNA_PEC.PESAGEM_GADO P
                 WHERE P.ID_ORDEM_COMPRA_GADO = :ID_ORDEM_COMPRA_GADO) PESO_TOTAL
          FROM VORNA_PEC.RECEBIMENTO_GADO R
          JOIN VORNA_PEC.ITEM_RECEBIMENTO_GADO I ON I.ID_RECEBIMENTO_GADO = R.ID_RECEBIMENTO_GADO
          JOIN VORNA_PEC.ESPECIE_GADO E ON E.ID_ESPECIE_GADO = I.ID_ESPECIE_GADO
         WHERE R.ID_ORDEM_COMPRA_GADO = :ID_ORDEM_COMPRA_GADO) T
/

-- @name TF_RecebimentoGadoDetalhe.Q_NotaFiscal
-- @bind ID_ORDEM_COMPRA_GADO = 2
-- @rows
SELECT N.ID_NOTA_FISCAL_PRODUTOR,
       N.CODIGO_NATUREZA_OPERACAO "Código Natureza Operação",
       NAT.NOME "Descrição Natureza Operação",
       N.ID_ORDEM_COMPRA_GADO,
       N.ID_PROPRIEDADE_RURAL,
       N.ID_ENTIDADE,
       E.CODIGO_ENTIDADE "Código Pecuarista",
       E.NOME "Pecuarista",
       PR.DESCRICAO "Propriedade Rural",
       N.NUMERO_NOTA_FISCAL_PRODUTOR "Número Nota Fiscal",
       N.DATA_EMISSAO "Data Emissão",
       N.DATA_ENTRADA "Data Entrada",
       N.VALOR_ICMS "Valor Icms",
       N.ALIQUOTA_ICMS "Alíquota ICMS",
       N.VALOR_TOTAL "Valor Total",
       N.SERIE "Serie Nota Fiscal",
       N.BASE_CALCULO_ICMS,
       N.MODELO_DOCUMENTO_FISCAL,
       DECODE(N.MODELO_DOCUMENTO_FISCAL, 1, '1 - Nota Fiscal Avulsa',
                                         4, '4 - Nota Fiscal de Produtor') DESCRICAO_DOCUMENTO_FISCAL,
       N.ESPECIE,
       N.CHAVE_ACESSO,
       N.VALOR_ICMS_FRETE_REC_ORIGEM,
       N.ID_CONTROLE_TIMBRADO,
       N.FORMA_PAGAMENTO,
       CT.NUMERO_TIMBRADO,
       CT.DATA_VALIDADE
  FROM VORNA_PEC.NOTA_FISCAL_PRODUTOR N
  JOIN VORNA_VEN.ENTIDADE E ON E.ID_ENTIDADE = N.ID_ENTIDADE
  LEFT JOIN VORNA_PEC.PROPRIEDADE_RURAL PR ON PR.ID_PROPRIEDADE_RURAL = N.ID_PROPRIEDADE_RURAL
  JOIN VORNA_MAT.NATUREZA_OPERACAO NAT ON NAT.CODIGO_NATUREZA_OPERACAO = N.CODIGO_NATUREZA_OPERACAO
  LEFT JOIN VORNA_FIS.CONTROLE_TIMBRADO CT ON CT.ID_CONTROLE_TIMBRADO = N.ID_CONTROLE_TIMBRADO
 WHERE N.ID_ORDEM_COMPRA_GADO = :ID_ORDEM_COMPRA_GADO
 ORDER BY N.NUMERO_NOTA_FISCAL_PRODUTOR
/

-- The number mask of the company's supplies entry notes (Paraguay).
-- @name TF_RecebimentoGadoDetalhe.Q_MascaraNumeroDocumento
-- @bind CODIGO_EMPRESA = 1
SELECT MASCARA_NUMERO_DOCUMENTO
  FROM VORNA_MAT.NOTA_ENTRADA_PARAMETROS
 WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA
/

-- @name TF_RecebimentoGadoDetalhe.Q_TotalNota
-- @bind ID_ORDEM_COMPRA_GADO = 2
-- @rows
SELECT N.ID_ORDEM_COMPRA_GADO,
       COUNT(DISTINCT N.ID_NOTA_FISCAL_PRODUTOR) "Total Nota",
       NVL(SUM(DECODE(E.SEXO, 'F', I.QUANTIDADE, 0)), 0) "Total Vaca",
       NVL(SUM(DECODE(E.SEXO, 'M', I.QUANTIDADE, 0)), 0) "Total Boi",
       (SELECT NVL(SUM(N2.VALOR_TOTAL), 0)
          FROM VORNA_PEC.NOTA_FISCAL_PRODUTOR N2
         WHERE N2.ID_ORDEM_COMPRA_GADO = N.ID_ORDEM_COMPRA_GADO
           AND EXISTS (SELECT 1
                         FROM VORNA_PEC.ITEM_NOTA_FISCAL_PRODUTOR I2
                        WHERE I2.ID_NOTA_FISCAL_PRODUTOR = N2.ID_NOTA_FISCAL_PRODUTOR)) "Valor Total Geral"
  FROM VORNA_PEC.NOTA_FISCAL_PRODUTOR N
  JOIN VORNA_PEC.ITEM_NOTA_FISCAL_PRODUTOR I ON I.ID_NOTA_FISCAL_PRODUTOR = N.ID_NOTA_FISCAL_PRODUTOR
  JOIN VORNA_PEC.ESPECIE_GADO E ON E.ID_ESPECIE_GADO = I.ID_ESPECIE_GADO
 WHERE N.ID_ORDEM_COMPRA_GADO = :ID_ORDEM_COMPRA_GADO
 GROUP BY N.ID_ORDEM_COMPRA_GADO
/

-- @name TF_RecebimentoGadoDetalhe.Q_Consulta_Acerto
-- @bind ID_ORDEM_COMPRA_GADO = 7
SELECT A.ENCERRADO
  FROM VORNA_PEC.ACERTO A
 WHERE A.ID_ORDEM_COMPRA_GADO = :ID_ORDEM_COMPRA_GADO
   AND A.ENCERRADO = 1
   AND A.CANCELADO <> 1
/

-- @name TF_RecebimentoGadoDetalhe.Q_Parametro
-- @bind CODIGO_EMPRESA = 1
-- @rows
SELECT BALANCA,
       PESAGEM_RECEBIMENTO,
       ITENS_COMPRA_AUTOMATICO,
       ITENS_RECEBIDO_AUTOMATICO,
       PESAGEM_ITEM_RECEBIMENTO,
       TIPO_LOTE_ABATE,
       INFORMAR_VEICULO_PONTO1
  FROM VORNA_PEC.PARAMETROS
 WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA
/

-- The latest blocking entry of a property.
-- @name TF_RecebimentoGadoDetalhe.Q_VerificaSituacao
-- @bind ID_PROPRIEDADE_RURAL = 7
SELECT H.TIPO,
       H.MOTIVO
  FROM VORNA_PEC.HISTORICO_BLOQUEIO_PROPRIEDADE H
 WHERE H.ID_PROPRIEDADE_RURAL = :ID_PROPRIEDADE_RURAL
   AND H.DATA = (SELECT MAX(H2.DATA)
                   FROM VORNA_PEC.HISTORICO_BLOQUEIO_PROPRIEDADE H2
                  WHERE H2.ID_PROPRIEDADE_RURAL = :ID_PROPRIEDADE_RURAL)
/

-- @name TF_RecebimentoGadoDetalhe.Q_Transacao
-- @rows
SELECT 1 FROM DUAL
/

-- @name TF_RecebimentoGadoDetalhe.VerificaExisteEscalaAbate
-- @bind ID_ORDEM_COMPRA_GADO = 2
SELECT 1 EXISTE
  FROM VORNA_PEC.LOTE_ABATE
 WHERE ID_ORDEM_COMPRA_GADO = :ID_ORDEM_COMPRA_GADO
   AND DATA_FECHAMENTO IS NOT NULL
/

-- Receipt check: the property belongs to the producer.
-- @name TF_RecebimentoGadoDetalhe.Q_PropriedadePecuarista
-- @bind CODIGO_PECUARISTA = 1002
-- @bind ID_PROPRIEDADE_RURAL = 2
-- @rows
SELECT 1
  FROM VORNA_PEC.PROPRIEDADE_RURAL P
  JOIN VORNA_VEN.ENTIDADE E ON E.ID_ENTIDADE = P.ID_ENTIDADE
 WHERE E.CODIGO_ENTIDADE = :CODIGO_PECUARISTA
   AND P.ID_PROPRIEDADE_RURAL = :ID_PROPRIEDADE_RURAL
/

-- Receipt check: the city of the receipt's property.
-- @name TF_RecebimentoGadoDetalhe.Q_CidadePropriedade
-- @bind ID_PROPRIEDADE_RURAL = 2
-- @rows
SELECT CI.NOME
  FROM VORNA_PEC.PROPRIEDADE_RURAL P
  JOIN VORNA_FIN.CEP C ON C.CEP = P.CEP
  JOIN VORNA_FIN.CIDADE CI ON CI.ID_CIDADE = C.CODIGO_CIDADE
 WHERE P.ID_PROPRIEDADE_RURAL = :ID_PROPRIEDADE_RURAL
/

-- Receipt check: the truck's travel time from loading to arrival.
-- @name TF_RecebimentoGadoDetalhe.Q_TempoViagem
-- @bind ID_PESAGEM_GADO = 1
-- @waits vorna.diferenca_data_hora/2
-- @waits vorna.horas/1
-- @rows
SELECT T.KM_RODADO,
       T.DATA_EMBARQUE,
       T.DATA_CHEGADA,
       T.MOTORISTA,
       T.PLACA_CAMINHAO,
       TRUNC(T.H) HORAS,
       ROUND(T.H - TRUNC(T.H), 2) * 100 MINUTOS,
       REPLACE(TO_CHAR(T.H, 'FM999900D00'), ',', ':') TEMPO
  FROM (SELECT P.KM_RODADO,
               P.DATA_EMBARQUE,
               P.DATA_CHEGADA,
               P.MOTORISTA,
               P.PLACA_CAMINHAO,
               VORNA.HORAS(VORNA.DIFERENCA_DATA_HORA(P.DATA_CHEGADA, P.DATA_EMBARQUE)) H
          FROM VORNA_PEC.PESAGEM_GADO P
         WHERE P.ID_PESAGEM_GADO = :ID_PESAGEM_GADO) T
/

-- @name TF_RecebimentoGadoDetalhe.Q_EntidadeAtiva
-- @bind ID_ENTIDADE = 2
-- @rows
SELECT ATIVA
  FROM VORNA_VEN.ENTIDADE
 WHERE ID_ENTIDADE = :ID_ENTIDADE
/

-- @name TF_RecebimentoGadoDetalhe.Q_EntidadeTransportadora
-- @bind SEQUENCIAL_TRANSPORTADORA = 3
-- @rows
SELECT ID_ENTIDADE
  FROM VORNA_VEN.TRANSPORTADORA
 WHERE SEQUENCIAL_TRANSPORTADORA = :SEQUENCIAL_TRANSPORTADORA
/

-- @name TF_RecebimentoGadoDetalhe.Q_EntidadeMotorista
-- @bind CODIGO_FUNCIONARIO = 1
-- @rows
SELECT ID_ENTIDADE
  FROM VORNA_RH.FUNCIONARIO
 WHERE CODIGO_FUNCIONARIO = :CODIGO_FUNCIONARIO
/

-- The first receipt from a supplier other than the order's producer fixes the order's
-- received-from property and producer.
-- @name TF_RecebimentoGadoDetalhe.Q_AtualizaOrdemRecebimento
-- @bind ID_PROPRIEDADE_RURAL = 8
-- @bind ID_ENTIDADE_PROPRIETARIO = 8
-- @bind ID_ORDEM_COMPRA_GADO = 1
-- @rows
UPDATE VORNA_PEC.ORDEM_COMPRA_GADO
   SET ID_PROPRIEDADE_RURAL_RECEB = :ID_PROPRIEDADE_RURAL,
       ID_ENTIDADE_PROPRIETARIO_RECEB = :ID_ENTIDADE_PROPRIETARIO
 WHERE ID_ORDEM_COMPRA_GADO = :ID_ORDEM_COMPRA_GADO
/

-- @name TF_RecebimentoGadoDetalhe.ValidaVeiculo
-- @bind PLACA = 'ABC1D23'
-- @bind UF_PLACA = 'SP'
-- @rows
SELECT EQ.CODIGO_EQUIPAMENTO,
       EQ.CARIMBO_RECEPCAO,
       EQ.ATIVO_INATIVO
  FROM VORNA_FRO.EQUIPAMENTO EQ
  JOIN VORNA_FRO.TIPO_FROTA T ON T.CODIGO_TIPO = EQ.CODIGO_TIPO
 WHERE EQ.NUMERO_PLACA = :PLACA
   AND EQ.UF_PLACA = :UF_PLACA
/

-- Deleting a producer invoice that a supplies entry note took is refused.
-- @name TF_RecebimentoGadoDetalhe.Q_NotaEntradaDocumento
-- @bind ID_NOTA_FISCAL_PRODUTOR = 1
SELECT NE.NOTA_ENTRADA,
       NE.SERIE,
       NE.CODIGO_EMPRESA,
       NE.DATA_ENTRADA
  FROM VORNA_MAT.NOTA_ENTRADA_DOCUMENTOS N
  JOIN VORNA_MAT.NOTA_ENTRADA NE ON NE.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA
 WHERE N.ID_NOTA_FISCAL_PRODUTOR = :ID_NOTA_FISCAL_PRODUTOR
/

-- Closing ('F') and reopening ('R') the order's receipts.
-- @name TF_RecebimentoGadoDetalhe.FecharRecebimento
-- @bind ID_ORDEM_COMPRA_GADO = 2
-- @bind OPERACAO = 'F'
-- @waits vorna_pec.pkg_recebimento_gado.fechar_reabrir_recebimento_oc
BEGIN
  VORNA_PEC.PKG_RECEBIMENTO_GADO.FECHAR_REABRIR_RECEBIMENTO_OC(:ID_ORDEM_COMPRA_GADO, :OPERACAO);
END;
/

-- @name TF_RecebimentoGadoDetalhe.ReabrirRecebimento
-- @bind ID_ORDEM_COMPRA_GADO = 2
-- @bind OPERACAO = 'R'
-- @waits vorna_pec.pkg_recebimento_gado.fechar_reabrir_recebimento_oc
BEGIN
  VORNA_PEC.PKG_RECEBIMENTO_GADO.FECHAR_REABRIR_RECEBIMENTO_OC(:ID_ORDEM_COMPRA_GADO, :OPERACAO);
END;
/

-- Receipts that came from the integration API are never reopened.
-- @name TF_RecebimentoGadoDetalhe.ValidaRecebimentoIntegracao
-- @bind ID_ORDEM_COMPRA_GADO = 2
-- @rows
SELECT ID_RECEBIMENTO_GADO_INTEGRA
  FROM VORNA_PEC.RECEBIMENTO_GADO
 WHERE ID_ORDEM_COMPRA_GADO = :ID_ORDEM_COMPRA_GADO
/


-- ===================================================================================
-- Receipt entry: supplier, truck, driver, truck weighing, items and the ticket.
-- ===================================================================================

-- @name TF_RecebimentoGadoDetalheRecebimento.Q_Item
-- @bind ID_RECEBIMENTO_GADO = 3
-- @rows
SELECT I.ID_ESPECIE_GADO "Código Espécie",
       E.DESCRICAO "Espécie",
       I.QUANTIDADE "Quantidade",
       I.ID_RECEBIMENTO_GADO,
       I.ID_ITEM_RECEBIMENTO_GADO,
       I.ID_RACA,
       R.CODIGO_RACA,
       R.DESCRICAO DESCRICAO_RACA,
       RE.ID_ORDEM_COMPRA_GADO
  FROM VORNA_PEC.ITEM_RECEBIMENTO_GADO I
  JOIN VORNA_PEC.RECEBIMENTO_GADO RE ON RE.ID_RECEBIMENTO_GADO = I.ID_RECEBIMENTO_GADO
  JOIN VORNA_PEC.ESPECIE_GADO E ON E.ID_ESPECIE_GADO = I.ID_ESPECIE_GADO
  LEFT JOIN VORNA_PEC.RACA R ON R.ID_RACA = I.ID_RACA
 WHERE I.ID_RECEBIMENTO_GADO = :ID_RECEBIMENTO_GADO
/

-- @name TF_RecebimentoGadoDetalheRecebimento.Upd_Item.Insert
-- @bind "Código Espécie" = 2
-- @bind "Quantidade" = 5
-- @bind ID_RECEBIMENTO_GADO = 3
-- @bind ID_ITEM_RECEBIMENTO_GADO = 9001
-- @bind ID_RACA = 1
-- @rows
INSERT INTO VORNA_PEC.ITEM_RECEBIMENTO_GADO
  (ID_ESPECIE_GADO, QUANTIDADE, ID_RECEBIMENTO_GADO, ID_ITEM_RECEBIMENTO_GADO, ID_RACA)
VALUES
  (:"Código Espécie", :"Quantidade", :ID_RECEBIMENTO_GADO, :ID_ITEM_RECEBIMENTO_GADO, :ID_RACA)
/

-- @name TF_RecebimentoGadoDetalheRecebimento.Upd_Item.Modify
-- @bind "Código Espécie" = 2
-- @bind "Quantidade" = 31
-- @bind ID_RACA = 2
-- @bind OLD_ID_ITEM_RECEBIMENTO_GADO = 3
-- @rows
UPDATE VORNA_PEC.ITEM_RECEBIMENTO_GADO
   SET ID_ESPECIE_GADO = :"Código Espécie",
       QUANTIDADE = :"Quantidade",
       ID_RACA = :ID_RACA
 WHERE ID_ITEM_RECEBIMENTO_GADO = :OLD_ID_ITEM_RECEBIMENTO_GADO
/

-- An item whose animals are in pens cannot go (the pens refer to it).
-- @name TF_RecebimentoGadoDetalheRecebimento.Upd_Item.Delete
-- @bind OLD_ID_ITEM_RECEBIMENTO_GADO = 9999
DELETE FROM VORNA_PEC.ITEM_RECEBIMENTO_GADO
 WHERE ID_ITEM_RECEBIMENTO_GADO = :OLD_ID_ITEM_RECEBIMENTO_GADO
/

-- @name TF_RecebimentoGadoDetalheRecebimento.Q_Funcionario
-- @rows
SELECT PERMITE_RECEPCIONAR_ESPECIE,
       PERMITE_PESOMANUAL_RECEBIMENTO
  FROM VORNA_RH.FUNCIONARIO
 WHERE USERNAME = USER
/

-- @name TF_RecebimentoGadoDetalheRecebimento.Q_Ticket
-- @bind ID_PESAGEM_GADO = 1
-- @rows
SELECT PG.ID_PESAGEM_GADO,
       PG.DATA,
       RG.PLACA_CAMINHAO PLACA,
       PG.PESO_BRUTO,
       PG.TARA,
       PG.PESO_LIQUIDO,
       RG.OBSERVACAO,
       TO_CHAR(PG.DATA_PESO_BRUTO, 'DD/MM/YYYY') "DATA_PESO_BRUTO",
       TO_CHAR(PG.DATA_TARA, 'DD/MM/YYYY') "DATA_TARA",
       TO_CHAR(PG.DATA_PESO_BRUTO, 'HH24:MI') "HORÁRIO PESO BRUTO",
       TO_CHAR(PG.DATA_TARA, 'HH24:MI') "HORÁRIO TARA"
  FROM VORNA_PEC.RECEBIMENTO_GADO RG,
       VORNA_PEC.PESAGEM_GADO PG
 WHERE RG.ID_PESAGEM_GADO = PG.ID_PESAGEM_GADO
   AND PG.ID_PESAGEM_GADO = :ID_PESAGEM_GADO
/

-- The pen weighings of the receipt's items, for the 40-column ticket.
-- @name TF_RecebimentoGadoDetalheRecebimento.Q_Pesagem
-- @bind ID_RECEBIMENTO_GADO = 1
-- @rows
SELECT SUM(DECODE(LAP.TIPO_PESAGEM, 'V', LAP.PESO, 0)) PESO_VIVO,
       LAP.ID_LOTE_ABATE_PESAGEM,
       LAP.ID_LOTE_ABATE_CURRAL,
       LAP.ID_ITEM_RECEBIMENTO_GADO,
       LAP.NUMERO_CURRAL,
       LAP.QUANTIDADE,
       LAP.PESO,
       LAP.TARA,
       LAP.MANUAL,
       LAP.TIPO_PESAGEM,
       LAP.DATA_CRIACAO,
       LAP.USUARIO_CRIACAO,
       SUM(LAP.PESO) OVER () TOTAL_PESO,
       SUM(LAP.QUANTIDADE) OVER () TOTAL_QUANTIDADE
  FROM VORNA_PEC.LOTE_ABATE_PESAGEM LAP
  JOIN VORNA_PEC.ITEM_RECEBIMENTO_GADO IRG ON IRG.ID_ITEM_RECEBIMENTO_GADO = LAP.ID_ITEM_RECEBIMENTO_GADO
 WHERE IRG.ID_RECEBIMENTO_GADO = :ID_RECEBIMENTO_GADO
 GROUP BY LAP.ID_LOTE_ABATE_PESAGEM, LAP.ID_LOTE_ABATE_CURRAL, LAP.ID_ITEM_RECEBIMENTO_GADO, LAP.NUMERO_CURRAL,
          LAP.QUANTIDADE, LAP.PESO, LAP.TARA, LAP.MANUAL, LAP.TIPO_PESAGEM, LAP.DATA_CRIACAO, LAP.USUARIO_CRIACAO
 ORDER BY LAP.ID_LOTE_ABATE_PESAGEM DESC
/

-- @name TF_RecebimentoGadoDetalheRecebimento.PesquisaPecuarista
-- @rows
SELECT DISTINCT E.CODIGO_ENTIDADE "Entidade",
       E.NOME "Nome",
       E.CPF_CNPJ "CPF/CNPJ"
  FROM VORNA_VEN.V_ENTIDADE E
  JOIN VORNA_VEN.RELACIONAMENTO_ENTIDADE R ON R.ID_ENTIDADE = E.ID_ENTIDADE
  JOIN VORNA_VEN.TIPO_ENTIDADE T ON T.ID_TIPO_ENTIDADE = R.ID_TIPO_ENTIDADE
 WHERE T.CODIGO_TIPO_ENTIDADE = 5
/

-- @name TF_RecebimentoGadoDetalheRecebimento.DBEditPecuaristaExit
-- @bind CODIGO_ENTIDADE = 1002
-- @rows
SELECT E.NOME,
       E.ID_ENTIDADE
  FROM VORNA_VEN.ENTIDADE E
  JOIN VORNA_VEN.RELACIONAMENTO_ENTIDADE R ON R.ID_ENTIDADE = E.ID_ENTIDADE
  JOIN VORNA_VEN.TIPO_ENTIDADE T ON T.ID_TIPO_ENTIDADE = R.ID_TIPO_ENTIDADE
 WHERE E.CODIGO_ENTIDADE = :CODIGO_ENTIDADE
   AND T.CODIGO_TIPO_ENTIDADE = 5
/

-- The producer's properties, with their phone.
-- @name TF_RecebimentoGadoDetalheRecebimento.PesquisaPropriedade
-- @bind ID_ENTIDADE = 2
-- @rows
SELECT ID_PROPRIEDADE_RURAL "Propriedade Rural",
       INSCRICAO_PRODUTOR "Inscrição Produtor",
       CEP "Cep",
       CNPJ_PROPRIEDADE "CNPJ",
       ENDERECO || ' ' || NUMERO "Endereço",
       TELEFONE "Telefone"
  FROM VORNA_PEC.PROPRIEDADE_RURAL
 WHERE ID_ENTIDADE = :ID_ENTIDADE
/

-- @name TF_RecebimentoGadoDetalheRecebimento.DBEditPropriedadeExit
-- @bind ID_PROPRIEDADE_RURAL = 2
-- @rows
SELECT DESCRICAO
  FROM VORNA_PEC.PROPRIEDADE_RURAL
 WHERE ID_PROPRIEDADE_RURAL = :ID_PROPRIEDADE_RURAL
/

-- @name TF_RecebimentoGadoDetalheRecebimento.PesquisaPesagem
-- @bind ID_ORDEM_COMPRA_GADO = 2
-- @rows
SELECT ID_PESAGEM_GADO "Código",
       PLACA_CAMINHAO "Placa",
       DATA "Data",
       MOTORISTA "Motorista"
  FROM VORNA_PEC.PESAGEM_GADO
 WHERE ID_ORDEM_COMPRA_GADO = :ID_ORDEM_COMPRA_GADO
/

-- @name TF_RecebimentoGadoDetalheRecebimento.DBEdit3Exit
-- @bind ID_PESAGEM_GADO = 1
-- @waits vorna.diferenca_data_hora/2
-- @waits vorna.horas/1
-- @rows
SELECT T.KM_RODADO,
       T.DATA_EMBARQUE,
       T.DATA_CHEGADA,
       T.MOTORISTA,
       T.PLACA_CAMINHAO,
       T.UF_PLACA,
       LPAD(TRUNC(T.H), 2, '0') HORAS,
       LPAD(ROUND(T.H - TRUNC(T.H), 2) * 100, 2, '0') MINUTOS
  FROM (SELECT P.KM_RODADO,
               P.DATA_EMBARQUE,
               P.DATA_CHEGADA,
               P.MOTORISTA,
               P.PLACA_CAMINHAO,
               P.UF_PLACA,
               VORNA.HORAS(VORNA.DIFERENCA_DATA_HORA(P.DATA_CHEGADA, P.DATA_EMBARQUE)) H
          FROM VORNA_PEC.PESAGEM_GADO P
         WHERE P.ID_PESAGEM_GADO = :ID_PESAGEM_GADO) T
/

-- Travel time from the two editors' texts.
-- @name TF_RecebimentoGadoDetalheRecebimento.AdrockDBDateTimeEdit5Exit
-- @bind EMBARQUE = '14/12/2026 22:10:00'
-- @bind CHEGADA = '15/12/2026 07:30:00'
-- @waits vorna.diferenca_data_hora/2
-- @waits vorna.horas/1
-- @rows
SELECT LPAD(TRUNC(T.H), 2, '0') HORAS,
       LPAD(ROUND(T.H - TRUNC(T.H), 2) * 100, 2, '0') MINUTOS
  FROM (SELECT VORNA.HORAS(VORNA.DIFERENCA_DATA_HORA(TO_DATE(:CHEGADA, 'DD/MM/YYYY HH24:MI:SS'),
                                                     TO_DATE(:EMBARQUE, 'DD/MM/YYYY HH24:MI:SS'))) H
          FROM DUAL) T
/

-- @name TF_RecebimentoGadoDetalheRecebimento.PesquisaTransportadora
-- @rows
SELECT T.SEQUENCIAL_TRANSPORTADORA "Código",
       T.RAZAO_SOCIAL "Transportadora"
  FROM VORNA_VEN.TRANSPORTADORA T
  JOIN VORNA_VEN.V_ENTIDADE E ON E.ID_ENTIDADE = T.ID_ENTIDADE
/

-- @name TF_RecebimentoGadoDetalheRecebimento.DBEdit8Exit
-- @bind SEQUENCIAL_TRANSPORTADORA = 3
-- @rows
SELECT RAZAO_SOCIAL
  FROM VORNA_VEN.TRANSPORTADORA
 WHERE SEQUENCIAL_TRANSPORTADORA = :SEQUENCIAL_TRANSPORTADORA
/

-- @name TF_RecebimentoGadoDetalheRecebimento.PesquisaFrota
-- @rows
SELECT CODIGO_TIPO "Código",
       DESCRICAO "Descrição"
  FROM VORNA_FRO.TIPO_FROTA
 WHERE VISIBILIDADE_COMPRAS = 1
/

-- @name TF_RecebimentoGadoDetalheRecebimento.DBNumEdit4Exit
-- @bind CODIGO_TIPO = 1
-- @rows
SELECT DESCRICAO
  FROM VORNA_FRO.TIPO_FROTA
 WHERE CODIGO_TIPO = :CODIGO_TIPO
   AND VISIBILIDADE_COMPRAS = 1
/

-- @name TF_RecebimentoGadoDetalheRecebimento.PesquisaMotorista
-- @rows
SELECT F.CODIGO_FUNCIONARIO "Código",
       F.NOME "Nome"
  FROM VORNA_RH.FUNCIONARIO F
  JOIN VORNA_VEN.V_ENTIDADE E ON E.ID_ENTIDADE = F.ID_ENTIDADE
 WHERE F.SITUACAO = 'A'
 ORDER BY F.NOME
/

-- @name TF_RecebimentoGadoDetalheRecebimento.edtMotoristaExit
-- @bind CODIGO_FUNCIONARIO = 1
-- @rows
SELECT NOME
  FROM VORNA_RH.FUNCIONARIO
 WHERE CODIGO_FUNCIONARIO = :CODIGO_FUNCIONARIO
/

-- @name TF_RecebimentoGadoDetalheRecebimento.LocalizaVeiculo
-- @bind PLACA = 'GAD3F67'
-- @bind UF_PLACA = 'MT'
-- @rows
SELECT EQ.CODIGO_EQUIPAMENTO,
       EQ.CARIMBO_RECEPCAO,
       T.CODIGO_TIPO,
       T.DESCRICAO,
       T.VISIBILIDADE_COMPRAS
  FROM VORNA_FRO.EQUIPAMENTO EQ
  JOIN VORNA_FRO.TIPO_FROTA T ON T.CODIGO_TIPO = EQ.CODIGO_TIPO
 WHERE EQ.NUMERO_PLACA = :PLACA
   AND EQ.UF_PLACA = :UF_PLACA
/

-- A new item's species must have been bought: any species when the order buys by dead
-- weight, else the species of the order's items.
-- @name TF_RecebimentoGadoDetalheRecebimento.Q_ItemBeforePost.EspecieNegociada
-- @bind ID_ORDEM_COMPRA_GADO = 3
-- @bind ID_ESPECIE_GADO = 2
-- @rows
SELECT E.ID_ESPECIE_GADO
  FROM VORNA_PEC.ESPECIE_GADO E
 WHERE E.ID_ESPECIE_GADO = :ID_ESPECIE_GADO
   AND (EXISTS (SELECT 1
                  FROM VORNA_PEC.ORDEM_COMPRA_GADO O
                 WHERE O.ID_ORDEM_COMPRA_GADO = :ID_ORDEM_COMPRA_GADO
                   AND O.PESO_MORTO = 1)
        OR EXISTS (SELECT 1
                     FROM VORNA_PEC.ITEM_ORDEM_COMPRA_GADO IO
                    WHERE IO.ID_ORDEM_COMPRA_GADO = :ID_ORDEM_COMPRA_GADO
                      AND IO.ID_ESPECIE_GADO = E.ID_ESPECIE_GADO))
/

-- @name TF_RecebimentoGadoDetalheRecebimento.Q_ItemBeforePost.Raca
-- @bind CODIGO_RACA = 'NEL'
-- @rows
SELECT ID_RACA
  FROM VORNA_PEC.RACA
 WHERE CODIGO_RACA = :CODIGO_RACA
/

-- @name TF_RecebimentoGadoDetalheRecebimento.ItensAutomatico
-- @bind P_ID_ORDEM_COMPRA_GADO = 3
-- @bind P_ID_RECEBIMENTO_GADO = 3
BEGIN
       vorna_pec.pkg_item_recebimento_gado.inserir_itens_automatico( :p_id_ordem_compra_gado, :p_id_recebimento_gado);
END;
/

-- The plant's weighing register, cancelled weighings left out; the slaughter date is written
-- into the statement as a quoted literal.
-- @name TF_RecebimentoGadoDetalheRecebimento.PesquisaPesagemBalanca
-- @rows
SELECT P.ID_PESAGEM "Número",
       P.PLACA "Placa",
       P.DATA_CRIACAO "Data",
       TO_CHAR(P.PESO_BRUTO, 'FM9999990D00') "Peso Bruto",
       TO_CHAR(P.TARA, 'FM9999990D00') "Tara",
       P.OBSERVACAO "Observação"
  FROM VORNA_PEC.PESAGEM P,
       VORNA_PEC.CATEGORIA_PESAGEM CA
 WHERE P.ID_CATEGORIA_PESAGEM = CA.ID_CATEGORIA_PESAGEM
   AND CA.VISUALIZA_RECEBIMENTO = 1
   AND NVL(P.CANCELADO, 0) = 0
   AND (P.DATA_CRIACAO + 3) >= '01/01/2000'
 ORDER BY P.DATA_CRIACAO DESC, P.ID_PESAGEM DESC
/

-- @name TF_RecebimentoGadoDetalheRecebimento.b_PesagemClick
-- @bind ID_PESAGEM = 1
-- @rows
SELECT PESO_BRUTO, DATA_PESO_BRUTO, TARA, DATA_TARA, PESO_LIQUIDO, PLACA, UF_PLACA
  FROM VORNA_PEC.PESAGEM
 WHERE ID_PESAGEM = :ID_PESAGEM
/


-- ===================================================================================
-- Receipt item: species, head, breed and the pens of the animals; the order's lot number.
-- ===================================================================================

-- @name TF_RecebimentoGadoDetalheRecebimentoDetalhe.Q_Curral
-- @bind ID_ITEM_RECEBIMENTO_GADO = 1
-- @rows
SELECT L.NUMERO_CURRAL "Número Curral",
       L.QUANTIDADE "Quantidade",
       L.OBSERVACAO "Observação",
       L.ID_LOTE_ABATE,
       L.ID_LOTE_ABATE_CURRAL,
       L.ID_ITEM_RECEBIMENTO_GADO,
       L.SITUACAO,
       L.QUANTIDADE_MORTO,
       L.QUANTIDADE_REJEITADO,
       L.QUANTIDADE_EMERGENCIA,
       (SELECT COUNT(*)
          FROM VORNA_PEC.CARCACA_PESAGEM C
         WHERE C.ID_LOTE_ABATE = L.ID_LOTE_ABATE) CARCACA_PESAGEM,
       L.RASTREADO,
       LA.DATA,
       LA.NUMERO_LOTE,
       LA.SEQUENCIA
  FROM VORNA_PEC.LOTE_ABATE_CURRAL L
  LEFT JOIN VORNA_PEC.LOTE_ABATE LA ON LA.ID_LOTE_ABATE = L.ID_LOTE_ABATE
 WHERE L.ID_ITEM_RECEBIMENTO_GADO = :ID_ITEM_RECEBIMENTO_GADO
/

-- @name TF_RecebimentoGadoDetalheRecebimentoDetalhe.Upd_Curral.Insert
-- @bind "Número Curral" = '12'
-- @bind "Quantidade" = 3
-- @bind "Observação" = 'Separados para inspeção'
-- @bind ID_LOTE_ABATE = NULL
-- @bind ID_LOTE_ABATE_CURRAL = 9001
-- @bind ID_ITEM_RECEBIMENTO_GADO = 1
-- @bind SITUACAO = 'C'
-- @bind QUANTIDADE_MORTO = 0
-- @bind QUANTIDADE_REJEITADO = 0
-- @bind RASTREADO = 0
-- @bind QUANTIDADE_EMERGENCIA = 0
-- @rows
INSERT INTO VORNA_PEC.LOTE_ABATE_CURRAL
  (NUMERO_CURRAL, QUANTIDADE, OBSERVACAO, ID_LOTE_ABATE, ID_LOTE_ABATE_CURRAL, ID_ITEM_RECEBIMENTO_GADO, SITUACAO,
   QUANTIDADE_MORTO, QUANTIDADE_REJEITADO, RASTREADO, QUANTIDADE_EMERGENCIA)
VALUES
  (:"Número Curral", :"Quantidade", :"Observação", :ID_LOTE_ABATE, :ID_LOTE_ABATE_CURRAL, :ID_ITEM_RECEBIMENTO_GADO,
   :SITUACAO, :QUANTIDADE_MORTO, :QUANTIDADE_REJEITADO, :RASTREADO, :QUANTIDADE_EMERGENCIA)
/

-- @name TF_RecebimentoGadoDetalheRecebimentoDetalhe.Upd_Curral.Modify
-- @bind "Número Curral" = '2'
-- @bind "Quantidade" = 17
-- @bind "Observação" = NULL
-- @bind ID_LOTE_ABATE = 1
-- @bind SITUACAO = 'R'
-- @bind QUANTIDADE_MORTO = 1
-- @bind QUANTIDADE_REJEITADO = 0
-- @bind RASTREADO = 0
-- @bind QUANTIDADE_EMERGENCIA = 0
-- @bind OLD_ID_LOTE_ABATE_CURRAL = 1
-- @rows
UPDATE VORNA_PEC.LOTE_ABATE_CURRAL
   SET NUMERO_CURRAL = :"Número Curral",
       QUANTIDADE = :"Quantidade",
       OBSERVACAO = :"Observação",
       ID_LOTE_ABATE = :ID_LOTE_ABATE,
       SITUACAO = :SITUACAO,
       QUANTIDADE_MORTO = :QUANTIDADE_MORTO,
       QUANTIDADE_REJEITADO = :QUANTIDADE_REJEITADO,
       RASTREADO = :RASTREADO,
       QUANTIDADE_EMERGENCIA = :QUANTIDADE_EMERGENCIA
 WHERE ID_LOTE_ABATE_CURRAL = :OLD_ID_LOTE_ABATE_CURRAL
/

-- A pen with weighings cannot go (they refer to it).
-- @name TF_RecebimentoGadoDetalheRecebimentoDetalhe.Upd_Curral.Delete
-- @bind OLD_ID_LOTE_ABATE_CURRAL = 9999
DELETE FROM VORNA_PEC.LOTE_ABATE_CURRAL
 WHERE ID_LOTE_ABATE_CURRAL = :OLD_ID_LOTE_ABATE_CURRAL
/

-- @name TF_RecebimentoGadoDetalheRecebimentoDetalhe.Q_CarcacaOrdem
-- @bind ID_ORDEM_COMPRA_GADO = 2
SELECT 1
  FROM VORNA_PEC.CARCACA_PESAGEM C
  JOIN VORNA_PEC.LOTE_ABATE L ON L.ID_LOTE_ABATE = C.ID_LOTE_ABATE
 WHERE L.ID_ORDEM_COMPRA_GADO = :ID_ORDEM_COMPRA_GADO
/

-- @name TF_RecebimentoGadoDetalheRecebimentoDetalhe.Q_Parametros
-- @bind ID_ORDEM_COMPRA_GADO = 2
-- @rows
SELECT P.LOCAL_RECEBIMENTO_ANIMAIS,
       P.TIPO_LOTE_ABATE
  FROM VORNA_PEC.PARAMETROS P
  JOIN VORNA_PEC.ORDEM_COMPRA_GADO O ON O.CODIGO_EMPRESA = P.CODIGO_EMPRESA
 WHERE O.ID_ORDEM_COMPRA_GADO = :ID_ORDEM_COMPRA_GADO
/

-- @name TF_RecebimentoGadoDetalheRecebimentoDetalhe.Q_NumeroLote
-- @bind ID_ORDEM_COMPRA_GADO = 2
-- @rows
SELECT NUMERO_LOTE
  FROM VORNA_PEC.LOTE_ABATE
 WHERE ID_ORDEM_COMPRA_GADO = :ID_ORDEM_COMPRA_GADO
   AND ROWNUM = 1
/

-- @name TF_RecebimentoGadoDetalheRecebimentoDetalhe.PesquisaEspecie
-- @rows
SELECT DESCRICAO "Espécie",
       ID_ESPECIE_GADO "Código"
  FROM VORNA_PEC.ESPECIE_GADO
 WHERE ATIVO = 1
/

-- @name TF_RecebimentoGadoDetalheRecebimentoDetalhe.DBEdit1Exit
-- @bind ID_ESPECIE_GADO = 1
-- @rows
select descricao, ativo from vorna_pec.especie_gado where id_especie_gado =:id_especie_gado
/

-- @name TF_RecebimentoGadoDetalheRecebimentoDetalhe.PesquisaRaca
-- @rows
SELECT CODIGO_RACA "Código",
       DESCRICAO "Descrição"
  FROM VORNA_PEC.RACA
/

-- @name TF_RecebimentoGadoDetalheRecebimentoDetalhe.DBEdit5Exit
-- @bind CODIGO_RACA = 'ANG'
-- @rows
SELECT DESCRICAO
  FROM VORNA_PEC.RACA
 WHERE CODIGO_RACA = :CODIGO_RACA
/

-- @name TF_RecebimentoGadoDetalheRecebimentoDetalhe.Q_CurralAfterInsert
-- @bind ID_ORDEM_COMPRA_GADO = 3
-- @rows
SELECT NVL(RASTREADO, 0) RASTREADO
  FROM VORNA_PEC.ORDEM_COMPRA_GADO
 WHERE ID_ORDEM_COMPRA_GADO = :ID_ORDEM_COMPRA_GADO
/

-- @name TF_RecebimentoGadoDetalheRecebimentoDetalhe.Q_CurralAfterPost
-- @bind SITUACAO = 'R'
-- @bind ID_LOTE_ABATE = 1
-- @rows
UPDATE VORNA_PEC.LOTE_ABATE
   SET SITUACAO_LOTE = :SITUACAO
 WHERE ID_LOTE_ABATE = :ID_LOTE_ABATE
/

-- The head allocated to pens must not exceed the item's head.
-- @name TF_RecebimentoGadoDetalheRecebimentoDetalhe.Q_TotalAlocado
-- @bind ID_ITEM_RECEBIMENTO_GADO = 1
-- @rows
SELECT NVL(SUM(QUANTIDADE) + SUM(QUANTIDADE_MORTO) + SUM(QUANTIDADE_REJEITADO) + SUM(QUANTIDADE_EMERGENCIA), 0) TOTAL
  FROM VORNA_PEC.LOTE_ABATE_CURRAL
 WHERE ID_ITEM_RECEBIMENTO_GADO = :ID_ITEM_RECEBIMENTO_GADO
/

-- @name TF_RecebimentoGadoDetalheRecebimentoDetalhe.atualizarNumeroLote
-- @bind NUMERO_LOTE = 22
-- @bind ID_ORDEM_COMPRA_GADO = 2
-- @rows
UPDATE VORNA_PEC.LOTE_ABATE
   SET NUMERO_LOTE = :NUMERO_LOTE
 WHERE ID_ORDEM_COMPRA_GADO = :ID_ORDEM_COMPRA_GADO
/


-- ===================================================================================
-- Receipt weighing: the animals of one item weighed in batches into pens.
-- ===================================================================================

-- @name TF_RecebimentoGadoDetalheRecebimentoPesagem.Q_Pesagem
-- @bind ID_ITEM_RECEBIMENTO_GADO = 5
-- @rows
SELECT LAP.ID_LOTE_ABATE_PESAGEM,
       LAP.ID_LOTE_ABATE_CURRAL,
       LAP.ID_ITEM_RECEBIMENTO_GADO,
       LAP.NUMERO_CURRAL,
       LAP.QUANTIDADE,
       LAP.PESO,
       LAP.TARA,
       LAP.MANUAL,
       LAP.TIPO_PESAGEM,
       LAP.DATA_CRIACAO,
       LAP.USUARIO_CRIACAO,
       DECODE(LAP.TIPO_PESAGEM, 'V', LAP.PESO, 0) PESO_VIVO
  FROM VORNA_PEC.LOTE_ABATE_PESAGEM LAP
 WHERE LAP.ID_ITEM_RECEBIMENTO_GADO = :ID_ITEM_RECEBIMENTO_GADO
 GROUP BY LAP.ID_LOTE_ABATE_PESAGEM, LAP.ID_LOTE_ABATE_CURRAL, LAP.ID_ITEM_RECEBIMENTO_GADO, LAP.NUMERO_CURRAL,
          LAP.QUANTIDADE, LAP.PESO, LAP.TARA, LAP.MANUAL, LAP.TIPO_PESAGEM, LAP.DATA_CRIACAO, LAP.USUARIO_CRIACAO,
          DECODE(LAP.TIPO_PESAGEM, 'V', LAP.PESO, 0)
 ORDER BY LAP.ID_LOTE_ABATE_PESAGEM DESC
/

-- The pen is filled in by the database, never by the window.
-- @name TF_RecebimentoGadoDetalheRecebimentoPesagem.UpdateSQLPesagem.Insert
-- @bind ID_LOTE_ABATE_PESAGEM = 9001
-- @bind ID_ITEM_RECEBIMENTO_GADO = 5
-- @bind NUMERO_CURRAL = '6'
-- @bind QUANTIDADE = 6
-- @bind PESO = 3120.5
-- @bind TARA = 0
-- @bind MANUAL = 0
-- @bind TIPO_PESAGEM = 'V'
-- @bind DATA_CRIACAO = TODAY
-- @bind USUARIO_CRIACAO = 'VORNA'
-- @rows
INSERT INTO VORNA_PEC.LOTE_ABATE_PESAGEM
  (ID_LOTE_ABATE_PESAGEM, ID_ITEM_RECEBIMENTO_GADO, NUMERO_CURRAL, QUANTIDADE, PESO, TARA, MANUAL, TIPO_PESAGEM,
   DATA_CRIACAO, USUARIO_CRIACAO)
VALUES
  (:ID_LOTE_ABATE_PESAGEM, :ID_ITEM_RECEBIMENTO_GADO, :NUMERO_CURRAL, :QUANTIDADE, :PESO, :TARA, :MANUAL,
   :TIPO_PESAGEM, :DATA_CRIACAO, :USUARIO_CRIACAO)
/

-- @name TF_RecebimentoGadoDetalheRecebimentoPesagem.UpdateSQLPesagem.Modify
-- @bind NUMERO_CURRAL = '6'
-- @bind QUANTIDADE = 5
-- @bind PESO = 3841
-- @bind TARA = 0
-- @bind MANUAL = 0
-- @bind TIPO_PESAGEM = 'V'
-- @bind OLD_ID_LOTE_ABATE_PESAGEM = 15
-- @rows
UPDATE VORNA_PEC.LOTE_ABATE_PESAGEM
   SET NUMERO_CURRAL = :NUMERO_CURRAL,
       QUANTIDADE = :QUANTIDADE,
       PESO = :PESO,
       TARA = :TARA,
       MANUAL = :MANUAL,
       TIPO_PESAGEM = :TIPO_PESAGEM
 WHERE ID_LOTE_ABATE_PESAGEM = :OLD_ID_LOTE_ABATE_PESAGEM
/

-- @name TF_RecebimentoGadoDetalheRecebimentoPesagem.UpdateSQLPesagem.Delete
-- @bind OLD_ID_LOTE_ABATE_PESAGEM = 17
-- @rows
DELETE FROM VORNA_PEC.LOTE_ABATE_PESAGEM
 WHERE ID_LOTE_ABATE_PESAGEM = :OLD_ID_LOTE_ABATE_PESAGEM
/

-- @name TF_RecebimentoGadoDetalheRecebimentoPesagem.Q_LoteAbateCurral
-- @bind ID_ITEM_RECEBIMENTO_GADO = 5
-- @rows
SELECT /*PRG# 3413*/ L.NUMERO_CURRAL,
       L.QUANTIDADE,
       L.OBSERVACAO,
       L.ID_LOTE_ABATE,
       L.ID_LOTE_ABATE_CURRAL,
       L.ID_ITEM_RECEBIMENTO_GADO,
       L.SITUACAO,
       L.QUANTIDADE_MORTO,
       L.QUANTIDADE_REJEITADO,
       L.QUANTIDADE_EMERGENCIA,
       L.RASTREADO,
       (SELECT COUNT(*)
          FROM VORNA_PEC.CARCACA_PESAGEM C
         WHERE C.ID_LOTE_ABATE = L.ID_LOTE_ABATE) CARCACA_PESAGEM
  FROM VORNA_PEC.LOTE_ABATE_CURRAL L
 WHERE L.ID_ITEM_RECEBIMENTO_GADO = :ID_ITEM_RECEBIMENTO_GADO
/

-- @name TF_RecebimentoGadoDetalheRecebimentoPesagem.Upd_Curral.Modify
-- @bind NUMERO_CURRAL = '6'
-- @bind QUANTIDADE = 13
-- @bind OBSERVACAO = 'Um animal com claudicação'
-- @bind SITUACAO = 'R'
-- @bind QUANTIDADE_MORTO = 6
-- @bind QUANTIDADE_REJEITADO = 0
-- @bind RASTREADO = 1
-- @bind QUANTIDADE_EMERGENCIA = 0
-- @bind OLD_ID_LOTE_ABATE_CURRAL = 5
-- @rows
UPDATE /*PRG# 3413*/ VORNA_PEC.LOTE_ABATE_CURRAL
   SET NUMERO_CURRAL = :NUMERO_CURRAL,
       QUANTIDADE = :QUANTIDADE,
       OBSERVACAO = :OBSERVACAO,
       SITUACAO = :SITUACAO,
       QUANTIDADE_MORTO = :QUANTIDADE_MORTO,
       QUANTIDADE_REJEITADO = :QUANTIDADE_REJEITADO,
       RASTREADO = :RASTREADO,
       QUANTIDADE_EMERGENCIA = :QUANTIDADE_EMERGENCIA
 WHERE ID_LOTE_ABATE_CURRAL = :OLD_ID_LOTE_ABATE_CURRAL
/

-- @name TF_RecebimentoGadoDetalheRecebimentoPesagem.Q_LocalRecebimento
-- @bind ID_ORDEM_COMPRA_GADO = 7
-- @rows
SELECT local_recebimento_animais FROM vorna_pec.parametros p, vorna_pec.ordem_compra_gado oc WHERE oc.codigo_empresa = p.codigo_empresa AND oc.id_ordem_compra_gado = :id_ordem_compra_gado
/

-- @name TF_RecebimentoGadoDetalheRecebimentoPesagem.AtualizarQuantidadeItem
-- @bind ID_ITEM_RECEBIMENTO_GADO = 5
-- @rows
SELECT nvl(SUM(quantidade),1) quantidade FROM vorna_pec.lote_abate_pesagem WHERE id_item_recebimento_gado = :id_item_recebimento_gado
/

-- @name TF_RecebimentoGadoDetalheRecebimentoPesagem.Q_LoteAbateCurralAfterPost
-- @bind SITUACAO_LOTE = 'R'
-- @bind ID_LOTE_ABATE = 3
-- @rows
update /*PRG# 3413*/ vorna_pec.lote_abate set situacao_lote = :situacao_lote where id_lote_abate = :id_lote_abate
/

-- @name TF_RecebimentoGadoDetalheRecebimentoPesagem.ObterUltimaPesagemItemRecebimento
-- @bind ID_ITEM_RECEBIMENTO = 5
-- @rows
select max(id_lote_abate_pesagem) id_lote_abate_pesagem from vorna_pec.lote_abate_pesagem where id_item_recebimento_gado = :id_item_recebimento
/

-- @name TF_RecebimentoGadoDetalheRecebimentoPesagem.VerificarMontagemEscalaAbate
-- @bind ID_LOTE_ABATE_PESAGEM = 17
-- @rows
SELECT lac.id_lote_abate FROM vorna_pec.lote_abate_curral lac, vorna_pec.lote_abate_pesagem lap WHERE lap.id_lote_abate_curral = lac.id_lote_abate_curral AND lap.id_lote_abate_pesagem = :id_lote_abate_pesagem
/

-- @name TF_RecebimentoGadoDetalheRecebimentoPesagem.VerificarLotesLiberadosFaturamento
-- @bind ID_ITEM_RECEBIMENTO_GADO = 5
SELECT DISTINCT 1 LoteLiberado FROM vorna_pec.lote_abate l, vorna_pec.recebimento_gado r, vorna_pec.item_recebimento_gado ir WHERE r.id_ordem_compra_gado = l.id_ordem_compra_gado AND ir.id_recebimento_gado = r.id_recebimento_gado AND l.data_liberacao_fat IS NOT NULL AND l.usuario_liberacao_fat IS NOT NULL AND ir.id_item_recebimento_gado = :id_item_recebimento_gado
/

-- @name TF_RecebimentoGadoDetalheRecebimentoPesagem.DBEdit5Exit
-- @bind CODIGO_RACA = 'NEL'
-- @rows
SELECT DESCRICAO
  FROM VORNA_PEC.RACA
 WHERE CODIGO_RACA = :CODIGO_RACA
/

-- @name TF_RecebimentoGadoDetalheRecebimentoPesagem.b_racaClick
-- @rows
select /*PRG# 3413*/ codigo_raca "Código", descricao "Descrição" from vorna_pec.raca
/

-- @name TF_RecebimentoGadoDetalheRecebimentoPesagem.DBEdit1Exit
-- @bind ID_ESPECIE_GADO = 8
-- @rows
select descricao, ativo from vorna_pec.especie_gado where id_especie_gado =:id_especie_gado
/

-- @name TF_RecebimentoGadoDetalheRecebimentoPesagem.SpeedButton12Click
-- @rows
Select /*PRG# 3413*/ descricao "Espécie", id_especie_gado "Código"  from vorna_pec.especie_gado   where ativo = 1
/


-- ===================================================================================
-- Lot weighing: one truckload of the order on the truck scale.
-- ===================================================================================

-- @name TF_RecebimentoGadoDetalhePesagem.Q_Parametro
-- @bind CODIGO_EMPRESA = 2
-- @rows
SELECT BALANCA,
       PESAGEM_RECEBIMENTO,
       ITENS_COMPRA_AUTOMATICO,
       ITENS_RECEBIDO_AUTOMATICO,
       PESAGEM_ITEM_RECEBIMENTO,
       TIPO_LOTE_ABATE,
       INFORMAR_VEICULO_PONTO1
  FROM VORNA_PEC.PARAMETROS
 WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA
/

-- The plant's weighing register as offered here (cancelled weighings included).
-- @name TF_RecebimentoGadoDetalhePesagem.PesquisaPesagem
-- @rows
SELECT P.ID_PESAGEM "Número", P.PLACA "Placa", P.DATA_CRIACAO "Data", TO_CHAR(P.PESO_BRUTO,'FM9999990D00') "Peso Bruto", TO_CHAR(P.TARA,'FM9999990D00') "Tara", P.OBSERVACAO "Observação" FROM VORNA_PEC.PESAGEM P, VORNA_PEC.CATEGORIA_PESAGEM CA WHERE P.ID_CATEGORIA_PESAGEM = CA.ID_CATEGORIA_PESAGEM AND CA.VISUALIZA_RECEBIMENTO = 1 AND (P.DATA_CRIACAO + 3) >= '15/12/2026' ORDER BY P.DATA_CRIACAO DESC, P.ID_PESAGEM DESC
/

-- @name TF_RecebimentoGadoDetalhePesagem.b_PesagemClick
-- @bind ID_PESAGEM = 3
-- @rows
SELECT PESO_BRUTO, DATA_PESO_BRUTO, TARA, DATA_TARA, PESO_LIQUIDO, PLACA FROM VORNA_PEC.PESAGEM P WHERE ID_PESAGEM = :ID_PESAGEM
/


-- ===================================================================================
-- Documentation check against the producer's signature card, and its confirmation login.
-- ===================================================================================

-- @name TF_RecebimentoConferenciaDocumentacao.Q_Procedencia
-- @bind ID_ORDEM_COMPRA = 4
-- @rows
SELECT D.EXIGE_CONFERENCIA_ASSINATURA,
       D.REBAIXA_PROCEDENCIA_LOTE_AUT,
       NVL(D.PRIORIDADE, 0) PRIORIDADE
  FROM VORNA_PEC.ORDEM_COMPRA_GADO O
  JOIN VORNA_PEC.DESTINO_ABATE D ON D.ID_DESTINO_ABATE = O.ID_DESTINO_ABATE
 WHERE O.ID_ORDEM_COMPRA_GADO = :ID_ORDEM_COMPRA
/

-- @name TF_RecebimentoConferenciaDocumentacao.Q_MotivoRecusa
-- @rows
SELECT ID_MOTIVO_RECUSA_DOCUMENTACAO,
       MOTIVO
  FROM VORNA_PEC.MOTIVO_RECUSA_DOCUMENTACAO
 ORDER BY MOTIVO
/

-- The supplier (the order's producer) and his producer record.
-- @name TF_RecebimentoConferenciaDocumentacao.Q_Pecuarista
-- @bind ID_ORDEM_COMPRA = 4
-- @rows
SELECT NVL(F.CODIGO_FORNECEDOR, E.CODIGO_ENTIDADE) CODIGO_FORNECEDOR,
       NVL(F.RAZAO_SOCIAL, E.NOME) NOME_FORNECEDOR,
       P.ID_PECUARISTA
  FROM VORNA_PEC.ORDEM_COMPRA_GADO O
  JOIN VORNA_VEN.ENTIDADE E ON E.ID_ENTIDADE = O.ID_ENTIDADE_PROPRIETARIO
  JOIN VORNA_PEC.PECUARISTA P ON P.ID_ENTIDADE = O.ID_ENTIDADE_PROPRIETARIO
  LEFT JOIN VORNA_MAT.FORNECEDOR F ON F.ID_ENTIDADE = O.ID_ENTIDADE_PROPRIETARIO
 WHERE O.ID_ORDEM_COMPRA_GADO = :ID_ORDEM_COMPRA
/

-- The producer's card in force (no end of validity).
-- @name TF_RecebimentoConferenciaDocumentacao.Q_CartaoAssinatura
-- @bind ID_PECUARISTA = 4
SELECT ID_PECUARISTA_ASSINATURA,
       CARTAO_ASSINATURA_NOME
  FROM VORNA_PEC.PECUARISTA_ASSINATURA
 WHERE ID_PECUARISTA = :ID_PECUARISTA
   AND DATA_VIGENCIA IS NULL
/

-- @name TF_RecebimentoConferenciaDocumentacao.Q_RECEBIMENTO_GADO_ASSINATURA
-- @bind ID_RECEBIMENTO_GADO_ASSINATURA = 1
-- @rows
SELECT RGA.ID_RECEBIMENTO_GADO_ASSINATURA,
       RGA.ID_PECUARISTA_ASSINATURA,
       RGA.ID_ORDEM_COMPRA_GADO "ID Ordem Compra",
       NVL(F.CODIGO_FORNECEDOR, E.CODIGO_ENTIDADE) || '-' || NVL(F.RAZAO_SOCIAL, E.NOME) PECUARISTA,
       PA.CARTAO_ASSINATURA_NOME,
       RGA.USUARIO_CONFERENCIA,
       RGA.DATA_CONFERENCIA,
       RGA.RESPONSAVEL_PROPRIEDADE_NOME,
       RGA.RESPONSAVEL_PROPRIEDADE_CPF,
       RGA.ID_MOTIVO_RECUSA_DOCUMENTACAO,
       M.MOTIVO,
       RGA.DOCUMENTACAO_ACEITA
  FROM VORNA_PEC.RECEBIMENTO_GADO_ASSINATURA RGA
  JOIN VORNA_PEC.PECUARISTA_ASSINATURA PA ON PA.ID_PECUARISTA_ASSINATURA = RGA.ID_PECUARISTA_ASSINATURA
  JOIN VORNA_PEC.ORDEM_COMPRA_GADO O ON O.ID_ORDEM_COMPRA_GADO = RGA.ID_ORDEM_COMPRA_GADO
  JOIN VORNA_VEN.ENTIDADE E ON E.ID_ENTIDADE = O.ID_ENTIDADE_PROPRIETARIO
  LEFT JOIN VORNA_MAT.FORNECEDOR F ON F.ID_ENTIDADE = O.ID_ENTIDADE_PROPRIETARIO
  LEFT JOIN VORNA_PEC.MOTIVO_RECUSA_DOCUMENTACAO M
         ON M.ID_MOTIVO_RECUSA_DOCUMENTACAO = RGA.ID_MOTIVO_RECUSA_DOCUMENTACAO
 WHERE RGA.ID_RECEBIMENTO_GADO_ASSINATURA = :ID_RECEBIMENTO_GADO_ASSINATURA
/

-- @name TF_RecebimentoConferenciaDocumentacao.Upd_Assinatura.Insert
-- @bind ID_RECEBIMENTO_GADO_ASSINATURA = 9001
-- @bind ID_PECUARISTA_ASSINATURA = 4
-- @bind "ID Ordem Compra" = 4
-- @bind DATA_CONFERENCIA = NOW
-- @bind USUARIO_CONFERENCIA = 'VORNA'
-- @bind RESPONSAVEL_PROPRIEDADE_NOME = 'Antônio Carlos Mendes'
-- @bind RESPONSAVEL_PROPRIEDADE_CPF = '123.456.789-09'
-- @bind ID_MOTIVO_RECUSA_DOCUMENTACAO = 3
-- @bind DOCUMENTACAO_ACEITA = 0
-- @rows
INSERT INTO VORNA_PEC.RECEBIMENTO_GADO_ASSINATURA
  (ID_RECEBIMENTO_GADO_ASSINATURA, ID_PECUARISTA_ASSINATURA, ID_ORDEM_COMPRA_GADO, DATA_CONFERENCIA,
   USUARIO_CONFERENCIA, RESPONSAVEL_PROPRIEDADE_NOME, RESPONSAVEL_PROPRIEDADE_CPF, ID_MOTIVO_RECUSA_DOCUMENTACAO,
   DOCUMENTACAO_ACEITA)
VALUES
  (:ID_RECEBIMENTO_GADO_ASSINATURA, :ID_PECUARISTA_ASSINATURA, :"ID Ordem Compra", :DATA_CONFERENCIA,
   :USUARIO_CONFERENCIA, :RESPONSAVEL_PROPRIEDADE_NOME, :RESPONSAVEL_PROPRIEDADE_CPF,
   :ID_MOTIVO_RECUSA_DOCUMENTACAO, :DOCUMENTACAO_ACEITA)
/

-- The next lower destination that asks for no check, for refused documentation.
-- @name TF_RecebimentoConferenciaDocumentacao.Q_ProximaProcedencia
-- @bind PRIORIDADE = 1
-- @rows
SELECT ID_DESTINO_ABATE,
       SIGLA,
       PRIORIDADE
  FROM VORNA_PEC.DESTINO_ABATE
 WHERE EXIGE_CONFERENCIA_ASSINATURA = 0
   AND TIPO_DESTINO = 'P'
   AND ATIVO = 1
   AND PRIORIDADE > :PRIORIDADE
 ORDER BY PRIORIDADE
/

-- @name TF_RecebimentoConferenciaDocumentacao.Q_RebaixaProcedencia
-- @bind ID_DESTINO_ABATE = 3
-- @bind ID_ORDEM_COMPRA_GADO = 2
-- @rows
UPDATE VORNA_PEC.LOTE_ABATE
   SET ID_DESTINO_ABATE = :ID_DESTINO_ABATE
 WHERE ID_ORDEM_COMPRA_GADO = :ID_ORDEM_COMPRA_GADO
/

-- The order's earlier checks that no receipt refers to.
-- @name TF_RecebimentoConferenciaDocumentacao.Q_ExcluiConferenciasAnteriores
-- @bind ID_ORDEM_COMPRA_GADO = 2
DELETE FROM VORNA_PEC.RECEBIMENTO_GADO_ASSINATURA RGA
 WHERE RGA.ID_ORDEM_COMPRA_GADO = :ID_ORDEM_COMPRA_GADO
   AND NOT EXISTS (SELECT 1
                     FROM VORNA_PEC.RECEBIMENTO_GADO R
                    WHERE R.ID_RECEBIMENTO_GADO_ASSINATURA = RGA.ID_RECEBIMENTO_GADO_ASSINATURA)
/

-- @name TF_RecebimentoConferenciaDocumentacao.ExibeCartaoAssinatura
-- @bind ID_PECUARISTA = 2
SELECT CARTAO_ASSINATURA_NOME,
       CARTAO_ASSINATURA_ARQUIVO
  FROM VORNA_PEC.PECUARISTA_ASSINATURA
 WHERE ID_PECUARISTA = :ID_PECUARISTA
   AND DATA_VIGENCIA IS NULL
/

-- @name TF_RecebimentoConferenciaDocumentacao.UltimaConferenciaAssinatura
-- @bind ID_ORDEM_COMPRA_GADO = 2
-- @rows
SELECT ID_RECEBIMENTO_GADO_ASSINATURA
  FROM VORNA_PEC.RECEBIMENTO_GADO_ASSINATURA
 WHERE ID_ORDEM_COMPRA_GADO = :ID_ORDEM_COMPRA_GADO
 ORDER BY DATA_CONFERENCIA DESC
/

-- @name TF_LoginOrdemCompra.B_OkClick
-- @bind USERNAME = 'SUPERVISOR'
-- @rows
SELECT USER_ID
  FROM ALL_USERS
 WHERE USERNAME = :USERNAME
/


-- ===================================================================================
-- Producer invoices: header, items, sanitary certificates and the tax checks.
-- ===================================================================================

-- @name TF_OrdemCompraDetalheNFP.Q_NotaFiscal
-- @bind ID_NOTA_FISCAL_PRODUTOR = 4
-- @rows
SELECT N.ID_NOTA_FISCAL_PRODUTOR,
       N.CODIGO_NATUREZA_OPERACAO "Código Natureza Operação",
       N.ID_ORDEM_COMPRA_GADO,
       N.ID_PROPRIEDADE_RURAL,
       N.ID_ENTIDADE,
       E.CODIGO_ENTIDADE "Código Pecuarista",
       E.NOME "Pecuarista",
       PR.DESCRICAO "Propriedade Rural",
       NAT.NOME "Descrição Natureza Operação",
       N.NUMERO_NOTA_FISCAL_PRODUTOR "Número Nota Fiscal",
       N.DATA_EMISSAO "Data Emissão",
       N.DATA_ENTRADA "Data Entrada",
       N.VALOR_ICMS "Valor Icms",
       N.ALIQUOTA_ICMS "Alíquota ICMS",
       N.VALOR_TOTAL "Valor Total",
       N.SERIE "Serie Nota Fiscal",
       N.BASE_CALCULO_ICMS,
       N.MODELO_DOCUMENTO_FISCAL,
       N.ESPECIE,
       N.CHAVE_ACESSO,
       N.VALOR_ICMS_FRETE_REC_ORIGEM,
       N.ID_CONTROLE_TIMBRADO,
       N.FORMA_PAGAMENTO,
       N.ID_RECEBIMENTO_GADO,
       CT.NUMERO_TIMBRADO,
       CT.DATA_VALIDADE
  FROM VORNA_PEC.NOTA_FISCAL_PRODUTOR N
  JOIN VORNA_VEN.ENTIDADE E ON E.ID_ENTIDADE = N.ID_ENTIDADE
  LEFT JOIN VORNA_PEC.PROPRIEDADE_RURAL PR ON PR.ID_PROPRIEDADE_RURAL = N.ID_PROPRIEDADE_RURAL
  JOIN VORNA_MAT.NATUREZA_OPERACAO NAT ON NAT.CODIGO_NATUREZA_OPERACAO = N.CODIGO_NATUREZA_OPERACAO
  LEFT JOIN VORNA_FIS.CONTROLE_TIMBRADO CT ON CT.ID_CONTROLE_TIMBRADO = N.ID_CONTROLE_TIMBRADO
 WHERE N.ID_NOTA_FISCAL_PRODUTOR = :ID_NOTA_FISCAL_PRODUTOR
/

-- The producer is written as the entity of the typed producer code; no receipt (0) is NULL.
-- A Paraguayan invoice's payment form is a word.
-- @name TF_OrdemCompraDetalheNFP.UpdNotaFiscal.Insert
-- @bind ID_NOTA_FISCAL_PRODUTOR = 9001
-- @bind "Código Natureza Operação" = 2101
-- @bind ID_ORDEM_COMPRA_GADO = 10
-- @bind ID_PROPRIEDADE_RURAL = 2
-- @bind "Código Pecuarista" = 1002
-- @bind "Número Nota Fiscal" = 123456789
-- @bind "Data Emissão" = TODAY
-- @bind "Data Entrada" = TODAY
-- @bind "Valor Icms" = 120.06
-- @bind "Alíquota ICMS" = 12
-- @bind "Valor Total" = 1000.55
-- @bind "Serie Nota Fiscal" = '1'
-- @bind BASE_CALCULO_ICMS = 1000.55
-- @bind MODELO_DOCUMENTO_FISCAL = 5
-- @bind ESPECIE = 'NFe'
-- @bind CHAVE_ACESSO = '50261210080773800055001000000001100000000100'
-- @bind VALOR_ICMS_FRETE_REC_ORIGEM = 0
-- @bind ID_CONTROLE_TIMBRADO = 1
-- @bind FORMA_PAGAMENTO = 'CONTADO'
-- @bind ID_RECEBIMENTO_GADO = 0
-- @rows
INSERT INTO VORNA_PEC.NOTA_FISCAL_PRODUTOR
  (ID_NOTA_FISCAL_PRODUTOR, CODIGO_NATUREZA_OPERACAO, ID_ORDEM_COMPRA_GADO, ID_PROPRIEDADE_RURAL, ID_ENTIDADE,
   NUMERO_NOTA_FISCAL_PRODUTOR, DATA_EMISSAO, DATA_ENTRADA, VALOR_ICMS, ALIQUOTA_ICMS, VALOR_TOTAL, SERIE,
   BASE_CALCULO_ICMS, MODELO_DOCUMENTO_FISCAL, ESPECIE, CHAVE_ACESSO, VALOR_ICMS_FRETE_REC_ORIGEM,
   ID_CONTROLE_TIMBRADO, FORMA_PAGAMENTO, ID_RECEBIMENTO_GADO)
VALUES
  (:ID_NOTA_FISCAL_PRODUTOR, :"Código Natureza Operação", :ID_ORDEM_COMPRA_GADO, :ID_PROPRIEDADE_RURAL,
   (SELECT E.ID_ENTIDADE FROM VORNA_VEN.ENTIDADE E WHERE E.CODIGO_ENTIDADE = :"Código Pecuarista"),
   :"Número Nota Fiscal", :"Data Emissão", :"Data Entrada", :"Valor Icms", :"Alíquota ICMS", :"Valor Total",
   :"Serie Nota Fiscal", :BASE_CALCULO_ICMS, :MODELO_DOCUMENTO_FISCAL, :ESPECIE, :CHAVE_ACESSO,
   :VALOR_ICMS_FRETE_REC_ORIGEM, :ID_CONTROLE_TIMBRADO, :FORMA_PAGAMENTO,
   DECODE(:ID_RECEBIMENTO_GADO, 0, NULL, :ID_RECEBIMENTO_GADO))
/

-- @name TF_OrdemCompraDetalheNFP.UpdNotaFiscal.Modify
-- @bind "Código Natureza Operação" = 2101
-- @bind ID_ORDEM_COMPRA_GADO = 10
-- @bind ID_PROPRIEDADE_RURAL = 2
-- @bind "Código Pecuarista" = 1002
-- @bind "Número Nota Fiscal" = 4587
-- @bind "Data Emissão" = TODAY
-- @bind "Data Entrada" = TODAY
-- @bind "Valor Icms" = 0
-- @bind "Alíquota ICMS" = 0
-- @bind "Valor Total" = 132300
-- @bind "Serie Nota Fiscal" = 'U'
-- @bind BASE_CALCULO_ICMS = 0
-- @bind MODELO_DOCUMENTO_FISCAL = 4
-- @bind ESPECIE = 'NFP'
-- @bind CHAVE_ACESSO = NULL
-- @bind VALOR_ICMS_FRETE_REC_ORIGEM = 0
-- @bind ID_CONTROLE_TIMBRADO = NULL
-- @bind FORMA_PAGAMENTO = 'CREDITO'
-- @bind ID_RECEBIMENTO_GADO = 5
-- @bind OLD_ID_NOTA_FISCAL_PRODUTOR = 4
-- @rows
UPDATE VORNA_PEC.NOTA_FISCAL_PRODUTOR
   SET CODIGO_NATUREZA_OPERACAO = :"Código Natureza Operação",
       ID_ORDEM_COMPRA_GADO = :ID_ORDEM_COMPRA_GADO,
       ID_PROPRIEDADE_RURAL = :ID_PROPRIEDADE_RURAL,
       ID_ENTIDADE = (SELECT E.ID_ENTIDADE FROM VORNA_VEN.ENTIDADE E WHERE E.CODIGO_ENTIDADE = :"Código Pecuarista"),
       NUMERO_NOTA_FISCAL_PRODUTOR = :"Número Nota Fiscal",
       DATA_EMISSAO = :"Data Emissão",
       DATA_ENTRADA = :"Data Entrada",
       VALOR_ICMS = :"Valor Icms",
       ALIQUOTA_ICMS = :"Alíquota ICMS",
       VALOR_TOTAL = :"Valor Total",
       SERIE = :"Serie Nota Fiscal",
       BASE_CALCULO_ICMS = :BASE_CALCULO_ICMS,
       MODELO_DOCUMENTO_FISCAL = :MODELO_DOCUMENTO_FISCAL,
       ESPECIE = :ESPECIE,
       CHAVE_ACESSO = :CHAVE_ACESSO,
       VALOR_ICMS_FRETE_REC_ORIGEM = :VALOR_ICMS_FRETE_REC_ORIGEM,
       ID_CONTROLE_TIMBRADO = :ID_CONTROLE_TIMBRADO,
       FORMA_PAGAMENTO = :FORMA_PAGAMENTO,
       ID_RECEBIMENTO_GADO = DECODE(:ID_RECEBIMENTO_GADO, 0, NULL, :ID_RECEBIMENTO_GADO)
 WHERE ID_NOTA_FISCAL_PRODUTOR = :OLD_ID_NOTA_FISCAL_PRODUTOR
/

-- An invoice with items or certificates cannot go (they refer to it).
-- @name TF_OrdemCompraDetalheNFP.UpdNotaFiscal.Delete
-- @bind OLD_ID_NOTA_FISCAL_PRODUTOR = 9999
DELETE FROM VORNA_PEC.NOTA_FISCAL_PRODUTOR
 WHERE ID_NOTA_FISCAL_PRODUTOR = :OLD_ID_NOTA_FISCAL_PRODUTOR
/

-- @name TF_OrdemCompraDetalheNFP.Q_modeloDocumentoFiscal
-- @rows
SELECT 1 MODELO_DOCUMENTO_FISCAL, '1B - Nota Fiscal Avulsa' DESCRICAO, 'NFP' ESPECIE FROM DUAL
UNION ALL
SELECT 4, '04 - Nota Fiscal de Produtor', 'NFP' FROM DUAL
UNION ALL
SELECT 5, '55 - Nota Fiscal Eletrônica', 'NFe' FROM DUAL
UNION ALL
SELECT 6, '01 - Nota Fiscal Modelo 1', 'NF' FROM DUAL
UNION ALL
SELECT 7, 'GTA - Guia Trânsito Animal', 'GTA' FROM DUAL
/

-- @name TF_OrdemCompraDetalheNFP.Q_Consulta_Acerto
-- @bind ID_ORDEM_COMPRA_GADO = 7
SELECT a.encerrado FROM vorna_pec.acerto a WHERE a.id_ordem_compra_gado = :id_ordem_compra_gado AND encerrado = 1 AND cancelado <> 1
/

-- @name TF_OrdemCompraDetalheNFP.Q_Parametro
-- @bind CODIGO_EMPRESA = 1
-- @rows
SELECT NATUREZA_FORA_ESTADO,
       NATUREZA_DENTRO_ESTADO,
       ITENS_RECEBIDO_AUTOMATICO,
       SEQUENCIAL_GRUPO_ICMS
  FROM VORNA_PEC.PARAMETROS
 WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA
/

-- @name TF_OrdemCompraDetalheNFP.Q_NotaFiscalAfterOpen
-- @bind CODIGO_EMPRESA = 1
SELECT MASCARA_NUMERO_DOCUMENTO
  FROM VORNA_MAT.NOTA_ENTRADA_PARAMETROS
 WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA
/

-- @name TF_OrdemCompraDetalheNFP.Q_UfEmpresa
-- @bind CODIGO_EMPRESA = 1
-- @rows
SELECT UF
  FROM VORNA_FIS.EMPRESA
 WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA
/

-- @name TF_OrdemCompraDetalheNFP.DBEdit2Exit
-- @bind CODIGO_ENTIDADE = 5
-- @bind CODIGO_PECUARISTA = 1004
-- @rows
SELECT E.Nome, E.Id_Entidade FROM VORNA_VEN.RELACIONAMENTO_ENTIDADE R, VORNA_VEN.ENTIDADE E, VORNA_VEN.TIPO_ENTIDADE T WHERE T.CODIGO_TIPO_ENTIDADE = :codigo_entidade AND T.ID_TIPO_ENTIDADE = R.ID_TIPO_ENTIDADE AND R.ID_ENTIDADE = E.ID_ENTIDADE AND E.CODIGO_ENTIDADE = :codigo_pecuarista
/

-- @name TF_OrdemCompraDetalheNFP.DBEdit2Exit.PrimeiraPropriedade
-- @bind CODIGO_ENTIDADE = 5
-- @bind CODIGO_PECUARISTA = 1004
-- @rows
SELECT P.ID_PROPRIEDADE_RURAL,
       P.DESCRICAO
  FROM VORNA_VEN.RELACIONAMENTO_ENTIDADE R,
       VORNA_VEN.ENTIDADE E,
       VORNA_VEN.TIPO_ENTIDADE T,
       VORNA_PEC.PROPRIEDADE_RURAL P
 WHERE T.CODIGO_TIPO_ENTIDADE = :codigo_entidade
   AND T.ID_TIPO_ENTIDADE = R.ID_TIPO_ENTIDADE
   AND R.ID_ENTIDADE = E.ID_ENTIDADE
   AND E.CODIGO_ENTIDADE = :codigo_pecuarista
   AND P.ID_ENTIDADE = E.ID_ENTIDADE
/

-- @name TF_OrdemCompraDetalheNFP.DBEdit3Exit
-- @bind ID_PROPRIEDADE_RURAL = 4
-- @bind ID_ENTIDADE = 4
-- @rows
SELECT DESCRICAO
  FROM VORNA_PEC.PROPRIEDADE_RURAL
 WHERE ID_PROPRIEDADE_RURAL = :ID_PROPRIEDADE_RURAL
   AND ID_ENTIDADE = :ID_ENTIDADE
/

-- @name TF_OrdemCompraDetalheNFP.DBEdit7Exit
-- @bind CODIGO_NATUREZA_OPERACAO = 1101
-- @rows
SELECT NOME
  FROM VORNA_MAT.NATUREZA_OPERACAO
 WHERE CODIGO_NATUREZA_OPERACAO = :CODIGO_NATUREZA_OPERACAO
/

-- @name TF_OrdemCompraDetalheNFP.PesquisaPecuarista
-- @rows
Select e.codigo_entidade "Entidade", e.nome "Nome", e.CPF_CNPJ "CPF/CNPJ" from vorna_ven.v_entidade e, vorna_ven.relacionamento_entidade r, vorna_ven.tipo_entidade t where t.codigo_tipo_entidade = 5 and t.id_tipo_entidade = r.id_tipo_entidade and e.id_entidade = r.id_entidade
/

-- @name TF_OrdemCompraDetalheNFP.PesquisaPropriedade
-- @bind ID_ENTIDADE = 4
-- @rows
Select id_propriedade_rural "Propriedade Rural", inscricao_produtor "Inscrição Produtor", cep "Cep", cnpj_propriedade "CNPJ", endereco||' '||numero "Endereço", telefone "Telefone" from vorna_pec.propriedade_rural where id_entidade = :id_entidade
/

-- @name TF_OrdemCompraDetalheNFP.PesquisaNatureza
-- @rows
Select codigo_natureza_operacao "Código Natureza", nome "Descrição" from vorna_mat.natureza_operacao
/

-- @name TF_OrdemCompraDetalheNFP.DBETimbradoExit
-- @bind ID_ENTIDADE = 11
-- @bind NUMERO_TIMBRADO = 'TB-000123'
-- @rows
SELECT c.id_controle_timbrado, c.numero_timbrado, c.data_validade FROM vorna_fis.controle_timbrado c, vorna_mat.fornecedor f WHERE c.codigo_fornecedor = f.codigo_fornecedor AND f.id_entidade = :id_entidade AND c.numero_timbrado = :numero_timbrado
/

-- Whether the operation is taxed. The city of the postal code is joined by CIDADE.CODIGO
-- here and by CIDADE.ID_CIDADE in the ICMS group check below; the plant keeps the two equal.
-- @name TF_OrdemCompraDetalheNFP.VerificaTributacao
-- @bind ID_PROPRIEDADE_RURAL = 2
-- @bind CODIGO_EMPRESA = 1
-- @bind CODIGO_NATUREZA_OPERACAO = '2101'
SELECT sit.codigo_tipo_tributacao
  FROM vorna_pec.propriedade_rural p,
       vorna_fin.cep cep,
       vorna_fin.cidade cid,
       vorna_mat.estado est,
       vorna_ven.item_grupo_icms i,
       vorna_pec.parametros a,
       vorna_fis.situacao_tributaria sit
 WHERE p.cep = cep.cep
   AND cep.codigo_cidade = cid.codigo
   AND cid.uf = est.uf
   AND trim(est.codigo_regiao_uf) = TRIM(i.destino)
   AND a.sequencial_grupo_icms = i.sequencial_grupo_icms
   AND i.codigo_situacao_tributaria = sit.codigo_situacao_tributaria
   AND p.id_propriedade_rural = :id_propriedade_rural
   AND a.codigo_empresa = :codigo_empresa
   AND i.codigo_natureza_operacao = :codigo_natureza_operacao
/

-- @name TF_OrdemCompraDetalheNFP.Q_NotaFiscalBeforePost.PropriedadePecuarista
-- @bind CODIGO_PECUARISTA = 1002
-- @bind ID_PROPRIEDADE_RURAL = 2
-- @rows
SELECT P.id_propriedade_rural
  FROM VORNA_VEN.RELACIONAMENTO_ENTIDADE R,
       VORNA_VEN.ENTIDADE E,
       VORNA_VEN.TIPO_ENTIDADE T,
       VORNA_PEC.PROPRIEDADE_RURAL P
 WHERE T.CODIGO_TIPO_ENTIDADE = 5
   AND T.ID_TIPO_ENTIDADE = R.ID_TIPO_ENTIDADE
   AND R.ID_ENTIDADE = E.ID_ENTIDADE
   AND E.CODIGO_ENTIDADE = :codigo_pecuarista
   AND P.ID_ENTIDADE = E.ID_ENTIDADE
   AND P.ID_PROPRIEDADE_RURAL = :id_propriedade_rural
/

-- @name TF_OrdemCompraDetalheNFP.Q_NotaFiscalBeforePost.GrupoIcms
-- @bind ID_PROPRIEDADE_RURAL = 2
-- @bind CODIGO_EMPRESA = 1
-- @bind CODIGO_NATUREZA_OPERACAO = '2101'
SELECT i.codigo_situacao_tributaria
  FROM vorna_pec.propriedade_rural p,
       vorna_fin.cep cep,
       vorna_fin.cidade cid,
       vorna_mat.estado est,
       vorna_ven.item_grupo_icms i,
       vorna_pec.parametros a,
       vorna_fis.situacao_tributaria sit
 WHERE p.cep = cep.cep
   AND cep.codigo_cidade = cid.id_cidade
   AND cid.uf = est.uf
   AND trim(est.codigo_regiao_uf) = TRIM(i.destino)
   AND a.sequencial_grupo_icms = i.sequencial_grupo_icms
   AND i.codigo_situacao_tributaria = sit.codigo_situacao_tributaria
   AND p.id_propriedade_rural = :id_propriedade_rural
   AND a.codigo_empresa = :codigo_empresa
   AND i.codigo_natureza_operacao = :codigo_natureza_operacao
/

-- The document an electronic invoice's access key must carry.
-- @name TF_OrdemCompraDetalheNFP.Q_NotaFiscalBeforePost.ChaveAcesso
-- @bind PROPRIEDADE_RURAL = 2
-- @rows
SELECT est.codigo_orgao_sefaz,
       lpad(decode(pec.utiliza_cnpj_sefaz, 1, pec.cnpj, pec.cpf_cnpj), 14, '0') cpf_cnpj
  FROM vorna_pec.propriedade_rural p,
       vorna_fin.cep cep,
       vorna_fin.cidade cid,
       vorna_mat.estado est,
       vorna_pec.pecuarista pec,
       vorna_ven.entidade en
 WHERE p.cep = cep.cep
   AND cep.codigo_cidade = cid.id_cidade
   AND cid.uf = est.uf
   AND en.id_entidade = p.id_entidade
   AND pec.id_entidade = en.id_entidade
   AND p.id_propriedade_rural = :propriedade_rural
/

-- @name TF_OrdemCompraDetalheNFP.Valor_ICMS
-- @bind VALOR_TOTAL = 1000.55
-- @bind ALIQUOTA = 12
-- @rows
SELECT trunc(( :valor_total  *  :aliquota ) /100   ,2) VALOR_ICMS FROM DUAL
/

-- @name TF_OrdemCompraDetalheNFP.Q_NotaFiscalBeforeDelete
-- @bind ID_NOTA_FISCAL_PRODUTOR = 1
-- @rows
SELECT 1
  FROM VORNA_PEC.ITEM_NOTA_FISCAL_PRODUTOR
 WHERE ID_NOTA_FISCAL_PRODUTOR = :ID_NOTA_FISCAL_PRODUTOR
/

-- @name TF_OrdemCompraDetalheNFP.Q_ItemNotaFiscal
-- @bind ID_NOTA_FISCAL_PRODUTOR = 2
-- @rows
SELECT I.ID_ITEM_NOTA_FISCAL_PRODUTOR,
       I.ID_NOTA_FISCAL_PRODUTOR,
       I.ID_ESPECIE_GADO "Código",
       E.DESCRICAO "Espécie",
       I.QUANTIDADE "Quantidade",
       DECODE(NVL(I.QUANTIDADE, 0), 0, 0, ROUND(I.VALOR / I.QUANTIDADE, 2)) "Unitário",
       I.VALOR "Valor Total",
       I.OBSERVACAO,
       I.BASE_CALCULO_ICMS,
       I.ALIQUOTA_ICMS,
       I.VALOR_ICMS
  FROM VORNA_PEC.ITEM_NOTA_FISCAL_PRODUTOR I
  JOIN VORNA_PEC.ESPECIE_GADO E ON E.ID_ESPECIE_GADO = I.ID_ESPECIE_GADO
 WHERE I.ID_NOTA_FISCAL_PRODUTOR = :ID_NOTA_FISCAL_PRODUTOR
/

-- @name TF_OrdemCompraDetalheNFP.Upd_ItemNotaFiscal.Insert
-- @bind ID_ITEM_NOTA_FISCAL_PRODUTOR = 9001
-- @bind ID_NOTA_FISCAL_PRODUTOR = 2
-- @bind "Código" = 4
-- @bind "Quantidade" = 2
-- @bind "Valor Total" = 9450
-- @bind OBSERVACAO = 'Touros reprodutores'
-- @bind BASE_CALCULO_ICMS = 9450
-- @bind ALIQUOTA_ICMS = 12
-- @bind VALOR_ICMS = 1134
-- @rows
INSERT INTO VORNA_PEC.ITEM_NOTA_FISCAL_PRODUTOR
  (ID_ITEM_NOTA_FISCAL_PRODUTOR, ID_NOTA_FISCAL_PRODUTOR, ID_ESPECIE_GADO, QUANTIDADE, VALOR, OBSERVACAO,
   BASE_CALCULO_ICMS, ALIQUOTA_ICMS, VALOR_ICMS)
VALUES
  (:ID_ITEM_NOTA_FISCAL_PRODUTOR, :ID_NOTA_FISCAL_PRODUTOR, :"Código", :"Quantidade", :"Valor Total", :OBSERVACAO,
   :BASE_CALCULO_ICMS, :ALIQUOTA_ICMS, :VALOR_ICMS)
/

-- @name TF_OrdemCompraDetalheNFP.Upd_ItemNotaFiscal.Modify
-- @bind "Código" = 3
-- @bind "Quantidade" = 12
-- @bind "Valor Total" = 37800
-- @bind OBSERVACAO = NULL
-- @bind BASE_CALCULO_ICMS = 0
-- @bind ALIQUOTA_ICMS = 0
-- @bind VALOR_ICMS = 0
-- @bind OLD_ID_ITEM_NOTA_FISCAL_PRODUTOR = 3
-- @rows
UPDATE VORNA_PEC.ITEM_NOTA_FISCAL_PRODUTOR
   SET ID_ESPECIE_GADO = :"Código",
       QUANTIDADE = :"Quantidade",
       VALOR = :"Valor Total",
       OBSERVACAO = :OBSERVACAO,
       BASE_CALCULO_ICMS = :BASE_CALCULO_ICMS,
       ALIQUOTA_ICMS = :ALIQUOTA_ICMS,
       VALOR_ICMS = :VALOR_ICMS
 WHERE ID_ITEM_NOTA_FISCAL_PRODUTOR = :OLD_ID_ITEM_NOTA_FISCAL_PRODUTOR
/

-- @name TF_OrdemCompraDetalheNFP.Upd_ItemNotaFiscal.Delete
-- @bind OLD_ID_ITEM_NOTA_FISCAL_PRODUTOR = 7
-- @rows
DELETE FROM VORNA_PEC.ITEM_NOTA_FISCAL_PRODUTOR
 WHERE ID_ITEM_NOTA_FISCAL_PRODUTOR = :OLD_ID_ITEM_NOTA_FISCAL_PRODUTOR
/

-- The certificates in the order the plant keeps them (ATESTADO_SANITARIO: order of entry).
-- @name TF_OrdemCompraDetalheNFP.Q_AtestadoSanitario
-- @bind ID_NOTA_FISCAL_PRODUTOR = 3
-- @rows
SELECT *
  FROM VORNA_PEC.ATESTADO_SANITARIO
 WHERE ID_NOTA_FISCAL_PRODUTOR = :ID_NOTA_FISCAL_PRODUTOR
 ORDER BY ATESTADO_SANITARIO
/

-- @name TF_OrdemCompraDetalheNFP.Upd_AtestadoSanitario.Insert
-- @bind ID_ATESTADO_SANITARIO = 9001
-- @bind ID_NOTA_FISCAL_PRODUTOR = 3
-- @bind NUMERO_ATESTADO = 'AS-7103'
-- @rows
INSERT INTO VORNA_PEC.ATESTADO_SANITARIO
  (ID_ATESTADO_SANITARIO, ID_NOTA_FISCAL_PRODUTOR, NUMERO_ATESTADO)
VALUES
  (:ID_ATESTADO_SANITARIO, :ID_NOTA_FISCAL_PRODUTOR, :NUMERO_ATESTADO)
/

-- @name TF_OrdemCompraDetalheNFP.Upd_AtestadoSanitario.Modify
-- @bind ID_NOTA_FISCAL_PRODUTOR = 3
-- @bind NUMERO_ATESTADO = 'AS-7003-A'
-- @bind OLD_ID_ATESTADO_SANITARIO = 3
-- @rows
UPDATE VORNA_PEC.ATESTADO_SANITARIO
   SET ID_NOTA_FISCAL_PRODUTOR = :ID_NOTA_FISCAL_PRODUTOR,
       NUMERO_ATESTADO = :NUMERO_ATESTADO
 WHERE ID_ATESTADO_SANITARIO = :OLD_ID_ATESTADO_SANITARIO
/

-- @name TF_OrdemCompraDetalheNFP.Upd_AtestadoSanitario.Delete
-- @bind OLD_ID_ATESTADO_SANITARIO = 3
-- @rows
DELETE FROM VORNA_PEC.ATESTADO_SANITARIO
 WHERE ID_ATESTADO_SANITARIO = :OLD_ID_ATESTADO_SANITARIO
/

-- @name TF_OrdemCompraDetalheNFP.SpeedButton7Click
-- @bind P_ID_RECEBIMENTO_GADO = 3
-- @bind P_ID_NOTA_FISCAL_PRODUTOR = 2
-- @waits vorna_pec.pkg_nota_fiscal_produtor.inserir_itens_nota_automatico
BEGIN vorna_pec.pkg_nota_fiscal_produtor.inserir_itens_nota_automatico( :p_id_recebimento_gado, :p_id_nota_fiscal_produtor ); END;
/

-- @name TF_OrdemCompraDetalheNFP.validaValoresNota
-- @bind ID_NOTA_FISCAL_PRODUTOR = 2
-- @rows
SELECT NVL(valor_total,0) VALOR_TOTAL FROM vorna_pec.nota_fiscal_produtor WHERE id_nota_fiscal_produtor = :id_nota_fiscal_produtor
/

-- @name TF_OrdemCompraDetalheNFPItem.PesquisaEspecie
-- @rows
Select id_especie_gado "Código", Descricao "Descrição" from vorna_pec.especie_gado where ativo = 1
/

-- @name TF_OrdemCompraDetalheNFPItem.DBEdit1Exit
-- @bind ID_ESPECIE_GADO = 10
-- @rows
select descricao, ativo from vorna_pec.especie_gado where id_especie_gado =:id_especie_gado
/


-- ===================================================================================
-- Slaughter schedule: the day's lots with forecasts and totals, moves, the lot checks,
-- the closing and its outside exchanges.
-- ===================================================================================

-- @name TF_AlteraEscalaAbate.q_empresa
-- @rows
SELECT /*PRG#3281*/ CODIGO_EMPRESA,
       CODIGO_EMPRESA || ' - ' || RAZAO_SOCIAL DESCRICAO
  FROM VORNA_FIS.EMPRESA
 WHERE VORNA.PERMISSAO_EMPRESA(CODIGO_EMPRESA) = 1
 ORDER BY CODIGO_EMPRESA
/

-- @name TF_AlteraEscalaAbate.Q_FormaEscalaAbate
-- @bind CODIGO_EMPRESA = 1
-- @rows
select forma_escala_abate 
  from vorna_pec.parametros 
 where codigo_empresa = :codigo_empresa 
/

-- The active lines of the company (of every company for 0), and "<Todas>" where the
-- schedule is made for all lines at once.
-- @name TF_AlteraEscalaAbate.Q_Linha
-- @bind CODIGO_EMPRESA = 2
-- @bind FORMA_ESCALA_ABATE = 'E'
-- @rows
SELECT ID_LINHA_PRODUCAO,
       DESCRICAO
  FROM VORNA_PCP.LINHA_PRODUCAO
 WHERE ATIVA = 1
   AND (CODIGO_EMPRESA = :CODIGO_EMPRESA OR :CODIGO_EMPRESA = 0)
UNION ALL
SELECT 0, '<Todas>'
  FROM DUAL
 WHERE :FORMA_ESCALA_ABATE = 'E'
 ORDER BY 1
/

-- @name TF_AlteraEscalaAbate.Q_TestaMetodo
select id_integracao_api from vorna_mat.integracao_api where nome = 'ECOTRACE'
/

-- @name TF_AlteraEscalaAbate.Q_Parametros
-- @bind CODIGO_EMPRESA = 1
-- @rows
SELECT /*PRG#3281*/ *
  FROM VORNA_PEC.PARAMETROS
 WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA
/

-- @name TF_AlteraEscalaAbate.Q_ParametroOrdemCompra
-- @bind CODIGO_EMPRESA = 1
-- @rows
SELECT NVL(UTILIZA_FECHAMENTO_PREVISAO, 0) UTILIZA_FECHAMENTO_PREVISAO,
       UTILIZA_INTEGRACAO_NICEPLANET,
       NICEPLANET_CODIGO_UNIDADE
  FROM VORNA_PEC.PARAMETRO_ORDEM_COMPRA_GADO
 WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA
/

-- The schedule: the lots of one date, company (0: all) and line (0: all), with their
-- forecasts, totals and the latest monitoring request of their order.
-- @name TF_AlteraEscalaAbate.MainTable
-- @bind DATA_ABATE = TODAY+1
-- @bind CODIGO_EMPRESA = 1
-- @bind ID_LINHA_PRODUCAO = 1
-- @waits vorna_pec.statusescalaabate/1
-- @waits vorna_pec.pkg_lote_abate.currais/1
-- @waits vorna_pec.pkg_lote_abate.propriedade_rural_lote/1
-- @waits vorna_pec.pkg_lote_abate.propriedade_rural/1
-- @waits vorna_pec.pkg_lote_abate.nome_pecuarista_lote/1
-- @waits vorna_pec.pkg_lote_abate.nome_pecuarista/1
-- @waits vorna_pec.pkg_especie_gado.especie_gado/3
-- @waits vorna_pec.pkg_lote_abate.observacao_currais/1
-- @waits vorna.transforma_hora_minuto/1
-- @waits vorna.transforma_numero_hora/1
-- @waits vorna.transforma_hora_segundos/1
-- @rows
SELECT /*PRG#3281*/ TMP.*,
       SUM(TMP.QUANTIDADE_BOI) OVER () + SUM(TMP.QUANTIDADE_VACA) OVER () + SUM(TMP.QUANTIDADE_TOURO) OVER ()
         QUANTIDADE_TOTAL,
       SUM(TMP.QUANTIDADE_BOI) OVER () + SUM(TMP.QUANTIDADE_TOURO) OVER () QUANTIDADE_BOI_TOTAL,
       SUM(TMP.QUANTIDADE_VACA) OVER () QUANTIDADE_VACA_TOTAL,
       SUM(TMP.QUANTIDADE_TOURO) OVER () QUANTIDADE_TOURO_TOTAL,
       SUM(TMP.QUANTIDADE_OVINOS) OVER () QUANTIDADE_OVINOS_TOTAL,
       SUM(TMP.QUANTIDADE_PREVISTA) OVER () QUANTIDADE_PREVISTA_TOTAL,
       CASE WHEN TMP.HORA_INICIO_ABATE IS NOT NULL THEN
         TMP.DATA_ABATE + VORNA.TRANSFORMA_HORA_MINUTO(TMP.HORA_INICIO_ABATE) / 1440
         + VORNA.TRANSFORMA_HORA_SEGUNDOS(VORNA.TRANSFORMA_NUMERO_HORA(
             NVL(SUM(NVL(TMP.QUANTIDADE, 0) / NVL(TMP.QUANTIDADE_CABECA_ABATE_HORA, 1))
                   OVER (ORDER BY TMP.SEQUENCIA, TMP.NUMERO_LOTE
                         ROWS BETWEEN UNBOUNDED PRECEDING AND 1 PRECEDING), 0))) / 86400
       END PREVISAO_INICIO,
       CASE WHEN TMP.DATA_CHEGADA IS NOT NULL AND TMP.LIMITE_HORAS_INICIO_ABATE IS NOT NULL THEN
         TMP.DATA_CHEGADA + VORNA.TRANSFORMA_HORA_MINUTO(TMP.LIMITE_HORAS_INICIO_ABATE) / 1440
       END INICIO_ABATE_LIBERADO,
       M.ID_MONITORAMENTO,
       DECODE(M.SITUACAO_MONITORAMENTO, 0, 'Em Aberto', 1, 'Liberado', 2, 'Alerta', 3, 'Bloqueado')
         DESCRICAO_MONITORAMENTO,
       M.DATA_SOLICITACAO,
       M.MENSAGEM,
       M.ID_SOLICITACAO,
       DECODE(M.SITUACAO_SOLICITACAO, 0, 'Em Aberto', 1, 'Em Análise', 2, 'Respondida', 3, 'Dados Insuficiente')
         DESCRICAO_SOLICITACAO
  FROM (SELECT L.DATA,
               L.ID_ORDEM_COMPRA_GADO,
               L.ID_LOTE_ABATE,
               L.SEQUENCIA,
               L.NUMERO_LOTE,
               L.SITUACAO_LOTE,
               L.DATA_INICIO,
               L.DATA_FIM,
               SUBSTR(L.OBSERVACOES, 1, 200) OBSERVACOES,
               L.RASTREADO,
               L.USUARIO_FECHAMENTO,
               TO_CHAR(L.DATA_FECHAMENTO, 'DD/MM/YYYY HH24:MI:SS') DATA_FECHAMENTO,
               L.ID_DESTINO_ABATE,
               L.CAMARA_RESFRIAMENTO,
               L.DIF,
               L.DIA_PROVAVEL_DESOSSA,
               L.EMERGENCIA,
               SUBSTR(VORNA_PEC.STATUSESCALAABATE(L.ID_LOTE_ABATE), 1, 24) STATUS,
               SUBSTR(VORNA_PEC.PKG_LOTE_ABATE.CURRAIS(L.ID_LOTE_ABATE), 1, 40) CURRAL,
               NVL(SUBSTR(VORNA_PEC.PKG_LOTE_ABATE.PROPRIEDADE_RURAL_LOTE(L.ID_LOTE_ABATE), 1, 200),
                   NVL(SUBSTR(VORNA_PEC.PKG_LOTE_ABATE.PROPRIEDADE_RURAL(L.ID_ORDEM_COMPRA_GADO), 1, 200),
                       SUBSTR(PR.DESCRICAO, 1, 200))) PROCEDENCIA,
               NVL(SUBSTR(VORNA_PEC.PKG_LOTE_ABATE.NOME_PECUARISTA_LOTE(L.ID_LOTE_ABATE), 1, 200),
                   CASE WHEN O.ID_ENTIDADE_PROPRIETARIO IS NULL THEN A.NOME
                        ELSE NVL(SUBSTR(VORNA_PEC.PKG_LOTE_ABATE.NOME_PECUARISTA(L.ID_ORDEM_COMPRA_GADO), 1, 200),
                                 EP.NOME)
                   END) PECUARISTA,
               SUBSTR(VORNA_PEC.PKG_ESPECIE_GADO.ESPECIE_GADO(L.ID_ORDEM_COMPRA_GADO, NULL, L.ID_LOTE_ABATE), 1, 200)
                 ESPECIE,
               (SELECT SUM(LC.QUANTIDADE)
                  FROM VORNA_PEC.LOTE_ABATE_CURRAL LC
                  JOIN VORNA_PEC.ITEM_RECEBIMENTO_GADO IR ON IR.ID_ITEM_RECEBIMENTO_GADO = LC.ID_ITEM_RECEBIMENTO_GADO
                  JOIN VORNA_PEC.RECEBIMENTO_GADO R ON R.ID_RECEBIMENTO_GADO = IR.ID_RECEBIMENTO_GADO
                 WHERE LC.ID_LOTE_ABATE = L.ID_LOTE_ABATE
                   AND R.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO) QUANTIDADE,
               NVL((SELECT SUM(LC.QUANTIDADE)
                      FROM VORNA_PEC.LOTE_ABATE_CURRAL LC
                      JOIN VORNA_PEC.ITEM_RECEBIMENTO_GADO IR ON IR.ID_ITEM_RECEBIMENTO_GADO = LC.ID_ITEM_RECEBIMENTO_GADO
                      JOIN VORNA_PEC.RECEBIMENTO_GADO R ON R.ID_RECEBIMENTO_GADO = IR.ID_RECEBIMENTO_GADO
                     WHERE LC.ID_LOTE_ABATE = L.ID_LOTE_ABATE
                       AND R.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO),
                   (SELECT SUM(IO.QUANTIDADE)
                      FROM VORNA_PEC.ITEM_ORDEM_COMPRA_GADO IO
                     WHERE IO.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO)) QUANTIDADE_PREVISTA,
               (SELECT NVL(SUM(LC.QUANTIDADE), 0)
                  FROM VORNA_PEC.LOTE_ABATE_CURRAL LC
                  JOIN VORNA_PEC.ITEM_RECEBIMENTO_GADO IR ON IR.ID_ITEM_RECEBIMENTO_GADO = LC.ID_ITEM_RECEBIMENTO_GADO
                  JOIN VORNA_PEC.ESPECIE_GADO E ON E.ID_ESPECIE_GADO = IR.ID_ESPECIE_GADO
                 WHERE LC.ID_LOTE_ABATE = L.ID_LOTE_ABATE
                   AND E.SEXO = 'M'
                   AND E.DESCRICAO = 'TOURO') QUANTIDADE_TOURO,
               (SELECT NVL(SUM(LC.QUANTIDADE), 0)
                  FROM VORNA_PEC.LOTE_ABATE_CURRAL LC
                  JOIN VORNA_PEC.ITEM_RECEBIMENTO_GADO IR ON IR.ID_ITEM_RECEBIMENTO_GADO = LC.ID_ITEM_RECEBIMENTO_GADO
                  JOIN VORNA_PEC.ESPECIE_GADO E ON E.ID_ESPECIE_GADO = IR.ID_ESPECIE_GADO
                 WHERE LC.ID_LOTE_ABATE = L.ID_LOTE_ABATE
                   AND E.SEXO = 'M'
                   AND E.DESCRICAO = 'OVINOS') QUANTIDADE_OVINOS,
               (SELECT NVL(SUM(LC.QUANTIDADE), 0)
                  FROM VORNA_PEC.LOTE_ABATE_CURRAL LC
                  JOIN VORNA_PEC.ITEM_RECEBIMENTO_GADO IR ON IR.ID_ITEM_RECEBIMENTO_GADO = LC.ID_ITEM_RECEBIMENTO_GADO
                  JOIN VORNA_PEC.ESPECIE_GADO E ON E.ID_ESPECIE_GADO = IR.ID_ESPECIE_GADO
                 WHERE LC.ID_LOTE_ABATE = L.ID_LOTE_ABATE
                   AND E.SEXO = 'M'
                   AND E.DESCRICAO NOT IN ('TOURO', 'OVINOS')) QUANTIDADE_BOI,
               (SELECT NVL(SUM(LC.QUANTIDADE), 0)
                  FROM VORNA_PEC.LOTE_ABATE_CURRAL LC
                  JOIN VORNA_PEC.ITEM_RECEBIMENTO_GADO IR ON IR.ID_ITEM_RECEBIMENTO_GADO = LC.ID_ITEM_RECEBIMENTO_GADO
                  JOIN VORNA_PEC.ESPECIE_GADO E ON E.ID_ESPECIE_GADO = IR.ID_ESPECIE_GADO
                 WHERE LC.ID_LOTE_ABATE = L.ID_LOTE_ABATE
                   AND E.SEXO = 'F') QUANTIDADE_VACA,
               (SELECT R.DATA_CHEGADA
                  FROM VORNA_PEC.RECEBIMENTO_GADO R
                 WHERE R.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO
                   AND ROWNUM = 1) DATA_CHEGADA,
               NVL(SUBSTR(O.OBSERVACAO_RECEBIMENTO, 1, 250),
                   SUBSTR(VORNA_PEC.PKG_LOTE_ABATE.OBSERVACAO_CURRAIS(L.ID_LOTE_ABATE), 1, 70)) OBSERVACAO_RECEBIMENTO,
               DECODE(L.RASTREADO, 0, 'Não', 1, 'Sim') LOTE_RASTREAO,
               PR.DESCRICAO PROPRIEDADE_RURAL,
               DL.SIGLA,
               DL.DESCRICAO DESCRICAO_DESTINO_ABATE,
               P.HORA_INICIO_ABATE,
               P.LIMITE_HORAS_INICIO_ABATE,
               P.QUANTIDADE_CABECA_ABATE_HORA,
               P.HABILITADO_UE,
               O.DATA_ABATE,
               O.ID_LINHA_PRODUCAO,
               O.CODIGO_EMPRESA,
               O.PESO_MORTO,
               O.PRIORIDADE_SOLICITACAO,
               O.ID_PROPRIEDADE_RURAL_RECEB,
               O.ID_PROPRIEDADE_RURAL,
               PR.NUMERO_CAR,
               PR_RECEB.NUMERO_CAR NUMERO_CAR_RECEB,
               (SELECT MAX(OM.ID_ORDEM_COMPRA_MONITORAMENTO)
                  FROM VORNA_PEC.ORDEM_COMPRA_MONITORAMENTO OM
                 WHERE OM.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO) ID_ORDEM_COMPRA_MONITORAMENTO
          FROM VORNA_PEC.LOTE_ABATE L
          JOIN VORNA_PEC.ORDEM_COMPRA_GADO O ON O.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO
          JOIN VORNA_PEC.PARAMETROS P ON P.CODIGO_EMPRESA = O.CODIGO_EMPRESA
          LEFT JOIN VORNA_VEN.ENTIDADE A ON A.ID_ENTIDADE = O.ID_ENTIDADE_ACESSOR
          LEFT JOIN VORNA_VEN.ENTIDADE EP ON EP.ID_ENTIDADE = O.ID_ENTIDADE_PROPRIETARIO
          LEFT JOIN VORNA_PEC.PROPRIEDADE_RURAL PR ON PR.ID_PROPRIEDADE_RURAL = O.ID_PROPRIEDADE_RURAL
          LEFT JOIN VORNA_PEC.PROPRIEDADE_RURAL PR_RECEB ON PR_RECEB.ID_PROPRIEDADE_RURAL = O.ID_PROPRIEDADE_RURAL_RECEB
          LEFT JOIN VORNA_PEC.DESTINO_ABATE DL ON DL.ID_DESTINO_ABATE = L.ID_DESTINO_ABATE
         WHERE L.DATA = :DATA_ABATE
           AND O.CODIGO_EMPRESA = DECODE(:CODIGO_EMPRESA, 0, O.CODIGO_EMPRESA, :CODIGO_EMPRESA)
           AND O.ID_LINHA_PRODUCAO = DECODE(:ID_LINHA_PRODUCAO, 0, O.ID_LINHA_PRODUCAO, :ID_LINHA_PRODUCAO)) TMP
  LEFT JOIN VORNA_PEC.ORDEM_COMPRA_MONITORAMENTO M
         ON M.ID_ORDEM_COMPRA_MONITORAMENTO = TMP.ID_ORDEM_COMPRA_MONITORAMENTO
 ORDER BY TMP.SEQUENCIA, TMP.NUMERO_LOTE
/

-- @name TF_AlteraEscalaAbate.UPD_MainTable.Modify
-- @bind OBSERVACOES = 'Abater após o lote 2'
-- @bind DATA_INICIO = NULL
-- @bind DATA_FIM = NULL
-- @bind RASTREADO = 0
-- @bind NUMERO_LOTE = '21'
-- @bind ID_DESTINO_ABATE = 3
-- @bind SITUACAO_LOTE = 'C'
-- @bind DATA = TODAY+1
-- @bind EMERGENCIA = 0
-- @bind OLD_ID_LOTE_ABATE = 1
-- @rows
UPDATE /*PRG#3281*/ VORNA_PEC.LOTE_ABATE
   SET OBSERVACOES = :OBSERVACOES,
       DATA_INICIO = :DATA_INICIO,
       DATA_FIM = :DATA_FIM,
       RASTREADO = :RASTREADO,
       NUMERO_LOTE = :NUMERO_LOTE,
       ID_DESTINO_ABATE = :ID_DESTINO_ABATE,
       SITUACAO_LOTE = :SITUACAO_LOTE,
       DATA = :DATA,
       EMERGENCIA = :EMERGENCIA
 WHERE ID_LOTE_ABATE = :OLD_ID_LOTE_ABATE
/

-- @name TF_AlteraEscalaAbate.UPD_MainTable.Insert
-- @bind ID_LOTE_ABATE = 9001
-- @bind SEQUENCIA = 3
-- @bind DATA = TODAY+1
-- @bind ID_ORDEM_COMPRA_GADO = 3
-- @bind OBSERVACOES = NULL
-- @bind RASTREADO = 0
-- @bind ID_DESTINO_ABATE = 3
-- @bind SITUACAO_LOTE = 'C'
-- @bind NUMERO_LOTE = '32'
-- @bind EMERGENCIA = 0
-- @rows
INSERT /*PRG#3281*/ INTO VORNA_PEC.LOTE_ABATE
  (ID_LOTE_ABATE, SEQUENCIA, DATA, ID_ORDEM_COMPRA_GADO, OBSERVACOES, RASTREADO, ID_DESTINO_ABATE, SITUACAO_LOTE,
   NUMERO_LOTE, EMERGENCIA)
VALUES
  (:ID_LOTE_ABATE, :SEQUENCIA, :DATA, :ID_ORDEM_COMPRA_GADO, :OBSERVACOES, :RASTREADO, :ID_DESTINO_ABATE,
   :SITUACAO_LOTE, :NUMERO_LOTE, :EMERGENCIA)
/

-- A lot with pens cannot go (its pens refer to it).
-- @name TF_AlteraEscalaAbate.UPD_MainTable.Delete
-- @bind OLD_ID_LOTE_ABATE = 9999
DELETE /*PRG#3281*/ FROM VORNA_PEC.LOTE_ABATE
 WHERE ID_LOTE_ABATE = :OLD_ID_LOTE_ABATE
/

-- @name TF_AlteraEscalaAbate.Q_Sequencia
-- @bind DATA = TODAY+1
-- @bind CODIGO_EMPRESA = 1
-- @bind ID_LINHA_PRODUCAO = 1
-- @rows
select /*PRG#3281*/ max(sequencia)  sequencia
  from vorna_pec.lote_abate l
  join vorna_pec.ordem_compra_gado o on o.id_ordem_compra_gado = l.id_ordem_compra_gado
 where l.data = :data
   and o.codigo_empresa = :codigo_empresa
   and o.id_linha_producao = decode(:id_linha_producao, 0, o.id_linha_producao, :id_linha_producao)
/

-- The rate rule: the day's total head against the head slaughtered per hour.
-- @name TF_AlteraEscalaAbate.Q_ValidaQuantidade
-- @bind DATA_ABATE = TODAY+1
-- @bind CODIGO_EMPRESA = 1
-- @bind ID_LINHA_PRODUCAO = 0
-- @waits vorna_pec.statusescalaabate/1
-- @waits vorna_pec.pkg_lote_abate.currais/1
-- @waits vorna_pec.pkg_especie_gado.especie_gado/3
-- @rows
SELECT /*PRG#3281*/ TMP.*,
       SUM(TMP.QUANTIDADE_BOI) OVER () + SUM(TMP.QUANTIDADE_VACA) OVER () + SUM(TMP.QUANTIDADE_TOURO) OVER ()
         QUANTIDADE_TOTAL,
       SUM(TMP.QUANTIDADE_PREVISTA) OVER () QUANTIDADE_PREVISTA_TOTAL
  FROM (SELECT L.DATA,
               L.ID_ORDEM_COMPRA_GADO,
               L.ID_LOTE_ABATE,
               L.SEQUENCIA,
               L.NUMERO_LOTE,
               L.SITUACAO_LOTE,
               L.RASTREADO,
               SUBSTR(VORNA_PEC.STATUSESCALAABATE(L.ID_LOTE_ABATE), 1, 24) STATUS,
               SUBSTR(VORNA_PEC.PKG_LOTE_ABATE.CURRAIS(L.ID_LOTE_ABATE), 1, 40) CURRAL,
               SUBSTR(VORNA_PEC.PKG_ESPECIE_GADO.ESPECIE_GADO(L.ID_ORDEM_COMPRA_GADO, NULL, L.ID_LOTE_ABATE), 1, 200)
                 ESPECIE,
               (SELECT SUM(LC.QUANTIDADE)
                  FROM VORNA_PEC.LOTE_ABATE_CURRAL LC
                 WHERE LC.ID_LOTE_ABATE = L.ID_LOTE_ABATE) QUANTIDADE,
               NVL((SELECT SUM(LC.QUANTIDADE)
                      FROM VORNA_PEC.LOTE_ABATE_CURRAL LC
                     WHERE LC.ID_LOTE_ABATE = L.ID_LOTE_ABATE),
                   (SELECT SUM(IO.QUANTIDADE)
                      FROM VORNA_PEC.ITEM_ORDEM_COMPRA_GADO IO
                     WHERE IO.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO)) QUANTIDADE_PREVISTA,
               (SELECT NVL(SUM(LC.QUANTIDADE), 0)
                  FROM VORNA_PEC.LOTE_ABATE_CURRAL LC
                  JOIN VORNA_PEC.ITEM_RECEBIMENTO_GADO IR ON IR.ID_ITEM_RECEBIMENTO_GADO = LC.ID_ITEM_RECEBIMENTO_GADO
                  JOIN VORNA_PEC.ESPECIE_GADO E ON E.ID_ESPECIE_GADO = IR.ID_ESPECIE_GADO
                 WHERE LC.ID_LOTE_ABATE = L.ID_LOTE_ABATE
                   AND E.SEXO = 'M'
                   AND E.DESCRICAO = 'TOURO') QUANTIDADE_TOURO,
               (SELECT NVL(SUM(LC.QUANTIDADE), 0)
                  FROM VORNA_PEC.LOTE_ABATE_CURRAL LC
                  JOIN VORNA_PEC.ITEM_RECEBIMENTO_GADO IR ON IR.ID_ITEM_RECEBIMENTO_GADO = LC.ID_ITEM_RECEBIMENTO_GADO
                  JOIN VORNA_PEC.ESPECIE_GADO E ON E.ID_ESPECIE_GADO = IR.ID_ESPECIE_GADO
                 WHERE LC.ID_LOTE_ABATE = L.ID_LOTE_ABATE
                   AND E.SEXO = 'M'
                   AND E.DESCRICAO NOT IN ('TOURO', 'OVINOS')) QUANTIDADE_BOI,
               (SELECT NVL(SUM(LC.QUANTIDADE), 0)
                  FROM VORNA_PEC.LOTE_ABATE_CURRAL LC
                  JOIN VORNA_PEC.ITEM_RECEBIMENTO_GADO IR ON IR.ID_ITEM_RECEBIMENTO_GADO = LC.ID_ITEM_RECEBIMENTO_GADO
                  JOIN VORNA_PEC.ESPECIE_GADO E ON E.ID_ESPECIE_GADO = IR.ID_ESPECIE_GADO
                 WHERE LC.ID_LOTE_ABATE = L.ID_LOTE_ABATE
                   AND E.SEXO = 'F') QUANTIDADE_VACA,
               P.QUANTIDADE_CABECA_ABATE_HORA,
               P.HABILITADO_UE,
               O.DATA_ABATE,
               O.ID_LINHA_PRODUCAO,
               O.CODIGO_EMPRESA
          FROM VORNA_PEC.LOTE_ABATE L
          JOIN VORNA_PEC.ORDEM_COMPRA_GADO O ON O.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO
          JOIN VORNA_PEC.PARAMETROS P ON P.CODIGO_EMPRESA = O.CODIGO_EMPRESA
         WHERE L.DATA = :DATA_ABATE
           AND O.CODIGO_EMPRESA = DECODE(:CODIGO_EMPRESA, 0, O.CODIGO_EMPRESA, :CODIGO_EMPRESA)
           AND O.ID_LINHA_PRODUCAO = DECODE(:ID_LINHA_PRODUCAO, 0, O.ID_LINHA_PRODUCAO, :ID_LINHA_PRODUCAO)) TMP
 ORDER BY TMP.SEQUENCIA, TMP.NUMERO_LOTE
/

-- @name TF_AlteraEscalaAbate.Q_AtualizaQuantidadeHora
-- @bind QUANTIDADE = 121
-- @bind CODIGO_EMPRESA = 1
-- @rows
UPDATE VORNA_PEC.PARAMETROS 
   SET QUANTIDADE_CABECA_ABATE_HORA = :QUANTIDADE 
 WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA 
/

-- @name TF_AlteraEscalaAbate.Q_Usuario
-- @rows
Select /*PRG#3281*/ *
  From All_users
 Where username = 'INAC'
/

-- @name TF_AlteraEscalaAbate.Q_INAC
-- @bind DATA_ABATE = TODAY+1
-- @bind CODIGO_EMPRESA = 1
SELECT /*PRG#3281*/ *
  FROM INAC.HISTORICO_EXPORTACAO_ESCALA
 WHERE DATA_ABATE = :DATA_ABATE
   AND CODIGO_EMPRESA = :CODIGO_EMPRESA
/

-- @name TF_AlteraEscalaAbate.Q_CarcacaPesagem
-- @bind DATA_ABATE = TODAY+1
-- @bind CODIGO_EMPRESA = 1
-- @bind ID_LINHA_PRODUCAO = 0
-- @rows
SELECT /*PRG#3281*/ COUNT(1) abatidos
  FROM VORNA_PEC.CARCACA_PESAGEM C
  JOIN VORNA_PEC.LOTE_ABATE L ON L.ID_LOTE_ABATE = C.ID_LOTE_ABATE
  JOIN VORNA_PEC.ORDEM_COMPRA_GADO O ON O.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO
 WHERE L.DATA = :DATA_ABATE
   AND O.CODIGO_EMPRESA = :CODIGO_EMPRESA
   AND O.ID_LINHA_PRODUCAO = DECODE(:ID_LINHA_PRODUCAO, 0, O.ID_LINHA_PRODUCAO, :ID_LINHA_PRODUCAO)
/

-- Save check: the order belongs to the window's company and line.
-- @name TF_AlteraEscalaAbate.Q_ValidaOrdemCompra
-- @bind ID_ORDEM_COMPRA_GADO = 7
-- @bind CODIGO_EMPRESA = 1
-- @bind ID_LINHA_PRODUCAO = 2
-- @rows
SELECT /*PRG#3281*/ 1 FROM VORNA_PEC.ORDEM_COMPRA_GADO C
 WHERE C.ID_ORDEM_COMPRA_GADO = :ID_ORDEM_COMPRA_GADO
   AND C.CODIGO_EMPRESA       = :CODIGO_EMPRESA
   AND C.ID_LINHA_PRODUCAO = DECODE(:ID_LINHA_PRODUCAO, 0, C.ID_LINHA_PRODUCAO, :ID_LINHA_PRODUCAO)
/

-- @name TF_AlteraEscalaAbate.Q_ValidaSigla
-- @bind SIGLA = 'MI'
-- @rows
SELECT /*PRG#3281*/ SIGLA, DESCRICAO,ID_DESTINO_ABATE 
  FROM VORNA_PEC.DESTINO_ABATE
 WHERE TIPO_DESTINO = 'P'
   AND NVL(ATIVO,1) = 1
   AND SIGLA = :SIGLA
/

-- Save check: a manual lot number must be one of the producer's lot numbers of the receipt.
-- @name TF_AlteraEscalaAbate.Q_LotePecuarista
-- @bind LOTE = 'LP-2'
-- @bind ID_ORDEM_COMPRA_GADO = 2
-- @rows
SELECT I.NR_LOTE_PECUARISTA
  FROM VORNA_PEC.ITEM_RECEBIMENTO_GADO I
  JOIN VORNA_PEC.RECEBIMENTO_GADO R ON R.ID_RECEBIMENTO_GADO = I.ID_RECEBIMENTO_GADO
 WHERE I.NR_LOTE_PECUARISTA = :LOTE
   AND R.ID_ORDEM_COMPRA_GADO = :ID_ORDEM_COMPRA_GADO
/

-- @name TF_AlteraEscalaAbate.Q_LotesPecuarista
-- @bind ID_ORDEM_COMPRA_GADO = 2
-- @waits vorna_pec.pkg_recebimento_gado.concat_lote_pecuarista/1
-- @rows
SELECT VORNA_PEC.PKG_RECEBIMENTO_GADO.CONCAT_LOTE_PECUARISTA(:ID_ORDEM_COMPRA_GADO) LOTES FROM DUAL
/

-- @name TF_AlteraEscalaAbate.ValidaProcedenciaAssinatura.Destino
-- @bind ID_DESTINO_ABATE = 1
-- @rows
SELECT EXIGE_CONFERENCIA_ASSINATURA
  FROM VORNA_PEC.DESTINO_ABATE
 WHERE ID_DESTINO_ABATE = :ID_DESTINO_ABATE
/

-- @name TF_AlteraEscalaAbate.ValidaProcedenciaAssinatura.Conferencia
-- @bind ID_ORDEM_COMPRA_GADO = 3
-- @rows
SELECT /*PRG#3281*/ R.ID_ORDEM_COMPRA_GADO,
       MAX(NVL(RAS.DOCUMENTACAO_ACEITA, 0)) DOCUMENTACAO_ACEITA
  FROM VORNA_PEC.RECEBIMENTO_GADO R
  LEFT JOIN VORNA_PEC.RECEBIMENTO_GADO_ASSINATURA RAS
         ON RAS.ID_RECEBIMENTO_GADO_ASSINATURA = R.ID_RECEBIMENTO_GADO_ASSINATURA
 WHERE R.ID_ORDEM_COMPRA_GADO = :ID_ORDEM_COMPRA_GADO
 GROUP BY R.ID_ORDEM_COMPRA_GADO
/

-- Runs inside the delete's transaction: a failed delete of the lot takes it back.
-- @name TF_AlteraEscalaAbate.MainTableBeforeDelete
-- @bind ID_LOTE_ABATE = 1
 BEGIN 
DELETE FROM vorna_pec.lote_abate_preco  
  WHERE id_lote_abate = :ID_LOTE_ABATE; 
 END ; 
/

-- Lot numbers that more than one lot of the day carries.
-- @name TF_AlteraEscalaAbate.Q_Lotes
-- @bind DATA_ABATE = TODAY+1
-- @bind CODIGO_EMPRESA = 1
-- @bind ID_LINHA_PRODUCAO = 0
SELECT /*PRG#3281*/ l.numero_lote,
       COUNT(1) quantidade
  FROM vorna_pec.lote_abate l
  JOIN vorna_pec.ordem_compra_gado o ON o.id_ordem_compra_gado = l.id_ordem_compra_gado
 WHERE l.data = :data_abate
   AND o.codigo_empresa = :codigo_empresa
   AND o.id_linha_producao = DECODE(:id_linha_producao, 0, o.id_linha_producao, :id_linha_producao)
 GROUP BY l.numero_lote
HAVING COUNT(l.numero_lote) > 1 
/

-- Reopening is refused for a day whose lots came from the integration API.
-- @name TF_AlteraEscalaAbate.VerificaReaberturaEscala
-- @bind DATA = TODAY+1
-- @rows
SELECT ID_LOTE_ABATE_INTEGRA  
  FROM VORNA_PEC.LOTE_ABATE   
 WHERE DATA = :DATA
/

-- The schedule rows sent to the traceability service, per lot of the day.
-- @name TF_AlteraEscalaAbate.Q_EscalaAbateEcotrace
-- @bind DATA_ABATE = TODAY+1
-- @bind CODIGO_EMPRESA = 1
-- @bind ID_LINHA_PRODUCAO = 1
-- @rows
SELECT EM.CGC CNPJ_FRIGORIFICO,
       SUBSTR(VORNA_PEC.PKG_LOTE_ABATE.CURRAIS(L.ID_LOTE_ABATE), 1, 250) CURRAIS,
       L.DATA DATA_ABATE,
       O.NUMERO_MONITORAMENTO_TAC,
       O.ID_PROPRIEDADE_RURAL,
       O.ID_ENTIDADE_PROPRIETARIO,
       SUBSTR(VORNA_PEC.PKG_GTA.CONCATENA_GTA_ORDEM_COMPRA_UF(O.ID_ORDEM_COMPRA_GADO), 1, 1000) GTAS,
       VORNA_PEC.PKG_ESPECIE_GADO.ESPECIE_GADO_LOTE(L.ID_LOTE_ABATE) ESPECIE,
       O.ID_ORDEM_COMPRA_GADO,
       O.ID_ORDEM_COMPRA_GADO || '-' || L.SEQUENCIA ID_LOTE_ECOTRACE,
       L.ID_LOTE_ABATE,
       L.SEQUENCIA,
       L.NUMERO_LOTE,
       PR.DESCRICAO PROPRIEDADE_RURAL,
       PR.CEP PROPRIEDADE_CEP,
       PR.ENDERECO PROPRIEDADE_ENDERECO,
       PR.NUMERO PROPRIEDADE_NUMERO,
       PR.BAIRRO PROPRIEDADE_BAIRRO,
       CI_PR.NOME PROPRIEDADE_CIDADE,
       CI_PR.UF PROPRIEDADE_ESTADO,
       PR.NIRF,
       PR.INCRA,
       PR.NUMERO_CAR,
       NVL(PR.CNPJ_PROPRIEDADE, EP.CPF_CNPJ) CNPJ_PROPRIEDADE,
       NVL(PR.INSCRICAO_PRODUTOR, EP.INSCRICAO_ESTADUAL) INSCRICAO_PRODUTOR,
       EP.NOME NOME_PRODUTOR,
       EP.CEP,
       CI_EP.NOME CIDADE,
       EP.E_MAIL,
       EP.ENDERECO,
       EP.NUMERO,
       EP.BAIRRO,
       EP.UF,
       EP.RG_INSCRICAO,
       EP.DATA_NASCIMENTO DATA_NASCIMENTO_FORNECEDOR,
       '' RG_ORGAO_EMISSOR,
       DECODE(EP.TIPO_ENTIDADE, 'F', EP.NUMERO_RG) NUMERO_RG,
       L.ID_DESTINO_ABATE,
       DP.SIGLA,
       DP.DESCRICAO DESCRICAO_DESTINO_ABATE,
       (SELECT SUM(LC.QUANTIDADE)
          FROM VORNA_PEC.LOTE_ABATE_CURRAL LC
         WHERE LC.ID_LOTE_ABATE = L.ID_LOTE_ABATE) QUANTIDADE,
       NVL((SELECT SUM(LC.QUANTIDADE)
              FROM VORNA_PEC.LOTE_ABATE_CURRAL LC
             WHERE LC.ID_LOTE_ABATE = L.ID_LOTE_ABATE),
           (SELECT SUM(IO.QUANTIDADE)
              FROM VORNA_PEC.ITEM_ORDEM_COMPRA_GADO IO
             WHERE IO.ID_ORDEM_COMPRA_GADO = O.ID_ORDEM_COMPRA_GADO)) QUANTIDADE_PREVISTA,
       TO_CHAR(L.DATA, 'YYYYMMDD') || EM.SIF NUMERO_ORDEM_PRODUCAO,
       1 + NVL((SELECT SUM(LC2.QUANTIDADE)
                  FROM VORNA_PEC.LOTE_ABATE L2
                  JOIN VORNA_PEC.ORDEM_COMPRA_GADO O2 ON O2.ID_ORDEM_COMPRA_GADO = L2.ID_ORDEM_COMPRA_GADO
                  JOIN VORNA_PEC.LOTE_ABATE_CURRAL LC2 ON LC2.ID_LOTE_ABATE = L2.ID_LOTE_ABATE
                 WHERE L2.DATA = L.DATA
                   AND O2.ID_LINHA_PRODUCAO = O.ID_LINHA_PRODUCAO
                   AND L2.SEQUENCIA < L.SEQUENCIA), 0) SEQUENCIA_INICIAL_LOTE
  FROM VORNA_PEC.LOTE_ABATE L
  JOIN VORNA_PEC.ORDEM_COMPRA_GADO O ON O.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO
  JOIN VORNA_FIS.EMPRESA EM ON EM.CODIGO_EMPRESA = O.CODIGO_EMPRESA
  LEFT JOIN VORNA_PEC.PROPRIEDADE_RURAL PR ON PR.ID_PROPRIEDADE_RURAL = O.ID_PROPRIEDADE_RURAL
  LEFT JOIN VORNA_FIN.CEP CEP_PR ON CEP_PR.CEP = PR.CEP
  LEFT JOIN VORNA_FIN.CIDADE CI_PR ON CI_PR.ID_CIDADE = CEP_PR.CODIGO_CIDADE
  LEFT JOIN VORNA_VEN.ENTIDADE EP ON EP.ID_ENTIDADE = O.ID_ENTIDADE_PROPRIETARIO
  LEFT JOIN VORNA_FIN.CIDADE CI_EP ON CI_EP.ID_CIDADE = EP.ID_CIDADE
  LEFT JOIN VORNA_PEC.DESTINO_ABATE DP
         ON DP.ID_DESTINO_ABATE = VORNA_PEC.PKG_HISTORICO_ANOMALIA_DIA.RETORNA_PROXIMA_PROCEDENCIA(0, 0, L.ID_LOTE_ABATE)
 WHERE L.DATA = :DATA_ABATE
   AND O.CODIGO_EMPRESA = :CODIGO_EMPRESA
   AND O.ID_LINHA_PRODUCAO = DECODE(:ID_LINHA_PRODUCAO, 0, O.ID_LINHA_PRODUCAO, :ID_LINHA_PRODUCAO)
 ORDER BY L.SEQUENCIA, L.NUMERO_LOTE
/

-- @name TF_AlteraEscalaAbate.Q_DetalheNF
-- @bind ID_ORDEM_COMPRA_GADO = 2
-- @rows
select N.CHAVE_ACESSO,
       N.NUMERO_NOTA_FISCAL_PRODUTOR,
       N.SERIE
  from vorna_pec.nota_fiscal_produtor N
 where N.ID_ORDEM_COMPRA_GADO = :ID_ORDEM_COMPRA_GADO
/

-- The monitoring requests of one order and property, newest first.
-- @name TF_AlteraEscalaAbate.Q_OrdemCompraMonitoramento
-- @bind ID_ORDEM_COMPRA_GADO = 3
-- @bind ID_PROPRIEDADE_RURAL = 3
SELECT M.ID_ORDEM_COMPRA_MONITORAMENTO,
       M.ID_ORDEM_COMPRA_GADO,
       M.ID_SOLICITACAO,
       M.DATA_SOLICITACAO,
       M.DATA_CONCLUSAO,
       M.SITUACAO_SOLICITACAO,
       DECODE(M.SITUACAO_SOLICITACAO, 0, 'Em Aberto', 1, 'Em Análise', 2, 'Respondida', 3, 'Dados Insuficiente')
         DESCRICAO_SOLICITACAO,
       M.ID_MONITORAMENTO,
       M.USUARIO_SOLICITACAO,
       M.SITUACAO_MONITORAMENTO,
       DECODE(M.SITUACAO_MONITORAMENTO, 0, 'Em Aberto', 1, 'Liberado', 2, 'Alerta', 3, 'Bloqueado')
         DESCRICAO_MONITORAMENTO,
       M.MENSAGEM,
       M.ID_PROPRIEDADE_RURAL,
       PR.NUMERO_CAR
  FROM VORNA_PEC.ORDEM_COMPRA_MONITORAMENTO M
  JOIN VORNA_PEC.PROPRIEDADE_RURAL PR ON PR.ID_PROPRIEDADE_RURAL = M.ID_PROPRIEDADE_RURAL
 WHERE M.ID_ORDEM_COMPRA_GADO = :ID_ORDEM_COMPRA_GADO
   AND M.ID_PROPRIEDADE_RURAL = :ID_PROPRIEDADE_RURAL
 ORDER BY M.ID_ORDEM_COMPRA_MONITORAMENTO DESC
/

-- The request is written with its property: the open request is looked up by it.
-- @name TF_AlteraEscalaAbate.Upd_OrdemCompraMonitoramento.Insert
-- @bind ID_ORDEM_COMPRA_MONITORAMENTO = 9001
-- @bind ID_ORDEM_COMPRA_GADO = 3
-- @bind ID_SOLICITACAO = 'SOL-000981'
-- @bind DATA_SOLICITACAO = NOW
-- @bind DATA_CONCLUSAO = NULL
-- @bind SITUACAO_SOLICITACAO = '0'
-- @bind ID_MONITORAMENTO = NULL
-- @bind USUARIO_SOLICITACAO = 'VORNA'
-- @bind SITUACAO_MONITORAMENTO = '0'
-- @bind MENSAGEM = 'Solicitação recebida'
-- @bind ID_PROPRIEDADE_RURAL = 3
-- @rows
INSERT INTO VORNA_PEC.ORDEM_COMPRA_MONITORAMENTO
  (ID_ORDEM_COMPRA_MONITORAMENTO, ID_ORDEM_COMPRA_GADO, ID_SOLICITACAO, DATA_SOLICITACAO, DATA_CONCLUSAO,
   SITUACAO_SOLICITACAO, ID_MONITORAMENTO, USUARIO_SOLICITACAO, SITUACAO_MONITORAMENTO, MENSAGEM,
   ID_PROPRIEDADE_RURAL)
VALUES
  (:ID_ORDEM_COMPRA_MONITORAMENTO, :ID_ORDEM_COMPRA_GADO, :ID_SOLICITACAO, :DATA_SOLICITACAO, :DATA_CONCLUSAO,
   :SITUACAO_SOLICITACAO, :ID_MONITORAMENTO, :USUARIO_SOLICITACAO, :SITUACAO_MONITORAMENTO, :MENSAGEM,
   :ID_PROPRIEDADE_RURAL)
/

-- @name TF_AlteraEscalaAbate.Upd_OrdemCompraMonitoramento.Modify
-- @bind ID_ORDEM_COMPRA_GADO = 3
-- @bind ID_SOLICITACAO = 'SOL-000981'
-- @bind DATA_SOLICITACAO = NOW
-- @bind DATA_CONCLUSAO = NOW
-- @bind SITUACAO_SOLICITACAO = '2'
-- @bind ID_MONITORAMENTO = 'TAC-55012'
-- @bind USUARIO_SOLICITACAO = 'VORNA'
-- @bind SITUACAO_MONITORAMENTO = '1'
-- @bind MENSAGEM = 'Propriedade liberada'
-- @bind OLD_ID_ORDEM_COMPRA_MONITORAMENTO = 9999
UPDATE VORNA_PEC.ORDEM_COMPRA_MONITORAMENTO
   SET ID_ORDEM_COMPRA_GADO = :ID_ORDEM_COMPRA_GADO,
       ID_SOLICITACAO = :ID_SOLICITACAO,
       DATA_SOLICITACAO = :DATA_SOLICITACAO,
       DATA_CONCLUSAO = :DATA_CONCLUSAO,
       SITUACAO_SOLICITACAO = :SITUACAO_SOLICITACAO,
       ID_MONITORAMENTO = :ID_MONITORAMENTO,
       USUARIO_SOLICITACAO = :USUARIO_SOLICITACAO,
       SITUACAO_MONITORAMENTO = :SITUACAO_MONITORAMENTO,
       MENSAGEM = :MENSAGEM
 WHERE ID_ORDEM_COMPRA_MONITORAMENTO = :OLD_ID_ORDEM_COMPRA_MONITORAMENTO
/

-- @name TF_AlteraEscalaAbate.Upd_OrdemCompraMonitoramento.Delete
-- @bind OLD_ID_ORDEM_COMPRA_MONITORAMENTO = 9999
DELETE FROM VORNA_PEC.ORDEM_COMPRA_MONITORAMENTO
 WHERE ID_ORDEM_COMPRA_MONITORAMENTO = :OLD_ID_ORDEM_COMPRA_MONITORAMENTO
/

-- The blocks below commit or change the whole day: they come last.

-- @name TF_AlteraEscalaAbate.AdiantaAbate
-- @bind ID_LOTE_ABATE = 2
-- @bind DATA = TODAY+1
-- @bind CODIGO_EMPRESA = 1
-- @bind ID_LINHA_PRODUCAO = 1
-- @waits vorna_pec.pkg_lote_abate.adianta_abate
BEGIN
VORNA_PEC.PKG_LOTE_ABATE.ADIANTA_ABATE(:ID_LOTE_ABATE, :DATA, :CODIGO_EMPRESA, :ID_LINHA_PRODUCAO);
COMMIT;
END;
/

-- @name TF_AlteraEscalaAbate.RetardaAbate
-- @bind ID_LOTE_ABATE = 2
-- @bind DATA = TODAY+1
-- @bind CODIGO_EMPRESA = 1
-- @bind ID_LINHA_PRODUCAO = 1
-- @waits vorna_pec.pkg_lote_abate.retarda_abate
BEGIN
VORNA_PEC.PKG_LOTE_ABATE.RETARDA_ABATE(:ID_LOTE_ABATE, :DATA, :CODIGO_EMPRESA, :ID_LINHA_PRODUCAO);
COMMIT;
END;
/

-- @name TF_AlteraEscalaAbate.Q_RefazerSequencia
-- @bind DATA_ABATE = TODAY+1
-- @bind CODIGO_EMPRESA = 1
-- @bind ID_LINHA_PRODUCAO = 1
begin
  vorna_pec.pkg_lote_abate.refazer_seq_numero_lote(:data_abate, :codigo_empresa, :id_linha_producao);
  commit;
end;
/

-- Closing the day. The monthly forecast is updated only where the company uses it: the
-- condition is the update's own (the blocks take no IF).
-- @name TF_AlteraEscalaAbate.FecharEscala
-- @bind CODIGO_EMPRESA = 1
-- @bind DATA_ABATE = TODAY+1
-- @bind ID_LINHA_PRODUCAO = 1
-- @bind UTILIZA_FECHAMENTO_PREVISAO = 1
 begin 
   vorna_pec.pkg_lote_abate.fechar_escala(:codigo_empresa, :data_abate, :id_linha_producao); 
   UPDATE VORNA_FIN.PREVISAO_ESCALA_EMPRESA PE
      SET PE.SITUACAO = VORNA_PEC.PKG_ESCALA_ORDEM_COMPRA.SITUACAO_PREVISAO_EMPRESA(0 ,:DATA_ABATE , :CODIGO_EMPRESA)
    WHERE :UTILIZA_FECHAMENTO_PREVISAO = 1
      AND PE.CODIGO_EMPRESA_FILIAL = :CODIGO_EMPRESA
      AND PE.DATA = :DATA_ABATE
      AND PE.ID_PREVISAO_ESCALA_ABATE IN (SELECT PA.ID_PREVISAO_ESCALA_ABATE
                                            FROM VORNA_FIN.PREVISAO_ESCALA_ABATE PA
                                            JOIN VORNA_FIS.FILIAL F ON F.CODIGO_EMPRESA = PA.CODIGO_EMPRESA
                                           WHERE PA.PERIODO = TRUNC(:DATA_ABATE, 'MM')
                                             AND F.CODIGO_EMPRESA_FILIAL = :CODIGO_EMPRESA);
 end; 
/

-- @name TF_AlteraEscalaAbate.DesfazFechamentoEscala
-- @bind CODIGO_EMPRESA = 1
-- @bind DATA_ABATE = TODAY+1
-- @bind ID_LINHA_PRODUCAO = 1
 begin 
 vorna_pec.pkg_lote_abate.desfaz_fechamento_escala(:codigo_empresa, :data_abate, :id_linha_producao); 
 end; 
/

-- @name TF_AlteraEscalaAbate.ExportarEscala
-- @bind DATA_ABATE = TODAY+1
-- @bind CODIGO_EMPRESA = 1
BEGIN 
  INAC.Exporta_Escala_Abate(:Data_Abate, :Codigo_Empresa); 
 END; 
/


-- ===================================================================================
-- Slaughter lot detail: the lot's order, its pens, number, date and destination.
-- ===================================================================================

-- The order's pens that no lot holds yet.
-- @name TF_AlteraEscalaAbateDetalhe.Q_CurralDisponivel
-- @bind ID_ORDEM_COMPRA_GADO = 2
-- @bind CODIGO_EMPRESA = 1
SELECT /*PRG#3282*/ O.ID_ORDEM_COMPRA_GADO,
       L.NUMERO_CURRAL "Número Curral",
       L.QUANTIDADE "Quantidade",
       L.OBSERVACAO "Observação",
       L.ID_LOTE_ABATE,
       L.ID_LOTE_ABATE_CURRAL,
       L.ID_ITEM_RECEBIMENTO_GADO,
       ER.NOME "Pecuarista Recebimento",
       EO.NOME "Pecuarista Ordem Compra",
       E.DESCRICAO "Espécie",
       R.ID_ENTIDADE_PROPRIETARIO,
       O.DATA_ABATE,
       L.SITUACAO,
       L.RASTREADO,
       DECODE(L.RASTREADO, 0, 'Não', 'Sim') CURRAL_RASTREADO,
       R.ID_RECEBIMENTO_GADO,
       R.ID_PROPRIEDADE_RURAL,
       R.ID_ENTIDADE_PROPRIETARIO PECUARISTA_RECEBIMENTO,
       PR.INSCRICAO_PRODUTOR || ' (' || PR.DESCRICAO || ')' PROPRIEDADE_RURAL,
       R.DATA_FECHAMENTO
  FROM VORNA_PEC.LOTE_ABATE_CURRAL L
  JOIN VORNA_PEC.ITEM_RECEBIMENTO_GADO I ON I.ID_ITEM_RECEBIMENTO_GADO = L.ID_ITEM_RECEBIMENTO_GADO
  JOIN VORNA_PEC.RECEBIMENTO_GADO R ON R.ID_RECEBIMENTO_GADO = I.ID_RECEBIMENTO_GADO
  JOIN VORNA_PEC.ORDEM_COMPRA_GADO O ON O.ID_ORDEM_COMPRA_GADO = R.ID_ORDEM_COMPRA_GADO
  JOIN VORNA_PEC.ESPECIE_GADO E ON E.ID_ESPECIE_GADO = I.ID_ESPECIE_GADO
  JOIN VORNA_VEN.ENTIDADE EO ON EO.ID_ENTIDADE = O.ID_ENTIDADE_PROPRIETARIO
  JOIN VORNA_VEN.ENTIDADE ER ON ER.ID_ENTIDADE = R.ID_ENTIDADE_PROPRIETARIO
  JOIN VORNA_PEC.PROPRIEDADE_RURAL PR ON PR.ID_PROPRIEDADE_RURAL = R.ID_PROPRIEDADE_RURAL
 WHERE L.ID_LOTE_ABATE IS NULL
   AND O.ID_ORDEM_COMPRA_GADO = :ID_ORDEM_COMPRA_GADO
   AND O.CODIGO_EMPRESA = :CODIGO_EMPRESA
/

-- @name TF_AlteraEscalaAbateDetalhe.Q_CurralAlocado
-- @bind LOTE_ABATE = 2
-- @rows
SELECT /*PRG#3282*/ L.NUMERO_CURRAL "Número Curral",
       L.QUANTIDADE "Quantidade",
       L.OBSERVACAO "Observação",
       L.ID_LOTE_ABATE,
       L.ID_LOTE_ABATE_CURRAL,
       L.ID_ITEM_RECEBIMENTO_GADO,
       ER.NOME "Pecuarista Recebimento",
       EO.NOME "Pecuarista OC",
       E.DESCRICAO "Espécie",
       R.ID_ENTIDADE_PROPRIETARIO,
       L.SITUACAO,
       L.RASTREADO,
       DECODE(L.RASTREADO, 0, 'Não', 'Sim') CURRAL_RASTREADO,
       R.ID_RECEBIMENTO_GADO,
       R.ID_PROPRIEDADE_RURAL,
       R.ID_ENTIDADE_PROPRIETARIO PECUARISTA_RECEBIMENTO,
       PR.INSCRICAO_PRODUTOR || ' (' || PR.DESCRICAO || ')' PROPRIEDADE_RURAL
  FROM VORNA_PEC.LOTE_ABATE_CURRAL L
  JOIN VORNA_PEC.ITEM_RECEBIMENTO_GADO I ON I.ID_ITEM_RECEBIMENTO_GADO = L.ID_ITEM_RECEBIMENTO_GADO
  JOIN VORNA_PEC.RECEBIMENTO_GADO R ON R.ID_RECEBIMENTO_GADO = I.ID_RECEBIMENTO_GADO
  JOIN VORNA_PEC.ORDEM_COMPRA_GADO O ON O.ID_ORDEM_COMPRA_GADO = R.ID_ORDEM_COMPRA_GADO
  JOIN VORNA_PEC.ESPECIE_GADO E ON E.ID_ESPECIE_GADO = I.ID_ESPECIE_GADO
  JOIN VORNA_VEN.ENTIDADE EO ON EO.ID_ENTIDADE = O.ID_ENTIDADE_PROPRIETARIO
  JOIN VORNA_VEN.ENTIDADE ER ON ER.ID_ENTIDADE = R.ID_ENTIDADE_PROPRIETARIO
  JOIN VORNA_PEC.PROPRIEDADE_RURAL PR ON PR.ID_PROPRIEDADE_RURAL = R.ID_PROPRIEDADE_RURAL
 WHERE L.ID_LOTE_ABATE = :LOTE_ABATE
/

-- @name TF_AlteraEscalaAbateDetalhe.Q_Total
-- @bind LOTE_ABATE = 2
-- @rows
SELECT /*PRG#3282*/ NVL(SUM(DECODE(E.SEXO, 'M', L.QUANTIDADE, 0)), 0) TOTAL_BOI,
       NVL(SUM(DECODE(E.SEXO, 'F', L.QUANTIDADE, 0)), 0) TOTAL_VACA,
       NVL(SUM(L.QUANTIDADE), 0) TOTAL_GERAL
  FROM VORNA_PEC.LOTE_ABATE_CURRAL L
  JOIN VORNA_PEC.ITEM_RECEBIMENTO_GADO I ON I.ID_ITEM_RECEBIMENTO_GADO = L.ID_ITEM_RECEBIMENTO_GADO
  JOIN VORNA_PEC.ESPECIE_GADO E ON E.ID_ESPECIE_GADO = I.ID_ESPECIE_GADO
 WHERE L.ID_LOTE_ABATE = :LOTE_ABATE
/

-- A closed settlement of the order that no lot settlement takes.
-- @name TF_AlteraEscalaAbateDetalhe.Q_Consulta_Acerto
-- @bind ID_ORDEM_COMPRA_GADO = 7
SELECT /*PRG#3282*/ A.ID_ACERTO
  FROM VORNA_PEC.ACERTO A
 WHERE A.ID_ORDEM_COMPRA_GADO = :ID_ORDEM_COMPRA_GADO
   AND A.ENCERRADO = 1
   AND A.CANCELADO = 0
   AND NOT EXISTS (SELECT 1
                     FROM VORNA_PEC.ACERTO_LOTE AL
                    WHERE AL.ID_ACERTO = A.ID_ACERTO)
/

-- @name TF_AlteraEscalaAbateDetalhe.Q_NumeroLote
-- @bind ID_ORDEM_COMPRA = 3
-- @bind PECUARISTA = 3
-- @bind ID_PROPRIEDADE_RURAL = 3
-- @bind SITUACAO_LOTE = 'C'
-- @bind NUMERO_LOTE = NULL
-- @bind RASTREADO = 1
-- @bind ID_LOTE_ABATE = 9001
-- @bind DATA_ABATE = TODAY+1
-- @waits vorna_pec.pkg_lote_abate.numero_lote/8
-- @rows
SELECT /*PRG#3282*/ vorna_pec.pkg_lote_abate.numero_lote(:id_ordem_compra, :pecuarista, :id_propriedade_rural, :situacao_lote, :numero_lote, :rastreado, :id_lote_abate, :data_abate) numero_lote FROM dual
/

-- @name TF_AlteraEscalaAbateDetalhe.Q_CarcacaLote
-- @bind ID_LOTE_ABATE = 1
 select /*PRG#3282*/ 1 from vorna_pec.carcaca_pesagem 
  where id_lote_abate = :id_lote_abate 
/

-- The orders of the company and line that still have a pen without a lot; company and
-- line are written into the statement as numbers.
-- @name TF_AlteraEscalaAbateDetalhe.PesquisaOrdemCompra
SELECT /*PRG#3282*/ C.ID_ORDEM_COMPRA_GADO "Número Ordem Compra",
       TO_CHAR(E.CODIGO_ENTIDADE, '00000000') || ' - ' || E.NOME "Pecuarista",
       C.SITUACAO "Situação"
  FROM VORNA_PEC.ORDEM_COMPRA_GADO C
  LEFT JOIN VORNA_VEN.ENTIDADE E ON E.ID_ENTIDADE = C.ID_ENTIDADE_PROPRIETARIO
 WHERE C.CODIGO_EMPRESA = 1
   AND C.ID_LINHA_PRODUCAO = 1
   AND EXISTS (SELECT 1
                 FROM VORNA_PEC.LOTE_ABATE_CURRAL LC
                 JOIN VORNA_PEC.ITEM_RECEBIMENTO_GADO I ON I.ID_ITEM_RECEBIMENTO_GADO = LC.ID_ITEM_RECEBIMENTO_GADO
                 JOIN VORNA_PEC.RECEBIMENTO_GADO R ON R.ID_RECEBIMENTO_GADO = I.ID_RECEBIMENTO_GADO
                WHERE R.ID_ORDEM_COMPRA_GADO = C.ID_ORDEM_COMPRA_GADO
                  AND LC.ID_LOTE_ABATE IS NULL)
 ORDER BY C.ID_ORDEM_COMPRA_GADO DESC
/

-- @name TF_AlteraEscalaAbateDetalhe.Q_DestinoOrdemCompra
-- @bind ID_ORDEM_COMPRA_GADO = 3
-- @rows
SELECT /*PRG#3282*/ D.SIGLA, D.DESCRICAO, O.ID_DESTINO_ABATE, O.RASTREADO
  FROM VORNA_PEC.ORDEM_COMPRA_GADO O, VORNA_PEC.DESTINO_ABATE D
 WHERE D.ID_DESTINO_ABATE = O.ID_DESTINO_ABATE
   AND O.ID_ORDEM_COMPRA_GADO = :ID_ORDEM_COMPRA_GADO
/

-- @name TF_AlteraEscalaAbateDetalhe.Atualiza_LoteAbateCurral
-- @bind LOTE_ABATE = 2
-- @bind LOTE_ABATE_CURRAL = 4
-- @rows
update /*PRG#3282*/ vorna_pec.lote_abate_curral
   set id_lote_abate = :lote_abate 
 where id_lote_abate_curral = :lote_abate_curral
/

-- @name TF_AlteraEscalaAbateDetalhe.LiberaCurral
-- @bind LOTE_ABATE_CURRAL = 4
-- @rows
update /*PRG#3282*/ vorna_pec.lote_abate_curral
   set id_lote_abate = null 
 where id_lote_abate_curral = :lote_abate_curral
/

-- @name TF_AlteraEscalaAbateDetalhe.PesquisaProcedencia
-- @rows
SELECT /*PRG#3282*/ D.SIGLA "Sigla",
       D.DESCRICAO "Descrição"
  FROM VORNA_PEC.DESTINO_ABATE D
 WHERE TIPO_DESTINO = 'P'
   AND NVL(D.ATIVO,1) = 1
/

-- @name TF_AlteraEscalaAbateDetalhe.DBEdit2Exit
-- @bind SIGLA = 'UE'
-- @rows
SELECT /*PRG#3282*/ SIGLA, DESCRICAO,ID_DESTINO_ABATE from VORNA_PEC.DESTINO_ABATE
where sigla = :sigla  
 and  TIPO_DESTINO = 'P'
 AND NVL(ATIVO,1) = 1  
/

-- @name TF_AlteraEscalaAbateDetalhe.ObservacoesCurrais
-- @bind ID_ORDEM_COMPRA_GADO = 2
-- @rows
 SELECT DISTINCT l.observacao 
   FROM vorna_pec.lote_abate_curral l
   JOIN vorna_pec.item_recebimento_gado i ON i.id_item_recebimento_gado = l.id_item_recebimento_gado
   JOIN vorna_pec.recebimento_gado r ON r.id_recebimento_gado = i.id_recebimento_gado
  WHERE r.id_ordem_compra_gado = :id_ordem_compra_gado
/

-- @name TF_AlteraEscalaAbateDetalhe.LoteLiberadoFaturamento
-- @bind ID_LOTE_ABATE = 1
-- @rows
 SELECT COUNT(*) Liberado 
   FROM VORNA_PEC.LOTE_ABATE L
  WHERE L.ID_LOTE_ABATE = :ID_LOTE_ABATE
    AND L.DATA_LIBERACAO_FAT IS NOT NULL 
    AND EXISTS (SELECT 1
                  FROM VORNA_PEC.LOTE_ABATE_PRECO P
                 WHERE P.ID_LOTE_ABATE = L.ID_LOTE_ABATE)
/

-- The lot's prices, recomputed and committed after a pen joins or leaves it.
-- @name TF_AlteraEscalaAbateDetalhe.AtualizaLoteAbatePreco
-- @bind P_ID_LOTE_ABATE = 2
-- @bind PESO_MORTO = 0
-- @bind ID_LINHA_PRODUCAO = 1
-- @waits vorna_pec.pkg_lote_abate_curral.atualiza_lote_abate_preco
 BEGIN 
   vorna_pec.pkg_lote_abate_curral.atualiza_lote_abate_preco(:p_id_lote_abate,:peso_morto, :id_linha_producao); 
   COMMIT; 
 end;      
/


-- ===================================================================================
-- Schedule reports (printed from the schedule-report dialog): forecasts per order or lot,
-- receipt schedules per lot, the notices to the meat inspection service. Every data set
-- takes the date, the company and the line (0: all lines).
-- ===================================================================================

-- Forecast per purchase order (layouts A, B, F): ordered head and price per arroba per
-- category. A lot with pens but no species is left out.
-- @name TF_SelTipoEscalaAbate.Q_EscalaAbate_Prev
-- @bind DATA_ABATE = TODAY+1
-- @bind CODIGO_EMPRESA = 1
-- @bind ID_LINHA_PRODUCAO = 0
-- @waits vorna_pec.pkg_lote_abate.lotes/1
-- @waits vorna_pec.pkg_lote_abate.concatena_lotes/1
-- @waits vorna_pec.pkg_lote_abate.currais_ordem_compra/1
-- @waits vorna_pec.pkg_especie_gado.especie_gado/3
SELECT T.*,
       SUM(T.QUANTIDADE_TOURO) OVER () TOTAL_TOURO,
       SUM(T.QUANTIDADE_OVINO) OVER () TOTAL_OVINO,
       SUM(T.QUANTIDADE_BOI) OVER () TOTAL_BOI,
       SUM(T.QUANTIDADE_VACA) OVER () TOTAL_VACA,
       SUM(T.QUANTIDADE_PREVISTA) OVER () TOTAL_PREVISTA
  FROM (SELECT O.ID_ORDEM_COMPRA_GADO,
               SUBSTR(VORNA_PEC.PKG_LOTE_ABATE.LOTES(O.ID_ORDEM_COMPRA_GADO), 1, 40) SEQUENCIA,
               VORNA_PEC.PKG_LOTE_ABATE.CONCATENA_LOTES(O.ID_ORDEM_COMPRA_GADO) NUMERO_LOTE,
               EP.NOME PECUARISTA,
               VORNA_PEC.PKG_LOTE_ABATE.CURRAIS_ORDEM_COMPRA(O.ID_ORDEM_COMPRA_GADO) CURRAIS,
               NVL(IT.QUANTIDADE_PREVISTA, 0) QUANTIDADE_PREVISTA,
               NVL(IT.QUANTIDADE_TOURO, 0) QUANTIDADE_TOURO,
               NVL(IT.VALOR_ARROBA_TOURO, 0) VALOR_ARROBA_TOURO,
               NVL(IT.QUANTIDADE_OVINO, 0) QUANTIDADE_OVINO,
               NVL(IT.VALOR_ARROBA_OVINO, 0) VALOR_ARROBA_OVINO,
               NVL(IT.QUANTIDADE_BOI, 0) QUANTIDADE_BOI,
               NVL(IT.VALOR_ARROBA_BOI, 0) VALOR_ARROBA_BOI,
               NVL(IT.QUANTIDADE_VACA, 0) QUANTIDADE_VACA,
               NVL(IT.VALOR_ARROBA_VACA, 0) VALOR_ARROBA_VACA,
               SUBSTR(O.OBSERVACAO_RECEBIMENTO, 1, 250) OBSERVACAO_RECEBIMENTO,
               LT.OBSERVACOES,
               D.SIGLA PROCEDENCIA,
               PR.DESCRICAO PROPRIEDADE_RURAL,
               LT.RASTREADO,
               DECODE(LT.RASTREADO, 1, 'Sim', 'Não') LOTE_RASTREADO,
               LT.MENOR_SEQUENCIA,
               :DATA_ABATE P_DATA_ABATE
          FROM VORNA_PEC.ORDEM_COMPRA_GADO O
          JOIN (SELECT LS.ID_ORDEM_COMPRA_GADO,
                       MIN(LS.SEQUENCIA) MENOR_SEQUENCIA,
                       MAX(LS.RASTREADO) RASTREADO,
                       MAX(LS.ID_DESTINO_ABATE) ID_DESTINO_ABATE,
                       MAX(LS.OBSERVACOES) OBSERVACOES
                  FROM (SELECT L.ID_ORDEM_COMPRA_GADO,
                               L.SEQUENCIA,
                               L.RASTREADO,
                               L.ID_DESTINO_ABATE,
                               L.OBSERVACOES,
                               CASE WHEN EXISTS (SELECT 1
                                                   FROM VORNA_PEC.LOTE_ABATE_CURRAL LC
                                                  WHERE LC.ID_LOTE_ABATE = L.ID_LOTE_ABATE)
                                     AND VORNA_PEC.PKG_ESPECIE_GADO.ESPECIE_GADO(L.ID_ORDEM_COMPRA_GADO, NULL,
                                                                                 L.ID_LOTE_ABATE) IS NULL
                                    THEN 2 ELSE 1 END SITUACAO_REGISTRO
                          FROM VORNA_PEC.LOTE_ABATE L
                         WHERE L.DATA = :DATA_ABATE
                           AND L.SITUACAO_LOTE = 'C') LS
                 WHERE LS.SITUACAO_REGISTRO = 1
                 GROUP BY LS.ID_ORDEM_COMPRA_GADO) LT ON LT.ID_ORDEM_COMPRA_GADO = O.ID_ORDEM_COMPRA_GADO
          LEFT JOIN (SELECT IO.ID_ORDEM_COMPRA_GADO,
                            SUM(IO.QUANTIDADE) QUANTIDADE_PREVISTA,
                            SUM(CASE WHEN E.SEXO = 'M' AND E.DESCRICAO = 'TOURO' THEN IO.QUANTIDADE ELSE 0 END)
                              QUANTIDADE_TOURO,
                            SUM(CASE WHEN E.SEXO = 'M' AND E.DESCRICAO = 'TOURO' THEN IO.VALOR_ARROBA ELSE 0 END)
                              VALOR_ARROBA_TOURO,
                            SUM(CASE WHEN E.DESCRICAO = 'OVINOS' THEN IO.QUANTIDADE ELSE 0 END) QUANTIDADE_OVINO,
                            SUM(CASE WHEN E.DESCRICAO = 'OVINOS' THEN IO.VALOR_ARROBA ELSE 0 END) VALOR_ARROBA_OVINO,
                            SUM(CASE WHEN E.SEXO = 'M' AND E.DESCRICAO NOT IN ('TOURO', 'OVINOS')
                                     THEN IO.QUANTIDADE ELSE 0 END) QUANTIDADE_BOI,
                            SUM(CASE WHEN E.SEXO = 'M' AND E.DESCRICAO NOT IN ('TOURO', 'OVINOS')
                                     THEN IO.VALOR_ARROBA ELSE 0 END) VALOR_ARROBA_BOI,
                            SUM(CASE WHEN E.SEXO = 'F' THEN IO.QUANTIDADE ELSE 0 END) QUANTIDADE_VACA,
                            SUM(CASE WHEN E.SEXO = 'F' THEN IO.VALOR_ARROBA ELSE 0 END) VALOR_ARROBA_VACA
                       FROM VORNA_PEC.ITEM_ORDEM_COMPRA_GADO IO
                       JOIN VORNA_PEC.ESPECIE_GADO E ON E.ID_ESPECIE_GADO = IO.ID_ESPECIE_GADO
                      WHERE IO.ID_ORDEM_COMPRA_GADO IN (SELECT L.ID_ORDEM_COMPRA_GADO
                                                          FROM VORNA_PEC.LOTE_ABATE L
                                                         WHERE L.DATA = :DATA_ABATE)
                      GROUP BY IO.ID_ORDEM_COMPRA_GADO) IT ON IT.ID_ORDEM_COMPRA_GADO = O.ID_ORDEM_COMPRA_GADO
          LEFT JOIN VORNA_VEN.ENTIDADE EP ON EP.ID_ENTIDADE = O.ID_ENTIDADE_PROPRIETARIO
          LEFT JOIN VORNA_PEC.PROPRIEDADE_RURAL PR ON PR.ID_PROPRIEDADE_RURAL = O.ID_PROPRIEDADE_RURAL
          LEFT JOIN VORNA_PEC.DESTINO_ABATE D ON D.ID_DESTINO_ABATE = LT.ID_DESTINO_ABATE
         WHERE O.CODIGO_EMPRESA = :CODIGO_EMPRESA
           AND O.ID_LINHA_PRODUCAO = DECODE(:ID_LINHA_PRODUCAO, 0, O.ID_LINHA_PRODUCAO, :ID_LINHA_PRODUCAO)) T
 ORDER BY T.MENOR_SEQUENCIA
/

-- Forecast per lot in two categories, males and females (layouts C, E).
-- @name TF_SelTipoEscalaAbate.Q_EscalaAbate_PrevC
-- @bind DATA_ABATE = TODAY+1
-- @bind CODIGO_EMPRESA = 1
-- @bind ID_LINHA_PRODUCAO = 1
-- @waits vorna_pec.pkg_lote_abate.currais/1
-- @waits vorna_pec.pkg_especie_gado.especie_gado/3
SELECT T.*,
       SUM(T.QUANTIDADE_MACHO) OVER () TOTAL_MACHO,
       SUM(T.QUANTIDADE_FEMEA) OVER () TOTAL_FEMEA,
       SUM(T.VALOR_ARROBA_MACHO) OVER () TOTAL_VALOR_ARROBA_MACHO,
       SUM(T.VALOR_ARROBA_FEMEA) OVER () TOTAL_VALOR_ARROBA_FEMEA
  FROM (SELECT L.ID_LOTE_ABATE,
               L.SEQUENCIA,
               L.NUMERO_LOTE,
               L.ID_ORDEM_COMPRA_GADO,
               L.OBSERVACOES,
               EP.NOME PECUARISTA,
               SUBSTR(VORNA_PEC.PKG_LOTE_ABATE.CURRAIS(L.ID_LOTE_ABATE), 1, 40) CURRAIS,
               D.SIGLA PROCEDENCIA,
               PR.DESCRICAO PROPRIEDADE_RURAL,
               (SELECT NVL(SUM(IO.QUANTIDADE), 0)
                  FROM VORNA_PEC.ITEM_ORDEM_COMPRA_GADO IO
                  JOIN VORNA_PEC.ESPECIE_GADO E ON E.ID_ESPECIE_GADO = IO.ID_ESPECIE_GADO
                 WHERE IO.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO
                   AND E.SEXO = 'M') QUANTIDADE_MACHO,
               (SELECT NVL(SUM(IO.VALOR_ARROBA), 0)
                  FROM VORNA_PEC.ITEM_ORDEM_COMPRA_GADO IO
                  JOIN VORNA_PEC.ESPECIE_GADO E ON E.ID_ESPECIE_GADO = IO.ID_ESPECIE_GADO
                 WHERE IO.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO
                   AND E.SEXO = 'M') VALOR_ARROBA_MACHO,
               (SELECT NVL(SUM(IO.QUANTIDADE), 0)
                  FROM VORNA_PEC.ITEM_ORDEM_COMPRA_GADO IO
                  JOIN VORNA_PEC.ESPECIE_GADO E ON E.ID_ESPECIE_GADO = IO.ID_ESPECIE_GADO
                 WHERE IO.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO
                   AND E.SEXO = 'F') QUANTIDADE_FEMEA,
               (SELECT NVL(SUM(IO.VALOR_ARROBA), 0)
                  FROM VORNA_PEC.ITEM_ORDEM_COMPRA_GADO IO
                  JOIN VORNA_PEC.ESPECIE_GADO E ON E.ID_ESPECIE_GADO = IO.ID_ESPECIE_GADO
                 WHERE IO.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO
                   AND E.SEXO = 'F') VALOR_ARROBA_FEMEA
          FROM VORNA_PEC.LOTE_ABATE L
          JOIN VORNA_PEC.ORDEM_COMPRA_GADO O ON O.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO
          LEFT JOIN VORNA_VEN.ENTIDADE EP ON EP.ID_ENTIDADE = O.ID_ENTIDADE_PROPRIETARIO
          LEFT JOIN VORNA_PEC.PROPRIEDADE_RURAL PR ON PR.ID_PROPRIEDADE_RURAL = O.ID_PROPRIEDADE_RURAL
          LEFT JOIN VORNA_PEC.DESTINO_ABATE D ON D.ID_DESTINO_ABATE = L.ID_DESTINO_ABATE
         WHERE L.DATA = :DATA_ABATE
           AND L.SITUACAO_LOTE = 'C'
           AND O.CODIGO_EMPRESA = :CODIGO_EMPRESA
           AND O.ID_LINHA_PRODUCAO = DECODE(:ID_LINHA_PRODUCAO, 0, O.ID_LINHA_PRODUCAO, :ID_LINHA_PRODUCAO)
           AND NOT (EXISTS (SELECT 1
                              FROM VORNA_PEC.LOTE_ABATE_CURRAL LC
                             WHERE LC.ID_LOTE_ABATE = L.ID_LOTE_ABATE)
                    AND VORNA_PEC.PKG_ESPECIE_GADO.ESPECIE_GADO(L.ID_ORDEM_COMPRA_GADO, NULL, L.ID_LOTE_ABATE) IS NULL)) T
 ORDER BY T.SEQUENCIA
/

-- Forecast per lot with buffaloes in place of sheep (layout D).
-- @name TF_SelTipoEscalaAbate.Q_EscalaAbate_Prev_D
-- @bind DATA_ABATE = TODAY+1
-- @bind CODIGO_EMPRESA = 2
-- @bind ID_LINHA_PRODUCAO = 0
-- @waits vorna_pec.pkg_lote_abate.currais/1
-- @waits vorna_pec.pkg_especie_gado.especie_gado/3
SELECT T.*,
       SUM(T.QUANTIDADE_TOURO) OVER () TOTAL_TOURO,
       SUM(T.QUANTIDADE_BUBALINO) OVER () TOTAL_BUBALINO,
       SUM(T.QUANTIDADE_BOI) OVER () TOTAL_BOI,
       SUM(T.QUANTIDADE_VACA) OVER () TOTAL_VACA
  FROM (SELECT L.ID_LOTE_ABATE,
               L.SEQUENCIA,
               L.NUMERO_LOTE,
               L.ID_ORDEM_COMPRA_GADO,
               L.OBSERVACOES,
               EP.NOME PECUARISTA,
               SUBSTR(VORNA_PEC.PKG_LOTE_ABATE.CURRAIS(L.ID_LOTE_ABATE), 1, 40) CURRAIS,
               SUBSTR(O.OBSERVACAO_RECEBIMENTO, 1, 250) OBSERVACAO_RECEBIMENTO,
               D.SIGLA PROCEDENCIA,
               PR.DESCRICAO PROPRIEDADE_RURAL,
               NVL(IT.QUANTIDADE_PREVISTA, 0) QUANTIDADE_PREVISTA,
               NVL(IT.QUANTIDADE_TOURO, 0) QUANTIDADE_TOURO,
               NVL(IT.VALOR_ARROBA_TOURO, 0) VALOR_ARROBA_TOURO,
               NVL(IT.QUANTIDADE_BUBALINO, 0) QUANTIDADE_BUBALINO,
               NVL(IT.VALOR_ARROBA_BUBALINO, 0) VALOR_ARROBA_BUBALINO,
               NVL(IT.QUANTIDADE_BOI, 0) QUANTIDADE_BOI,
               NVL(IT.VALOR_ARROBA_BOI, 0) VALOR_ARROBA_BOI,
               NVL(IT.QUANTIDADE_VACA, 0) QUANTIDADE_VACA,
               NVL(IT.VALOR_ARROBA_VACA, 0) VALOR_ARROBA_VACA
          FROM VORNA_PEC.LOTE_ABATE L
          JOIN VORNA_PEC.ORDEM_COMPRA_GADO O ON O.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO
          LEFT JOIN (SELECT IO.ID_ORDEM_COMPRA_GADO,
                            SUM(IO.QUANTIDADE) QUANTIDADE_PREVISTA,
                            SUM(CASE WHEN E.SEXO = 'M' AND E.DESCRICAO = 'TOURO' THEN IO.QUANTIDADE ELSE 0 END)
                              QUANTIDADE_TOURO,
                            SUM(CASE WHEN E.SEXO = 'M' AND E.DESCRICAO = 'TOURO' THEN IO.VALOR_ARROBA ELSE 0 END)
                              VALOR_ARROBA_TOURO,
                            SUM(CASE WHEN INSTR(E.DESCRICAO, 'BUFAL') > 0 THEN IO.QUANTIDADE ELSE 0 END)
                              QUANTIDADE_BUBALINO,
                            SUM(CASE WHEN INSTR(E.DESCRICAO, 'BUFAL') > 0 THEN IO.VALOR_ARROBA ELSE 0 END)
                              VALOR_ARROBA_BUBALINO,
                            SUM(CASE WHEN E.SEXO = 'M' AND E.DESCRICAO <> 'TOURO' AND INSTR(E.DESCRICAO, 'BUFAL') = 0
                                     THEN IO.QUANTIDADE ELSE 0 END) QUANTIDADE_BOI,
                            SUM(CASE WHEN E.SEXO = 'M' AND E.DESCRICAO <> 'TOURO' AND INSTR(E.DESCRICAO, 'BUFAL') = 0
                                     THEN IO.VALOR_ARROBA ELSE 0 END) VALOR_ARROBA_BOI,
                            SUM(CASE WHEN E.SEXO = 'F' AND INSTR(E.DESCRICAO, 'BUFAL') = 0
                                     THEN IO.QUANTIDADE ELSE 0 END) QUANTIDADE_VACA,
                            SUM(CASE WHEN E.SEXO = 'F' AND INSTR(E.DESCRICAO, 'BUFAL') = 0
                                     THEN IO.VALOR_ARROBA ELSE 0 END) VALOR_ARROBA_VACA
                       FROM VORNA_PEC.ITEM_ORDEM_COMPRA_GADO IO
                       JOIN VORNA_PEC.ESPECIE_GADO E ON E.ID_ESPECIE_GADO = IO.ID_ESPECIE_GADO
                      WHERE IO.ID_ORDEM_COMPRA_GADO IN (SELECT L2.ID_ORDEM_COMPRA_GADO
                                                          FROM VORNA_PEC.LOTE_ABATE L2
                                                         WHERE L2.DATA = :DATA_ABATE)
                      GROUP BY IO.ID_ORDEM_COMPRA_GADO) IT ON IT.ID_ORDEM_COMPRA_GADO = O.ID_ORDEM_COMPRA_GADO
          LEFT JOIN VORNA_VEN.ENTIDADE EP ON EP.ID_ENTIDADE = O.ID_ENTIDADE_PROPRIETARIO
          LEFT JOIN VORNA_PEC.PROPRIEDADE_RURAL PR ON PR.ID_PROPRIEDADE_RURAL = O.ID_PROPRIEDADE_RURAL
          LEFT JOIN VORNA_PEC.DESTINO_ABATE D ON D.ID_DESTINO_ABATE = L.ID_DESTINO_ABATE
         WHERE L.DATA = :DATA_ABATE
           AND L.SITUACAO_LOTE = 'C'
           AND O.CODIGO_EMPRESA = :CODIGO_EMPRESA
           AND O.ID_LINHA_PRODUCAO = DECODE(:ID_LINHA_PRODUCAO, 0, O.ID_LINHA_PRODUCAO, :ID_LINHA_PRODUCAO)
           AND NOT (EXISTS (SELECT 1
                              FROM VORNA_PEC.LOTE_ABATE_CURRAL LC
                             WHERE LC.ID_LOTE_ABATE = L.ID_LOTE_ABATE)
                    AND VORNA_PEC.PKG_ESPECIE_GADO.ESPECIE_GADO(L.ID_ORDEM_COMPRA_GADO, NULL, L.ID_LOTE_ABATE) IS NULL)) T
 ORDER BY T.SEQUENCIA
/

-- Receipt schedule per lot (layout A): allocated, expected and slaughtered head, head per
-- category from the pens (bulls are "TOURO" in Brazil, "TOROS" elsewhere). Only whole lots
-- when the company asks for it; once the day is closed, only lots with head.
-- @name TF_SelTipoEscalaAbate.Q_EscalaAbate_Rec
-- @bind DATA_ABATE = TODAY+1
-- @bind CODIGO_EMPRESA = 1
-- @bind ID_LINHA_PRODUCAO = 0
-- @waits vorna_pec.pkg_lote_abate.currais/1
-- @waits vorna_pec.pkg_lote_abate.nome_pecuarista_lote/1
-- @waits vorna_pec.pkg_especie_gado.especie_gado/3
-- @rows
SELECT T.*,
       SUM(T.QUANTIDADE_TOURO) OVER () + SUM(T.QUANTIDADE_VACA) OVER () + SUM(T.QUANTIDADE_BOI) OVER ()
         + SUM(T.QUANTIDADE_VITELO) OVER () QUANTIDADE_TOTAL,
       SUM(T.QUANTIDADE_TOURO) OVER () QUANTIDADE_TOURO_TOTAL,
       SUM(T.QUANTIDADE_OVINOS) OVER () QUANTIDADE_OVINOS_TOTAL,
       SUM(T.QUANTIDADE_BOI) OVER () QUANTIDADE_BOI_TOTAL,
       SUM(T.QUANTIDADE_VITELO) OVER () QUANTIDADE_VITELO_TOTAL,
       SUM(T.QUANTIDADE_VACA) OVER () QUANTIDADE_VACA_TOTAL,
       SUM(T.QUANTIDADE_PREVISTA) OVER () QUANTIDADE_PREVISTA_TOTAL,
       SUM(T.QUANTIDADE_ABATIDA) OVER () QUANTIDADE_ABATIDA_TOTAL
  FROM (SELECT L.ID_LOTE_ABATE,
               L.SEQUENCIA,
               L.NUMERO_LOTE,
               L.ID_ORDEM_COMPRA_GADO,
               L.OBSERVACOES,
               SUBSTR(VORNA_PEC.PKG_LOTE_ABATE.CURRAIS(L.ID_LOTE_ABATE), 1, 40) CURRAIS,
               D.SIGLA PROCEDENCIA,
               NVL(SUBSTR(VORNA_PEC.PKG_LOTE_ABATE.NOME_PECUARISTA_LOTE(L.ID_LOTE_ABATE), 1, 200), EP.NOME) PECUARISTA,
               SUBSTR(VORNA_PEC.PKG_ESPECIE_GADO.ESPECIE_GADO(L.ID_ORDEM_COMPRA_GADO, NULL, L.ID_LOTE_ABATE), 1, 200)
                 ESPECIE,
               NVL(PEN.QUANTIDADE, 0) QUANTIDADE,
               NVL(PEN.QUANTIDADE, (SELECT SUM(IO.QUANTIDADE)
                                      FROM VORNA_PEC.ITEM_ORDEM_COMPRA_GADO IO
                                     WHERE IO.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO)) QUANTIDADE_PREVISTA,
               (SELECT COUNT(*)
                  FROM VORNA_PEC.CARCACA_PESAGEM C
                 WHERE C.ID_LOTE_ABATE = L.ID_LOTE_ABATE) QUANTIDADE_ABATIDA,
               (SELECT COUNT(*)
                  FROM VORNA_PEC.CARCACA_PESAGEM C
                  JOIN VORNA_PEC.ESPECIE_GADO E ON E.ID_ESPECIE_GADO = C.ID_ESPECIE_GADO
                 WHERE C.ID_LOTE_ABATE = L.ID_LOTE_ABATE
                   AND E.DESCRICAO <> 'OVINOS') CARCACAS_BOVINOS,
               (SELECT COUNT(*)
                  FROM VORNA_PEC.CARCACA_PESAGEM C
                  JOIN VORNA_PEC.ESPECIE_GADO E ON E.ID_ESPECIE_GADO = C.ID_ESPECIE_GADO
                 WHERE C.ID_LOTE_ABATE = L.ID_LOTE_ABATE
                   AND E.DESCRICAO = 'OVINOS') CARCACAS_OVINOS,
               NVL(PEN.QUANTIDADE_TOURO, 0) QUANTIDADE_TOURO,
               NVL(PEN.QUANTIDADE_OVINOS, 0) QUANTIDADE_OVINOS,
               NVL(PEN.QUANTIDADE_BOI, 0) QUANTIDADE_BOI,
               NVL(PEN.QUANTIDADE_VITELO, 0) QUANTIDADE_VITELO,
               NVL(PEN.QUANTIDADE_VACA, 0) QUANTIDADE_VACA,
               SUBSTR(O.OBSERVACAO_RECEBIMENTO, 1, 250) OBSERVACAO_RECEBIMENTO,
               L.RASTREADO,
               DECODE(L.RASTREADO, 1, 'Sim', 'Não') LOTE_RASTREADO,
               PEN.PROPRIEDADE_RURAL
          FROM VORNA_PEC.LOTE_ABATE L
          JOIN VORNA_PEC.ORDEM_COMPRA_GADO O ON O.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO
          JOIN VORNA_PEC.PARAMETROS P ON P.CODIGO_EMPRESA = O.CODIGO_EMPRESA
          LEFT JOIN (SELECT LC.ID_LOTE_ABATE,
                            SUM(LC.QUANTIDADE) QUANTIDADE,
                            SUM(CASE WHEN E.SEXO = 'M'
                                      AND E.DESCRICAO = DECODE(CFG.CODIGO_PAIS_EMPRESA, 55, 'TOURO', 'TOROS')
                                     THEN LC.QUANTIDADE ELSE 0 END) QUANTIDADE_TOURO,
                            SUM(CASE WHEN E.DESCRICAO = 'OVINOS' THEN LC.QUANTIDADE ELSE 0 END) QUANTIDADE_OVINOS,
                            SUM(CASE WHEN E.SEXO = 'M'
                                      AND E.DESCRICAO NOT IN ('OVINOS', DECODE(CFG.CODIGO_PAIS_EMPRESA, 55, 'TOURO', 'TOROS'))
                                     THEN LC.QUANTIDADE ELSE 0 END) QUANTIDADE_BOI,
                            SUM(CASE WHEN E.SEXO = 'F' AND INSTR(E.DESCRICAO, 'VITELO') > 0
                                     THEN LC.QUANTIDADE ELSE 0 END) QUANTIDADE_VITELO,
                            SUM(CASE WHEN E.SEXO = 'F' AND INSTR(E.DESCRICAO, 'VITELO') = 0
                                     THEN LC.QUANTIDADE ELSE 0 END) QUANTIDADE_VACA,
                            MAX(PRR.DESCRICAO) PROPRIEDADE_RURAL
                       FROM VORNA_PEC.LOTE_ABATE L2
                       JOIN VORNA_PEC.LOTE_ABATE_CURRAL LC ON LC.ID_LOTE_ABATE = L2.ID_LOTE_ABATE
                       JOIN VORNA_PEC.ITEM_RECEBIMENTO_GADO IR ON IR.ID_ITEM_RECEBIMENTO_GADO = LC.ID_ITEM_RECEBIMENTO_GADO
                       JOIN VORNA_PEC.RECEBIMENTO_GADO R ON R.ID_RECEBIMENTO_GADO = IR.ID_RECEBIMENTO_GADO
                       JOIN VORNA_PEC.PROPRIEDADE_RURAL PRR ON PRR.ID_PROPRIEDADE_RURAL = R.ID_PROPRIEDADE_RURAL
                       JOIN VORNA_PEC.ESPECIE_GADO E ON E.ID_ESPECIE_GADO = IR.ID_ESPECIE_GADO
                      CROSS JOIN VORNA.CONFIG_VORNA CFG
                      WHERE L2.DATA = :DATA_ABATE
                      GROUP BY LC.ID_LOTE_ABATE) PEN ON PEN.ID_LOTE_ABATE = L.ID_LOTE_ABATE
          LEFT JOIN VORNA_VEN.ENTIDADE EP ON EP.ID_ENTIDADE = O.ID_ENTIDADE_PROPRIETARIO
          LEFT JOIN VORNA_PEC.DESTINO_ABATE D ON D.ID_DESTINO_ABATE = L.ID_DESTINO_ABATE
         WHERE L.DATA = :DATA_ABATE
           AND O.CODIGO_EMPRESA = :CODIGO_EMPRESA
           AND O.ID_LINHA_PRODUCAO = DECODE(:ID_LINHA_PRODUCAO, 0, O.ID_LINHA_PRODUCAO, :ID_LINHA_PRODUCAO)
           AND ((P.IMPRIME_SOMENTE_LOTE_INTEGRAL = 1 AND L.SITUACAO_LOTE = 'C')
                OR P.IMPRIME_SOMENTE_LOTE_INTEGRAL = 0)
           AND (P.FECHAMENTO_ESCALA_ABATE = 0
                OR (P.FECHAMENTO_ESCALA_ABATE = 1 AND (L.DATA_FECHAMENTO IS NULL OR NVL(PEN.QUANTIDADE, 0) > 0)))) T
 ORDER BY T.SEQUENCIA, T.NUMERO_LOTE
/

-- Notice to the federal meat inspection service (layout B): head per species group and sex,
-- emergencies, and the tracking remark of tracked lots.
-- @name TF_SelTipoEscalaAbate.Q_EscAbate_LB
-- @bind DATA_ABATE = TODAY+1
-- @bind CODIGO_EMPRESA = 1
-- @bind ID_LINHA_PRODUCAO = 0
-- @waits vorna_pec.pkg_lote_abate.currais/1
-- @waits vorna_pec.pkg_lote_abate.nome_pecuarista_lote/1
-- @rows
SELECT T.*,
       SUM(T.QUANTIDADE_BOI + T.QUANTIDADE_VACA + T.QUANTIDADE_TOURO + T.QUANTIDADE_BUFALO + T.QUANTIDADE_BUFALA)
         OVER () QUANTIDADE_TOTAL,
       SUM(T.QUANTIDADE_BOI + T.QUANTIDADE_TOURO) OVER () QUANTIDADE_MACHOS_TOTAL,
       SUM(T.QUANTIDADE_BUFALO + T.QUANTIDADE_BUFALA) OVER () QUANTIDADE_BUBALINOS,
       SUM(T.QUANTIDADE_VACA) OVER () QUANTIDADE_VACA_TOTAL
  FROM (SELECT L.ID_LOTE_ABATE,
               L.SEQUENCIA,
               L.NUMERO_LOTE,
               NVL(P.IDENTIFICACAO_EMPRESA_ESCALA, EM.RAZAO_SOCIAL) EMPRESA,
               EM.ENDERECO ENDERECO_EMPRESA,
               'SIF ' || EM.SIF SIF,
               CI.NOME || ' - ' || CI.UF CIDADE_EMPRESA,
               USER USUARIO,
               NVL(SUBSTR(VORNA_PEC.PKG_LOTE_ABATE.NOME_PECUARISTA_LOTE(L.ID_LOTE_ABATE), 1, 200), EP.NOME) PECUARISTA,
               D.SIGLA PROCEDENCIA,
               SUBSTR(VORNA_PEC.PKG_LOTE_ABATE.CURRAIS(L.ID_LOTE_ABATE), 1, 40) CURRAIS,
               L.RASTREADO,
               NVL(PEN.QUANTIDADE_BOI, 0) QUANTIDADE_BOI,
               NVL(PEN.QUANTIDADE_VACA, 0) QUANTIDADE_VACA,
               NVL(PEN.QUANTIDADE_TOURO, 0) QUANTIDADE_TOURO,
               NVL(PEN.QUANTIDADE_BUFALO, 0) QUANTIDADE_BUFALO,
               NVL(PEN.QUANTIDADE_BUFALA, 0) QUANTIDADE_BUFALA,
               NVL(PEN.QUANTIDADE_BOI_EMERGENCIA, 0) QUANTIDADE_BOI_EMERGENCIA,
               NVL(PEN.QUANTIDADE_VACA_EMERGENCIA, 0) QUANTIDADE_VACA_EMERGENCIA,
               NVL(PEN.QUANTIDADE_BUFALO_EMERGENCIA, 0) QUANTIDADE_BUFALO_EMERGENCIA,
               CASE WHEN O.OBSERVACAO_RECEBIMENTO IS NULL THEN RAS.MARCA
                    WHEN RAS.MARCA IS NULL THEN O.OBSERVACAO_RECEBIMENTO
                    ELSE RAS.MARCA || ' - ' || O.OBSERVACAO_RECEBIMENTO
               END OBS_RASTREADO
          FROM VORNA_PEC.LOTE_ABATE L
          JOIN VORNA_PEC.ORDEM_COMPRA_GADO O ON O.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO
          JOIN VORNA_PEC.PARAMETROS P ON P.CODIGO_EMPRESA = O.CODIGO_EMPRESA
          JOIN VORNA_FIS.EMPRESA EM ON EM.CODIGO_EMPRESA = O.CODIGO_EMPRESA
          LEFT JOIN VORNA_FIN.CEP CEP ON CEP.CEP = EM.CEP
          LEFT JOIN VORNA_FIN.CIDADE CI ON CI.ID_CIDADE = CEP.CODIGO_CIDADE
          LEFT JOIN (SELECT LC.ID_LOTE_ABATE,
                            SUM(LC.QUANTIDADE) QUANTIDADE,
                            SUM(CASE WHEN E.SEXO = 'M' AND INSTR(G.DESCRICAO, 'BOVINO') > 0
                                      AND INSTR(E.DESCRICAO, 'TOURO') = 0 AND INSTR(E.DESCRICAO, 'BI') = 0
                                     THEN LC.QUANTIDADE ELSE 0 END) QUANTIDADE_BOI,
                            SUM(CASE WHEN E.SEXO = 'F' AND INSTR(G.DESCRICAO, 'BOVINO') > 0
                                      AND INSTR(E.DESCRICAO, 'TOURO') = 0 AND INSTR(E.DESCRICAO, 'BI') = 0
                                     THEN LC.QUANTIDADE ELSE 0 END) QUANTIDADE_VACA,
                            SUM(CASE WHEN E.SEXO = 'M' AND (INSTR(E.DESCRICAO, 'TOURO') > 0 OR INSTR(E.DESCRICAO, 'BI') > 0)
                                     THEN LC.QUANTIDADE ELSE 0 END) QUANTIDADE_TOURO,
                            SUM(CASE WHEN E.SEXO = 'M' AND INSTR(G.DESCRICAO, 'BUBALINO') > 0
                                     THEN LC.QUANTIDADE ELSE 0 END) QUANTIDADE_BUFALO,
                            SUM(CASE WHEN E.SEXO = 'F' AND INSTR(G.DESCRICAO, 'BUBALINO') > 0
                                     THEN LC.QUANTIDADE ELSE 0 END) QUANTIDADE_BUFALA,
                            SUM(CASE WHEN E.SEXO = 'M' AND (INSTR(G.DESCRICAO, 'BOVINO') > 0
                                      OR INSTR(E.DESCRICAO, 'TOURO') > 0 OR INSTR(E.DESCRICAO, 'BI') > 0)
                                     THEN LC.QUANTIDADE_EMERGENCIA ELSE 0 END) QUANTIDADE_BOI_EMERGENCIA,
                            SUM(CASE WHEN E.SEXO = 'F' AND INSTR(G.DESCRICAO, 'BOVINO') > 0
                                     THEN LC.QUANTIDADE_EMERGENCIA ELSE 0 END) QUANTIDADE_VACA_EMERGENCIA,
                            SUM(CASE WHEN INSTR(G.DESCRICAO, 'BUBALINO') > 0
                                     THEN LC.QUANTIDADE_EMERGENCIA ELSE 0 END) QUANTIDADE_BUFALO_EMERGENCIA
                       FROM VORNA_PEC.LOTE_ABATE L2
                       JOIN VORNA_PEC.LOTE_ABATE_CURRAL LC ON LC.ID_LOTE_ABATE = L2.ID_LOTE_ABATE
                       JOIN VORNA_PEC.ITEM_RECEBIMENTO_GADO IR ON IR.ID_ITEM_RECEBIMENTO_GADO = LC.ID_ITEM_RECEBIMENTO_GADO
                       JOIN VORNA_PEC.ESPECIE_GADO E ON E.ID_ESPECIE_GADO = IR.ID_ESPECIE_GADO
                       LEFT JOIN VORNA_PEC.GRUPO_ESPECIE_GADO G ON G.ID_GRUPO_ESPECIE_GADO = E.ID_GRUPO_ESPECIE_GADO
                      WHERE L2.DATA = :DATA_ABATE
                      GROUP BY LC.ID_LOTE_ABATE) PEN ON PEN.ID_LOTE_ABATE = L.ID_LOTE_ABATE
          LEFT JOIN (SELECT X.ID_LOTE_ABATE,
                            CASE WHEN X.TOTAL_DIA = 0 THEN 'R"B"'
                                 WHEN X.TOTAL_DIA < X.TOTAL_RECEBIDO THEN 'R*'
                                 WHEN X.DESCLASSIFICADOS > 0 THEN 'R*'
                                 ELSE 'R'
                            END MARCA
                       FROM (SELECT L3.ID_LOTE_ABATE,
                                    (SELECT COUNT(*)
                                       FROM VORNA_PEC.DIA DI
                                       JOIN VORNA_PEC.GTA G ON G.ID_GTA = DI.ID_GTA
                                      WHERE G.ID_RECEBIMENTO_GADO IN (SELECT IR.ID_RECEBIMENTO_GADO
                                                                        FROM VORNA_PEC.LOTE_ABATE_CURRAL LC
                                                                        JOIN VORNA_PEC.ITEM_RECEBIMENTO_GADO IR
                                                                          ON IR.ID_ITEM_RECEBIMENTO_GADO = LC.ID_ITEM_RECEBIMENTO_GADO
                                                                       WHERE LC.ID_LOTE_ABATE = L3.ID_LOTE_ABATE)) TOTAL_DIA,
                                    (SELECT COUNT(*)
                                       FROM VORNA_PEC.DIA DI
                                       JOIN VORNA_PEC.GTA G ON G.ID_GTA = DI.ID_GTA
                                      WHERE DI.DESCLASSIFICADO = 1
                                        AND G.ID_RECEBIMENTO_GADO IN (SELECT IR.ID_RECEBIMENTO_GADO
                                                                        FROM VORNA_PEC.LOTE_ABATE_CURRAL LC
                                                                        JOIN VORNA_PEC.ITEM_RECEBIMENTO_GADO IR
                                                                          ON IR.ID_ITEM_RECEBIMENTO_GADO = LC.ID_ITEM_RECEBIMENTO_GADO
                                                                       WHERE LC.ID_LOTE_ABATE = L3.ID_LOTE_ABATE)) DESCLASSIFICADOS,
                                    (SELECT NVL(SUM(LC.QUANTIDADE), 0)
                                       FROM VORNA_PEC.LOTE_ABATE_CURRAL LC
                                      WHERE LC.ID_LOTE_ABATE = L3.ID_LOTE_ABATE) TOTAL_RECEBIDO
                               FROM VORNA_PEC.LOTE_ABATE L3
                              WHERE L3.DATA = :DATA_ABATE
                                AND L3.RASTREADO = 1) X) RAS ON RAS.ID_LOTE_ABATE = L.ID_LOTE_ABATE
          LEFT JOIN VORNA_VEN.ENTIDADE EP ON EP.ID_ENTIDADE = O.ID_ENTIDADE_PROPRIETARIO
          LEFT JOIN VORNA_PEC.DESTINO_ABATE D ON D.ID_DESTINO_ABATE = L.ID_DESTINO_ABATE
         WHERE L.DATA = :DATA_ABATE
           AND O.CODIGO_EMPRESA = :CODIGO_EMPRESA
           AND O.ID_LINHA_PRODUCAO = DECODE(:ID_LINHA_PRODUCAO, 0, O.ID_LINHA_PRODUCAO, :ID_LINHA_PRODUCAO)
           AND ((P.IMPRIME_SOMENTE_LOTE_INTEGRAL = 1 AND L.SITUACAO_LOTE = 'C')
                OR P.IMPRIME_SOMENTE_LOTE_INTEGRAL = 0)
           AND (P.FECHAMENTO_ESCALA_ABATE = 0
                OR (P.FECHAMENTO_ESCALA_ABATE = 1 AND (L.DATA_FECHAMENTO IS NULL OR NVL(PEN.QUANTIDADE, 0) > 0)))) T
 ORDER BY T.SEQUENCIA, T.NUMERO_LOTE
/

-- Notice to the meat inspection service split by sex only (layout C): live and
-- emergency head, the order's GTAs, the live weight of its truck weighings, the line.
-- @name TF_SelTipoEscalaAbate.Q_EscAbate_LC
-- @bind DATA_ABATE = TODAY+1
-- @bind CODIGO_EMPRESA = 1
-- @bind ID_LINHA_PRODUCAO = 0
-- @waits vorna_pec.pkg_lote_abate.currais/1
-- @waits vorna_pec.pkg_lote_abate.nome_pecuarista_lote/1
-- @waits vorna_pec.pkg_gta.concatena_gta_ordem_compra/1
-- @rows
SELECT T.*,
       T.QUANTIDADE_MACHOS_VIVOS + T.QUANTIDADE_MACHOS_EMERGENCIA + T.QUANTIDADE_FEMEAS_VIVAS
         + T.QUANTIDADE_FEMEAS_EMERGENCIA QTDE_TOTAL_LOTE,
       SUM(T.QUANTIDADE_MACHOS_VIVOS + T.QUANTIDADE_FEMEAS_VIVAS) OVER () QUANTIDADE_TOTAL,
       SUM(T.QUANTIDADE_MACHOS_VIVOS) OVER () QUANTIDADE_MACHOS_TOTAL,
       SUM(T.QUANTIDADE_FEMEAS_VIVAS) OVER () QUANTIDADE_FEMEAS_TOTAL
  FROM (SELECT L.ID_LOTE_ABATE,
               L.SEQUENCIA,
               L.NUMERO_LOTE,
               NVL(P.IDENTIFICACAO_EMPRESA_ESCALA, EM.RAZAO_SOCIAL) EMPRESA,
               EM.ENDERECO ENDERECO_EMPRESA,
               'SIF ' || EM.SIF SIF,
               CI.NOME || ' - ' || CI.UF CIDADE_EMPRESA,
               USER USUARIO,
               NVL(SUBSTR(VORNA_PEC.PKG_LOTE_ABATE.NOME_PECUARISTA_LOTE(L.ID_LOTE_ABATE), 1, 200), EP.NOME) PECUARISTA,
               D.SIGLA PROCEDENCIA,
               SUBSTR(VORNA_PEC.PKG_LOTE_ABATE.CURRAIS(L.ID_LOTE_ABATE), 1, 40) CURRAIS,
               L.RASTREADO,
               NVL(PEN.QUANTIDADE_MACHOS_VIVOS, 0) QUANTIDADE_MACHOS_VIVOS,
               NVL(PEN.QUANTIDADE_MACHOS_EMERGENCIA, 0) QUANTIDADE_MACHOS_EMERGENCIA,
               NVL(PEN.QUANTIDADE_FEMEAS_VIVAS, 0) QUANTIDADE_FEMEAS_VIVAS,
               NVL(PEN.QUANTIDADE_FEMEAS_EMERGENCIA, 0) QUANTIDADE_FEMEAS_EMERGENCIA,
               VORNA_PEC.PKG_GTA.CONCATENA_GTA_ORDEM_COMPRA(L.ID_ORDEM_COMPRA_GADO) GTAS,
               (SELECT NVL(SUM(PG.PESO_LIQUIDO), 0)
                  FROM VORNA_PEC.PESAGEM_GADO PG
                 WHERE PG.ID_PESAGEM_GADO IN (SELECT R.ID_PESAGEM_GADO
                                                FROM VORNA_PEC.RECEBIMENTO_GADO R
                                               WHERE R.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO))
                 PESOLIQUIDOBALANCAO,
               LP.ID_LINHA_PRODUCAO || ' - ' || LP.DESCRICAO LINHA_PRODUCAO,
               CASE WHEN O.OBSERVACAO_RECEBIMENTO IS NULL THEN RAS.MARCA
                    WHEN RAS.MARCA IS NULL THEN O.OBSERVACAO_RECEBIMENTO
                    ELSE RAS.MARCA || ' - ' || O.OBSERVACAO_RECEBIMENTO
               END OBS_RASTREADO
          FROM VORNA_PEC.LOTE_ABATE L
          JOIN VORNA_PEC.ORDEM_COMPRA_GADO O ON O.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO
          JOIN VORNA_PEC.PARAMETROS P ON P.CODIGO_EMPRESA = O.CODIGO_EMPRESA
          JOIN VORNA_FIS.EMPRESA EM ON EM.CODIGO_EMPRESA = O.CODIGO_EMPRESA
          JOIN VORNA_PCP.LINHA_PRODUCAO LP ON LP.ID_LINHA_PRODUCAO = O.ID_LINHA_PRODUCAO
          LEFT JOIN VORNA_FIN.CEP CEP ON CEP.CEP = EM.CEP
          LEFT JOIN VORNA_FIN.CIDADE CI ON CI.ID_CIDADE = CEP.CODIGO_CIDADE
          LEFT JOIN (SELECT LC.ID_LOTE_ABATE,
                            SUM(LC.QUANTIDADE) QUANTIDADE,
                            SUM(CASE WHEN E.SEXO = 'M' THEN LC.QUANTIDADE ELSE 0 END) QUANTIDADE_MACHOS_VIVOS,
                            SUM(CASE WHEN E.SEXO = 'M' THEN LC.QUANTIDADE_EMERGENCIA ELSE 0 END)
                              QUANTIDADE_MACHOS_EMERGENCIA,
                            SUM(CASE WHEN E.SEXO = 'F' THEN LC.QUANTIDADE ELSE 0 END) QUANTIDADE_FEMEAS_VIVAS,
                            SUM(CASE WHEN E.SEXO = 'F' THEN LC.QUANTIDADE_EMERGENCIA ELSE 0 END)
                              QUANTIDADE_FEMEAS_EMERGENCIA
                       FROM VORNA_PEC.LOTE_ABATE L2
                       JOIN VORNA_PEC.LOTE_ABATE_CURRAL LC ON LC.ID_LOTE_ABATE = L2.ID_LOTE_ABATE
                       JOIN VORNA_PEC.ITEM_RECEBIMENTO_GADO IR ON IR.ID_ITEM_RECEBIMENTO_GADO = LC.ID_ITEM_RECEBIMENTO_GADO
                       JOIN VORNA_PEC.ESPECIE_GADO E ON E.ID_ESPECIE_GADO = IR.ID_ESPECIE_GADO
                      WHERE L2.DATA = :DATA_ABATE
                      GROUP BY LC.ID_LOTE_ABATE) PEN ON PEN.ID_LOTE_ABATE = L.ID_LOTE_ABATE
          LEFT JOIN (SELECT X.ID_LOTE_ABATE,
                            CASE WHEN X.TOTAL_DIA = 0 THEN 'R"B"'
                                 WHEN X.TOTAL_DIA < X.TOTAL_RECEBIDO THEN 'R*'
                                 WHEN X.DESCLASSIFICADOS > 0 THEN 'R*'
                                 ELSE 'R'
                            END MARCA
                       FROM (SELECT L3.ID_LOTE_ABATE,
                                    (SELECT COUNT(*)
                                       FROM VORNA_PEC.DIA DI
                                       JOIN VORNA_PEC.GTA G ON G.ID_GTA = DI.ID_GTA
                                      WHERE G.ID_RECEBIMENTO_GADO IN (SELECT IR.ID_RECEBIMENTO_GADO
                                                                        FROM VORNA_PEC.LOTE_ABATE_CURRAL LC
                                                                        JOIN VORNA_PEC.ITEM_RECEBIMENTO_GADO IR
                                                                          ON IR.ID_ITEM_RECEBIMENTO_GADO = LC.ID_ITEM_RECEBIMENTO_GADO
                                                                       WHERE LC.ID_LOTE_ABATE = L3.ID_LOTE_ABATE)) TOTAL_DIA,
                                    (SELECT COUNT(*)
                                       FROM VORNA_PEC.DIA DI
                                       JOIN VORNA_PEC.GTA G ON G.ID_GTA = DI.ID_GTA
                                      WHERE DI.DESCLASSIFICADO = 1
                                        AND G.ID_RECEBIMENTO_GADO IN (SELECT IR.ID_RECEBIMENTO_GADO
                                                                        FROM VORNA_PEC.LOTE_ABATE_CURRAL LC
                                                                        JOIN VORNA_PEC.ITEM_RECEBIMENTO_GADO IR
                                                                          ON IR.ID_ITEM_RECEBIMENTO_GADO = LC.ID_ITEM_RECEBIMENTO_GADO
                                                                       WHERE LC.ID_LOTE_ABATE = L3.ID_LOTE_ABATE)) DESCLASSIFICADOS,
                                    (SELECT NVL(SUM(LC.QUANTIDADE), 0)
                                       FROM VORNA_PEC.LOTE_ABATE_CURRAL LC
                                      WHERE LC.ID_LOTE_ABATE = L3.ID_LOTE_ABATE) TOTAL_RECEBIDO
                               FROM VORNA_PEC.LOTE_ABATE L3
                              WHERE L3.DATA = :DATA_ABATE
                                AND L3.RASTREADO = 1) X) RAS ON RAS.ID_LOTE_ABATE = L.ID_LOTE_ABATE
          LEFT JOIN VORNA_VEN.ENTIDADE EP ON EP.ID_ENTIDADE = O.ID_ENTIDADE_PROPRIETARIO
          LEFT JOIN VORNA_PEC.DESTINO_ABATE D ON D.ID_DESTINO_ABATE = L.ID_DESTINO_ABATE
         WHERE L.DATA = :DATA_ABATE
           AND O.CODIGO_EMPRESA = :CODIGO_EMPRESA
           AND O.ID_LINHA_PRODUCAO = DECODE(:ID_LINHA_PRODUCAO, 0, O.ID_LINHA_PRODUCAO, :ID_LINHA_PRODUCAO)
           AND ((P.IMPRIME_SOMENTE_LOTE_INTEGRAL = 1 AND L.SITUACAO_LOTE = 'C')
                OR P.IMPRIME_SOMENTE_LOTE_INTEGRAL = 0)
           AND (P.FECHAMENTO_ESCALA_ABATE = 0
                OR (P.FECHAMENTO_ESCALA_ABATE = 1 AND (L.DATA_FECHAMENTO IS NULL OR NVL(PEN.QUANTIDADE, 0) > 0)))) T
 ORDER BY T.SEQUENCIA, T.NUMERO_LOTE
/

-- Notice to the meat inspection service split by sex only (layout E): live and
-- emergency head, the order's GTAs, the live weight of its truck weighings, the line.
-- @name TF_SelTipoEscalaAbate.Q_EscAbate_LE
-- @bind DATA_ABATE = TODAY+1
-- @bind CODIGO_EMPRESA = 1
-- @bind ID_LINHA_PRODUCAO = 2
-- @waits vorna_pec.pkg_lote_abate.currais/1
-- @waits vorna_pec.pkg_lote_abate.nome_pecuarista_lote/1
-- @waits vorna_pec.pkg_gta.concatena_gta_ordem_compra/1
-- @rows
SELECT T.*,
       T.QUANTIDADE_MACHOS_VIVOS + T.QUANTIDADE_MACHOS_EMERGENCIA + T.QUANTIDADE_FEMEAS_VIVAS
         + T.QUANTIDADE_FEMEAS_EMERGENCIA QTDE_TOTAL_LOTE,
       SUM(T.QUANTIDADE_MACHOS_VIVOS + T.QUANTIDADE_FEMEAS_VIVAS) OVER () QUANTIDADE_TOTAL,
       SUM(T.QUANTIDADE_MACHOS_VIVOS) OVER () QUANTIDADE_MACHOS_TOTAL,
       SUM(T.QUANTIDADE_FEMEAS_VIVAS) OVER () QUANTIDADE_FEMEAS_TOTAL
  FROM (SELECT L.ID_LOTE_ABATE,
               L.SEQUENCIA,
               L.NUMERO_LOTE,
               NVL(P.IDENTIFICACAO_EMPRESA_ESCALA, EM.RAZAO_SOCIAL) EMPRESA,
               EM.ENDERECO ENDERECO_EMPRESA,
               'SIF ' || EM.SIF SIF,
               CI.NOME || ' - ' || CI.UF CIDADE_EMPRESA,
               USER USUARIO,
               NVL(SUBSTR(VORNA_PEC.PKG_LOTE_ABATE.NOME_PECUARISTA_LOTE(L.ID_LOTE_ABATE), 1, 200), EP.NOME) PECUARISTA,
               D.SIGLA PROCEDENCIA,
               SUBSTR(VORNA_PEC.PKG_LOTE_ABATE.CURRAIS(L.ID_LOTE_ABATE), 1, 40) CURRAIS,
               L.RASTREADO,
               NVL(PEN.QUANTIDADE_MACHOS_VIVOS, 0) QUANTIDADE_MACHOS_VIVOS,
               NVL(PEN.QUANTIDADE_MACHOS_EMERGENCIA, 0) QUANTIDADE_MACHOS_EMERGENCIA,
               NVL(PEN.QUANTIDADE_FEMEAS_VIVAS, 0) QUANTIDADE_FEMEAS_VIVAS,
               NVL(PEN.QUANTIDADE_FEMEAS_EMERGENCIA, 0) QUANTIDADE_FEMEAS_EMERGENCIA,
               VORNA_PEC.PKG_GTA.CONCATENA_GTA_ORDEM_COMPRA(L.ID_ORDEM_COMPRA_GADO) GTAS,
               (SELECT NVL(SUM(PG.PESO_LIQUIDO), 0)
                  FROM VORNA_PEC.PESAGEM_GADO PG
                 WHERE PG.ID_PESAGEM_GADO IN (SELECT R.ID_PESAGEM_GADO
                                                FROM VORNA_PEC.RECEBIMENTO_GADO R
                                               WHERE R.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO))
                 PESOLIQUIDOBALANCAO,
               LP.ID_LINHA_PRODUCAO || ' - ' || LP.DESCRICAO LINHA_PRODUCAO,
               CASE WHEN O.OBSERVACAO_RECEBIMENTO IS NULL THEN RAS.MARCA
                    WHEN RAS.MARCA IS NULL THEN O.OBSERVACAO_RECEBIMENTO
                    ELSE RAS.MARCA || ' - ' || O.OBSERVACAO_RECEBIMENTO
               END OBS_RASTREADO
          FROM VORNA_PEC.LOTE_ABATE L
          JOIN VORNA_PEC.ORDEM_COMPRA_GADO O ON O.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO
          JOIN VORNA_PEC.PARAMETROS P ON P.CODIGO_EMPRESA = O.CODIGO_EMPRESA
          JOIN VORNA_FIS.EMPRESA EM ON EM.CODIGO_EMPRESA = O.CODIGO_EMPRESA
          JOIN VORNA_PCP.LINHA_PRODUCAO LP ON LP.ID_LINHA_PRODUCAO = O.ID_LINHA_PRODUCAO
          LEFT JOIN VORNA_FIN.CEP CEP ON CEP.CEP = EM.CEP
          LEFT JOIN VORNA_FIN.CIDADE CI ON CI.ID_CIDADE = CEP.CODIGO_CIDADE
          LEFT JOIN (SELECT LC.ID_LOTE_ABATE,
                            SUM(LC.QUANTIDADE) QUANTIDADE,
                            SUM(CASE WHEN E.SEXO = 'M' THEN LC.QUANTIDADE ELSE 0 END) QUANTIDADE_MACHOS_VIVOS,
                            SUM(CASE WHEN E.SEXO = 'M' THEN LC.QUANTIDADE_EMERGENCIA ELSE 0 END)
                              QUANTIDADE_MACHOS_EMERGENCIA,
                            SUM(CASE WHEN E.SEXO = 'F' THEN LC.QUANTIDADE ELSE 0 END) QUANTIDADE_FEMEAS_VIVAS,
                            SUM(CASE WHEN E.SEXO = 'F' THEN LC.QUANTIDADE_EMERGENCIA ELSE 0 END)
                              QUANTIDADE_FEMEAS_EMERGENCIA
                       FROM VORNA_PEC.LOTE_ABATE L2
                       JOIN VORNA_PEC.LOTE_ABATE_CURRAL LC ON LC.ID_LOTE_ABATE = L2.ID_LOTE_ABATE
                       JOIN VORNA_PEC.ITEM_RECEBIMENTO_GADO IR ON IR.ID_ITEM_RECEBIMENTO_GADO = LC.ID_ITEM_RECEBIMENTO_GADO
                       JOIN VORNA_PEC.ESPECIE_GADO E ON E.ID_ESPECIE_GADO = IR.ID_ESPECIE_GADO
                      WHERE L2.DATA = :DATA_ABATE
                      GROUP BY LC.ID_LOTE_ABATE) PEN ON PEN.ID_LOTE_ABATE = L.ID_LOTE_ABATE
          LEFT JOIN (SELECT X.ID_LOTE_ABATE,
                            CASE WHEN X.TOTAL_DIA = 0 THEN 'R"B"'
                                 WHEN X.TOTAL_DIA < X.TOTAL_RECEBIDO THEN 'R*'
                                 WHEN X.DESCLASSIFICADOS > 0 THEN 'R*'
                                 ELSE 'R'
                            END MARCA
                       FROM (SELECT L3.ID_LOTE_ABATE,
                                    (SELECT COUNT(*)
                                       FROM VORNA_PEC.DIA DI
                                       JOIN VORNA_PEC.GTA G ON G.ID_GTA = DI.ID_GTA
                                      WHERE G.ID_RECEBIMENTO_GADO IN (SELECT IR.ID_RECEBIMENTO_GADO
                                                                        FROM VORNA_PEC.LOTE_ABATE_CURRAL LC
                                                                        JOIN VORNA_PEC.ITEM_RECEBIMENTO_GADO IR
                                                                          ON IR.ID_ITEM_RECEBIMENTO_GADO = LC.ID_ITEM_RECEBIMENTO_GADO
                                                                       WHERE LC.ID_LOTE_ABATE = L3.ID_LOTE_ABATE)) TOTAL_DIA,
                                    (SELECT COUNT(*)
                                       FROM VORNA_PEC.DIA DI
                                       JOIN VORNA_PEC.GTA G ON G.ID_GTA = DI.ID_GTA
                                      WHERE DI.DESCLASSIFICADO = 1
                                        AND G.ID_RECEBIMENTO_GADO IN (SELECT IR.ID_RECEBIMENTO_GADO
                                                                        FROM VORNA_PEC.LOTE_ABATE_CURRAL LC
                                                                        JOIN VORNA_PEC.ITEM_RECEBIMENTO_GADO IR
                                                                          ON IR.ID_ITEM_RECEBIMENTO_GADO = LC.ID_ITEM_RECEBIMENTO_GADO
                                                                       WHERE LC.ID_LOTE_ABATE = L3.ID_LOTE_ABATE)) DESCLASSIFICADOS,
                                    (SELECT NVL(SUM(LC.QUANTIDADE), 0)
                                       FROM VORNA_PEC.LOTE_ABATE_CURRAL LC
                                      WHERE LC.ID_LOTE_ABATE = L3.ID_LOTE_ABATE) TOTAL_RECEBIDO
                               FROM VORNA_PEC.LOTE_ABATE L3
                              WHERE L3.DATA = :DATA_ABATE
                                AND L3.RASTREADO = 1) X) RAS ON RAS.ID_LOTE_ABATE = L.ID_LOTE_ABATE
          LEFT JOIN VORNA_VEN.ENTIDADE EP ON EP.ID_ENTIDADE = O.ID_ENTIDADE_PROPRIETARIO
          LEFT JOIN VORNA_PEC.DESTINO_ABATE D ON D.ID_DESTINO_ABATE = L.ID_DESTINO_ABATE
         WHERE L.DATA = :DATA_ABATE
           AND O.CODIGO_EMPRESA = :CODIGO_EMPRESA
           AND O.ID_LINHA_PRODUCAO = DECODE(:ID_LINHA_PRODUCAO, 0, O.ID_LINHA_PRODUCAO, :ID_LINHA_PRODUCAO)
           AND ((P.IMPRIME_SOMENTE_LOTE_INTEGRAL = 1 AND L.SITUACAO_LOTE = 'C')
                OR P.IMPRIME_SOMENTE_LOTE_INTEGRAL = 0)
           AND (P.FECHAMENTO_ESCALA_ABATE = 0
                OR (P.FECHAMENTO_ESCALA_ABATE = 1 AND (L.DATA_FECHAMENTO IS NULL OR NVL(PEN.QUANTIDADE, 0) > 0)))) T
 ORDER BY T.SEQUENCIA, T.NUMERO_LOTE
/

-- Receipt schedule per lot with buffaloes in place of sheep and calves (layout D).
-- @name TF_SelTipoEscalaAbate.Q_EscalaAbate_D
-- @bind DATA_ABATE = TODAY+1
-- @bind CODIGO_EMPRESA = 2
-- @bind ID_LINHA_PRODUCAO = 0
-- @waits vorna_pec.pkg_lote_abate.currais/1
-- @waits vorna_pec.pkg_lote_abate.nome_pecuarista_lote/1
-- @waits vorna_pec.pkg_especie_gado.especie_gado/3
-- @rows
SELECT T.*,
       SUM(T.QUANTIDADE_TOURO) OVER () + SUM(T.QUANTIDADE_VACA) OVER () + SUM(T.QUANTIDADE_BOI) OVER ()
         + SUM(T.QUANTIDADE_BUBALINOS) OVER () QUANTIDADE_TOTAL,
       SUM(T.QUANTIDADE_TOURO) OVER () QUANTIDADE_TOURO_TOTAL,
       SUM(T.QUANTIDADE_BOI) OVER () QUANTIDADE_BOI_TOTAL,
       SUM(T.QUANTIDADE_VACA) OVER () QUANTIDADE_VACA_TOTAL,
       SUM(T.QUANTIDADE_BUFALO) OVER () QUANTIDADE_BUFALO_TOTAL,
       SUM(T.QUANTIDADE_BUFALA) OVER () QUANTIDADE_BUFALA_TOTAL,
       SUM(T.QUANTIDADE_BUBALINOS) OVER () QUANTIDADE_BUBALINOS_TOTAL,
       SUM(T.QUANTIDADE_PREVISTA) OVER () QUANTIDADE_PREVISTA_TOTAL
  FROM (SELECT L.ID_LOTE_ABATE,
               L.SEQUENCIA,
               L.NUMERO_LOTE,
               L.ID_ORDEM_COMPRA_GADO,
               L.OBSERVACOES,
               SUBSTR(VORNA_PEC.PKG_LOTE_ABATE.CURRAIS(L.ID_LOTE_ABATE), 1, 40) CURRAIS,
               D.SIGLA PROCEDENCIA,
               NVL(SUBSTR(VORNA_PEC.PKG_LOTE_ABATE.NOME_PECUARISTA_LOTE(L.ID_LOTE_ABATE), 1, 200), EP.NOME) PECUARISTA,
               SUBSTR(VORNA_PEC.PKG_ESPECIE_GADO.ESPECIE_GADO(L.ID_ORDEM_COMPRA_GADO, NULL, L.ID_LOTE_ABATE), 1, 200)
                 ESPECIE,
               NVL(PEN.QUANTIDADE, 0) QUANTIDADE,
               NVL(PEN.QUANTIDADE, (SELECT SUM(IO.QUANTIDADE)
                                      FROM VORNA_PEC.ITEM_ORDEM_COMPRA_GADO IO
                                     WHERE IO.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO)) QUANTIDADE_PREVISTA,
               (SELECT COUNT(*)
                  FROM VORNA_PEC.CARCACA_PESAGEM C
                 WHERE C.ID_LOTE_ABATE = L.ID_LOTE_ABATE) QUANTIDADE_ABATIDA,
               NVL(PEN.QUANTIDADE_TOURO, 0) QUANTIDADE_TOURO,
               NVL(PEN.QUANTIDADE_BOI, 0) QUANTIDADE_BOI,
               NVL(PEN.QUANTIDADE_VACA, 0) QUANTIDADE_VACA,
               NVL(PEN.QUANTIDADE_BUFALO, 0) QUANTIDADE_BUFALO,
               NVL(PEN.QUANTIDADE_BUFALA, 0) QUANTIDADE_BUFALA,
               NVL(PEN.QUANTIDADE_BUFALO, 0) + NVL(PEN.QUANTIDADE_BUFALA, 0) QUANTIDADE_BUBALINOS,
               SUBSTR(O.OBSERVACAO_RECEBIMENTO, 1, 250) OBSERVACAO_RECEBIMENTO,
               L.RASTREADO,
               DECODE(L.RASTREADO, 1, 'Sim', 'Não') LOTE_RASTREADO,
               PEN.PROPRIEDADE_RURAL
          FROM VORNA_PEC.LOTE_ABATE L
          JOIN VORNA_PEC.ORDEM_COMPRA_GADO O ON O.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO
          JOIN VORNA_PEC.PARAMETROS P ON P.CODIGO_EMPRESA = O.CODIGO_EMPRESA
          LEFT JOIN (SELECT LC.ID_LOTE_ABATE,
                            SUM(LC.QUANTIDADE) QUANTIDADE,
                            SUM(CASE WHEN E.SEXO = 'M'
                                      AND E.DESCRICAO = DECODE(CFG.CODIGO_PAIS_EMPRESA, 55, 'TOURO', 'TOROS')
                                     THEN LC.QUANTIDADE ELSE 0 END) QUANTIDADE_TOURO,
                            SUM(CASE WHEN E.SEXO = 'M' AND INSTR(E.DESCRICAO, 'BUFAL') = 0
                                      AND E.DESCRICAO <> DECODE(CFG.CODIGO_PAIS_EMPRESA, 55, 'TOURO', 'TOROS')
                                     THEN LC.QUANTIDADE ELSE 0 END) QUANTIDADE_BOI,
                            SUM(CASE WHEN E.SEXO = 'F' AND INSTR(E.DESCRICAO, 'BUFAL') = 0
                                     THEN LC.QUANTIDADE ELSE 0 END) QUANTIDADE_VACA,
                            SUM(CASE WHEN E.SEXO = 'M' AND INSTR(E.DESCRICAO, 'BUFAL') > 0
                                     THEN LC.QUANTIDADE ELSE 0 END) QUANTIDADE_BUFALO,
                            SUM(CASE WHEN E.SEXO = 'F' AND INSTR(E.DESCRICAO, 'BUFAL') > 0
                                     THEN LC.QUANTIDADE ELSE 0 END) QUANTIDADE_BUFALA,
                            MAX(PRR.DESCRICAO) PROPRIEDADE_RURAL
                       FROM VORNA_PEC.LOTE_ABATE L2
                       JOIN VORNA_PEC.LOTE_ABATE_CURRAL LC ON LC.ID_LOTE_ABATE = L2.ID_LOTE_ABATE
                       JOIN VORNA_PEC.ITEM_RECEBIMENTO_GADO IR ON IR.ID_ITEM_RECEBIMENTO_GADO = LC.ID_ITEM_RECEBIMENTO_GADO
                       JOIN VORNA_PEC.RECEBIMENTO_GADO R ON R.ID_RECEBIMENTO_GADO = IR.ID_RECEBIMENTO_GADO
                       JOIN VORNA_PEC.PROPRIEDADE_RURAL PRR ON PRR.ID_PROPRIEDADE_RURAL = R.ID_PROPRIEDADE_RURAL
                       JOIN VORNA_PEC.ESPECIE_GADO E ON E.ID_ESPECIE_GADO = IR.ID_ESPECIE_GADO
                      CROSS JOIN VORNA.CONFIG_VORNA CFG
                      WHERE L2.DATA = :DATA_ABATE
                      GROUP BY LC.ID_LOTE_ABATE) PEN ON PEN.ID_LOTE_ABATE = L.ID_LOTE_ABATE
          LEFT JOIN VORNA_VEN.ENTIDADE EP ON EP.ID_ENTIDADE = O.ID_ENTIDADE_PROPRIETARIO
          LEFT JOIN VORNA_PEC.DESTINO_ABATE D ON D.ID_DESTINO_ABATE = L.ID_DESTINO_ABATE
         WHERE L.DATA = :DATA_ABATE
           AND O.CODIGO_EMPRESA = :CODIGO_EMPRESA
           AND O.ID_LINHA_PRODUCAO = DECODE(:ID_LINHA_PRODUCAO, 0, O.ID_LINHA_PRODUCAO, :ID_LINHA_PRODUCAO)
           AND ((P.IMPRIME_SOMENTE_LOTE_INTEGRAL = 1 AND L.SITUACAO_LOTE = 'C')
                OR P.IMPRIME_SOMENTE_LOTE_INTEGRAL = 0)
           AND (P.FECHAMENTO_ESCALA_ABATE = 0
                OR (P.FECHAMENTO_ESCALA_ABATE = 1 AND (L.DATA_FECHAMENTO IS NULL OR NVL(PEN.QUANTIDADE, 0) > 0)))) T
 ORDER BY T.SEQUENCIA, T.NUMERO_LOTE
/

-- Receipt schedule per lot for Paraguay (layout F): heifers apart, the lot's GTA and state,
-- and the number of the lot's last animal in the day.
-- @name TF_SelTipoEscalaAbate.Q_EscalaAbateLayout_F
-- @bind DATA_ABATE = TODAY+1
-- @bind CODIGO_EMPRESA = 1
-- @bind ID_LINHA_PRODUCAO = 0
-- @waits vorna_pec.pkg_lote_abate.currais/1
-- @waits vorna_pec.pkg_lote_abate.nome_pecuarista_lote/1
-- @waits vorna_pec.pkg_especie_gado.especie_gado/3
-- @rows
SELECT T.*,
       SUM(T.QUANTIDADE) OVER (ORDER BY T.DATA, T.SEQUENCIA, T.ID_ORDEM_COMPRA_GADO, T.ID_LOTE_ABATE, T.NUMERO_LOTE,
                                        T.DEPARTAMENTO
                               ROWS BETWEEN UNBOUNDED PRECEDING AND CURRENT ROW) SEQUENCIA_MAXIMA,
       SUM(T.QUANTIDADE_TOURO) OVER () + SUM(T.QUANTIDADE_VACA) OVER () + SUM(T.QUANTIDADE_BOI) OVER ()
         + SUM(T.QUANTIDADE_VAQUILLAS) OVER () QUANTIDADE_TOTAL,
       SUM(T.QUANTIDADE_TOURO) OVER () QUANTIDADE_TOURO_TOTAL,
       SUM(T.QUANTIDADE_BOI) OVER () QUANTIDADE_BOI_TOTAL,
       SUM(T.QUANTIDADE_VACA) OVER () QUANTIDADE_VACA_TOTAL,
       SUM(T.QUANTIDADE_VAQUILLAS) OVER () QUANTIDADE_VAQUILLAS_TOTAL
  FROM (SELECT L.DATA,
               L.ID_LOTE_ABATE,
               L.SEQUENCIA,
               L.NUMERO_LOTE,
               L.ID_ORDEM_COMPRA_GADO,
               L.OBSERVACOES,
               SUBSTR(VORNA_PEC.PKG_LOTE_ABATE.CURRAIS(L.ID_LOTE_ABATE), 1, 40) CURRAIS,
               D.SIGLA PROCEDENCIA,
               NVL(SUBSTR(VORNA_PEC.PKG_LOTE_ABATE.NOME_PECUARISTA_LOTE(L.ID_LOTE_ABATE), 1, 200), EP.NOME) PECUARISTA,
               SUBSTR(VORNA_PEC.PKG_ESPECIE_GADO.ESPECIE_GADO(L.ID_ORDEM_COMPRA_GADO, NULL, L.ID_LOTE_ABATE), 1, 200)
                 ESPECIE,
               NVL(PEN.QUANTIDADE, 0) QUANTIDADE,
               NVL(PEN.QUANTIDADE_TOURO, 0) QUANTIDADE_TOURO,
               NVL(PEN.QUANTIDADE_BOI, 0) QUANTIDADE_BOI,
               NVL(PEN.QUANTIDADE_VAQUILLAS, 0) QUANTIDADE_VAQUILLAS,
               NVL(PEN.QUANTIDADE_VACA, 0) QUANTIDADE_VACA,
               PEN.PROPRIEDADE_RURAL,
               PEN.NUMERO_GTA,
               PEN.DEPARTAMENTO
          FROM VORNA_PEC.LOTE_ABATE L
          JOIN VORNA_PEC.ORDEM_COMPRA_GADO O ON O.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO
          JOIN VORNA_PEC.PARAMETROS P ON P.CODIGO_EMPRESA = O.CODIGO_EMPRESA
          LEFT JOIN (SELECT LC.ID_LOTE_ABATE,
                            SUM(LC.QUANTIDADE) QUANTIDADE,
                            SUM(CASE WHEN E.SEXO = 'M'
                                      AND E.DESCRICAO = DECODE(CFG.CODIGO_PAIS_EMPRESA, 55, 'TOURO', 'TOROS')
                                     THEN LC.QUANTIDADE ELSE 0 END) QUANTIDADE_TOURO,
                            SUM(CASE WHEN E.SEXO = 'M'
                                      AND E.DESCRICAO <> DECODE(CFG.CODIGO_PAIS_EMPRESA, 55, 'TOURO', 'TOROS')
                                     THEN LC.QUANTIDADE ELSE 0 END) QUANTIDADE_BOI,
                            SUM(CASE WHEN E.SEXO = 'F' AND INSTR(E.DESCRICAO, 'VAQUILLAS') > 0
                                     THEN LC.QUANTIDADE ELSE 0 END) QUANTIDADE_VAQUILLAS,
                            SUM(CASE WHEN E.SEXO = 'F' AND INSTR(E.DESCRICAO, 'VAQUILLAS') = 0
                                     THEN LC.QUANTIDADE ELSE 0 END) QUANTIDADE_VACA,
                            MAX(PRR.DESCRICAO) PROPRIEDADE_RURAL,
                            MIN(G.NUMERO_GTA) NUMERO_GTA,
                            MIN(G.UF) DEPARTAMENTO
                       FROM VORNA_PEC.LOTE_ABATE L2
                       JOIN VORNA_PEC.LOTE_ABATE_CURRAL LC ON LC.ID_LOTE_ABATE = L2.ID_LOTE_ABATE
                       JOIN VORNA_PEC.ITEM_RECEBIMENTO_GADO IR ON IR.ID_ITEM_RECEBIMENTO_GADO = LC.ID_ITEM_RECEBIMENTO_GADO
                       JOIN VORNA_PEC.RECEBIMENTO_GADO R ON R.ID_RECEBIMENTO_GADO = IR.ID_RECEBIMENTO_GADO
                       JOIN VORNA_PEC.PROPRIEDADE_RURAL PRR ON PRR.ID_PROPRIEDADE_RURAL = R.ID_PROPRIEDADE_RURAL
                       JOIN VORNA_PEC.ESPECIE_GADO E ON E.ID_ESPECIE_GADO = IR.ID_ESPECIE_GADO
                       LEFT JOIN VORNA_PEC.GTA G ON G.ID_RECEBIMENTO_GADO = R.ID_RECEBIMENTO_GADO
                      CROSS JOIN VORNA.CONFIG_VORNA CFG
                      WHERE L2.DATA = :DATA_ABATE
                      GROUP BY LC.ID_LOTE_ABATE) PEN ON PEN.ID_LOTE_ABATE = L.ID_LOTE_ABATE
          LEFT JOIN VORNA_VEN.ENTIDADE EP ON EP.ID_ENTIDADE = O.ID_ENTIDADE_PROPRIETARIO
          LEFT JOIN VORNA_PEC.DESTINO_ABATE D ON D.ID_DESTINO_ABATE = L.ID_DESTINO_ABATE
         WHERE L.DATA = :DATA_ABATE
           AND O.CODIGO_EMPRESA = :CODIGO_EMPRESA
           AND O.ID_LINHA_PRODUCAO = DECODE(:ID_LINHA_PRODUCAO, 0, O.ID_LINHA_PRODUCAO, :ID_LINHA_PRODUCAO)
           AND ((P.IMPRIME_SOMENTE_LOTE_INTEGRAL = 1 AND L.SITUACAO_LOTE = 'C')
                OR P.IMPRIME_SOMENTE_LOTE_INTEGRAL = 0)
           AND (P.FECHAMENTO_ESCALA_ABATE = 0
                OR (P.FECHAMENTO_ESCALA_ABATE = 1 AND (L.DATA_FECHAMENTO IS NULL OR NVL(PEN.QUANTIDADE, 0) > 0)))) T
 ORDER BY T.SEQUENCIA, T.NUMERO_LOTE
/

-- The company logo printed on the notices' heading.
-- @name TF_SelTipoEscalaAbate.GetCompanyLogo
-- @bind CODIGO_EMPRESA = 1
-- @rows
SELECT LOGOTIPO
  FROM VORNA_FIS.EMPRESA
 WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA
/
