// zel-mpi: the exports of `zel --export` and `zel --sequence` computed by the processes of an
// MPI job (mpirun, srun). Rank 0 hands out the work on demand: bands of rows of a poster, or
// frames of a sequence. Every rank, rank 0 included (on a thread of its own), computes what it
// is given with the same pipeline as a single-process export, so the result is the same file.
// A bitmap's bands are written by their ranks at their places in the file (MPI-IO); a PNG's
// bands are compressed by their ranks and joined in order by rank 0. Either way the file is
// made under a temporary name beside the target and replaces it only once it is complete.

#include <mpi.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <iostream>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "document/safe_file.h"
#include "engine/row_pipeline.h"
#include "export/band_plan.h"
#include "export/bitmap_writer.h"
#include "export/export_cli.h"
#include "export/png_bands.h"
#include "export/png_writer.h"
#include "export/sequence.h"
#include "model/picture.h"
#include "model/zel_version.h"
#include "numbers/format.h"

namespace {

using namespace zel;

constexpr int kTagResult = 1;  // a rank's finished item (or -1 before its first) and its bytes
constexpr int kTagItem = 2;    // rank 0's answer: the next item, or -1 when there is none
constexpr int kTagFailed = 3;  // a rank could not do its item: the reason as text
constexpr int32_t kNoItem = -1;
// Rank 0 looks for messages this often while nothing arrives; a stop is seen as soon.
constexpr auto kPollInterval = std::chrono::milliseconds(2);
// Bands of a PNG that arrive before the one the file waits for are kept up to this much.
constexpr int64_t kWaitingBudget = 256 << 20;
constexpr int kExitAbort = 1;

constexpr const char* kUsage =
    "usage: mpirun -np N zel-mpi --export OUT.bmp|OUT.png [options of zel --export] [--band-rows R]\n"
    "       mpirun -np N zel-mpi --sequence DIR --from A --to B --frames N [options of zel --sequence]";

int gRank = 0;
int gSize = 1;

std::atomic<int32_t>& Stop()
{
    return InterruptFlag();
}

bool Stopped()
{
    return Stop().load(std::memory_order_relaxed) != 0;
}

// Rank 0's temporary file, removed by the stop signal itself: the launcher kills every rank
// a moment after its stop signal, which a busy rank 0 may not outlive long enough to clean up.
// Published whole through the pointer, so the handler never sees a name half written.
std::string gTemporaryName;
std::atomic<const char*> gTemporaryToRemove{nullptr};
static_assert(std::atomic<const char*>::is_always_lock_free);

extern "C" void OnStopRemovingTemporary(int)
{
    if (const char* name = gTemporaryToRemove.load(std::memory_order_acquire))
        ::unlink(name);
    InterruptFlag().store(1, std::memory_order_relaxed);
}

void RemoveOnStop(const std::string& temporary)
{
    gTemporaryToRemove.store(nullptr, std::memory_order_release);
    gTemporaryName = temporary;
    if (!gTemporaryName.empty())
        gTemporaryToRemove.store(gTemporaryName.c_str(), std::memory_order_release);
}

void CatchStopSignalsRemovingTemporary()
{
    struct sigaction stop {};
    stop.sa_handler = OnStopRemovingTemporary;
    sigemptyset(&stop.sa_mask);
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaction(signal, &stop, nullptr);
}

// Ends this process and with it the whole job. A stop signal comes from the launcher, which
// is stopping every rank already: then the process just ends (asking the launcher to abort
// would wait for it). Otherwise the launcher is asked to stop every rank at once.
[[noreturn]] void AbortJob(int status)
{
    std::cerr.flush();
    if (status != kExitInterrupted)
        MPI_Abort(MPI_COMM_WORLD, status);
    std::_Exit(status);
}

// Waits for a request to complete while watching for a stop; false when stopped first.
bool WaitWatching(MPI_Request& request)
{
    for (;;) {
        int done = 0;
        MPI_Test(&request, &done, MPI_STATUS_IGNORE);
        if (done)
            return true;
        if (Stopped())
            return false;
        std::this_thread::sleep_for(kPollInterval);
    }
}

void SendBytes(const std::vector<uint8_t>& bytes, int tag)
{
    MPI_Request request;
    MPI_Isend(bytes.data(), int(bytes.size()), MPI_BYTE, 0, tag, MPI_COMM_WORLD, &request);
    if (!WaitWatching(request))
        AbortJob(kExitInterrupted);
}

std::vector<uint8_t> ItemMessage(int32_t item, const std::vector<uint8_t>& payload)
{
    std::vector<uint8_t> bytes(4 + payload.size());
    std::memcpy(bytes.data(), &item, 4);
    if (!payload.empty())
        std::memcpy(bytes.data() + 4, payload.data(), payload.size());
    return bytes;
}

// What one item's work gives: the bytes for rank 0, or the reason it failed.
struct ItemOutcome {
    bool ok = true;
    int status = kExitOk;
    std::string reason;
    std::vector<uint8_t> bytes;
};
using ItemWork = std::function<ItemOutcome(int32_t item)>;

// A rank other than 0: asks for items and does them until rank 0 has none left.
void WorkerLoop(const ItemWork& work)
{
    std::vector<uint8_t> message = ItemMessage(kNoItem, {});
    for (;;) {
        SendBytes(message, kTagResult);
        int32_t item = kNoItem;
        MPI_Request request;
        MPI_Irecv(&item, 1, MPI_INT32_T, 0, kTagItem, MPI_COMM_WORLD, &request);
        if (!WaitWatching(request))
            AbortJob(kExitInterrupted);
        if (item < 0)
            return;
        ItemOutcome outcome = work(item);
        if (!outcome.ok) {
            const std::string text = std::to_string(outcome.status) + " " + outcome.reason;
            SendBytes(std::vector<uint8_t>(text.begin(), text.end()), kTagFailed);
            // Rank 0 ends the job; should it not, this rank ends after a while on its own.
            for (int i = 0; i < 5000 && !Stopped(); ++i)
                std::this_thread::sleep_for(kPollInterval);
            AbortJob(outcome.status);
        }
        message = ItemMessage(item, outcome.bytes);
    }
}

// Rank 0's own computing thread: asks the coordinator (rank 0's main thread) for items
// through memory, never through MPI.
class LocalWorker {
public:
    explicit LocalWorker(ItemWork work) : work_(std::move(work)) {}
    ~LocalWorker() { Join(); }

