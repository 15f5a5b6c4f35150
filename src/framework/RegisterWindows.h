#pragma once

namespace framework {

// Registers the framework's module-wide windows (the four search windows) with the module
// frame, which creates them at start-up. The module calls it once, before the layers above.
void registerWindows();

} // namespace framework
