// What the workstation lets go of when a send has ended for good: the page
// list of its fax, and its pages once no page list names them, while a
// waiting task that names the same pages keeps a list of its own.
#include "apps/rixo/send_pages.h"

#include <gtest/gtest.h>

#include <cstring>

#include "apps/convert/fax_documents.h"
#include "monitor/monitor_settings.h"
#include "tests/support/host_files.h"
#include "tests/support/temp_folder.h"

namespace rixo {
namespace {

class SendPages : public ::testing::Test {
 protected:
  SendPages() {
    std::filesystem::create_directories(folders_.documents);
    monitor::MonitorSettings settings{};
    settings.pageDirectory.Assign("C:\\RIXO\\FAX\\");
    std::string bytes(sizeof settings, '\0');
    std::memcpy(bytes.data(), &settings, sizeof settings);
    support::WriteFile(folders_.documents / "DORIN.INI", bytes);
  }

  // One document written once, with a page list for each of `faxes`
  // destinations, as rixo send writes it.
  std::vector<cas::Event> SentTo(int faxes) {
    const std::vector<convert::FaxPage> pages{convert::TextPage{"Dear Sir,\r\n"}};
    const convert::SharedPagesWrite shared = convert::WriteSharedPages(pages, folders_);
    EXPECT_TRUE(shared.pages) << shared.error;
    std::vector<cas::Event> events;
    for (int i = 0; i < faxes; ++i) {
      EXPECT_TRUE(convert::WriteFax({}, *shared.pages, folders_).fax);
      cas::Event event;
      event.handle = static_cast<std::uint16_t>(i + 1);
      event.header.kind = cas::kKindSend;
      cas::FileTransferRecord record{};
      record.path.Assign("C:\\RIXO\\FAX\\" + shared.pages->baseNames[0] + ".PAG");
      event.files.push_back(record);
      events.push_back(event);
    }
    return events;
  }

  static cas::Event Ended(cas::Event event) {
    event.queue = cas::QueueId::kLog;
    event.header.status = cas::kCompleted;
    return event;
  }

  std::size_t Lists() const { return convert::ListSentDocuments(folders_).size(); }
  bool PageThere() const {
    for (const auto& entry : std::filesystem::directory_iterator(folders_.pages))
      if (entry.path().extension() == ".PAG") return true;
    return false;
  }

  support::TempFolder driveC_{"send-pages"};
  convert::FaxFolders folders_{driveC_.Path() / "RIXO" / "FAX", driveC_.Path() / "RIXO" / "FAX"};
};

// One document to three numbers: each fax that ends lets its own list go
// while the others wait, and the last takes the shared page along.
TEST_F(SendPages, EachFaxOfADocumentSentToSeveralLetsItsListGoAsItEnds) {
  std::vector<cas::Event> events = SentTo(3);
  ASSERT_EQ(Lists(), 3u);
  for (std::size_t i = 0; i < events.size(); ++i) {
    events[i] = Ended(events[i]);
    ReleaseSendPages({events[i]}, events, driveC_.Path());
    EXPECT_EQ(Lists(), 2 - i) << "after fax " << i + 1;
    EXPECT_EQ(PageThere(), i < 2) << "after fax " << i + 1;
  }
}

// The same page list handed over again: the waiting task keeps it.
TEST_F(SendPages, APageListAWaitingTaskNamesStays) {
  std::vector<cas::Event> events = SentTo(1);
  cas::Event again = events[0];
  again.handle = 2;
  events[0] = Ended(events[0]);
  events.push_back(again);
  ReleaseSendPages({events[0]}, events, driveC_.Path());
  EXPECT_EQ(Lists(), 1u);
  EXPECT_TRUE(PageThere());
}

}  // namespace
}  // namespace rixo
