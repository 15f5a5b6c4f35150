// libFuzzer target: the readers of the traceability services' answers take any text without
// crashing; they either read it or refuse it with db::Error.
#include "integrations/DeDadosParaJSON.h"
#include "integrations/FMXEcoTrace.h"
#include "integrations/NicePlanetAPI.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    using namespace integrations;
    (void)ecotrace::lerRespostaParaLog(text, false);
    (void)ecotrace::lerRespostaParaLog(text, true);
    (void)ecotrace::textoErroResposta(text, true);
    (void)ecotrace::respostaFalha(text);
    (void)reverterEscapesUnicode(text);
    (void)tNicePlanetAPI::formatarData(text);
    try {
        (void)ecotrace::lerToken(text);
    } catch (const db::Error&) {
    }
    try {
        (void)ecotrace::lerCodigoBarras(text);
    } catch (const db::Error&) {
    }
    return 0;
}
