#pragma once
// An outline font set at fax resolution with FreeType, for text pages.
#include <filesystem>
#include <memory>

#include "platform/cas/pcx.h"

namespace cas {

class TextFont {
 public:
  // The font in file sized so that a character fills a cell of cellWidth
  // fax pixels across and no more than cellHeight down; nothing when the
  // file is no font FreeType can read.
  static std::unique_ptr<TextFont> Load(const std::filesystem::path& file, int cellWidth, int cellHeight);
  ~TextFont();
  TextFont(const TextFont&) = delete;
  TextFont& operator=(const TextFont&) = delete;

  int CellWidth() const;
  // Draws the character in the cell whose top left corner is (left, top).
  void Draw(Bitmap& page, char32_t character, int left, int top) const;

 private:
  struct State;
  explicit TextFont(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

// The machine's monospaced font as fontconfig finds it; empty when none.
std::filesystem::path MonospaceFontFile();

}  // namespace cas