    void Start() { thread_ = std::thread([this] { Run(); }); }
    void Join()
    {
        {
            std::lock_guard<std::mutex> lock(lock_);
            quit_ = true;
        }
        changed_.notify_all();
        if (thread_.joinable())
            thread_.join();
    }

    // Coordinator side: whether the thread waits for an item, and its finished item.
    bool Asking()
    {
        std::lock_guard<std::mutex> lock(lock_);
        return asking_ && !result_;
    }
    std::optional<std::pair<int32_t, ItemOutcome>> TakeResult()
    {
        std::lock_guard<std::mutex> lock(lock_);
        if (!result_)
            return std::nullopt;
        auto r = std::move(result_);
        result_.reset();
        return r;
    }
    void Give(int32_t item)
    {
        {
            std::lock_guard<std::mutex> lock(lock_);
            asking_ = false;
            item_ = item;
        }
        changed_.notify_all();
    }
    bool Finished()
    {
        std::lock_guard<std::mutex> lock(lock_);
        return finished_;
    }

private:
    void Run()
    {
        for (;;) {
            int32_t item = kNoItem;
            {
                std::unique_lock<std::mutex> lock(lock_);
                asking_ = true;
                changed_.wait(lock, [&] { return quit_ || !asking_; });
                if (quit_ || item_ < 0) {
                    finished_ = true;
                    asking_ = false;
                    return;
                }
                item = item_;
            }
            ItemOutcome outcome = work_(item);
            std::unique_lock<std::mutex> lock(lock_);
            result_.emplace(item, std::move(outcome));
            // The coordinator takes the result before it gives the next item.
        }
    }

