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
