#pragma once

#include <cstddef>
#include <functional>
#include <stdexcept>

// Input that cannot be imported; what() is a German sentence without the file's name,
// such as "Sie ist leer".
class ImportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Thrown through the readers when their progress says stop.
struct ImportCancelled {};

// Reports work done of total while a file is read; false stops the reading.
using ImportProgress = std::function<bool(std::size_t done, std::size_t total)>;

// Calls progress, throwing ImportCancelled when it says stop.
inline void ReportProgress(const ImportProgress& progress, std::size_t done, std::size_t total) {
    if (progress && !progress(done, total)) throw ImportCancelled{};
}
