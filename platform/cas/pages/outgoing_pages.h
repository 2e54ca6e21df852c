#pragma once
// The pages a call sends, whatever the line: a task's documents, or the
// pages a simulated station draws, each drawn when the call reaches it with
// the sending station's header line above it (page_length.h: in a text
// page's top margin). Only the page being drawn is held.
#include <filesystem>
#include <memory>
#include <optional>

#include "platform/cas/pages/documents.h"
#include "platform/cas/pages/page_header.h"
#include "platform/cas/pages/pcx.h"
#include "platform/cas/pages/text_font.h"

namespace cas {

class OutgoingPages {
 public:
  // The pages of plan, text set in the font of fontFile (the machine's
  // monospaced font when empty, the dot font when it cannot be loaded).
  OutgoingPages(DocumentPlan plan, int linesPerPage, const std::filesystem::path& fontFile,
                std::optional<PageHeader> header);
  // count pages as a simulated station draws them (ReceivedPage).
  OutgoingPages(int count, int linesPerPage, const std::filesystem::path& fontFile, std::optional<PageHeader> header);

  // Why the documents cannot be sent; kOk when they can.
  Code Problem() const { return plan_.code; }
  int Count() const;
  // The document page index is of (0 = the first).
  int FileIndex(int index) const;
  // Page index as the line carries it, a fine page kFaxWidth across;
  // nothing when its file no longer decodes.
  std::optional<Bitmap> Draw(int index) const;

 private:
  DocumentPlan plan_;
  int drawn_ = 0;  // pages drawn in place of documents
  int linesPerPage_;
  std::unique_ptr<TextFont> font_;
  std::optional<PageHeader> header_;
};

}  // namespace cas
