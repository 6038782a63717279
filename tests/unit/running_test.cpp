// Running checks: what a thread printed last, without a line end, still
// reaches its check's captured output; a worker thread that cannot start
// for a reason other than resources is a failure that says why.

#include <gtest/gtest.h>

#include <memory>

#include "process/capture_buffer.hpp"
#include "runner/running/scheduler.hpp"
#include "support/failure_capture.hpp"
#include "tov/helper_thread.hpp"

namespace {

TEST(Capture, AnUnfinishedLastLineReachesTheBufferWhenItsThreadEnds) {
  const auto buffer = std::make_shared<tov::CaptureBuffer>();
  {
    const tov::CaptureScope scope(buffer);
    ASSERT_TRUE(tov::capture_printed("whole line\nthe check's last words"));
    tov::HelperThread helper([] { tov::capture_printed("the helper's last words"); });
    helper.join();
    EXPECT_EQ(buffer->take(), "whole line\nthe helper's last words");
  }
  EXPECT_EQ(buffer->take(), "the check's last words");
}

class NoEvents final : public tov::EventSink {
 public:
  void report(const tov::CheckStarted&) override {}
  void report(const tov::CheckFinished&) override {}
  void report(const tov::CheckRunningLong&) override {}
};

TEST(Scheduler, AWorkerThatCannotStartForAnotherReasonThanResourcesFailsTheRun) {
  const tov::CheckDescriptor check{.name = "m::check",
                                   .entry = {tov::CheckEntry::Kind::Check,
                                             [] { return tov::EntryResult::success(); }}};
  tov::RunPlan plan;
  plan.thread_count = 2;
  plan.stack_size = 1;  // below any system's minimum: the thread is refused
  NoEvents events;
  tov::RunTally tally(1);
  const auto failure = tov::testing::failure_raised_by(
      [&] { tov::schedule_checks({{&check, false}}, true, plan, events, tally); });
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->message,
            "failed to spawn thread to run test: Invalid argument (os error 22)");
}

}  // namespace
