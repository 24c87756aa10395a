// Any bytes as a collection file: the reader and the row visitor take the whole rows
// and report a torn last one; what was taken is written back and read again unchanged.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "data/collection_file.h"
#include "data/file_error.h"

namespace {

std::string MemoryFile(const std::uint8_t* data, std::size_t size) {
    const int fd = ::memfd_create("collection", MFD_CLOEXEC);
    if (fd < 0 || ::write(fd, data, size) != static_cast<ssize_t>(size)) std::abort();
    return "/proc/self/fd/" + std::to_string(fd);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = MemoryFile(data, size);
    TDatBas store;
    CollectionLines lines;
    bool torn = false;
    try {
        ReadCollectionFile(path, store, lines);
    } catch (const FileError&) {
        torn = true;
    }
    if (torn != (size % 3072 != 0)) std::abort();
    if (store.FilmCount() > static_cast<int>(size / 3072)) std::abort();
    std::size_t visited = 0;
    try {
        ForEachCollectionRow(path, [&](const CollectionRow&) { ++visited; });
    } catch (const FileError&) {
    }
    if (visited != size / kCollectionRowBytes) std::abort();

    // What was read survives a round trip.
    // In memory where the machine has it: every save is flushed to disk.
    char dir[] = "/dev/shm/tessarin-fuzz-XXXXXX";
    char fallback[] = "/tmp/tessarin-fuzz-XXXXXX";
    const char* made = ::mkdtemp(dir);
    if (!made) made = ::mkdtemp(fallback);
    if (!made) std::abort();
    const std::string copy = std::string(made) + "/copy.tsl";
    if (store.FilmCount() + store.SpielCount() > 0 || !lines.empty()) {
        WriteCollectionFile(copy, store, lines);
        TDatBas again;
        CollectionLines againLines;
        ReadCollectionFile(copy, again, againLines);
        if (again.films().all() != store.films().all() || again.spiele().all() != store.spiele().all()) std::abort();
        ::unlink(copy.c_str());
    }
    ::rmdir(made);
    ::close(std::stoi(path.substr(path.rfind('/') + 1)));
    return 0;
}
