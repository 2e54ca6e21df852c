// Documents made to hurt: each is refused with one line naming the bound
// it met, in bounded time and memory, and the renderer is gone after it.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <zlib.h>

#include <chrono>

#include "apps/convert/convert.h"
#include "tests/support/documents.h"
#include "tests/support/temp_folder.h"

namespace convert {
namespace {

// Each test writes its inputs into a temporary folder, runs them through ConvertDocument one table
// row at a time, and compares the Conversion that comes back with what the row expects. Refusals
// are matched by a fragment of the error text, so rewording a message means changing the tables
// too. The inputs are PDF bytes put together by hand, short PostScript programs, and files made by
// the convert and qpdf commands, which must be installed.
class Bombs : public ::testing::Test {
 protected:
  std::filesystem::path Path(const std::string& name) const { return folder_.Path() / name; }
  support::TempFolder folder_{"convert-limits"};
};

// A PDF of one page showing a grey picture of width x height samples,
// compressed to almost nothing: small on disk, huge when decoded.
std::string HugeImagePdf(int width, int height) {
  // One row is kept and fed to deflate height times, so a 30000 x 30000 picture, 900 million
  // samples, is packed without ever being held whole.
  const std::string zeros(static_cast<std::size_t>(width), '\0');
  z_stream z{};
  deflateInit(&z, 9);
  // The output space is set once and not refilled, so the whole stream must fit in this 1 MiB.
  // Deflate shrinks zeros about a thousandfold, which brings 900 million bytes to under 900,000.
  std::string packed(1 << 20, '\0');
  z.next_out = reinterpret_cast<Bytef*>(packed.data());
  z.avail_out = static_cast<uInt>(packed.size());
  for (int row = 0; row < height; ++row) {
    // Set again for every row, because deflate moves next_in forward and counts avail_in down.
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
    z.avail_in = static_cast<uInt>(zeros.size());
    // Only the last row passes Z_FINISH, which writes the end of the stream.
    deflate(&z, row + 1 == height ? Z_FINISH : Z_NO_FLUSH);
  }
  packed.resize(z.total_out);
  deflateEnd(&z);
  // The order matters: entry i becomes object i + 1, and references such as 4 0 R rely on it. The
  // spaces after Q bring the page's content to the 33 bytes its /Length states.
  std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /XObject << /Im 4 0 R >> >> /Contents 5 0 R >>",
      "<< /Type /XObject /Subtype /Image /Width " + std::to_string(width) + " /Height " + std::to_string(height) +
          " /ColorSpace /DeviceGray /BitsPerComponent 8 /Filter /FlateDecode /Length " + std::to_string(packed.size()) +
          " >>\nstream\n" + packed + "\nendstream",
      "<< /Length 33 >>\nstream\nq 595 0 0 842 0 0 cm /Im Do Q    \nendstream"};
  std::string pdf = "%PDF-1.4\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    // Taken before the object is appended, so it is the byte position where "n 0 obj" begins, as
    // the xref table needs.
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const std::size_t xref = pdf.size();
  pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (std::size_t offset : offsets) {
    // A PDF xref entry is exactly 20 bytes, line end included: ten digits, a space, five digits, a
    // space, n, a space and a newline.
    char line[32];
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
    pdf += line;
  }
  return pdf + "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
}

TEST_F(Bombs, EachIsRefusedForTheBoundItMeets) {
  ASSERT_FALSE(support::MakePdf(folder_.Path(), "twelve", 12).empty());
  support::WriteFile(Path("huge-image.pdf"), HugeImagePdf(30000, 30000));
  // The arrays stay on the operand stack, so memory grows with each turn of the loop.
  support::WriteFile(Path("memory.ps"), "%!PS\n1 1 1000 { pop 10000000 array } for showpage\n");
  // It never reaches showpage, so page 1 is the one that runs out of time.
  support::WriteFile(Path("forever.ps"), "%!PS\n{ } loop\n");
  support::WriteFile(Path("pages.ps"), "%!PS\n{ showpage } loop\n");
  // Two thousand pages of one pixel each.
  ASSERT_TRUE(support::Run("convert -size 1x1 $(for i in $(seq 2000); do printf 'xc:white '; done) " +
                           support::Quoted(Path("tiny.tif"))));
  // Nothing writes to the fifo, so an ordinary blocking open for reading would wait forever.
  ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0600), 0);
  struct Case {
    const char* name;
    // In the second row 10 pages are left of a send's 15, which is where the message gets its 5
    // before it.
    ConvertLimits limits;
    const char* says;
  } cases[] = {
      {"twelve.pdf", {10, 10, 30, 1024}, "has 12 pages, more than the 10 a send takes (send-pages in CAS.INI)"},
      {"twelve.pdf", {10, 15, 30, 1024}, "has 12 pages, which with the 5 before it are more than the 15 a send takes"},
      {"tiny.tif", {500, 500, 30, 1024}, "has 2000 pages, more than the 500"},
      {"pages.ps", {20, 20, 30, 1024}, "has more than 20 pages, more than the 20 a send takes"},
      {"huge-image.pdf", {500, 500, 30, 8}, "needs more memory to render than the 8 MB allowed (renderer-megabytes"},
      {"memory.ps", {500, 500, 30, 256}, "needs more memory to render than the 256 MB allowed"},
      {"forever.ps", {500, 500, 1, 1024}, "has a page (1) that takes longer than 1 second to render (page-seconds"},
      {"fifo", {}, "is not a plain file"},
  };
  for (const Case& c : cases) {
    ConvertOptions options;
    options.limits = c.limits;
    const auto start = std::chrono::steady_clock::now();
    const Conversion result = ConvertDocument(Path(c.name), options);
    // Pages rendered before the bound was met must not be handed over either, as with pages.ps.
    EXPECT_TRUE(result.pages.empty()) << c.name;
    EXPECT_NE(result.error.find(c.says), std::string::npos) << c.name << ": " << result.error;
    EXPECT_EQ(result.error.find('\n'), std::string::npos) << c.name;
    // 20 seconds is less than the 30 most rows allow a page, so a row that merely ran into that
    // timeout fails here.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20)) << c.name << " was not cut short";
  }
}

