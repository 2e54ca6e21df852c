// Fax pages written as the monitor takes a document.
#include <gtest/gtest.h>

#include <cstring>

#include "apps/convert/fax_documents.h"
#include "monitor/submit_document.h"
#include "tests/support/documents.h"
#include "tests/support/temp_folder.h"
#include "common/page_list.h"

namespace convert {
namespace {

class FaxDocuments : public ::testing::Test {
 protected:
  FaxDocuments() {
    std::filesystem::create_directories(folders_.pages);
    std::filesystem::create_directories(folders_.documents);
  }
  // The files of a folder (rixo send's marks lie in a folder of their own).
  std::vector<std::string> Names(const std::filesystem::path& folder) const {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
      if (entry.is_regular_file()) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  // Must stay ahead of folders_, whose initializer calls root_.Path(): members are built in the
  // order of their declaration.
  support::TempFolder root_{"fax-documents"};
  FaxFolders folders_{root_.Path() / "pages", root_.Path() / "fax"};
};

std::vector<FaxPage> ThreePages() {
  std::vector<FaxPage> pages;
  pages.emplace_back(PicturePage{cas::ScanPage("\\D=F"), 196});
  pages.emplace_back(TextPage{"Dear Sir,\r\n"});
  pages.emplace_back(PicturePage{cas::ReceivedPage(1), 98});
  return pages;
}

TEST_F(FaxDocuments, PagesAndTheirPageListAreWrittenUnderOneFreshName) {
  const std::vector<FaxPage> pages = ThreePages();
  const FaxWrite written = WriteFax(pages, folders_);
  ASSERT_TRUE(written.fax) << written.error;
  const std::string stem = written.fax->documentName;
  ASSERT_EQ(stem.size(), 7u);
  EXPECT_EQ(Names(folders_.documents), std::vector<std::string>{stem + ".FAX"});
  EXPECT_EQ(Names(folders_.pages), (std::vector<std::string>{stem + "0.PCX", stem + "1.PAG", stem + "2.PCX"}));

  const std::string list = support::ReadFile(folders_.documents / (stem + ".FAX"));
  ASSERT_EQ(list.size(), sizeof(common::PageList));
  common::PageList read;
  std::memcpy(&read, list.data(), sizeof read);
  ASSERT_EQ(read.count, 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(read.pages[i].Str(), stem + char('0' + i));
  EXPECT_TRUE(read.pages[3].Empty());

  EXPECT_EQ(support::ReadFile(folders_.pages / (stem + "1.PAG")), "Dear Sir,\r\n");
  const std::string pcx = support::ReadFile(folders_.pages / (stem + "2.PCX"));
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(pcx.data()), pcx.size());
  const std::optional<cas::Bitmap> page = cas::DecodePcx(bytes);
  ASSERT_TRUE(page);
  EXPECT_EQ(cas::EncodePcx(*page, 98), std::vector<std::uint8_t>(bytes.begin(), bytes.end()));

  // The next fax gets a name of its own.
  const FaxWrite next = WriteFax(pages, folders_);
  ASSERT_TRUE(next.fax);
  EXPECT_NE(next.fax->documentName, stem);
}

TEST_F(FaxDocuments, NothingIsLeftWhenThePagesCannotBeWritten) {
  // The page-file folder went away after the folders were looked up.
  std::filesystem::remove(folders_.pages);
  const std::vector<FaxPage> pages = ThreePages();
  const FaxWrite written = WriteFax(pages, folders_);
  EXPECT_FALSE(written.fax);
  EXPECT_NE(written.error.find("No such file"), std::string::npos) << written.error;
  EXPECT_TRUE(Names(folders_.documents).empty()) << "the claimed page list is gone too";
  EXPECT_TRUE(Names(folders_.documents / "rixo-send").empty()) << "and its mark";
}

TEST(SplitIntoFaxesTest, TenPagesAFax) {
  for (std::size_t count : {1u, 10u, 11u, 25u}) {
    const std::vector<FaxPage> pages(count, FaxPage{TextPage{}});
    std::size_t total = 0;
    const auto faxes = SplitIntoFaxes(pages);
    // Rounds up: 10 pages give 19 / 10 = 1 fax, 11 give 20 / 10 = 2 and 25 give 34 / 10 = 3.
    EXPECT_EQ(faxes.size(), (count + 9) / 10) << count;
    for (const auto& fax : faxes) {
      EXPECT_LE(fax.size(), kPagesPerFax);
      total += fax.size();
    }
    EXPECT_EQ(total, count);
  }
}

}  // namespace
}  // namespace convert

namespace convert {
namespace {

// One document to two destinations, each with a cover of its own: the
// document's pages are written once, each page list names its cover and
// them, and the pages go only with the last page list that names them.
TEST_F(FaxDocuments, SharedPagesStayUntilTheLastPageListThatNamesThemIsReleased) {
  const std::vector<FaxPage> pages = ThreePages();
  const SharedPagesWrite shared = WriteSharedPages(std::span(pages).subspan(1), folders_);
  ASSERT_TRUE(shared.pages) << shared.error;
  const std::vector<FaxPage> cover{pages[0]};
  const FaxWrite first = WriteFax(cover, *shared.pages, folders_);
  const FaxWrite second = WriteFax(cover, *shared.pages, folders_);
  ASSERT_TRUE(first.fax && second.fax);
  const std::string a = first.fax->documentName, b = second.fax->documentName;
  const std::string doc = shared.pages->baseNames[0].substr(0, 7);
  EXPECT_EQ(shared.pages->baseNames, (std::vector<std::string>{doc + "0", doc + "1"}));
  std::vector<std::string> written{a + "0.PCX", b + "0.PCX", doc + "0.PAG", doc + "1.PCX"};
  std::sort(written.begin(), written.end());
  EXPECT_EQ(Names(folders_.pages), written);
  common::PageList list;
  std::memcpy(&list, support::ReadFile(folders_.documents / (a + ".FAX")).data(), sizeof list);
  ASSERT_EQ(list.count, 3);
  EXPECT_EQ(list.pages[0].Str(), a + "0");
  EXPECT_EQ(list.pages[1].Str(), doc + "0");
  EXPECT_EQ(list.pages[2].Str(), doc + "1");

  ReleaseFax(a, folders_);
  EXPECT_EQ(Names(folders_.documents), std::vector<std::string>{b + ".FAX"});
  EXPECT_EQ(Names(folders_.pages).size(), 3u) << "the shared pages stay for " << b;
  ReleaseFax(b, folders_);
  EXPECT_TRUE(Names(folders_.documents).empty());
  EXPECT_TRUE(Names(folders_.pages).empty());
  EXPECT_TRUE(Names(folders_.documents / "rixo-send").empty());
}

// Only what rixo send wrote is ever released: a user's own page list (no
// mark) stays with its pages, and keeps rixo send's pages it names too.
TEST_F(FaxDocuments, OnlyMarkedPageListsAreReleased) {
  const std::vector<FaxPage> pages = ThreePages();
  const FaxWrite sent = WriteFax(pages, folders_);
  ASSERT_TRUE(sent.fax);
  const std::string stem = sent.fax->documentName;
  const std::vector<SentDocument> listed = ListSentDocuments(folders_);
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].name, stem);
  EXPECT_EQ(listed[0].pages, (std::vector<std::string>{stem + "0", stem + "1", stem + "2"}));

  // The user's copy of the list, under a name of their own.
  std::filesystem::copy_file(folders_.documents / (stem + ".FAX"), folders_.documents / "MINE.FAX");
  ReleaseFax("MINE", folders_);
  EXPECT_TRUE(std::filesystem::exists(folders_.documents / "MINE.FAX"));
  EXPECT_EQ(ListSentDocuments(folders_).size(), 1u);
  ReleaseFax(stem, folders_);
  EXPECT_EQ(Names(folders_.documents), std::vector<std::string>{"MINE.FAX"});
  EXPECT_EQ(Names(folders_.pages).size(), 3u) << "MINE.FAX names them";
  EXPECT_TRUE(ListSentDocuments(folders_).empty());
}

}  // namespace
}  // namespace convert
