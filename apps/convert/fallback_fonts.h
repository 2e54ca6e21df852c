#pragma once
// The fonts a text is set in beyond code page 437: the driver's own font
// first, then, for a character it lacks, the font fontconfig finds that has
// it (Greek, Cyrillic and signs in DejaVu, CJK in Droid Sans Fallback on
// Debian), each sized to the driver's cells; a character of two columns
// (CJK) gets two cells.
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "platform/cas/pages/text_font.h"

namespace convert {

class FallbackFonts {
 public:
  // The driver's font (CAS.INI's font, else the machine's monospaced one)
  // for pages of so many lines; Primary() is nullptr when there is none.
  FallbackFonts(const std::filesystem::path& fontFile, int linesPerPage);
  ~FallbackFonts();
  FallbackFonts(const FallbackFonts&) = delete;
  FallbackFonts& operator=(const FallbackFonts&) = delete;

  const cas::TextFont* Primary() const { return primary_.get(); }
  // The font that has the character, sized for `columns` cells; nullptr
  // when no installed font has it.
  const cas::TextFont* FontFor(char32_t character, int columns);

 private:
  std::filesystem::path FileWith(char32_t character);

  int linesPerPage_;
  std::unique_ptr<cas::TextFont> primary_;
  std::map<std::pair<std::string, int>, std::unique_ptr<cas::TextFont>> loaded_;  // by file and columns
  std::map<char32_t, std::filesystem::path> fileOf_;  // fontconfig's answers
  bool fontconfigStarted_ = false;
};

// Columns a character takes in the text's grid: two for the wide ones of
// East Asian scripts, none for a combining mark, one for the rest.
int ColumnsOf(char32_t character);

}  // namespace convert
