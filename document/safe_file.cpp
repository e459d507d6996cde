#include "document/safe_file.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <random>
#include <streambuf>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "numbers/text_table.h"
#include "platform/os_calls.h"

namespace zel {

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kBufferBytes = 1 << 16;
constexpr int kMaxLinkHops = 40;
constexpr std::size_t kMaxNameBytes = 255;
constexpr std::size_t kRandomDigits = 12;
constexpr const char* kTemporaryMark = ".~";
constexpr int kTemporaryTries = 16;

// The clock file systems stamp files with: a coarse one, a few milliseconds behind the precise
// clock, so a file written just after a precise reading can carry an earlier time stamp.
timespec FileClockNow()
{
    timespec now {};
#ifdef CLOCK_REALTIME_COARSE
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
#else
    ::clock_gettime(CLOCK_REALTIME, &now);
#endif
    return now;
}

// Temporary files last changed before this moment were left by a writer that is gone.
const timespec kProgramStart = FileClockNow();

bool Before(const timespec& a, const timespec& b)
{
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

bool DiskFull(int error)
{
    return error == ENOSPC || error == EFBIG
#ifdef EDQUOT
           || error == EDQUOT
#endif
        ;
}

std::string WriteErrorText(int error)
{
    return Text(DiskFull(error) ? TX_NO_FREE_SPACE : TX_WRITE_ERROR);
}

std::string Reason(int error, const char* fallback)
{
    return error != 0 ? std::strerror(error) : fallback;
}

// A stream buffer over a file descriptor that keeps the errno of its first failed write.
class FdOutBuffer : public std::streambuf {
public:
    void Attach(int fd)
    {
        fd_ = fd;
        error_ = 0;
        setp(buffer_.data(), buffer_.data() + buffer_.size());
    }
    int Error() const { return error_; }
    bool Drain()
    {
        const bool ok = WriteAll(pbase(), std::size_t(pptr() - pbase()));
        setp(buffer_.data(), buffer_.data() + buffer_.size());
        return ok;
    }

protected:
    int_type overflow(int_type ch) override
    {
        if (!Drain())
            return traits_type::eof();
        if (!traits_type::eq_int_type(ch, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(ch);
            pbump(1);
        }
        return traits_type::not_eof(ch);
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override
    {
        // Large blocks (whole rows of a wide bitmap) go straight to the file.
        if (std::size_t(n) < buffer_.size())
            return std::streambuf::xsputn(s, n);
        if (!Drain() || !WriteAll(s, std::size_t(n)))
            return 0;
        return n;
    }
    int sync() override { return Drain() ? 0 : -1; }

private:
    bool WriteAll(const char* data, std::size_t size)
    {
        if (error_ != 0)
            return false;
        while (size > 0) {
            // A signal only interrupts a write when a stop was asked for: give up then.
            const ssize_t written = ::write(fd_, data, size);
            if (written < 0) {
                error_ = errno;
                return false;
            }
            data += written;
            size -= std::size_t(written);
        }
        return true;
    }

    int fd_ = -1;
    int error_ = 0;
    std::array<char, kBufferBytes> buffer_{};
};

class FdInBuffer : public std::streambuf {
public:
    void Attach(int fd) { fd_ = fd; }

protected:
    int_type underflow() override
    {
        ssize_t got;
        do
            got = ::read(fd_, buffer_.data(), buffer_.size());
        while (got < 0 && errno == EINTR);
        if (got <= 0)
            return traits_type::eof();
        setg(buffer_.data(), buffer_.data(), buffer_.data() + got);
        return traits_type::to_int_type(buffer_[0]);
    }

private:
    int fd_ = -1;
    std::array<char, kBufferBytes> buffer_{};
};

// The file a path finally names once every link on the way is followed. A link whose target
// does not exist yet resolves to that target, so the file is made where the link points.
bool FollowLinks(const fs::path& path, fs::path& resolved, int& error)
{
    resolved = path;
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        struct stat info {};
        if (os::LinkStatus(resolved.string().c_str(), &info) != 0 || !os::IsLink(info))
            return true;
        std::error_code ec;
        const fs::path next = fs::read_symlink(resolved, ec);
        if (ec) {
            error = ec.value();
            return false;
        }
        resolved = next.is_absolute() ? next : resolved.parent_path() / next;
    }
    error = ELOOP;
    return false;
}

// The first `limit` bytes of `name`, not cutting a UTF-8 sequence in two.
std::string CutName(const std::string& name, std::size_t limit)
{
    if (name.size() <= limit)
        return name;
    std::size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80)
        --end;
    return name.substr(0, end);
}

// The part of a temporary file's name before its random digits.
std::string TemporaryStem(const fs::path& target)
{
    const std::size_t room = kMaxNameBytes - std::strlen(kTemporaryMark) - kRandomDigits;
    return CutName(target.filename().string(), room) + kTemporaryMark;
}

bool IsTemporaryOf(const std::string& name, const std::string& stem)
{
    if (name.size() != stem.size() + kRandomDigits || name.compare(0, stem.size(), stem) != 0)
        return false;
    for (std::size_t i = stem.size(); i < name.size(); ++i) {
        const char c = name[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

fs::path FolderOf(const fs::path& target)
{
    const fs::path folder = target.parent_path();
    return folder.empty() ? fs::path(".") : folder;
}

}  // namespace

void RemoveStaleTemporaries(const std::string& path)
{
    const fs::path target = path;
    const fs::path folder = FolderOf(target);
    const std::string stem = TemporaryStem(target);
    DIR* dir = ::opendir(folder.string().c_str());
    if (dir == nullptr)
        return;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (!IsTemporaryOf(name, stem))
            continue;
        const fs::path candidate = folder / name;
        const int fd = ::open(candidate.string().c_str(),
                              O_RDONLY | os::kOpenNoFollow | os::kOpenNonBlock | os::kOpenCloseOnExec);
        if (fd < 0)
            continue;
        struct stat info {};
        if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && unsigned(info.st_uid) == os::EffectiveUser() &&
            Before(os::ModifiedTime(info), kProgramStart) && os::TryLockExclusive(fd))
            ::unlink(candidate.string().c_str());
        ::close(fd);
    }
    ::closedir(dir);
}

void IgnoreFileSizeSignal()
{
    os::IgnoreFileSizeSignal();
}

namespace {

// Creates a file that did not exist before, with an unpredictable name beside the target and
// the access rights `mode` (less the umask) from the start.
int CreateTemporary(const fs::path& target, mode_t mode, fs::path& name, int& error)
{
    thread_local std::random_device device;  // one per thread: its calls are not thread-safe
    std::mt19937_64 random(uint64_t(device()) << 32 ^ device());
    const fs::path folder = target.parent_path();
    const std::string stem = TemporaryStem(target);
    for (int attempt = 0; attempt < kTemporaryTries; ++attempt) {
        char digits[kRandomDigits + 1];
        std::snprintf(digits, sizeof digits, "%012llx",
                      static_cast<unsigned long long>(random() & 0xFFFFFFFFFFFFull));
        name = folder / (stem + digits);
        // O_EXCL: never take over a file that someone else created meanwhile.
        const int fd = ::open(name.string().c_str(), O_WRONLY | O_CREAT | O_EXCL | os::kOpenCloseOnExec, mode);
        if (fd >= 0) {
            // Held until the file is renamed or removed: tells others it is still in use.
            os::TryLockExclusive(fd);
            return fd;
        }
        error = errno;
        if (error != EEXIST)
            break;
    }
    name.clear();
    return -1;
}

// Flushes the folder's entry list to the disk, so that a rename survives a power loss. Some
// file systems cannot do it; the rename has happened either way, so this is not a failure.
void FlushFolder(const fs::path& target)
{
    os::SyncFolder(FolderOf(target).string().c_str());
}

}  // namespace

// ---------------------------------------------------------------------------------------------

struct SafeFileWriter::State {
    std::string path;       // as the caller named it, for messages
    fs::path target;        // the file it names once links are followed
    fs::path temporary;     // empty when writing directly
    int fd = -1;
    bool direct = false;
    bool haveOldFile = false;
    struct stat oldFile {};
    FdOutBuffer buffer;
    std::ostream stream{&buffer};
    SafeWriteResult result;

    bool Fail(int error, const std::string& reason, const std::string& message)
    {
        result.ok = false;
        result.error = error;
        result.reason = reason;
        result.message = message + path;
        return false;
    }
    void Close()
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
    void Discard()
    {
        Close();
        if (!temporary.empty())
            ::unlink(temporary.string().c_str());
        temporary.clear();
    }
};

SafeFileWriter::SafeFileWriter() : state_(std::make_unique<State>()) {}

SafeFileWriter::~SafeFileWriter()
{
    Abandon();
}

namespace {

// The rights a temporary file starts with: never more than the file it replaces has, so that
// a copy left by a killed writer shows nobody what the old file hid. A new file gets what any
// new file gets.
mode_t TemporaryMode(bool haveOldFile, const struct stat& oldFile)
{
    if (!haveOldFile)
        return 0666;
    mode_t mode = oldFile.st_mode & 0777;
    // Until Commit hands the file to the old file's group, its group is another one.
    if (unsigned(oldFile.st_gid) != os::EffectiveGroup())
        mode &= ~mode_t(070);
    return mode;
}

// A folder may give new files a group of its own: that group gets no rights the old file's
// group alone had.
void HideFromOtherGroup(int fd, bool haveOldFile, const struct stat& oldFile)
{
    struct stat info {};
    if (haveOldFile && ::fstat(fd, &info) == 0 && info.st_gid != oldFile.st_gid &&
        (info.st_mode & 070) != 0)
        os::SetMode(fd, info.st_mode & 0707);
}

}  // namespace

bool SafeFileWriter::Open(const std::string& path, WriteTarget accept)
{
    IgnoreFileSizeSignal();
    Abandon();
    State& s = *state_;
    s.path = path;
    s.result = {};
    s.direct = false;
    s.haveOldFile = false;
    s.stream.clear();

    int error = 0;
    if (path.empty())
        return s.Fail(ENOENT, "no file name", Text(TX_CANT_CREATE));
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) {
        std::error_code ec;
        if (S_ISREG(info.st_mode)) {
            // Through every link to the file itself: the temporary file goes beside it.
            s.target = fs::canonical(path, ec);
            if (ec)
                return s.Fail(ec.value(), ec.message(), Text(TX_CANT_CREATE));
            s.haveOldFile = true;
            s.oldFile = info;
        } else if ((S_ISCHR(info.st_mode) || S_ISFIFO(info.st_mode)) &&
                   accept == WriteTarget::FileOrStream) {
            // Opened by the name given: /dev/stdout's link leads to no name of its own.
            s.target = path;
            s.direct = true;
        } else if (S_ISDIR(info.st_mode)) {
            return s.Fail(EISDIR, "it is a folder", Text(TX_CANT_CREATE));
        } else {
            return s.Fail(0, "it is not a plain file and is never replaced", Text(TX_CANT_CREATE));
        }
    } else if (errno != ENOENT || !FollowLinks(path, s.target, error)) {
        error = error != 0 ? error : errno;
        return s.Fail(error, Reason(error, "it cannot be reached"), Text(TX_CANT_CREATE));
    }

    if (s.direct) {
        // A FIFO's open waits for a reader; a stop signal ends the wait with EINTR.
        s.fd = ::open(s.target.string().c_str(), O_WRONLY | os::kOpenNoCtty | os::kOpenCloseOnExec);
        if (s.fd < 0) {
            error = errno;
            return s.Fail(error, Reason(error, ""), Text(TX_CANT_CREATE));
        }
    } else {
        RemoveStaleTemporaries(s.target.string());
        s.fd = CreateTemporary(s.target, TemporaryMode(s.haveOldFile, s.oldFile), s.temporary,
                               error);
        if (s.fd < 0)
            return s.Fail(error, Reason(error, "no temporary file can be made"),
                          Text(TX_CANT_CREATE));
        HideFromOtherGroup(s.fd, s.haveOldFile, s.oldFile);
    }
    s.buffer.Attach(s.fd);
    return true;
}

std::ostream& SafeFileWriter::Stream()
{
    return state_->stream;
}

int SafeFileWriter::StreamError() const
{
    return state_->buffer.Error();
}

SafeWriteResult SafeFileWriter::Commit()
{
    State& s = *state_;
    if (s.fd < 0) {
        if (s.result.message.empty())
            s.Fail(EBADF, "nothing to write", Text(TX_CANT_CREATE));
        return s.result;
    }
    const bool drained = s.stream.good() && s.buffer.Drain();
    if (!drained) {
        const int error = s.buffer.Error();
        s.Discard();
        s.Fail(error, Reason(error, "write error"), WriteErrorText(error));
        return s.result;
    }
    if (s.direct) {
        // A device or FIFO cannot be flushed to a disk; closing it reports what went wrong.
        const int closed = ::close(s.fd);
        s.fd = -1;
        if (closed != 0) {
            const int error = errno;
            s.Fail(error, Reason(error, "write error"), WriteErrorText(error));
            return s.result;
        }
        s.result = {true, 0, {}, {}};
        return s.result;
    }

    if (s.haveOldFile) {
        // Keep the replaced file's owner where we may (only root may give a file away), then
        // its access rights.
        if (unsigned(s.oldFile.st_uid) != os::EffectiveUser() ||
            unsigned(s.oldFile.st_gid) != os::EffectiveGroup()) {
            if (os::SetOwner(s.fd, s.oldFile.st_uid, s.oldFile.st_gid) != 0) {
            }
        }
        os::SetMode(s.fd, s.oldFile.st_mode & 07777);
    }
    int error = os::SyncToDisk(s.fd) == 0 ? 0 : errno;
    if (::close(s.fd) != 0 && error == 0)
        error = errno;
    s.fd = -1;
    if (error != 0) {
        s.Discard();
        s.Fail(error, Reason(error, "write error"), WriteErrorText(error));
        return s.result;
    }
    if (::rename(s.temporary.string().c_str(), s.target.string().c_str()) != 0) {
        error = errno;
        s.Discard();
        s.Fail(error, Reason(error, ""), Text(TX_CANT_CREATE));
        return s.result;
    }
    s.temporary.clear();
    FlushFolder(s.target);
    s.result = {true, 0, {}, {}};
    return s.result;
}

void SafeFileWriter::Abandon()
{
    state_->Discard();
}

const SafeWriteResult& SafeFileWriter::Result() const
{
    return state_->result;
}

bool SafeFileWriter::Direct() const
{
    return state_->direct;
}

std::string SafeFileWriter::TemporaryPath() const
{
    return state_->temporary.string();
}

SafeWriteResult WriteFileSafely(const std::string& path, std::string_view bytes)
{
    SafeFileWriter writer;
    if (!writer.Open(path))
        return writer.Result();
    writer.Stream().write(bytes.data(), std::streamsize(bytes.size()));
    return writer.Commit();
}

// ---------------------------------------------------------------------------------------------

struct PlainFileReader::State {
    int fd = -1;
    FdInBuffer buffer;
    std::istream stream{&buffer};
};

PlainFileReader::PlainFileReader() : state_(std::make_unique<State>()) {}

PlainFileReader::~PlainFileReader()
{
    if (state_->fd >= 0)
        ::close(state_->fd);
}

bool PlainFileReader::Open(const std::string& path, int& error)
{
    State& s = *state_;
    if (s.fd >= 0)
        ::close(s.fd);
    s.stream.clear();
    // O_NONBLOCK: opening a FIFO does not wait for a writer; the mode is checked first.
    s.fd = ::open(path.c_str(), O_RDONLY | os::kOpenNonBlock | os::kOpenNoCtty | os::kOpenCloseOnExec);
    if (s.fd < 0) {
        error = errno;
        return false;
    }
    struct stat info {};
    if (::fstat(s.fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        error = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
        ::close(s.fd);
        s.fd = -1;
        return false;
    }
    os::SetBlocking(s.fd);
    s.buffer.Attach(s.fd);
    return true;
}

std::istream& PlainFileReader::Stream()
{
    return state_->stream;
}

}  // namespace zel
