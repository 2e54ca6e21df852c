// What `rixo send` does to a document before the hand-over, on its own:
// the document turned into fax pages and written, flushed, as page files
// and page lists in a folder (made when missing). bench/send_pages.sh
// times it beside ghostscript.
//
//   send_pages FILE FOLDER [THREADS]
#include <chrono>
#include <filesystem>
#include <iostream>
#include <string>

#include "apps/convert/convert.h"
#include "apps/convert/fax_documents.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: send_pages FILE FOLDER [THREADS]\n";
    return 2;
  }
  convert::ConvertOptions options;
  if (argc > 3) options.threads = std::stoi(argv[3]);
  const auto start = std::chrono::steady_clock::now();
  const convert::Conversion conversion = convert::ConvertDocument(argv[1], options);
  if (conversion.Failed()) {
    std::cerr << argv[1] << " " << conversion.error << "\n";
    return 2;
  }
  const auto converted = std::chrono::steady_clock::now();
  std::filesystem::create_directories(argv[2]);
  for (const auto& fax : convert::SplitIntoFaxes(conversion.pages)) {
    const convert::FaxWrite written = convert::WriteFax(fax, {argv[2], argv[2]});
    if (!written.fax) {
      std::cerr << "cannot write the pages: " << written.error << "\n";
      return 1;
    }
  }
  const auto done = std::chrono::steady_clock::now();
  using ms = std::chrono::duration<double, std::milli>;
  std::cerr << conversion.pages.size() << " pages: converted in " << ms(converted - start).count() << " ms, written in "
            << ms(done - converted).count() << " ms\n";
  return 0;
}
