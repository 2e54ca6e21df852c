// Scan tasks: the frame a scanner gives made into a fax page, the drawn
// page when there is no scanner, and a page from SANE's test device.
#include <sane/sane.h>

#include <cstdio>
#include <cstring>

#include "platform/cas/scan/scan_frame.h"
#include "platform/cas/scan/scan_source.h"
#include "tests/support/cas_test.h"
#include "tests/support/sane_test_device.h"
#include "platform/cas/scan/sane_library.h"
#include "platform/cas/scan/sane_scanner.h"

namespace cas_test {

namespace fs = std::filesystem;

using support::TextAt;
using support::TaskFile;
using support::CasTest;

namespace {

// A frame of 100 x 60 pixels at 102 dpi, of uniform grey with a block of
// another grey over pixels 20-39 across and 10-29 down.
cas::ScanFrame Frame(int depth, int channels, int background, int block) {
  cas::ScanFrame f;
  f.width = 100;
  f.height = 60;
  f.depth = depth;
  f.channels = channels;
  f.dpi = 102;
  f.bytesPerLine = depth == 1 ? (f.width * channels + 7) / 8 : f.width * channels * depth / 8;
  f.data.assign(static_cast<std::size_t>(f.bytesPerLine) * f.height, 0);
  for (int y = 0; y < f.height; ++y)
    for (int x = 0; x < f.width * channels; ++x) {
      const int pixel = x / channels;
      const int grey = pixel >= 20 && pixel < 40 && y >= 10 && y < 30 ? block : background;
      const std::size_t row = static_cast<std::size_t>(y) * f.bytesPerLine;
      if (depth == 1) {
        if (grey < 128) f.data[row + x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));  // set = black
      } else if (depth == 16) {
        const std::uint16_t v = static_cast<std::uint16_t>(grey * 257);
        std::memcpy(&f.data[row + x * 2], &v, 2);
      } else {
        f.data[row + x] = static_cast<std::uint8_t>(grey);
      }
    }
  return f;
}

int InkIn(const cas::Bitmap& page, int left, int top, int right, int bottom) {
  int ink = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) ink += page.Black(x, y);
  return ink;
}

// The block's place on the fax page at 204 dpi across and rowsDpi down:
// all ink within it (a pixel short of its edges), none outside (a pixel
// beyond them).
void ExpectBlock(const cas::Bitmap& page, double rowsDpi) {
  const double across = 204.0 / 102, down = rowsDpi / 102;
  const int left = static_cast<int>(20 * across), right = static_cast<int>(40 * across);
  const int top = static_cast<int>(10 * down), bottom = static_cast<int>(30 * down);
  EXPECT_EQ(InkIn(page, left + 1, top + 1, right - 1, bottom - 1), (right - left - 2) * (bottom - top - 2));
  EXPECT_EQ(InkIn(page, 0, 0, page.Width(), page.Height()),
            InkIn(page, left - 1, top - 1, right + 1, bottom + 1));
}

TEST(ScanFrameTest, TheBlockLandsWhereItWasScannedWhateverTheSamples) {
  struct Case {
    const char* what;
    int depth, channels;
  };
  for (const Case& c : {Case{"line art", 1, 1}, Case{"grey", 8, 1}, Case{"grey of 16 bits", 16, 1},
                        Case{"colour", 8, 3}}) {
    SCOPED_TRACE(c.what);
    const cas::Bitmap page = cas::FaxPageOf(Frame(c.depth, c.channels, 255, 0), cas::ParseScanLook("\\D=N"));
    ASSERT_EQ(page.Width(), cas::kFaxWidth);
    ASSERT_EQ(page.Height(), cas::kNormalRows);
    ExpectBlock(page, 98);
  }
}

TEST(ScanFrameTest, FineDensityDoublesTheRowsAndThePageKeepsItsSize) {
  const cas::Bitmap page = cas::FaxPageOf(Frame(8, 1, 255, 0), cas::ParseScanLook("\\C=N\\B=N\\T=L\\D=F"));
  ASSERT_EQ(page.Height(), cas::kFineRows);
  ExpectBlock(page, 196);

  // A frame wider and longer than the page is cut at the page's edges.
  cas::ScanFrame big = Frame(8, 1, 0, 0);
  big.dpi = 5;
  const cas::Bitmap cut = cas::FaxPageOf(big, cas::ParseScanLook("\\D=N"));
  EXPECT_EQ(cut.Width(), cas::kFaxWidth);
  EXPECT_EQ(cut.Height(), cas::kNormalRows);
  EXPECT_EQ(InkIn(cut, 0, 0, cut.Width(), cut.Height()), cas::kFaxWidth * cas::kNormalRows);
}

