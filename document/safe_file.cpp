#include "document/safe_file.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <random>

#include "numbers/text_table.h"

#if __has_include(<unistd.h>)
#include <unistd.h>
#define ZEL_HAVE_FSYNC 1
#endif

namespace zel {

namespace {

namespace fs = std::filesystem;

std::string WriteErrorText(int error)
{
    const bool full = error == ENOSPC || error == EFBIG
#ifdef EDQUOT
                      || error == EDQUOT
#endif
        ;
    return Text(full ? TX_NO_FREE_SPACE : TX_WRITE_ERROR);
}

// Opens a file that did not exist before, named after the target, in the target's folder.
std::FILE* CreateTemporary(const fs::path& target, fs::path& name, int& error)
{
    thread_local std::random_device device; // one per thread: its calls are not thread-safe
    std::mt19937_64 random(uint64_t(device()) << 32 ^ device());
    for (int attempt = 0; attempt < 16; ++attempt) {
        char suffix[24];
        std::snprintf(suffix, sizeof suffix, ".~%012llx",
                      static_cast<unsigned long long>(random() & 0xFFFFFFFFFFFFull));
        name = target;
        name += suffix;
        errno = 0;
        // "x": fail rather than reuse a file that someone else created meanwhile.
        if (std::FILE* file = std::fopen(name.string().c_str(), "wbx"))
            return file;
        error = errno;
        if (error != EEXIST)
            break;
    }
    return nullptr;
}

bool FlushToDisk(std::FILE* file)
{
    if (std::fflush(file) != 0)
        return false;
#ifdef ZEL_HAVE_FSYNC
    if (::fsync(::fileno(file)) != 0)
        return false;
#endif
    return true;
}

}  // namespace

SafeWriteResult WriteFileSafely(const std::string& path, std::string_view bytes)
{
    SafeWriteResult result;
    fs::path target(path);
    std::error_code ec;
    // Replace what a link points to, not the link itself.
    if (fs::is_symlink(target, ec)) {
        fs::path resolved = fs::canonical(target, ec);
        if (!ec)
            target = resolved;
    }

    fs::path temporary;
    int error = 0;
    std::FILE* file = CreateTemporary(target, temporary, error);
    if (file == nullptr) {
        result.message = Text(TX_CANT_CREATE) + path;
        return result;
    }

    errno = 0;
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    written = written && FlushToDisk(file);
    error = errno;
    if (std::fclose(file) != 0 && written) {
        written = false;
        error = errno;
    }
    if (!written) {
        fs::remove(temporary, ec);
        result.message = WriteErrorText(error) + path;
        return result;
    }

    // Keep the access rights of the file being replaced.
    const fs::file_status old = fs::status(target, ec);
    if (!ec && fs::is_regular_file(old))
        fs::permissions(temporary, old.permissions(), ec);

    fs::rename(temporary, target, ec);
    if (ec) {
        fs::remove(temporary, ec);
        result.message = Text(TX_CANT_CREATE) + path;
        return result;
    }
    result.ok = true;
    return result;
}

}  // namespace zel
