// The pen allocation of the receipt weighings, kept by the engine itself so that no path that
// writes a weighing (the weighing window, a reversal, a tool) can leave a weighing without its
// pen lot's head, or head without their weighing: a trigger's work is part of the statement
// that fired it and fails or succeeds with it.
#include "server/ReceiptWeighingPackages.h"

namespace server::detail {

// - A weighing inserted without a pen lot goes to the pen lot of its item and pen
//   (NUMERO_CURRAL), which is created when the item has none for that pen: key from
//   VORNA_PEC.SQ_LOTE_ABATE_CURRAL, no slaughter lot yet (the schedule takes pen lots without
//   one), state 'C' and the order's RASTREADO, as a pen entered by hand. A weighing inserted
//   with its pen lot named (loaders that write pens and weighings together) is taken as it is.
// - Head are counted by the weighing's type: 'V' live (QUANTIDADE), 'M' dead, 'R' rejected,
//   'E' emergency. A change of head, type or pen lot moves the old head out and the new in; a
//   deleted weighing takes its head out. Counts never go below zero (a pen lot may have been
//   corrected by hand).
// - A pen lot the weighings created is removed again when its last weighing goes, while it has
//   no head left and no slaughter lot: a reversed weighing leaves no empty pen behind.
const char* const kReceiptWeighingTriggersV10 = R"SQL(
CREATE TRIGGER "vorna_pec.lote_abate_pesagem_aloca" AFTER INSERT ON "vorna_pec.lote_abate_pesagem"
  FOR EACH ROW WHEN NEW.id_lote_abate_curral IS NULL
BEGIN
  INSERT INTO "vorna_pec.lote_abate_curral"
    (id_lote_abate_curral, id_item_recebimento_gado, id_lote_abate, numero_curral, quantidade, observacao,
     situacao, quantidade_morto, quantidade_rejeitado, quantidade_emergencia, rastreado)
  SELECT vorna_nextval('vorna_pec.sq_lote_abate_curral'), NEW.id_item_recebimento_gado, NULL,
         NEW.numero_curral, 0, NULL, 'C', 0, 0, 0,
         COALESCE((SELECT o.rastreado
                     FROM "vorna_pec.item_recebimento_gado" i
                     JOIN "vorna_pec.recebimento_gado" r ON r.id_recebimento_gado = i.id_recebimento_gado
                     JOIN "vorna_pec.ordem_compra_gado" o ON o.id_ordem_compra_gado = r.id_ordem_compra_gado
                    WHERE i.id_item_recebimento_gado = NEW.id_item_recebimento_gado), 0)
   WHERE NOT EXISTS (SELECT 1 FROM "vorna_pec.lote_abate_curral" c
                      WHERE c.id_item_recebimento_gado = NEW.id_item_recebimento_gado
                        AND c.numero_curral IS NEW.numero_curral);
  -- The head are counted by the update trigger below, which this assignment fires.
  UPDATE "vorna_pec.lote_abate_pesagem"
     SET id_lote_abate_curral = (SELECT MIN(c.id_lote_abate_curral) FROM "vorna_pec.lote_abate_curral" c
                                  WHERE c.id_item_recebimento_gado = NEW.id_item_recebimento_gado
                                    AND c.numero_curral IS NEW.numero_curral)
   WHERE id_lote_abate_pesagem = NEW.id_lote_abate_pesagem;
END;

CREATE TRIGGER "vorna_pec.lote_abate_pesagem_conta" AFTER UPDATE OF quantidade, tipo_pesagem, id_lote_abate_curral
  ON "vorna_pec.lote_abate_pesagem"
  FOR EACH ROW WHEN NEW.quantidade IS NOT OLD.quantidade OR NEW.tipo_pesagem IS NOT OLD.tipo_pesagem
                 OR NEW.id_lote_abate_curral IS NOT OLD.id_lote_abate_curral
BEGIN
  UPDATE "vorna_pec.lote_abate_curral"
     SET quantidade = MAX(COALESCE(quantidade, 0) -
                          CASE WHEN COALESCE(OLD.tipo_pesagem, 'V') = 'V' THEN COALESCE(OLD.quantidade, 0) ELSE 0 END, 0),
         quantidade_morto = MAX(COALESCE(quantidade_morto, 0) -
                          CASE WHEN OLD.tipo_pesagem = 'M' THEN COALESCE(OLD.quantidade, 0) ELSE 0 END, 0),
         quantidade_rejeitado = MAX(COALESCE(quantidade_rejeitado, 0) -
                          CASE WHEN OLD.tipo_pesagem = 'R' THEN COALESCE(OLD.quantidade, 0) ELSE 0 END, 0),
         quantidade_emergencia = MAX(COALESCE(quantidade_emergencia, 0) -
                          CASE WHEN OLD.tipo_pesagem = 'E' THEN COALESCE(OLD.quantidade, 0) ELSE 0 END, 0)
   WHERE id_lote_abate_curral = OLD.id_lote_abate_curral;
  UPDATE "vorna_pec.lote_abate_curral"
     SET quantidade = COALESCE(quantidade, 0) +
                      CASE WHEN COALESCE(NEW.tipo_pesagem, 'V') = 'V' THEN COALESCE(NEW.quantidade, 0) ELSE 0 END,
         quantidade_morto = COALESCE(quantidade_morto, 0) +
                      CASE WHEN NEW.tipo_pesagem = 'M' THEN COALESCE(NEW.quantidade, 0) ELSE 0 END,
         quantidade_rejeitado = COALESCE(quantidade_rejeitado, 0) +
                      CASE WHEN NEW.tipo_pesagem = 'R' THEN COALESCE(NEW.quantidade, 0) ELSE 0 END,
         quantidade_emergencia = COALESCE(quantidade_emergencia, 0) +
                      CASE WHEN NEW.tipo_pesagem = 'E' THEN COALESCE(NEW.quantidade, 0) ELSE 0 END
   WHERE id_lote_abate_curral = NEW.id_lote_abate_curral;
END;

CREATE TRIGGER "vorna_pec.lote_abate_pesagem_estorno" AFTER DELETE ON "vorna_pec.lote_abate_pesagem"
  FOR EACH ROW WHEN OLD.id_lote_abate_curral IS NOT NULL
BEGIN
  UPDATE "vorna_pec.lote_abate_curral"
     SET quantidade = MAX(COALESCE(quantidade, 0) -
                          CASE WHEN COALESCE(OLD.tipo_pesagem, 'V') = 'V' THEN COALESCE(OLD.quantidade, 0) ELSE 0 END, 0),
         quantidade_morto = MAX(COALESCE(quantidade_morto, 0) -
                          CASE WHEN OLD.tipo_pesagem = 'M' THEN COALESCE(OLD.quantidade, 0) ELSE 0 END, 0),
         quantidade_rejeitado = MAX(COALESCE(quantidade_rejeitado, 0) -
                          CASE WHEN OLD.tipo_pesagem = 'R' THEN COALESCE(OLD.quantidade, 0) ELSE 0 END, 0),
         quantidade_emergencia = MAX(COALESCE(quantidade_emergencia, 0) -
                          CASE WHEN OLD.tipo_pesagem = 'E' THEN COALESCE(OLD.quantidade, 0) ELSE 0 END, 0)
   WHERE id_lote_abate_curral = OLD.id_lote_abate_curral;
  DELETE FROM "vorna_pec.lote_abate_curral"
   WHERE id_lote_abate_curral = OLD.id_lote_abate_curral
     AND id_lote_abate IS NULL
     AND COALESCE(quantidade, 0) = 0 AND COALESCE(quantidade_morto, 0) = 0
     AND COALESCE(quantidade_rejeitado, 0) = 0 AND COALESCE(quantidade_emergencia, 0) = 0
     AND NOT EXISTS (SELECT 1 FROM "vorna_pec.lote_abate_pesagem" p
                      WHERE p.id_lote_abate_curral = OLD.id_lote_abate_curral);
END;
)SQL";

} // namespace server::detail
