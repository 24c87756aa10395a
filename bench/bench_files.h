#pragma once

#include <cstdlib>
#include <string>

// Where benchmarks put their scratch files: $TMPDIR, else /tmp.
inline std::string BenchPath(const char* name) {
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/" + name;
}
