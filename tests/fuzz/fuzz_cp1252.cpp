// Any bytes through the Windows-1252 codec: every byte string survives the way through
// UTF-8, and any text becomes Windows-1252 that is one byte per character.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "data/cp1252.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string utf8 = Cp1252ToUtf8(bytes);
    if (!IsValidUtf8(utf8)) std::abort();
    if (Utf8ToCp1252(utf8) != bytes) std::abort();
    const std::string encoded = Utf8ToCp1252(bytes);  // the bytes read as UTF-8, malformed or not
    if (encoded.size() > bytes.size()) std::abort();
    if (IsValidUtf8(bytes) && Cp1252ToUtf8(encoded).size() > bytes.size() * 3) std::abort();
    return 0;
}
