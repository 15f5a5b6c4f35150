#include "framework/TF_PesquisaGlobal2.h"

namespace framework {

TF_PesquisaGlobal2::TF_PesquisaGlobal2(QWidget* parent) : TF_PesquisaGlobal5(parent) {
    setObjectName(QStringLiteral("F_PesquisaGlobal2"));
}

} // namespace framework
