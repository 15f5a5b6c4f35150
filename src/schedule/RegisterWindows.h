#pragma once

namespace schedule {

// Registers the slaughter schedule window (`TF_AlteraEscalaAbate`) with the module frame, and
// the defaults of its entry points that nobody replaced.
void registerWindows();

} // namespace schedule