    ItemWork work_;
    std::thread thread_;
    std::mutex lock_;
    std::condition_variable changed_;
    bool asking_ = false;
    bool quit_ = false;
    bool finished_ = false;
    int32_t item_ = kNoItem;
    std::optional<std::pair<int32_t, ItemOutcome>> result_;
};

// Rank 0's side of the hand-out. mayHandOut: whether an item can be given now; nextItem:
// the item (-1: none left); onResult: a finished item's bytes (false: the run fails, with
// `failure` set).
struct Coordination {
    std::function<bool()> mayHandOut;
    std::function<int32_t()> nextItem;
    std::function<bool()> itemsLeft;
    std::function<bool(int32_t item, std::vector<uint8_t>& bytes)> onResult;
    int32_t itemCount = 0;
    std::function<void(int32_t done)> progress;
};

struct Failure {
    int status = kExitOk;
    std::string reason;
};

// Runs the hand-out until every item is done; returns a failure when one came up.
Failure Coordinate(Coordination& c, LocalWorker& local)
{
    std::deque<int> asking;  // ranks waiting for an item
    int ranksDone = 0;
    int32_t resultsIn = 0;
    bool localDone = false;
    auto give = [&](int rank, int32_t item) {
        MPI_Send(&item, 1, MPI_INT32_T, rank, kTagItem, MPI_COMM_WORLD);
    };
    auto result = [&](int32_t item, std::vector<uint8_t>& bytes) -> Failure {
        if (item < 0)
            return {};
        if (!c.onResult(item, bytes))
            return {kExitIoError, {}};
        ++resultsIn;
        if (c.progress)
            c.progress(resultsIn);
        return {};
    };
    while (ranksDone < gSize - 1 || !localDone) {
        if (Stopped())
            return {kExitInterrupted, "interrupted"};
        bool busy = false;
        int arrived = 0;
        MPI_Status status;
        MPI_Iprobe(MPI_ANY_SOURCE, MPI_ANY_TAG, MPI_COMM_WORLD, &arrived, &status);
        if (arrived && (status.MPI_TAG == kTagResult || status.MPI_TAG == kTagFailed)) {
            busy = true;
            int count = 0;
            MPI_Get_count(&status, MPI_BYTE, &count);
            std::vector<uint8_t> bytes(std::size_t(std::max(count, 0)));
            MPI_Recv(bytes.data(), count, MPI_BYTE, status.MPI_SOURCE, status.MPI_TAG,
                     MPI_COMM_WORLD, MPI_STATUS_IGNORE);
            if (status.MPI_TAG == kTagFailed) {
                const std::string text(bytes.begin(), bytes.end());
                const std::size_t space = text.find(' ');
                return {std::atoi(text.c_str()), space == std::string::npos ? text : text.substr(space + 1)};
            }
            int32_t item = kNoItem;
            if (bytes.size() >= 4)
                std::memcpy(&item, bytes.data(), 4);
            bytes.erase(bytes.begin(), bytes.begin() + std::min<std::size_t>(4, bytes.size()));
            if (Failure f = result(item, bytes); f.status != kExitOk)
                return f;
            asking.push_back(status.MPI_SOURCE);
        }
        if (auto r = local.TakeResult()) {
            busy = true;
            if (!r->second.ok)
                return {r->second.status, r->second.reason};
            if (Failure f = result(r->first, r->second.bytes); f.status != kExitOk)
                return f;
        }
        // Hand out what may be handed out; with nothing left, tell the askers they are done.
        while (!asking.empty()) {
            if (c.mayHandOut())
                give(asking.front(), c.nextItem());
            else if (!c.itemsLeft())
                give(asking.front(), kNoItem), ++ranksDone;
            else
                break;
            asking.pop_front();
            busy = true;
        }
        if (!localDone && local.Asking()) {
            if (c.mayHandOut())
                local.Give(c.nextItem()), busy = true;
            else if (!c.itemsLeft())
                local.Give(kNoItem), busy = true;
        }
        if (!localDone && local.Finished())
            localDone = true;
        if (!busy)
            std::this_thread::sleep_for(kPollInterval);
    }
    return {};
}

}  // namespace

