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

namespace velmora {

// A written file, still open, waiting for its flush before it may take its place.
class FlushJob {
   public:
    virtual ~FlushJob() = default;
    // Open for writing until Finish() has run or the job is dropped; the worker flushes it.
    virtual HANDLE File() const = 0;
    // Named in the failure when the flush fails.
    virtual const std::wstring& Name() const = 0;
    // Runs on the caller's thread once this file's own flush has returned: closes it and moves
    // it over its target.
    virtual Status Finish() = 0;
};

// One worker thread calls FlushFileBuffers on the files in the order they were added, so each
// flush overlaps the writing of the next files. Jobs are finished on the caller's thread
// strictly in that order, each only after its own flush returned; at most `maxInFlight` wait at
// a time. The first failure (a flush, or a Finish) stops the pipeline: no job after it is
// finished, and those jobs are dropped once the worker no longer uses their files.
class FlushPipeline {
   public:
    // `finished` runs after each job that finished well (the caller's progress report).
    explicit FlushPipeline(size_t maxInFlight, std::function<void()> finished = {});
    FlushPipeline(const FlushPipeline&) = delete;
    FlushPipeline& operator=(const FlushPipeline&) = delete;
    // Stops the worker after the flush it is in, and drops the jobs still waiting unfinished.
    ~FlushPipeline();

    // Hands the job's file to the worker; when maxInFlight jobs already wait, the oldest is
    // finished first. Returns the failure of an earlier job, if one failed meanwhile.
    Status Add(std::unique_ptr<FlushJob> job);
    // Finishes every job still waiting, in order.
    Status FinishAll();

   private:
    static DWORD WINAPI WorkerMain(void* self);
    void Work();
    DWORD NextResult();
    Status FinishOldest();
    Status Stop(Status failure);
    void DropAll();

    size_t maxInFlight_;
    std::function<void()> finished_;
    std::deque<std::unique_ptr<FlushJob>> waiting_;  // the caller's side, oldest first
    Status failure_ = Status::Ok();
    UniqueHandle worker_;
    bool noWorker_ = false;  // the thread could not be made: each flush runs in Add instead

    // Shared with the worker, under lock_.
    SRWLOCK lock_ = SRWLOCK_INIT;
    CONDITION_VARIABLE changed_ = CONDITION_VARIABLE_INIT;
    std::deque<HANDLE> toFlush_;  // not yet taken by the worker
    std::deque<DWORD> results_;   // flush results not yet taken by the caller, in order
    bool stopping_ = false;
};

}  // namespace velmora
