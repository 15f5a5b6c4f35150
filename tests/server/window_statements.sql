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