TEST(ScanFrameTest, BrightnessMovesTheThresholdUnlessTheScannerDidIt) {
  struct Case {
    const char* settings;
    int grey;
    bool scannerDidIt;
    bool ink;
  };
  for (const Case& c : {Case{"\\B=N", 110, false, true}, Case{"\\B=L", 110, false, false},
                        Case{"\\B=L", 110, true, true}, Case{"\\B=N", 150, false, false},
                        Case{"\\B=D", 150, false, true}}) {
    SCOPED_TRACE(std::string(c.settings) + " " + std::to_string(c.grey));
    cas::ScanFrame f = Frame(8, 1, 255, c.grey);
    f.brightnessDone = c.scannerDidIt;
    const cas::Bitmap page = cas::FaxPageOf(f, cas::ParseScanLook(c.settings));
    EXPECT_EQ(InkIn(page, 0, 0, page.Width(), page.Height()) > 0, c.ink);
  }
}

TEST(ScanFrameTest, HalftoneDithersGreyWhereLineArtCutsIt) {
  const cas::Bitmap lineart = cas::FaxPageOf(Frame(8, 1, 255, 100), cas::ParseScanLook("\\T=L"));
  const cas::Bitmap halftone = cas::FaxPageOf(Frame(8, 1, 255, 100), cas::ParseScanLook("\\T=H"));
  ExpectBlock(lineart, 98);
  const int solid = InkIn(lineart, 0, 0, lineart.Width(), lineart.Height());
  const int dots = InkIn(halftone, 0, 0, halftone.Width(), halftone.Height());
  EXPECT_GT(dots, solid / 4);
  EXPECT_LT(dots, solid * 3 / 4);
}

TEST(ScanFrameTest, AFrameShorterThanItsLinesSayGivesAWhitePage) {
  cas::ScanFrame f = Frame(8, 1, 0, 0);
  f.data.resize(f.data.size() / 2);
  const cas::Bitmap page = cas::FaxPageOf(f, cas::ParseScanLook(""));
  EXPECT_EQ(InkIn(page, 0, 0, page.Width(), page.Height()), 0);
}

class ScanTaskTest : public CasTest {
 protected:
  ScanTaskTest() { support::KeepSanesTestDeviceLoaded(); }
  cas::InstallOptions LineOptions() override {
    cas::InstallOptions options;
    options.scanner = scanner_;
    return options;
  }
  // Scans with the settings text; the received event's handle and its page.
  std::pair<std::uint16_t, std::optional<cas::Bitmap>> ScanOnce(const std::string& settings) {
    TaskFile scan = TaskFile::Scan(settings);
    scan.destination = "PAGE.PCX";
    EXPECT_GT(Submit(scan), 0);
    engine_->RunUntilIdle();
    const auto [code, handle] = FindFirst(0, 1, 1);
    EXPECT_EQ(code, 0);
    fs::remove(Host("DOC/PAGE.PCX"));
    EXPECT_EQ(Move(handle, 1, "C:\\DOC\\PAGE.PCX"), 0);
    return {handle, cas::DecodePcx(ReadHost("DOC/PAGE.PCX"))};
  }
  // The remote identification the received event keeps in its control file.
  std::string RemoteIdentOf(std::uint16_t handle) const {
    char name[32];
    std::snprintf(name, sizeof name, "CAS/QUEUE/E%05u.CTL", static_cast<unsigned>(handle));
    const std::vector<std::uint8_t> bytes = ReadHost(name);
    return bytes.size() >= 383 ? TextAt(bytes, 218, 21) : "";
  }

  std::shared_ptr<const cas::ScanSource> scanner_;  // SANE when empty
};

// A source that never has a page.
class BrokenScanner : public cas::ScanSource {
 public:
  cas::ScanResult Scan(std::string_view, const cas::DriverSettings&) const override { return {std::nullopt, "jammed"}; }
};

TEST_F(ScanTaskTest, WithoutTheScannersPageTheDrawnPageArrivesAndSaysSo) {
  struct Case {
    const char* what;
    std::string ini;
    bool broken;
    std::string ident;
  };
  for (const Case& c : {Case{"a device SANE does not have", "scanner = nosuchscanner\n", false, "NO SCANNER nosuchsca"},
                        Case{"no device", "scanner = none\n", false, "NO SCANNER none"},
                        Case{"a scanner that fails", "", true, "NO SCANNER test"}}) {
    SCOPED_TRACE(c.what);
    HostFile("CAS/CAS.INI", c.ini);
    scanner_ = c.broken ? std::make_shared<BrokenScanner>() : nullptr;
    Restart();
    const auto [handle, page] = ScanOnce("\\C=N\\B=N\\T=L\\D=F");
    ASSERT_TRUE(page.has_value());
    EXPECT_EQ(page->Height(), cas::kFineRows);
    // The page the device draws for these settings, bit for bit.
    const cas::Bitmap drawn = cas::ScanPage("\\C=N\\B=N\\T=L\\D=F");
    EXPECT_EQ(InkIn(*page, 0, 0, page->Width(), page->Height()), InkIn(drawn, 0, 0, drawn.Width(), drawn.Height()));
    EXPECT_EQ(RemoteIdentOf(handle), c.ident);
    EXPECT_EQ(Status().RemoteIdent(), c.ident);  // the scan task shows it too
  }
}

