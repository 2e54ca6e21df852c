#pragma once
// Text set on a fax page: in an outline font, 80 columns across, or in the
// device's plain 5x7 dot font when there is no font.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/cas/pages/fax_coding.h"
#include "platform/cas/pages/pcx.h"
#include "platform/cas/pages/text_font.h"

namespace cas {

// A fine-resolution page (kFaxWidth x kFineRows); lines that do not fit
// across or down are cut (SplitText has wrapped a document's long lines). Tabs stop every 8 columns. Without a font,
// characters outside printable ASCII show as a box; with one, the bytes are
// code page 437.
Bitmap RenderTextPage(const std::vector<std::string>& lines, int linesPerPage, const TextFont* font = nullptr);

// The same page as the colour changes of its rows, known from the glyphs
// without drawing it; nothing when a glyph it needs reaches out of its cell
// (such a page is drawn).
std::unique_ptr<PageChanges> TextPageChanges(const std::vector<std::string>& lines, int linesPerPage,
                                             const TextFont& font);

// The font for pages of so many lines: the file named (or, when none is,
// the machine's monospaced font); nothing when it cannot be loaded.
std::unique_ptr<TextFont> PageFont(const std::filesystem::path& file, int linesPerPage);

// One line of text across a band of the given rows, set as a page's lines
// are (font or dot font), a little below the band's top.
Bitmap RenderTextLine(const std::string& line, int rows, const TextFont* font = nullptr);

// The top left corner of the cell of a line's column on a page of so many
// lines set in the font, as the page puts it (a test reads the text back
// by its glyphs there).
struct TextCell {
  int left = 0, top = 0;
};
TextCell TextCellAt(int line, int column, int linesPerPage, const TextFont& font);
// Rows from one line's cells to the next's on a page of so many lines.
int TextLinePitch(int linesPerPage);

// Columns a line can show in the dot font.
int TextColumns();
// Columns of a document's line on the page; a longer line wraps.
inline constexpr int kFontColumns = 80;

}  // namespace cas
