#pragma once
// Writing a whole file so that a failure at any point leaves the previous file as it was.

#include <string>
#include <string_view>

namespace zel {

struct SafeWriteResult {
    bool ok = false;
    std::string message;  // what went wrong, with the path; empty on success
};

// Writes `bytes` to a new temporary file beside `path`, flushes it to the disk and only then
// renames it over `path`. On any failure the temporary file is removed and `path` is untouched.
SafeWriteResult WriteFileSafely(const std::string& path, std::string_view bytes);

}  // namespace zel