namespace {

// The band's rows in the file's order: a bitmap's padded rows lowest first, a PNG's rows top
// first. False when the render was stopped.
bool RenderBand(RowPipeline& pipeline, const Picture& picture, const BandPlan& plan, int32_t band,
                std::vector<uint8_t>& rows)
{
    const int32_t first = plan.FirstExportRow(band);
    const int32_t count = plan.RowCount(band);
    const bool bitmap = plan.format == ImageFormat::Bitmap;
    const std::size_t stride = bitmap ? BitmapRowSize(plan.width) : 3 * std::size_t(plan.width);
    rows.assign(stride * std::size_t(count), 0);
    PipelineHooks hooks;
    hooks.sink = [&](int32_t y, const uint8_t* pixels, int32_t width) -> int32_t {
        const int32_t i = y - first;
        const int32_t at = bitmap ? i : count - 1 - i;
        std::memcpy(rows.data() + std::size_t(at) * stride, pixels, 3 * std::size_t(width));
        return 0;
    };
    PipelineJob job = WholeFrameJob(picture, plan.width, plan.height, true);
    job.stopRequest = &Stop();
    job.firstRow = first;
    job.rowCount = count;
    const JobResult result = pipeline.DrawJob(job, hooks);
    return result.stopCode == 0 && result.outputRows == count;
}

std::string MpiErrorText(int code)
{
    char text[MPI_MAX_ERROR_STRING];
    int length = 0;
    MPI_Error_string(code, text, &length);
    return std::string(text, std::size_t(std::max(length, 0)));
}

// Whether every rank says yes.
bool AllAgree(bool mine)
{
    int in = mine ? 1 : 0, all = 0;
    MPI_Allreduce(&in, &all, 1, MPI_INT, MPI_MIN, MPI_COMM_WORLD);
    return all != 0;
}

// Rank 0's text to every rank.
std::string Broadcast(std::string text)
{
    int size = int(text.size());
    MPI_Bcast(&size, 1, MPI_INT, 0, MPI_COMM_WORLD);
    text.resize(std::size_t(size));
    MPI_Bcast(text.data(), size, MPI_CHAR, 0, MPI_COMM_WORLD);
    return text;
}

class ProgressLine {
public:
    ProgressLine(const char* unit, int32_t total)
        : on_(gRank == 0 && isatty(STDERR_FILENO) != 0), unit_(unit), total_(total)
    {
    }
    void Update(int32_t done)
    {
        if (!on_)
            return;
        std::cerr << "\rzel-mpi: " << FormatInt(done, 0) << "/" << FormatInt(total_, 0) << " "
                  << unit_ << " " << std::flush;
        shown_ = true;
    }
    ~ProgressLine()
    {
        if (shown_)
            std::cerr << "\n";
    }

private:
    bool on_;
    const char* unit_;
    int32_t total_;
    bool shown_ = false;
};

[[noreturn]] void FailRun(SafeFileWriter* file, const std::string& path, const Failure& failure)
{
    if (file != nullptr)
        file->Abandon();
    if (failure.status == kExitInterrupted)
        std::cerr << "zel-mpi: interrupted; '" << path << "' was not written\n";
    else
        std::cerr << "zel-mpi: cannot write '" << path << "': " << failure.reason << "\n";
    AbortJob(failure.status);
}

int RunPoster(const ExportRequest& request, int32_t bandRows)
{
    Picture picture;
    std::ostringstream quiet;
    std::ostream& err = gRank == 0 ? std::cerr : quiet;
    const int loaded = LoadExportPicture(request, picture, err);
    if (!AllAgree(loaded == kExitOk))
        return loaded != kExitOk ? loaded : kExitIoError;

    const ImageFormat format = ImageFormatForName(request.outPath);
    const bool png = format == ImageFormat::Png;
    const BandPlan plan = PlanBands(request.width, request.height, format, gSize, bandRows);

    // Rank 0 makes the temporary file; a bitmap's is then opened by every rank.
    SafeFileWriter file;
    std::string problem;
    if (gRank == 0 && !file.Open(request.outPath, png ? WriteTarget::FileOrStream : WriteTarget::FileOnly))
        problem = file.Result().reason;
    problem = Broadcast(problem);
    if (!problem.empty()) {
        if (gRank == 0)
            std::cerr << "zel-mpi: cannot write '" << request.outPath << "': " << problem << "\n";
        return kExitIoError;
    }
    if (gRank == 0)
        RemoveOnStop(file.TemporaryPath());
    MPI_File bitmapFile = MPI_FILE_NULL;
    const uint32_t rowSize = BitmapRowSize(request.width);
    if (!png) {
        const std::string temporary = Broadcast(gRank == 0 ? file.TemporaryPath() : std::string());
        const int opened = MPI_File_open(MPI_COMM_WORLD, temporary.c_str(), MPI_MODE_WRONLY,
                                         MPI_INFO_NULL, &bitmapFile);
        problem = opened == MPI_SUCCESS ? std::string() : MpiErrorText(opened);
        if (!AllAgree(problem.empty())) {
            if (gRank == 0)
                std::cerr << "zel-mpi: cannot write '" << request.outPath
                          << "': the temporary file cannot be opened by every process"
                          << (problem.empty() ? std::string() : ": " + problem) << "\n";
            if (bitmapFile != MPI_FILE_NULL)
                MPI_File_close(&bitmapFile);
            return kExitIoError;
        }
        MPI_File_set_size(bitmapFile, MPI_Offset(BitmapFileSize(request.width, request.height)));
    }

    auto writeBitmapBand = [&](int32_t band, const std::vector<uint8_t>& rows) -> std::string {
        const MPI_Offset at = kBitmapHeaderSize + MPI_Offset(plan.FirstExportRow(band)) * rowSize;
        const int written = MPI_File_write_at(bitmapFile, at, rows.data(), int(rows.size()),
                                              MPI_BYTE, MPI_STATUS_IGNORE);
        return written == MPI_SUCCESS ? std::string() : MpiErrorText(written);
    };
    // One item's work; `local`: on rank 0's computing thread, which leaves MPI to the main one.
    auto makeWork = [&](bool local) {
        auto pipeline = std::make_shared<RowPipeline>();
        return [&, pipeline, local](int32_t band) {
            ItemOutcome outcome;
            std::vector<uint8_t> rows;
            if (!RenderBand(*pipeline, picture, plan, band, rows))
                return ItemOutcome{false, kExitInterrupted, "interrupted", {}};
            if (png) {
                outcome.bytes = PackPngBand(CompressPngBand(rows.data(), plan.RowCount(band),
                                                            plan.width, band == plan.bandCount - 1));
            } else if (local) {
                outcome.bytes = std::move(rows);
            } else if (const std::string error = writeBitmapBand(band, rows); !error.empty()) {
                return ItemOutcome{false, kExitIoError, error, {}};
            }
            return outcome;
        };
    };

    if (gRank != 0) {
        WorkerLoop(makeWork(false));
    } else {
        BandOrder order(plan.bandCount, png ? kWaitingBudget : INT64_MAX);
        PngBandWriter pngWriter(file.Stream(), plan.width, plan.height);
        Failure failure;
        if (png) {
            if (!pngWriter.WriteHeader())
                FailRun(&file, request.outPath, {kExitIoError, std::strerror(file.StreamError())});
        } else {
            const auto header = BitmapHeader(request.width, request.height);
            const int written = MPI_File_write_at(bitmapFile, 0, header.data(), int(header.size()),
                                                  MPI_BYTE, MPI_STATUS_IGNORE);
            if (written != MPI_SUCCESS)
                FailRun(&file, request.outPath, {kExitIoError, MpiErrorText(written)});
        }
        ProgressLine progress("bands", plan.bandCount);
        Coordination c;
        c.itemCount = plan.bandCount;
        c.mayHandOut = [&] { return order.MayHandOut(); };
        c.itemsLeft = [&] { return order.BandsHandedOut() < plan.bandCount; };
        c.nextItem = [&] { return order.NextBand(); };
        c.progress = [&](int32_t done) { progress.Update(done); };
        std::vector<std::pair<int32_t, std::vector<uint8_t>>> ready;
        c.onResult = [&](int32_t band, std::vector<uint8_t>& bytes) {
            if (!png) {
                if (!bytes.empty()) {
                    if (const std::string error = writeBitmapBand(band, bytes); !error.empty()) {
                        failure = {kExitIoError, error};
                        return false;
                    }
                }
                order.Finished(band, {});
                order.TakeReady(ready);
                ready.clear();
                return true;
            }
            PngBand piece;
            if (!UnpackPngBand(bytes, piece)) {
                failure = {kExitIoError, "a band arrived damaged"};
                return false;
            }
            order.Finished(band, std::move(bytes));
            order.TakeReady(ready);
            for (auto& [number, packed] : ready) {
                UnpackPngBand(packed, piece);
                if (!pngWriter.WriteBand(piece)) {
                    failure = {kExitIoError, std::strerror(file.StreamError())};
                    return false;
                }
            }
            ready.clear();
            return true;
        };
        LocalWorker local(makeWork(true));
        local.Start();
        Failure outcome = Coordinate(c, local);
        if (outcome.status == kExitIoError && outcome.reason.empty())
            outcome = failure;
        if (outcome.status != kExitOk) {
            Stop().store(1, std::memory_order_relaxed);
            FailRun(&file, request.outPath, outcome);
        }
        local.Join();
        if (png && !pngWriter.Finish())
            FailRun(&file, request.outPath, {kExitIoError, std::strerror(file.StreamError())});
    }

    if (!png) {
        const int synced = MPI_File_sync(bitmapFile);
        const int closed = MPI_File_close(&bitmapFile);
        if (!AllAgree(synced == MPI_SUCCESS && closed == MPI_SUCCESS)) {
            if (gRank == 0)
                FailRun(&file, request.outPath,
                        {kExitIoError, MpiErrorText(synced != MPI_SUCCESS ? synced : closed)});
            return kExitIoError;
        }
    }
    if (gRank == 0) {
        RemoveOnStop({});
        const SafeWriteResult committed = file.Commit();
        if (!committed.ok) {
            std::cerr << "zel-mpi: cannot write '" << request.outPath << "': " << committed.reason << "\n";
            return kExitIoError;
        }
    }
    return kExitOk;
}

int RunSequenceJob(const std::vector<std::string>& args)
{
    SequenceRequest request;
    std::ostringstream quiet;
    std::ostream& err = gRank == 0 ? std::cerr : quiet;
    const std::string reason = ParseSequenceArguments(args, request, err);
    if (!reason.empty()) {
        if (gRank == 0)
            std::cerr << "zel-mpi: " << reason << "\n" << kUsage << "\n";
        return kExitBadArguments;
    }
    std::vector<int32_t> frames;
    std::string problem;
    std::ostringstream nothing;
    CommandLineIo listing{nothing, nothing, false, {}};
    listing.pngComplete = PngFileComplete;
    if (gRank == 0) {
        problem = PrepareSequenceFolder(request.folder);
        if (problem.empty()) {
            frames = FramesToMake(request, listing);
            std::cerr << "zel-mpi: " << FormatInt(int32_t(frames.size()), 0) << " of "
                      << FormatInt(request.frames, 0) << " frames to make\n";
        } else {
            problem = "cannot make the folder '" + request.folder + "': " + problem;
        }
    }
    problem = Broadcast(problem);
    if (!problem.empty()) {
        if (gRank == 0)
            std::cerr << "zel-mpi: " << problem << "\n";
        return kExitIoError;
    }

    auto makeWork = [&](bool) {
        return [&](int32_t frame) {
            std::ostringstream out, messages;
            CommandLineIo io{out, messages, false, {}};
            io.interrupted = [] { return Stopped(); };
            io.interruptRequest = &Stop();
            io.pngWriter = MakePngWriter;
            const int status = MakeFrame(request, frame, io);
            if (status != kExitOk) {
                std::string text = messages.str();
                while (!text.empty() && text.back() == '\n')
                    text.pop_back();
                return ItemOutcome{false, status, text, {}};
            }
            return ItemOutcome{};
        };
    };
    if (gRank != 0) {
        WorkerLoop(makeWork(false));
        return kExitOk;
    }
    std::size_t next = 0;
    ProgressLine progress("frames", int32_t(frames.size()));
    Coordination c;
    c.itemCount = int32_t(frames.size());
    c.mayHandOut = [&] { return next < frames.size(); };
    c.itemsLeft = [&] { return next < frames.size(); };
    c.nextItem = [&] { return next < frames.size() ? frames[next++] : kNoItem; };
    c.onResult = [](int32_t, std::vector<uint8_t>&) { return true; };
    c.progress = [&](int32_t done) { progress.Update(done); };
    LocalWorker local(makeWork(true));
    local.Start();
    const Failure failure = Coordinate(c, local);
    if (failure.status != kExitOk) {
        // The frame under way on this process's own thread stops within a row and removes
        // its temporary file.
        Stop().store(1, std::memory_order_relaxed);
        local.Join();
        if (failure.status == kExitInterrupted && failure.reason == "interrupted")
            std::cerr << "zel-mpi: interrupted; the frames written so far are kept\n";
        else
            std::cerr << failure.reason << "\n";
        AbortJob(failure.status);
    }
    local.Join();
    return kExitOk;
}

// Threads per rank when ZEL_THREADS does not say: the node's processors shared among the
// ranks on it.
void ChooseThreads()
{
    if (std::getenv("ZEL_THREADS") != nullptr)
        return;
    MPI_Comm node;
    MPI_Comm_split_type(MPI_COMM_WORLD, MPI_COMM_TYPE_SHARED, 0, MPI_INFO_NULL, &node);
    int onNode = 1;
    MPI_Comm_size(node, &onNode);
    MPI_Comm_free(&node);
    const unsigned processors = std::max(1u, std::thread::hardware_concurrency());
    const unsigned threads = std::max(1u, processors / unsigned(std::max(onNode, 1)));
    setenv("ZEL_THREADS", std::to_string(threads).c_str(), 1);
}

int Main(std::vector<std::string> args)
{
    for (const std::string& a : args) {
        if (a == "--help" || a == "-h") {
            if (gRank == 0)
                std::cout << kUsage << "\n\nEvery rank computes; rank 0 also hands out the work "
                          << "and, for a PNG, writes the file.\n"
                          << "  --band-rows R   rows per band of a poster (default: about 16 "
                          << "bands per rank, 64 rows at least)\n"
                          << "zel --help and zel --sequence --help describe the other options.\n";
            return kExitOk;
        }
    }
    if (IsSequenceRequest(args))
        return RunSequenceJob(args);

    int32_t bandRows = 0;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string value;
        if (args[i] == "--band-rows" && i + 1 < args.size())
            value = args[i + 1];
        else if (args[i].rfind("--band-rows=", 0) == 0)
            value = args[i].substr(12);
        else if (args[i] != "--band-rows")
            continue;
        const bool separate = args[i] == "--band-rows";
        bandRows = std::atoi(value.c_str());
        if (bandRows < 1 || bandRows > kBitmapMaxSide || value.find_first_not_of("0123456789") != std::string::npos) {
            if (gRank == 0)
                std::cerr << "zel-mpi: bad band height '" << value << "': give 1..20000 rows\n";
            return kExitBadArguments;
        }
        args.erase(args.begin() + std::ptrdiff_t(i), args.begin() + std::ptrdiff_t(i + (separate ? 2 : 1)));
        break;
    }
    ExportRequest request;
    std::string reason = ParseExportArguments(args, request);
    if (reason.empty() && request.version) {
        if (gRank == 0)
            std::cout << "zel-mpi " << kVersionNumber << "\n";
        return kExitOk;
    }
    if (reason.empty() && !request.valuesPath.empty())
        reason = "--values is not available here: write the values with zel --export";
    if (reason.empty() && request.outPath == kStandardOutputName)
        reason = "zel-mpi writes files only: give --export a file name";
    if (!reason.empty()) {
        if (gRank == 0)
            std::cerr << "zel-mpi: " << reason << "\n" << kUsage << "\n";
        return kExitBadArguments;
    }
    return RunPoster(request, bandRows);
}

}  // namespace

int main(int argc, char** argv)
{
    int provided = 0;
    MPI_Init_thread(&argc, &argv, MPI_THREAD_FUNNELED, &provided);
    MPI_Comm_rank(MPI_COMM_WORLD, &gRank);
    MPI_Comm_size(MPI_COMM_WORLD, &gSize);
    if (provided < MPI_THREAD_FUNNELED) {
        if (gRank == 0)
            std::cerr << "zel-mpi: this MPI library cannot be used with threads\n";
        MPI_Finalize();
        return kExitAbort;
    }
    MPI_Comm_set_errhandler(MPI_COMM_WORLD, MPI_ERRORS_RETURN);
    ChooseThreads();
    CatchStopSignals(true);
    CatchStopSignalsRemovingTemporary();
    const int status = Main(std::vector<std::string>(argv + 1, argv + argc));
    MPI_Finalize();
    return status;
}
