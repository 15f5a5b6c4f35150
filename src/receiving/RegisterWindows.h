#pragma once

namespace receiving {

// Registers the cattle receiving list (`Ex_F_RecebimentoGado`) with the module frame.
void registerWindows();

} // namespace receiving
