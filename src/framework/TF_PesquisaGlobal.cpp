#include "framework/TF_PesquisaGlobal.h"

namespace framework {

TF_PesquisaGlobal::TF_PesquisaGlobal(QWidget* parent) : TF_PesquisaGlobal5(parent) {
    setObjectName(QStringLiteral("F_PesquisaGlobal"));
}

} // namespace framework
