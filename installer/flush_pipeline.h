// Flushes written files on worker threads while the caller goes on writing the next ones.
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
    // Open for writing until Finish() has run or the job is dropped; a worker flushes it.
    virtual HANDLE File() const = 0;
    // Named in the failure when the flush fails.
    virtual const std::wstring& Name() const = 0;
    // Runs on the caller's thread once this file's own flush has returned: closes it and moves
    // it over its target.
    virtual Status Finish() = 0;
};

// Each file's FlushFileBuffers runs on a thread of its own, at most `maxInFlight` at a time, so
// the flushes overlap each other and the writing of the next files. Jobs are finished strictly
// in the order they were added, each only after its own flush returned. The first failure (a
// flush, or a Finish) stops the pipeline: no job after it is finished, and those jobs are
// dropped once their flushes have returned.
class FlushPipeline {
   public:
    // `finished` runs after each job that finished well (the caller's progress report).
    explicit FlushPipeline(size_t maxInFlight, std::function<void()> finished = {});
    FlushPipeline(const FlushPipeline&) = delete;
    FlushPipeline& operator=(const FlushPipeline&) = delete;
    // Waits for the flushes still running and drops their jobs unfinished.
    ~FlushPipeline();

    // Starts the job's flush; when maxInFlight flushes are already under way, the oldest job is
    // finished first. Returns the failure of an earlier job, if one failed meanwhile.
    Status Add(std::unique_ptr<FlushJob> job);
    // Finishes every job still waiting, in order.
    Status FinishAll();

   private:
    struct Running {
        std::unique_ptr<FlushJob> job;
        UniqueHandle worker;  // null when the flush already ran on the caller's thread
        DWORD flushError = ERROR_SUCCESS;
    };
    Status FinishOldest();
    Status Stop(Status failure);
    void DropAll();

    size_t maxInFlight_;
    std::function<void()> finished_;
    std::deque<Running> running_;
    Status failure_ = Status::Ok();
};

}  // namespace velmora
