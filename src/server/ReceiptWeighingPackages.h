#pragma once

// The database side of the receipt weighing: every batch weighed into a pen belongs to the
// pen lot (VORNA_PEC.LOTE_ABATE_CURRAL) of its item and pen, and the pen lot's live, dead,
// rejected and emergency head follow its weighings as they are inserted, changed and deleted.
namespace server::detail {

// Schema step 10: the triggers on VORNA_PEC.LOTE_ABATE_PESAGEM (engine text, run once by the
// upgrade).
extern const char* const kReceiptWeighingTriggersV10;

} // namespace server::detail
