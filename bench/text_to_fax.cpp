// Text file to a fine TIFF Class F file (T.4 two-dimensional), the pages
// made as the driver makes them for the line (planned, then each set when
// it is coded): for timing beside other text-to-fax tools. --t6 codes the
// pages as T.6 instead, for a reader that takes such a TIFF.
//   text_to_fax [--t6] IN OUT [LINES-PER-PAGE [FONT]]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/cas/pages/documents.h"
#include "platform/cas/pages/fax_tiff.h"
#include "platform/cas/pages/text_page.h"

int main(int argc, char** argv) {
  const bool t6 = argc > 1 && std::strcmp(argv[1], "--t6") == 0;
  if (t6) {
    --argc;
    ++argv;
  }
  if (argc < 3) {
    std::fprintf(stderr, "usage: text_to_fax [--t6] IN OUT [LINES-PER-PAGE [FONT]]\n");
    return 2;
  }
  const int lines = argc > 3 ? std::atoi(argv[3]) : 60;
  const std::filesystem::path fontFile = argc > 4 ? argv[4] : "";
  const cas::DocumentPlan plan = cas::PlanDocuments({{argv[1], 0}}, lines);
  if (plan.code != cas::kOk) {
    std::fprintf(stderr, "text_to_fax: %s cannot be read\n", argv[1]);
    return 1;
  }
  const std::unique_ptr<cas::TextFont> font = cas::PageFont(fontFile, lines);
  const auto draw = [&](std::size_t i) { return cas::PlannedPageChanges(plan, static_cast<int>(i), lines, font.get()); };
  if (!cas::WriteFaxTiff(argv[2], plan.pages.size(), draw, t6 ? cas::FaxCoding::kT6 : cas::FaxCoding::kT4TwoD)) {
    std::fprintf(stderr, "text_to_fax: %s cannot be written\n", argv[2]);
    return 1;
  }
  return 0;
}
