#pragma once
// Writing files so that a failure at any point leaves the previous file as it was, and reading
// only what is a plain file.

#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

namespace zel {

struct SafeWriteResult {
    bool ok = false;
    int error = 0;        // errno of the call that failed; 0 when there was none
    std::string reason;   // the failure in a few words, for a command line; empty on success
    std::string message;  // the program's message text, with the path; empty on success
};

// What a SafeFileWriter accepts as its target besides a plain file or a new name.
enum class WriteTarget {
    FileOnly,
    // A character device or a FIFO is written directly (so /dev/stdout works); it cannot be
    // replaced, so whatever was written before a failure stays written.
    FileOrStream,
};

// Streams a file through a new temporary file beside its target. Open checks what the target
// is: a link is followed to the file it names; a folder, a block device or anything else that
// is not a plain file is refused, never replaced. Commit flushes the temporary file to the
// disk, gives it the replaced file's access rights, renames it over the target and flushes the
// folder. Abandon (and destruction without Commit) removes the temporary file.
//
// Temporary names are "NAME.~" and 12 random hex digits, NAME cut short when the whole would
// be too long for a file name. A temporary file never has more access rights than the file it
// replaces. Open removes such files of ours for the same target that no running writer holds
// and that are older than this program: what killed writers left behind.
class SafeFileWriter {
public:
    SafeFileWriter();
    ~SafeFileWriter();
    SafeFileWriter(const SafeFileWriter&) = delete;
    SafeFileWriter& operator=(const SafeFileWriter&) = delete;

    // Returns false, with Result() telling why, when the target cannot be written.
    bool Open(const std::string& path, WriteTarget accept = WriteTarget::FileOnly);
    // Where to write. A failed write sets the stream's badbit and keeps its errno.
    std::ostream& Stream();
    // The errno of the first failed write, 0 when none failed.
    int StreamError() const;
    SafeWriteResult Commit();
    void Abandon();
    const SafeWriteResult& Result() const;
    // Whether the target is a device or FIFO written directly.
    bool Direct() const;
    // The temporary file's path while one is open; empty otherwise.
    std::string TemporaryPath() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// Removes the temporary files that killed writers left beside `target`: ours, plain files, last
// changed before this program started (by the full time stamp, not whole seconds), and held by
// no writer at work. Open does it for its target; start-up does it for the files a program
// writes.
void RemoveStaleTemporaries(const std::string& target);

// A write past the process's file-size limit then fails with EFBIG, which is reported like a
// full disk, instead of ending the program. Open calls it; programs call it at start.
void IgnoreFileSizeSignal();

// The whole of `bytes` through a SafeFileWriter.
SafeWriteResult WriteFileSafely(const std::string& path, std::string_view bytes);

// Opens a plain file for reading. Anything else (a folder, a FIFO, a device) is refused without
// waiting for a writer, so a FIFO given as a file name cannot block the program.
class PlainFileReader {
public:
    PlainFileReader();
    ~PlainFileReader();
    PlainFileReader(const PlainFileReader&) = delete;
    PlainFileReader& operator=(const PlainFileReader&) = delete;

    // Returns false and the errno that explains it (EISDIR for a folder, EINVAL for anything
    // else that is not a plain file) when the file cannot be read.
    bool Open(const std::string& path, int& error);
    std::istream& Stream();

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace zel