TEST_F(Bombs, AnEncryptedPdfSaysSoAndOpensWithItsPassword) {
  const std::filesystem::path plain = support::MakePdf(folder_.Path(), "plain", 2);
  ASSERT_FALSE(plain.empty());
  ASSERT_TRUE(support::Run("qpdf --encrypt secret owner 256 -- " + support::Quoted(plain) + " " +
                           support::Quoted(Path("locked.pdf"))));
  // Locked only against changes: opens without a password.
  ASSERT_TRUE(support::Run("qpdf --encrypt '' owner 256 --modify=none -- " + support::Quoted(plain) + " " +
                           support::Quoted(Path("owner-only.pdf"))));
  struct Case {
    const char* name;
    const char* password;
    const char* says;  // empty: its two pages
  } cases[] = {
      {"locked.pdf", "", "is an encrypted PDF: it cannot be faxed without its password"},
      {"locked.pdf", "wrong", "is an encrypted PDF, and the password given does not open it"},
      {"locked.pdf", "secret", ""},
      {"owner-only.pdf", "", ""},
  };
  const Conversion reference = ConvertDocument(plain);
  ASSERT_EQ(reference.pages.size(), 2u);
  for (const Case& c : cases) {
    ConvertOptions options;
    options.password = c.password;
    const Conversion result = ConvertDocument(Path(c.name), options);
    if (*c.says) {
      EXPECT_NE(result.error.find(c.says), std::string::npos) << c.name << ": " << result.error;
      continue;
    }
    ASSERT_FALSE(result.Failed()) << c.name << ": " << result.error;
    ASSERT_EQ(result.pages.size(), 2u);
    // Compared bit for bit with the unlocked file's second page, so opening with a password must
    // not change the rendering.
    EXPECT_EQ(std::get<PicturePage>(result.pages[1]).bits, std::get<PicturePage>(reference.pages[1]).bits) << c.name;
  }
  // A damaged PDF is not taken for an encrypted one.
  support::WriteFile(Path("cut.pdf"), support::ReadFile(plain).substr(0, 400));
  EXPECT_EQ(ConvertDocument(Path("cut.pdf")).error.find("encrypted"), std::string::npos);
}

}  // namespace
}  // namespace convert
