// Text file to a fine TIFF Class F file, the way the driver makes the pages
// it sends: for timing beside other text-to-fax tools.
//   text_to_fax IN OUT [LINES-PER-PAGE [FONT]]
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/cas/documents.h"
#include "platform/cas/fax_tiff.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: text_to_fax IN OUT [LINES-PER-PAGE [FONT]]\n");
    return 2;
  }
  const int lines = argc > 3 ? std::atoi(argv[3]) : 60;
  const std::filesystem::path font = argc > 4 ? argv[4] : "";
  const cas::RenderedPages pages = cas::RenderDocuments({{argv[1], 0}}, lines, font);
  if (pages.code != cas::kOk) {
    std::fprintf(stderr, "text_to_fax: %s cannot be read\n", argv[1]);
    return 1;
  }
  if (!cas::WriteFaxTiff(argv[2], pages.pages)) {
    std::fprintf(stderr, "text_to_fax: %s cannot be written\n", argv[2]);
    return 1;
  }
  return 0;
}
