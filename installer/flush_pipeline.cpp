// FlushPipeline: FlushFileBuffers on one worker thread, finishing the files in order.
#include "installer/flush_pipeline.h"

#include <utility>

namespace velmora {

namespace {

// A flush needs little stack. One thread serves a whole pipeline: under Wine each thread costs
// a few milliseconds to start and end and about 400 KB of memory while it runs, more than a
// flush of a picture takes, and flushes made side by side were no faster than one after another.
constexpr SIZE_T kWorkerStack = 64 * 1024;

DWORD FlushNow(HANDLE file) { return ::FlushFileBuffers(file) ? ERROR_SUCCESS : ::GetLastError(); }

}  // namespace

FlushPipeline::FlushPipeline(size_t maxInFlight, std::function<void()> finished)
    : maxInFlight_(maxInFlight > 0 ? maxInFlight : 1), finished_(std::move(finished)) {}

FlushPipeline::~FlushPipeline() { DropAll(); }

DWORD WINAPI FlushPipeline::WorkerMain(void* self) {
    static_cast<FlushPipeline*>(self)->Work();
    return 0;
}

void FlushPipeline::Work() {
    ::AcquireSRWLockExclusive(&lock_);
    for (;;) {
        while (toFlush_.empty() && !stopping_) ::SleepConditionVariableSRW(&changed_, &lock_, INFINITE, 0);
        if (toFlush_.empty()) break;  // stopping, and nothing taken
        const HANDLE file = toFlush_.front();
        toFlush_.pop_front();
        ::ReleaseSRWLockExclusive(&lock_);
        const DWORD result = FlushNow(file);
        ::AcquireSRWLockExclusive(&lock_);
        results_.push_back(result);
        ::WakeAllConditionVariable(&changed_);
    }
    ::ReleaseSRWLockExclusive(&lock_);
}

Status FlushPipeline::Add(std::unique_ptr<FlushJob> job) {
    if (!failure_) return failure_;
    while (waiting_.size() >= maxInFlight_) {
        if (Status finished = FinishOldest(); !finished) return finished;
    }
    if (!worker_ && !noWorker_) {
        worker_.Reset(::CreateThread(nullptr, kWorkerStack, WorkerMain, this,
                                     STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr));
        // Without a thread the flushes simply run here and now; only the overlap is lost.
        noWorker_ = !worker_;
    }
    const HANDLE file = job->File();
    waiting_.push_back(std::move(job));
    ::AcquireSRWLockExclusive(&lock_);
    if (noWorker_) {
        results_.push_back(FlushNow(file));
    } else {
        toFlush_.push_back(file);
        ::WakeAllConditionVariable(&changed_);
    }
    ::ReleaseSRWLockExclusive(&lock_);
    return Status::Ok();
}

Status FlushPipeline::FinishAll() {
    while (failure_ && !waiting_.empty()) {
        if (Status finished = FinishOldest(); !finished) return finished;
    }
    return failure_;
}

// The result of the oldest waiting job's flush, once the worker has one.
DWORD FlushPipeline::NextResult() {
    ::AcquireSRWLockExclusive(&lock_);
    while (results_.empty()) ::SleepConditionVariableSRW(&changed_, &lock_, INFINITE, 0);
    const DWORD result = results_.front();
    results_.pop_front();
    ::ReleaseSRWLockExclusive(&lock_);
    return result;
}

Status FlushPipeline::FinishOldest() {
    FlushJob& oldest = *waiting_.front();
    if (const DWORD flushed = NextResult(); flushed != ERROR_SUCCESS)
        return Stop(Status::Failed(oldest.Name(), flushed));
    if (Status finished = oldest.Finish(); !finished) return Stop(finished);
    waiting_.pop_front();
    if (finished_) finished_();
    return Status::Ok();
}

Status FlushPipeline::Stop(Status failure) {
    failure_ = failure;
    DropAll();
    return failure;
}

// A job's file may be closed only once the worker no longer uses its handle: the worker is told
// to take nothing more and is waited for, which ends the flush it may be in.
void FlushPipeline::DropAll() {
    if (worker_) {
        ::AcquireSRWLockExclusive(&lock_);
        stopping_ = true;
        toFlush_.clear();
        ::WakeAllConditionVariable(&changed_);
        ::ReleaseSRWLockExclusive(&lock_);
        ::WaitForSingleObject(worker_.Get(), INFINITE);
        worker_.Reset();
        noWorker_ = true;  // a stopped pipeline starts no new worker
    }
    waiting_.clear();
    results_.clear();
}

}  // namespace velmora
