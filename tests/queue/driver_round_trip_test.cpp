/*
 * Submits fax tasks and lets the installed driver carry them out, following one handle from the
 * task queue to the log queue. Submitting leaves a task in the task queue, and RunUntilIdle then
 * sends whatever is due. The handle comes from LastCasResult(), which has to be read before the
 * next driver call replaces it.
 */
#include <gtest/gtest.h>

#include "queue/cas_call.h"
#include "queue/cas_error_text.h"
#include "common/message_log.h"
#include "queue/submission.h"
#include "tests/support/praven_pc.h"

namespace queue {
namespace {

using support::PravenPc;

// The real driver with an engine that moves only when told, reached only
// through INT 2Fh.
class DriverRoundTrip : public ::testing::Test {
 protected:
  DriverRoundTrip() {
    pc_.InstallCasDriver();
    pc_.MakeFile("C:\\FAX\\DOC\\LETTER.TXT", {'H', 'i', '\r', '\n'});
  }

  bool SubmitTask(std::string_view list, std::string_view number, std::string_view sender, std::string_view destination,
                  std::string_view time, std::string_view date) {
    const SubmitContext context{"C:\\FAX\\DOC\\", "C:\\FAX\\GROUP\\", "T", "", "", log_};
    return queue::SubmitTask(context, cas::kKindSend, {list, number, sender, destination, time, date});
  }

  PravenPc pc_;
  common::MessageLog log_;
};

TEST_F(DriverRoundTrip, ATaskIsSubmittedFoundRunAndLogged) {
  ASSERT_TRUE(CasInstalled());
  SubmitTask("LETTER.TXT", "123456", "ME", "YOU", "", "");
  const std::int16_t handle = LastCasResult();
  ASSERT_GT(handle, 0) << CasErrorText(handle);
  EXPECT_EQ(log_.lines[0].Str(), "03-04/09:07 CasSubMitTask code: " + std::to_string(handle) +
                                     " C:\\FAX\\DOC\\LETTER.TXT");

  std::uint16_t found = 0;
  // Found here because the engine has not been run yet.
  EXPECT_EQ(CasFindFirst(cas::kAnyStatus, cas::kNewestFirst, cas::QueueId::kTask, found), 0);
  EXPECT_EQ(found, handle);

  pc_.LineEngine().RunUntilIdle();
  EXPECT_NE(CasFindFirst(cas::kAnyStatus, cas::kNewestFirst, cas::QueueId::kTask, found), 0) << "the task queue is empty";
  EXPECT_EQ(CasFindFirst(0, cas::kNewestFirst, cas::QueueId::kLog, found), 0) << "completed, in the log queue";
  EXPECT_EQ(found, handle);
}

TEST_F(DriverRoundTrip, ASendLaterTaskWaitsForItsTime) {
  SubmitTask("LETTER.TXT", "123456", "ME", "YOU", "10:30", "03-04-26");
  const std::int16_t handle = LastCasResult();
  ASSERT_GT(handle, 0) << CasErrorText(handle);
  // The clock stands at 09:07 and the task is due at 10:30, so running the engine leaves it in the
  // task queue.
  pc_.LineEngine().RunUntilIdle();
  std::uint16_t found = 0;
  EXPECT_EQ(CasFindFirst(1, cas::kNewestFirst, cas::QueueId::kTask, found), 0) << "still waiting at 09:07";
  EXPECT_EQ(found, handle);

  // Two hours on it is 11:07, past the due time.
  pc_.machine.Clock().Advance(std::chrono::hours(2));
  pc_.LineEngine().RunUntilIdle();
  EXPECT_EQ(CasFindFirst(0, cas::kNewestFirst, cas::QueueId::kLog, found), 0);
  EXPECT_EQ(found, handle);
}

}  // namespace
}  // namespace queue
