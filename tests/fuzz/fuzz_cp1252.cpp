// Any bytes through the Windows-1252 codec: every byte string survives the way through
// UTF-8, and any text becomes Windows-1252 that is one byte per character. Fitted to
// Windows-1252, any text is no longer than it was, names what it left out as UTF-8, and
// stays as it is when fitted again.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "data/cp1252.h"
#include "data/text_fitting.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string utf8 = Cp1252ToUtf8(bytes);
    if (!IsValidUtf8(utf8)) std::abort();
    if (Utf8ToCp1252(utf8) != bytes) std::abort();
    const std::string encoded = Utf8ToCp1252(bytes);  // the bytes read as UTF-8, malformed or not
    if (encoded.size() > bytes.size()) std::abort();
    if (IsValidUtf8(bytes) && Cp1252ToUtf8(encoded).size() > bytes.size() * 3) std::abort();
    std::string leftOut;
    const std::string fitted = FitUtf8ToCp1252(bytes, leftOut);
    if (fitted.size() > bytes.size() || !IsValidUtf8(leftOut)) std::abort();
    std::string leftOutAgain;
    if (FitUtf8ToCp1252(Cp1252ToUtf8(fitted), leftOutAgain) != fitted || !leftOutAgain.empty()) std::abort();
    return 0;
}
