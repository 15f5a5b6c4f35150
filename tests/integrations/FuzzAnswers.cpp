// libFuzzer target: the readers of the services' answers must take any bytes without
// crashing or raising.
#include "integrations/QuorvaneApi.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    (void)integrations::lerRespostaQuorvane(text);
    return 0;
}
