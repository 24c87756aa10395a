// Any bytes as setup.ini: reading gives a value or the default, and a value written
// is read back exactly, whatever the file held before.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "data/settings_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // In memory where the machine has it: every save is flushed to disk.
    char dir[] = "/dev/shm/tessarin-fuzz-XXXXXX";
    char fallback[] = "/tmp/tessarin-fuzz-XXXXXX";
    const char* made = ::mkdtemp(dir);
    if (!made) made = ::mkdtemp(fallback);
    if (!made) std::abort();
    const std::string path = std::string(made) + "/setup.ini";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

    IniFile ini(path);
    (void)ini.ReadBool("Optionen", "filepathmerken", false);
    (void)ini.ReadString("Datei", "letzteDatei", "");
    if (ini.ReadString("Optionen", "openfilepath", "").size() > 4 * IniFile::kMaxTextLength) std::abort();
    ini.WriteString("Datei", "letzteDatei", "/home/anna/Filme/liste.tsl");
    ini.WriteBool("Optionen", "filepathmerken", true);
    if (ini.ReadString("Datei", "letzteDatei", "") != "/home/anna/Filme/liste.tsl") std::abort();
    if (!ini.ReadBool("Optionen", "filepathmerken", false)) std::abort();

    ::unlink(path.c_str());
    ::rmdir(made);
    return 0;
}
