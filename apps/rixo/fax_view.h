#pragma once
// What `rixo view` shows: the pages of a fax file (TIFF Class F, a PCX page,
// or an inbox PDF through the TIFF beside it) and one screenful of a page,
// drawn by libchafa as sixels, kitty graphics or Unicode block symbols.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/cas/pages/fax_tiff.h"

namespace rixo {

struct FaxPages {
  cas::FaxDocument document;
  std::string error;  // one line, when the file is not a fax page
};

FaxPages LoadFaxPages(const std::filesystem::path& file);

enum class ViewMode { kSymbols, kSixels, kKitty };

// The best the terminal of this environment can show.
ViewMode DetectViewMode();

struct ViewPort {
  int columns = 80, rows = 24;  // terminal cells for the picture
  double zoom = 1;              // 1: the whole page fits
  double left = 0, top = 0;     // the part of the page shown, 0..1 of its width and height
};

// The page fitted to the view port at its zoom, as text and control
// sequences that draw it from the cursor's position.
std::string DrawPage(const cas::Bitmap& page, int verticalDpi, const ViewPort& port, ViewMode mode);

}  // namespace rixo
