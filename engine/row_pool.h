#pragma once
// Value rows of one job computed ahead by a small pool of threads. The caller asks for the
// rows in order, one at a time, exactly as it would call ComputeRow; meanwhile the next rows
// are computed on the pool's threads. Every row holds the values, and the context ends up with
// the counts and the row coordinate, that ComputeRow on the caller's thread would give.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/fractal_method.h"

namespace zel {

// Threads a pool uses when not told: ZEL_THREADS from the environment, else one per processor.
int DefaultRowThreads();

class RowPool {
public:
    // threads: how many threads compute rows, the caller's own included (0: DefaultRowThreads).
    // The helper threads start with the first job, on the thread that runs it, so they share
    // its priority.
    explicit RowPool(int threads = 0);
    ~RowPool();
    RowPool(const RowPool&) = delete;
    RowPool& operator=(const RowPool&) = delete;

    int Threads() const { return threads_; }

    // A job begins: the context is ready for its first ComputeRow (after Rescale, areaBottom
    // holding the number of rows). Rows from endRow on are never computed ahead.
    void Begin(const ComputeContext& context, int32_t endRow = INT32_MAX);
    // Computes the next row as ComputeRow(context) would (context.compute is taken as 1),
    // mostly by copying what a pool thread has computed already. A row given up for the
    // context's stop request sets context.stopped as ComputeRow does.
    void ComputeNext(ComputeContext& context);
    // The job is over: rows computed ahead are dropped and the pool's threads go idle.
    void End();

    // Runs task(0) .. task(count - 1) on the pool's threads and this one, and returns when all
    // are done. Only between jobs or while no row is being computed ahead (a job whose rows
    // all come from elsewhere); the tasks must not touch what the pool's rows do.
    void RunTasks(int32_t count, const std::function<void(int32_t)>& task);

private:
    enum class SlotState { Free, Queued, Computing, Done };
    struct Slot {
        int32_t row = -1;
        SlotState state = SlotState::Free;
        std::vector<int32_t> values;
        int32_t minCount = 0, maxCount = 0;
    };
    // What every row of the job shares.
    struct JobShape {
        double left = 0, width = 0, top = 0, height = 0;
        int32_t areaLeft = 0, areaRight = 0, rows = 0, limit = 0, scale = 1;
        const DeepJob* deep = nullptr;
        bool operator==(const JobShape&) const = default;
    };

    static JobShape ShapeOf(const ComputeContext& context);
    static double RowY(const JobShape& shape, int32_t row);
    // Computes one row of a job into values; false when it was given up.
    static bool ComputeInto(const JobShape& shape, int32_t row, int32_t* values,
                            int32_t& minCount, int32_t& maxCount,
                            const std::atomic<int32_t>* stop);
    void QueueFrom(int32_t row);
    // The queued row that comes first, or null; under lock_.
    Slot* LowestQueued();
    // Computes a queued slot's row with lock_ released (held again on return); a row given up
    // at `stop` goes back to the queue.
    void ComputeSlot(Slot& slot, std::unique_lock<std::mutex>& lock,
                     const std::atomic<int32_t>* stop);
    void HelperMain();
    void StartHelpers();

    const int threads_;
    std::vector<std::thread> helpers_;
    std::mutex lock_;
    std::condition_variable queued_;    // helpers wait for work
    std::condition_variable finished_;  // the caller waits for a helper's row
    std::vector<Slot> slots_;
    JobShape shape_;
    int32_t endRow_ = INT32_MAX;
    bool active_ = false;
    bool quitting_ = false;
    int computing_ = 0;                 // rows being computed ahead, by helpers or the caller
    // RunTasks under way: the tasks, how many, the next one to start, how many are running.
    const std::function<void(int32_t)>* tasks_ = nullptr;
    int32_t taskCount_ = 0, nextTask_ = 0, tasksRunning_ = 0;
    // Set while a job ends: helpers give their rows up within a few thousand iterations.
    std::atomic<int32_t> dropRows_{0};
};

}  // namespace zel
