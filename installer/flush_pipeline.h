// Flushes written files on a worker thread while the caller goes on writing the next ones.
#pragma once

#include <windows.h>

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "base/owners.h"
#include "base/win_error.h"
#include "installer/held_file.h"

namespace velmora {

// A written file, still open, waiting for its flush before it may take its place.
class FlushJob {
   public:
    virtual ~FlushJob() = default;
    // Open for writing until Finish() has run or the job is dropped; the worker flushes it.
    virtual HANDLE File() const = 0;
    // Named in the failure when the flush fails.
    virtual const std::wstring& Name() const = 0;
    // Runs on the worker once this file's own flush has returned: closes it and moves it over its
    // target, spending waits for a held file through `wait` (empty: no second try). It touches
    // nothing but the job's own file.
    virtual Status Finish(const HeldFileWait& wait) = 0;
};

// One worker thread takes the files in the order they were added: it flushes each and, once
// that flush returned, finishes it (moves it into place), so the writing of the next files
// overlaps both. The caller collects each job's result in that order and reports it; at most
// `maxInFlight` jobs wait uncollected at a time. The first failure (a flush, or a Finish) stops
// the pipeline: the worker finishes no job after it, and those jobs are dropped once the worker
// no longer uses their files.
class FlushPipeline {
   public:
    // `finished` runs on the caller's thread as each job that finished well is collected (the
    // caller's progress report). With `whileHeld` a job's move that meets a file held by another
    // program is tried again (RetryWhileHeld) on the worker, which sleeps between tries, while a
    // caller waiting for that job's result is handed the wait in slices on its own thread (to say
    // which file it waits for and keep its window answering); without it the first refusal counts.
    explicit FlushPipeline(size_t maxInFlight, std::function<void()> finished = {},
                           HeldFileWait whileHeld = {});
    FlushPipeline(const FlushPipeline&) = delete;
    FlushPipeline& operator=(const FlushPipeline&) = delete;
    // Stops the worker after the job it is in, and drops the jobs it has not finished.
    ~FlushPipeline();

    // Hands the job to the worker; when maxInFlight jobs already wait, the oldest is collected
    // first. Returns the failure of an earlier job, if one failed meanwhile.
    Status Add(std::unique_ptr<FlushJob> job);
    // Collects every job still waiting, in order.
    Status FinishAll();

   private:
    static DWORD WINAPI WorkerMain(void* self);
    void Work();
    FlushJob* TakeJob();
    Status RunHere(FlushJob& job);
    Status CollectOldest();
    Status TakeResult();
    Status Stop(Status failure);
    void DropAll();
    bool stopped() const { return !firstFailure_.ok(); }
    Status FlushAndFinish(FlushJob& job);
    // The worker's wait between tries of a held file: told to the caller, then slept.
    void WaitOnWorker(const std::wstring& path, int milliseconds);

    size_t maxInFlight_;
    std::function<void()> finished_;
    HeldFileWait whileHeld_;
    std::deque<std::unique_ptr<FlushJob>> waiting_;  // the caller's side, oldest first
    Status firstFailure_ = Status::Ok();             // the failure that stopped the pipeline, if one did
    UniqueHandle worker_;
    bool noWorker_ = false;  // the thread could not be made: each job runs in Add instead

    // Shared with the worker, under lock_.
    SRWLOCK lock_ = SRWLOCK_INIT;
    CONDITION_VARIABLE changed_ = CONDITION_VARIABLE_INIT;
    std::deque<FlushJob*> toDo_;  // not yet taken by the worker
    std::deque<Status> results_;  // results not yet collected by the caller, in order
    bool stopping_ = false;
    std::wstring heldPath_;  // the file the worker waits for right now, or ""
};

}  // namespace velmora
