// What `rixo send` does to a document before the hand-over, on its own:
// the document turned into fax pages and written as they come, flushed, as
// page files and page lists in a folder (made when missing).
// bench/send_pages.sh times it beside ghostscript.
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
  options.limits.mostPages = options.limits.sendPages = 100000;
  const auto start = std::chrono::steady_clock::now();
  std::filesystem::create_directories(argv[2]);
  const convert::FaxFolders folders{argv[2], argv[2]};
  convert::PageFileWriter writer(folders);
  int pages = 0;
  const std::string error = convert::ConvertDocument(argv[1], options, [&](convert::FaxPage&& page) {
    ++pages;
    return writer.Add(page);
  });
  if (!error.empty()) {
    std::cerr << argv[1] << " " << error << (writer.Error().empty() ? "" : ": " + writer.Error()) << "\n";
    return 2;
  }
  const auto converted = std::chrono::steady_clock::now();
  if (!writer.Finish()) {
    std::cerr << "cannot write the pages: " << writer.Error() << "\n";
    return 1;
  }
  for (const convert::SharedPages& group : writer.Keep())
    if (!convert::WriteFaxOf(group, folders).fax) {
      std::cerr << "cannot write the page lists\n";
      return 1;
    }
  const auto done = std::chrono::steady_clock::now();
  using ms = std::chrono::duration<double, std::milli>;
  std::cerr << pages << " pages: converted and written in " << ms(converted - start).count() << " ms, flushed in "
            << ms(done - converted).count() << " ms\n";
  return 0;
}
