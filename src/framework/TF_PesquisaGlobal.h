#pragma once

#include "framework/TF_PesquisaGlobal5.h"

namespace framework {

// One of the older search windows: created and freed with the module; no window of the
// module opens it any more, but other modules of the host still name it.
class TF_PesquisaGlobal : public TF_PesquisaGlobal5 {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal(QWidget* parent = nullptr);
};

} // namespace framework
