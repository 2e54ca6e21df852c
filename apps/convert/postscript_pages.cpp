/*
 * Runs PostScript through ghostscript's pdfwrite device into a PDF in a temporary folder, then
 * hands that PDF to PdfPages. The folder object lives until PdfPages has returned, so the PDF is
 * there while it is rendered and goes with the folder afterwards. What ghostscript prints is
 * gathered in a string, from which a failure takes its one-line reason.
 */
#include "apps/convert/postscript_pages.h"

#include <ghostscript/iapi.h>
#include <ghostscript/ierrors.h>

#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "apps/convert/pdf_pages.h"
#include "apps/convert/temp_folder.h"

namespace convert {

namespace {

// What ghostscript says, kept to explain a failure.
int Collect(void* said, const char* text, int length) {
  static_cast<std::string*>(said)->append(text, length);
  return length;
}
// Answering 0 means end of input, so a program that reads standard input does not wait for someone
// to type.
int NoInput(void*, char*, int) { return 0; }

// The text from the first "Error:" to the end of its line, or else the first line with something
// on it.
std::string FirstError(const std::string& said) {
  std::size_t at = said.find("Error:");
  if (at == std::string::npos) at = said.find_first_not_of(" \r\n");
  if (at == std::string::npos) return "it gave no reason";
  const std::size_t end = said.find_first_of("\r\n", at);
  return said.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

// '%' in ghostscript's output name stands for the page number.
std::string OutputName(const std::filesystem::path& pdf) {
  std::string name;
  for (char c : pdf.string()) {
    // Doubled, a% in the path reaches the file name as a% again and not as a page number.
    if (c == '%') name += '%';
    name += c;
  }
  return name;
}

bool IsEps(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::string first;
  std::getline(in, first);
  return first.find("EPSF") != std::string::npos;
}

// One ghostscript instance a process at a time.
std::mutex& GhostscriptLock() {
  static std::mutex lock;
  return lock;
}

// Empty on success, else ghostscript's reason.
std::string RunToPdf(const std::filesystem::path& input, const std::filesystem::path& pdf) {
  std::vector<std::string> args = {"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pdfwrite",
                                   "-sOutputFile=" + OutputName(pdf)};
  // Makes the page as large as the drawing's bounding box rather than the default paper.
  if (IsEps(input)) args.emplace_back("-dEPSCrop");
  args.push_back("-f" + std::filesystem::absolute(input).string());
  std::vector<char*> argv;
  // These pointers lead into the strings of args, which must not change or go before ghostscript
  // is done.
  for (std::string& arg : args) argv.push_back(arg.data());

  const std::lock_guard<std::mutex> hold(GhostscriptLock());
  std::string said;
  void* instance = nullptr;
  if (gsapi_new_instance(&instance, &said) < 0) return "ghostscript could not start";
  gsapi_set_stdio(instance, NoInput, Collect, Collect);
  gsapi_set_arg_encoding(instance, GS_ARG_ENCODING_UTF8);
  int code = gsapi_init_with_args(instance, static_cast<int>(argv.size()), argv.data());
  // Needed after gsapi_init_with_args even when that failed, and before the instance is deleted.
  const int exitCode = gsapi_exit(instance);
  // Quit is how a program that ends itself reports a normal end, not a failure.
  if (code == gs_error_Quit) code = 0;
  if (code == 0) code = exitCode;
  gsapi_delete_instance(instance);
  return code < 0 ? FirstError(said) : "";
}

}  // namespace

Conversion PostScriptPages(const std::filesystem::path& file, const ConvertOptions& options) {
  const TempFolder folder;
  if (folder.Path().empty()) return Conversion::Failure("cannot be converted: no temporary folder");
  const std::filesystem::path pdf = folder.Path() / "pages.pdf";
  if (const std::string error = RunToPdf(file, pdf); !error.empty())
    return Conversion::Failure("is PostScript that ghostscript cannot run (" + error + ")");
  std::error_code ec;
  // A program can run without error and still draw no page.
  if (!std::filesystem::exists(pdf, ec)) return Conversion::Failure("is PostScript that made no pages");
  return PdfPages(pdf, options);
}

}  // namespace convert
