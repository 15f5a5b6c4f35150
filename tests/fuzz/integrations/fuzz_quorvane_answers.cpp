// libFuzzer target: the readers of the maker's service and webhook texts must take any
// bytes without crashing or raising.
#include "integrations/Conexao.h"
#include "integrations/HttpClient.h"
#include "integrations/QuorvaneApi.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    using namespace integrations;
    (void)lerRespostaQuorvane(text);
    // A logged webhook message: which invoice it is about.
    (void)TConexao::idIntegracaoDaMensagem(text);
    (void)truncatedText(text, qsizetype(size % 64));
    (void)maskedUrl(text);
    return 0;
}
