// FlushPipeline: FlushFileBuffers and the move into place on one worker thread, in order.
#include "installer/flush_pipeline.h"

#include <utility>

namespace velmora {

namespace {

// A flush and a move need little stack. One thread serves a whole pipeline: under Wine each
// thread costs a few milliseconds to start and end and about 400 KB of memory while it runs,
// more than a flush of a picture takes, and flushes made side by side were no faster than one
// after another.
constexpr SIZE_T kWorkerStack = 64 * 1024;

// How long the caller's thread spends at a time on a worker's wait for a held file before it
// looks again whether the result has come.
constexpr int kHeldWaitSlice = 50;

}  // namespace

FlushPipeline::FlushPipeline(size_t maxInFlight, std::function<void()> finished, HeldFileWait whileHeld)
    : maxInFlight_(maxInFlight > 0 ? maxInFlight : 1),
      finished_(std::move(finished)),
      whileHeld_(std::move(whileHeld)) {}

// A job's flush and then, only once that flush returned, its move into place. Without a worker
// the caller's own thread spends the waits.
Status FlushPipeline::FlushAndFinish(FlushJob& job) {
    if (!::FlushFileBuffers(job.File())) return Status::LastError(job.Name());
    if (!whileHeld_) return job.Finish({});
    if (noWorker_) return job.Finish(whileHeld_);
    return job.Finish(
        [this](const std::wstring& path, int milliseconds) { WaitOnWorker(path, milliseconds); });
}

void FlushPipeline::WaitOnWorker(const std::wstring& path, int milliseconds) {
    {
        ExclusiveLock held(lock_);
        heldPath_ = path;
        ::WakeAllConditionVariable(&changed_);
    }
    ::Sleep(static_cast<DWORD>(milliseconds));
    ExclusiveLock held(lock_);
    heldPath_.clear();
}

FlushPipeline::~FlushPipeline() { DropAll(); }

DWORD WINAPI FlushPipeline::WorkerMain(void* self) {
    static_cast<FlushPipeline*>(self)->Work();
    return 0;
}

void FlushPipeline::Work() {
    while (FlushJob* const job = TakeJob()) {
        Status result = FlushAndFinish(*job);
        ExclusiveLock held(lock_);
        // After a failure no later job may take its place: the worker takes none.
        if (!result) stopping_ = true;
        results_.push_back(std::move(result));
        ::WakeAllConditionVariable(&changed_);
    }
}

// Waits for the next job to do; null once the pipeline is stopping.
FlushJob* FlushPipeline::TakeJob() {
    ExclusiveLock held(lock_);
    while (toDo_.empty() && !stopping_) held.Wait(changed_);
    if (stopping_) return nullptr;
    FlushJob* const job = toDo_.front();
    toDo_.pop_front();
    return job;
}

Status FlushPipeline::Add(std::unique_ptr<FlushJob> job) {
    if (stopped()) return firstFailure_;
    while (waiting_.size() >= maxInFlight_) {
        if (Status collected = CollectOldest(); !collected) return collected;
    }
    if (!worker_ && !noWorker_) {
        worker_.Reset(::CreateThread(nullptr, kWorkerStack, WorkerMain, this,
                                     STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr));
        noWorker_ = !worker_;
    }
    FlushJob* const added = job.get();
    waiting_.push_back(std::move(job));
    if (noWorker_) return RunHere(*added);
    ExclusiveLock held(lock_);
    toDo_.push_back(added);
    ::WakeAllConditionVariable(&changed_);
    return Status::Ok();
}

// Without a thread the jobs simply run here and now; only the overlap is lost. The result is
// collected in turn like the worker's; a failure stops everything at once.
Status FlushPipeline::RunHere(FlushJob& job) {
    Status result = FlushAndFinish(job);
    if (!result) return Stop(std::move(result));
    ExclusiveLock held(lock_);
    results_.push_back(std::move(result));
    return Status::Ok();
}

Status FlushPipeline::FinishAll() {
    while (!stopped() && !waiting_.empty()) {
        if (Status collected = CollectOldest(); !collected) return collected;
    }
    return firstFailure_;
}

// Waits for the oldest waiting job's result.
Status FlushPipeline::CollectOldest() {
    Status result = TakeResult();
    if (!result) return Stop(std::move(result));
    waiting_.pop_front();
    if (finished_) finished_();
    return Status::Ok();
}

// While the worker waits for a held file, the caller spends that wait in slices on its own
// thread (its status line says which file, its window keeps answering), then looks again.
Status FlushPipeline::TakeResult() {
    for (;;) {
        std::wstring heldPath;
        {
            ExclusiveLock held(lock_);
            while (results_.empty() && (heldPath_.empty() || !whileHeld_)) held.Wait(changed_);
            if (!results_.empty()) {
                Status result = std::move(results_.front());
                results_.pop_front();
                return result;
            }
            heldPath = heldPath_;
        }
        whileHeld_(heldPath, kHeldWaitSlice);
    }
}

Status FlushPipeline::Stop(Status failure) {
    firstFailure_ = failure;
    DropAll();
    return failure;
}

// A job may be dropped (its file closed and deleted) only once the worker no longer uses it:
// the worker is told to take nothing more and is waited for, which ends the job it may be in.
void FlushPipeline::DropAll() {
    if (worker_) {
        {
            ExclusiveLock held(lock_);
            stopping_ = true;
            toDo_.clear();
            ::WakeAllConditionVariable(&changed_);
        }
        ::WaitForSingleObject(worker_.Get(), INFINITE);
        worker_.Reset();
        noWorker_ = true;  // a stopped pipeline starts no new worker
    }
    waiting_.clear();
    results_.clear();
}

}  // namespace velmora
