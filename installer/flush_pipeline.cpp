// FlushPipeline: FlushFileBuffers on worker threads, finishing the files in order.
#include "installer/flush_pipeline.h"

#include <utility>

namespace velmora {

namespace {

// A flush needs little stack; the reservation keeps a thread per file cheap.
constexpr SIZE_T kWorkerStack = 64 * 1024;

// The worker's exit code is the flush's result, so nothing else is shared with the caller.
DWORD WINAPI FlushOnWorker(void* file) {
    return ::FlushFileBuffers(static_cast<HANDLE>(file)) ? ERROR_SUCCESS : ::GetLastError();
}

}  // namespace

FlushPipeline::FlushPipeline(size_t maxInFlight, std::function<void()> finished)
    : maxInFlight_(maxInFlight > 0 ? maxInFlight : 1), finished_(std::move(finished)) {}

FlushPipeline::~FlushPipeline() { DropAll(); }

Status FlushPipeline::Add(std::unique_ptr<FlushJob> job) {
    if (!failure_) return failure_;
    while (running_.size() >= maxInFlight_) {
        if (Status finished = FinishOldest(); !finished) return finished;
    }
    Running entry{std::move(job), UniqueHandle(), ERROR_SUCCESS};
    entry.worker.Reset(::CreateThread(nullptr, kWorkerStack, FlushOnWorker, entry.job->File(),
                                      STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr));
    // Without a thread the flush simply runs here and now; only the overlap is lost.
    if (!entry.worker) entry.flushError = FlushOnWorker(entry.job->File());
    running_.push_back(std::move(entry));
    return Status::Ok();
}

Status FlushPipeline::FinishAll() {
    while (failure_ && !running_.empty()) {
        if (Status finished = FinishOldest(); !finished) return finished;
    }
    return failure_;
}

Status FlushPipeline::FinishOldest() {
    Running& oldest = running_.front();
    if (oldest.worker) {
        ::WaitForSingleObject(oldest.worker.Get(), INFINITE);
        if (!::GetExitCodeThread(oldest.worker.Get(), &oldest.flushError))
            oldest.flushError = ::GetLastError();
        oldest.worker.Reset();
    }
    if (oldest.flushError != ERROR_SUCCESS)
        return Stop(Status::Failed(oldest.job->Name(), oldest.flushError));
    if (Status finished = oldest.job->Finish(); !finished) return Stop(finished);
    running_.pop_front();
    if (finished_) finished_();
    return Status::Ok();
}

Status FlushPipeline::Stop(Status failure) {
    failure_ = failure;
    DropAll();
    return failure;
}

// A job's file may be closed only once no worker uses its handle any more.
void FlushPipeline::DropAll() {
    for (Running& entry : running_)
        if (entry.worker) ::WaitForSingleObject(entry.worker.Get(), INFINITE);
    running_.clear();
}

}  // namespace velmora
