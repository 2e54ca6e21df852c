#pragma once
// The pages a send task's documents make: a text file in pages of so many
// lines (a form feed also starts a page; a line wider than the page goes on
// in the next line), a PCX file as one page, or as many as its length needs
// (page_length.h).
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/cas/records/codes.h"
#include "platform/cas/pages/fax_coding.h"
#include "platform/cas/pages/page_length.h"
#include "platform/cas/pages/pcx.h"
#include "platform/cas/pages/text_font.h"

namespace cas {

// A document of a task, as its control file names it.
struct JobFile {
  std::filesystem::path hostPath;
  std::uint8_t fileType = 0;  // as the control file says: 0 text, 1 PCX
};

struct Page {
  int fileIndex = 0;
  std::int32_t bytes = 0;  // what the line carries for the page
};

struct DocumentPages {
  Code code = kOk;         // kFileNotFound, kBadPcxHeader when a document cannot be sent
  std::vector<Page> pages;
};

struct TextPage {
  std::vector<std::string> lines;  // without their line ends
  std::int32_t bytes = 0;          // of the file, line ends included
  std::uint64_t start = 0, end = 0;  // where the page lies in the file
};

bool IsPcxDocument(const JobFile& file);
std::vector<TextPage> SplitText(const std::vector<std::uint8_t>& text, int linesPerPage);
std::vector<std::int32_t> TextPageBytes(const std::vector<std::uint8_t>& text, int linesPerPage);
DocumentPages PaginateDocuments(const std::vector<JobFile>& files, int linesPerPage);

struct RenderedPages {
  Code code = kOk;
  std::vector<Bitmap> pages;       // fine resolution, kFaxWidth across
  std::vector<int> fileOfPage;
};
// The documents as the images a fax line carries: text set in the font of
// fontFile (the machine's monospaced font when empty, the dot font when it
// cannot be loaded), PCX pages (bilevel only) widened or cut to the fax width.
RenderedPages RenderDocuments(const std::vector<JobFile>& files, int linesPerPage,
                              const std::filesystem::path& fontFile = {});

// The pages a send will carry, counted but not yet drawn: a call reads and
// draws each one when it reaches it, so that a long text is never held whole.
struct PlannedPage {
  int fileIndex = 0;
  std::uint64_t start = 0, end = 0;  // a text page's bytes; a PCX page is its whole file
  RowSpan rows;                      // of a PCX page, in fine rows: its piece of a long picture
};
struct DocumentPlan {
  Code code = kOk;
  std::vector<JobFile> files;
  std::vector<PlannedPage> pages;
};
DocumentPlan PlanDocuments(const std::vector<JobFile>& files, int linesPerPage);
// Page index of the plan as a fine fax page; nothing when its PCX file no
// longer decodes.
std::optional<Bitmap> DrawPlannedPage(const DocumentPlan& plan, int index, int linesPerPage, const TextFont* font);
// The same page as its coding takes it: a text page known from its glyphs
// where it can be, else the page drawn; nothing as DrawPlannedPage.
std::unique_ptr<PageChanges> PlannedPageChanges(const DocumentPlan& plan, int index, int linesPerPage,
                                                const TextFont* font);

}  // namespace cas
