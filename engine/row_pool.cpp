#include "engine/row_pool.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace zel {

namespace {

constexpr int kMaxThreads = 64;
constexpr const char* kThreadsVariable = "ZEL_THREADS";
// How often a caller waiting for a pool thread's row looks at its own stop request.
constexpr auto kStopLook = std::chrono::milliseconds(1);

bool SameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

int DefaultRowThreads()
{
    if (const char* text = std::getenv(kThreadsVariable)) {
        const int n = std::atoi(text);
        if (n >= 1 && n <= kMaxThreads)
            return n;
    }
    const unsigned processors = std::thread::hardware_concurrency();
    return processors == 0 ? 1 : int(std::min<unsigned>(processors, kMaxThreads));
}

RowPool::RowPool(int threads)
    : threads_(threads > 0 ? std::min(threads, kMaxThreads) : DefaultRowThreads())
{
}

RowPool::~RowPool()
{
    {
        std::lock_guard<std::mutex> lock(lock_);
        quitting_ = true;
        dropRows_.store(1, std::memory_order_relaxed);
    }
    queued_.notify_all();
    for (std::thread& t : helpers_)
        t.join();
}

RowPool::JobShape RowPool::ShapeOf(const ComputeContext& c)
{
    JobShape s;
    s.left = *c.leftX;
    s.width = *c.rightX;
    s.top = *c.topY;
    s.height = *c.bottomY;
    s.areaLeft = c.areaLeft;
    s.areaRight = c.areaRight;
    s.rows = c.areaBottom;
    s.limit = *c.maxIterations;
    s.scale = c.scale == 0 ? 1 : c.scale;
    s.deep = c.deep;
    return s;
}

double RowPool::RowY(const JobShape& shape, int32_t row)
{
    // Rescale leaves the first row at the top; ComputeRow steps to top + r * height / rows.
    return row == 0 ? shape.top : shape.top + row * shape.height / shape.rows;
}

bool RowPool::ComputeInto(const JobShape& shape, int32_t row, int32_t* values, int32_t& minCount,
                          int32_t& maxCount, const std::atomic<int32_t>* stop)
{
    // Rescaled already: the plane holds the area's left, width, top and signed height.
    ComputePlane plane{shape.left, shape.width, shape.top, shape.height, 0.0, RowY(shape, row)};
    int32_t limit = shape.limit;
    int32_t index = row;
    ComputeContext k;
    WireContext(k, plane);
    k.maxIterations = &limit;
    k.scale = shape.scale;
    k.areaLeft = shape.areaLeft;
    k.areaRight = shape.areaRight;
    k.areaBottom = shape.rows;
    k.row = &index;
    k.out = values;
    k.stopRequest = stop;
    k.deep = shape.deep;
    ComputeRow(k);
    minCount = k.minCount;
    maxCount = k.maxCount;
    return k.stopped == 0;
}

void RowPool::StartHelpers()
{
    try {
        while (int(helpers_.size()) < threads_ - 1)
            helpers_.emplace_back([this] { HelperMain(); });
    } catch (const std::system_error&) {
        // Fewer threads than asked for: the rows are still all computed, by fewer hands.
    }
}

void RowPool::Begin(const ComputeContext& context, int32_t endRow)
{
    if (threads_ <= 1)
        return;
    if (helpers_.empty())
        StartHelpers();
    if (helpers_.empty())
        return;
    End();
    std::lock_guard<std::mutex> lock(lock_);
    shape_ = ShapeOf(context);
    endRow_ = endRow;
    const int32_t count = shape_.areaRight - shape_.areaLeft;
    if (count <= 0 || shape_.rows <= 0)
        return;
    slots_.resize(size_t(2 * threads_ + 2));
    for (Slot& s : slots_) {
        s = Slot{-1, SlotState::Free, std::move(s.values), 0, 0};
        s.values.resize(size_t(count));
    }
    // Nothing is queued yet: the first row asked for starts the pool on the rows after it, so
    // a job whose rows come from elsewhere (a recolouring from cached values) costs no work.
    active_ = true;
}

void RowPool::QueueFrom(int32_t first)
{
    const auto depth = int32_t(slots_.size());
    const int32_t last = std::min({shape_.rows, endRow_, first + depth});
    for (int32_t r = first; r < last; ++r) {
        Slot& s = slots_[size_t(r % depth)];
        if (s.row == r)
            continue;
        // A row left behind (the caller took it from elsewhere) gives its slot up.
        if (s.state != SlotState::Computing) {
            s.row = r;
            s.state = SlotState::Queued;
        }
    }
}

void RowPool::ComputeNext(ComputeContext& c)
{
    const int32_t row = *c.row;
    std::unique_lock<std::mutex> lock(lock_);
    const bool usable = active_ && row >= 0 && row < shape_.rows && ShapeOf(c) == shape_ &&
                        SameBits(*c.rowY, RowY(shape_, row));
    Slot* slot = usable ? &slots_[size_t(row) % slots_.size()] : nullptr;
    if (slot == nullptr || slot->row != row || slot->state == SlotState::Queued) {
        // Not under way on a pool thread: this thread computes it, the pool the rows after.
        if (slot != nullptr && slot->row == row) {
            slot->state = SlotState::Free;
            slot->row = -1;
        }
        if (usable) {
            QueueFrom(row + 1);
            queued_.notify_all();
        }
        lock.unlock();
        ComputeRow(c);
        return;
    }
    while (slot->state == SlotState::Computing) {
        if (c.stopRequest != nullptr && c.stopRequest->load(std::memory_order_relaxed) != 0) {
            c.stopped = 1;
            return;
        }
        // While a pool thread finishes this row, this thread computes one of the rows after it
        // rather than wait: with one helper, waiting would leave one of the two threads idle.
        if (Slot* ahead = LowestQueued()) {
            ComputeSlot(*ahead, lock, c.stopRequest != nullptr ? c.stopRequest : &dropRows_);
            continue;
        }
        finished_.wait_for(lock, kStopLook);
    }
    if (slot->state != SlotState::Done || slot->row != row) {
        lock.unlock();
        ComputeRow(c);
        return;
    }
    if (c.scale == 0)
        c.scale = 1;
    const int32_t count = shape_.areaRight - shape_.areaLeft;
    std::copy_n(slot->values.data(), count, c.out);
    c.out += count;
    c.minCount = std::min(c.minCount, slot->minCount);
    c.maxCount = std::max(c.maxCount, slot->maxCount);
    c.stopped = 0;
    *c.rowY = *c.topY + (*c.row + 1) * *c.bottomY / c.areaBottom;
    slot->state = SlotState::Free;
    slot->row = -1;
    QueueFrom(row + 1);
    queued_.notify_all();
}

void RowPool::End()
{
    std::unique_lock<std::mutex> lock(lock_);
    if (!active_)
        return;
    active_ = false;
    dropRows_.store(1, std::memory_order_relaxed);
    finished_.wait(lock, [this] { return computing_ == 0; });
    dropRows_.store(0, std::memory_order_relaxed);
    for (Slot& s : slots_) {
        s.row = -1;
        s.state = SlotState::Free;
    }
}

void RowPool::RunTasks(int32_t count, const std::function<void(int32_t)>& task)
{
    if (count <= 0)
        return;
    if (threads_ <= 1 || count == 1) {
        for (int32_t i = 0; i < count; ++i)
            task(i);
        return;
    }
    if (helpers_.empty())
        StartHelpers();
    std::unique_lock<std::mutex> lock(lock_);
    tasks_ = &task;
    taskCount_ = count;
    nextTask_ = 0;
    queued_.notify_all();
    while (nextTask_ < taskCount_) {
        const int32_t i = nextTask_++;
        lock.unlock();
        task(i);
        lock.lock();
    }
    finished_.wait(lock, [this] { return tasksRunning_ == 0; });
    tasks_ = nullptr;
    taskCount_ = 0;
}

void RowPool::HelperMain()
{
    std::unique_lock<std::mutex> lock(lock_);
    for (;;) {
        Slot* next = nullptr;
        queued_.wait(lock, [&] {
            next = nullptr;
            if (quitting_)
                return true;
            if (tasks_ != nullptr && nextTask_ < taskCount_)
                return true;
            if (!active_)
                return false;
            next = LowestQueued();
            return next != nullptr;
        });
        if (quitting_)
            return;
        if (next == nullptr) {
            const std::function<void(int32_t)>& task = *tasks_;
            const int32_t i = nextTask_++;
            ++tasksRunning_;
            lock.unlock();
            task(i);
            lock.lock();
            --tasksRunning_;
            finished_.notify_all();
            continue;
        }
        ComputeSlot(*next, lock, &dropRows_);
    }
}

RowPool::Slot* RowPool::LowestQueued()
{
    Slot* next = nullptr;
    for (Slot& s : slots_) {
        if (s.state == SlotState::Queued && (next == nullptr || s.row < next->row))
            next = &s;
    }
    return next;
}

void RowPool::ComputeSlot(Slot& slot, std::unique_lock<std::mutex>& lock,
                          const std::atomic<int32_t>* stop)
{
    slot.state = SlotState::Computing;
    const int32_t row = slot.row;
    const JobShape shape = shape_;
    int32_t* values = slot.values.data();
    ++computing_;
    lock.unlock();
    int32_t minCount = 0, maxCount = 0;
    const bool done = ComputeInto(shape, row, values, minCount, maxCount, stop);
    lock.lock();
    --computing_;
    if (done) {
        slot.minCount = minCount;
        slot.maxCount = maxCount;
        slot.state = SlotState::Done;
    } else {
        slot.state = SlotState::Queued;
    }
    finished_.notify_all();
}

}  // namespace zel
