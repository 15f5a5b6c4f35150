#include "framework/TF_PesquisaGlobal5Report.h"

namespace framework {

TF_PesquisaGlobal5Report::TF_PesquisaGlobal5Report(QWidget* parent) : TF_PesquisaGlobal5(parent) {
    setObjectName(QStringLiteral("F_PesquisaGlobal5Report"));
}

} // namespace framework