TEST_F(ScanTaskTest, SanesTestDeviceGivesThePage) {
  if (!cas::SaneDeviceOpens("test")) GTEST_SKIP() << "SANE's test device cannot be opened here";
  Boot();
  const auto [handle, page] = ScanOnce("\\C=N\\B=N\\T=L\\D=N");
  ASSERT_TRUE(page.has_value());
  EXPECT_EQ(page->Width(), cas::kFaxWidth);
  EXPECT_EQ(page->Height(), cas::kNormalRows);
  EXPECT_EQ(RemoteIdentOf(handle), driver->Settings().faxIdentification);
  // The test device draws its grid: black lines on white over its area,
  // 200 mm square at most (about 1606 x 772 fax pixels), white below.
  const int area = InkIn(*page, 0, 0, 1600, 770);
  EXPECT_GT(area, 1600 * 770 / 50);
  EXPECT_LT(area, 1600 * 770 / 2);
  for (int y : {100, 400, 700}) {
    EXPECT_GT(InkIn(*page, 0, y - 40, 1600, y + 40), 0) << "rows near " << y;
    EXPECT_LT(InkIn(*page, 0, y, 1600, y + 1), 1600) << "row " << y;
  }
  EXPECT_EQ(InkIn(*page, 0, 780, page->Width(), page->Height()), 0);
}


// Function 08h on the task queue: a scan nobody waits for any more gives
// no page, whether it waited behind a send or was being scanned.
TEST_F(ScanTaskTest, AScanGivenUpAtTheDriverNeverDeliversAPage) {
  Boot();
  WriteText("LONG.TXT", 300);
  const std::int16_t send = SendNow({"C:\\DOC\\LONG.TXT"});
  while (Status().Status() != 3) ASSERT_TRUE(engine_->Step());  // the line is busy with the send
  TaskFile scan = TaskFile::Scan();
  const auto Cancel = [&](std::uint16_t handle, std::uint8_t queue) {
    pc::RegisterRecord regs;
    regs.BX = handle;
    regs.SetDL(queue);
    return Result(Call(0x08, regs));
  };
  const std::int16_t waiting = Submit(scan);
  ASSERT_GT(waiting, 0);
  EXPECT_EQ(Cancel(static_cast<std::uint16_t>(waiting), 0), 0);
  EXPECT_EQ(Cancel(static_cast<std::uint16_t>(waiting), 0), -514);  // gone from the task queue
  engine_->RunUntilIdle();
  EXPECT_EQ(StatusIn(2, static_cast<std::uint16_t>(send)), 0);  // the send went on
  EXPECT_EQ(StatusIn(2, static_cast<std::uint16_t>(waiting)), 5);

  const std::int16_t scanning = Submit(scan);
  while (Status().handle != scanning || Status().Status() != 4) ASSERT_TRUE(engine_->Step());  // being scanned
  EXPECT_EQ(Cancel(static_cast<std::uint16_t>(scanning), 0), 0);
  engine_->RunUntilIdle();
  EXPECT_EQ(StatusIn(2, static_cast<std::uint16_t>(scanning)), 5);
  EXPECT_TRUE(List(1).empty()) << "a page turned up for a scan given up";

  EXPECT_EQ(Cancel(static_cast<std::uint16_t>(send), 1), -519);  // not for the other queues
  EXPECT_EQ(Cancel(999, 0), -514);
}

// The program that waited for a scan ended with the last run: the scan
// still waiting then is ended at boot instead of giving a page to nobody.
TEST_F(ScanTaskTest, AScanLeftWaitingAtShutdownEndsAtBoot) {
  Boot();
  TaskFile scan = TaskFile::Scan();
  const std::int16_t handle = Submit(scan);
  ASSERT_GT(handle, 0);
  Restart();
  EXPECT_NE(driver->BootMessage().find(std::to_string(handle)), std::string::npos) << driver->BootMessage();
  engine_->RunUntilIdle();
  EXPECT_EQ(StatusIn(2, static_cast<std::uint16_t>(handle)), 5);
  EXPECT_TRUE(List(1).empty());
}

}  // namespace
}  // namespace cas_test
