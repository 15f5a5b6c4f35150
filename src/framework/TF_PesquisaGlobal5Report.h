#pragma once

#include "framework/TF_PesquisaGlobal5.h"

namespace framework {

// The search window of the report windows: created with the module (and left alive by
// LibExit); no window of the module opens it, but other modules of the host still name it.
class TF_PesquisaGlobal5Report : public TF_PesquisaGlobal5 {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5Report(QWidget* parent = nullptr);
};

} // namespace framework
