// FlushPipeline: real files flushed and moved on its worker in order, and stopped by a failure.
#include "installer/flush_pipeline.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "base/owners.h"
#include "tests/support/game_folder.h"

namespace velmora {
namespace {

using velmora::support::FileExists;
using velmora::support::GameFolder;
using velmora::support::Snapshot;

// What the jobs of one run did, in the order they did it.
struct Log {
    std::vector<int> finished;  // job numbers, in the order Finish ran
    int dropped = 0;            // jobs destroyed without Finish
    int reported = 0;           // the pipeline's "finished" callback
};

// A file "N.tmp" written in the folder and moved to "N" when finished, like a picture of the
// unpack. A job made with `readOnly` holds its file without write access, so its flush fails for
// real (ERROR_ACCESS_DENIED); one made with `finishFails` fails its own Finish.
class MoveJob final : public FlushJob {
   public:
    MoveJob(const GameFolder& folder, int number, Log& log, bool readOnly = false, bool finishFails = false)
        : number_(number), log_(log), finishFails_(finishFails) {
        temp_ = folder / (std::to_wstring(number) + L".tmp");
        name_ = folder / std::to_wstring(number);
        UniqueFile writer(::CreateFileW(temp_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
        DWORD written = 0;
        EXPECT_TRUE(::WriteFile(writer.Get(), name_.data(), 64, &written, nullptr));
        if (readOnly) {
            writer.Reset();
            file_.Reset(::CreateFileW(temp_.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
        } else {
            file_ = std::move(writer);
        }
        EXPECT_TRUE(file_);
    }
    ~MoveJob() override {
        if (!finished_) ++log_.dropped;
    }
    HANDLE File() const override { return file_.Get(); }
    const std::wstring& Name() const override { return name_; }
    Status Finish(const HeldFileWait&) override {
        finished_ = true;
        log_.finished.push_back(number_);
        if (finishFails_) return Status::Failed(name_, ERROR_WRITE_FAULT);
        file_.Reset();
        if (!::MoveFileExW(temp_.c_str(), name_.c_str(), MOVEFILE_REPLACE_EXISTING))
            return Status::LastError(name_);
        return Status::Ok();
    }

   private:
    int number_;
    Log& log_;
    bool finishFails_;
    bool finished_ = false;
    std::wstring temp_, name_;
    UniqueFile file_;
};

std::vector<int> Numbers(int from, int to) {
    std::vector<int> numbers;
    for (int n = from; n < to; ++n) numbers.push_back(n);
    return numbers;
}

TEST(FlushPipeline, FinishesEveryJobInTheOrderAdded) {
    constexpr int kJobs = 12;
    for (size_t inFlight : {size_t{1}, size_t{3}, size_t{16}}) {
        SCOPED_TRACE("in flight: " + std::to_string(inFlight));
        GameFolder folder;
        Log log;
        {
            FlushPipeline pipeline(inFlight, [&] { ++log.reported; });
            for (int n = 0; n < kJobs; ++n)
                ASSERT_TRUE(pipeline.Add(std::make_unique<MoveJob>(folder, n, log)).ok());
            // Only the jobs pushed out by later ones are collected (and reported) before FinishAll.
            EXPECT_EQ(log.reported,
                      kJobs > static_cast<int>(inFlight) ? kJobs - static_cast<int>(inFlight) : 0);
            ASSERT_TRUE(pipeline.FinishAll().ok());
        }
        EXPECT_EQ(log.finished, Numbers(0, kJobs));
        EXPECT_EQ(log.reported, kJobs);
        EXPECT_EQ(log.dropped, 0);
        const auto files = Snapshot(folder.Path());
        EXPECT_EQ(files.size(), static_cast<size_t>(kJobs));
        for (int n = 0; n < kJobs; ++n) EXPECT_TRUE(files.count(std::to_wstring(n))) << n;
    }
}

TEST(FlushPipeline, AFailureStopsItWithThatFileNamedAndNoLaterMove) {
    constexpr int kJobs = 10;
    const struct {
        const char* label;
        int failing;
        bool flushFails;  // else its Finish fails
        size_t inFlight;
    } cases[] = {
        {"first flush fails, one at a time", 0, true, 1},
        {"middle flush fails, several at a time", 4, true, 3},
        {"last flush fails, all at once", kJobs - 1, true, 16},
        {"middle finish fails", 5, false, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        GameFolder folder;
        Log log;
        Status result = Status::Ok();
        {
            FlushPipeline pipeline(c.inFlight, [&] { ++log.reported; });
            for (int n = 0; n < kJobs && result.ok(); ++n) {
                const bool failing = n == c.failing;
                result = pipeline.Add(std::make_unique<MoveJob>(folder, n, log, failing && c.flushFails,
                                                                failing && !c.flushFails));
            }
            if (result.ok()) result = pipeline.FinishAll();
            EXPECT_FALSE(pipeline.FinishAll().ok()) << "a stopped pipeline goes on reporting its failure";
        }
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.failure().path, folder / std::to_wstring(c.failing));
        EXPECT_EQ(result.failure().code,
                  static_cast<DWORD>(c.flushFails ? ERROR_ACCESS_DENIED : ERROR_WRITE_FAULT));
        // The failing job's Finish runs only when its flush went well.
        EXPECT_EQ(log.finished, Numbers(0, c.failing + (c.flushFails ? 0 : 1)));
        EXPECT_EQ(log.reported, c.failing);
        for (int n = 0; n < kJobs; ++n)
            EXPECT_EQ(FileExists(folder / std::to_wstring(n)), n < c.failing) << "file " << n;
    }
}

TEST(FlushPipeline, DestroyedWithJobsPendingKeepsTheFinishedOnesAndDropsTheRest) {
    constexpr int kJobs = 5;
    GameFolder folder;
    Log log;
    {
        FlushPipeline pipeline(8, [&] { ++log.reported; });
        for (int n = 0; n < kJobs; ++n)
            ASSERT_TRUE(pipeline.Add(std::make_unique<MoveJob>(folder, n, log)).ok());
    }
    // The worker may have finished some by then: always the first ones, each in place.
    const int finished = static_cast<int>(log.finished.size());
    EXPECT_EQ(log.finished, Numbers(0, finished));
    EXPECT_EQ(log.dropped, kJobs - finished);
    EXPECT_EQ(log.reported, 0);
    for (int n = 0; n < kJobs; ++n) {
        EXPECT_EQ(FileExists(folder / std::to_wstring(n)), n < finished) << n;
        EXPECT_EQ(FileExists(folder / (std::to_wstring(n) + L".tmp")), n >= finished) << n;
    }
}

}  // namespace
}  // namespace velmora
