/*
 * Wraps a text's lines first and cuts it into pages second, so that the lines wrapping adds count
 * towards the lines of a page. The text becomes code page 437 before either, one byte a character,
 * so that columns can be counted in bytes. Form feeds pass through the wrapping untouched for
 * SplitText to act on.
 */
#include "apps/convert/text_pages.h"

#include <string>
#include <vector>

#include "platform/cas/pages/documents.h"
#include "platform/text/cp437.h"

namespace convert {

namespace {

constexpr int kTabStop = 8;

int Advance(int column, char c) { return c == '\t' ? (column / kTabStop + 1) * kTabStop : column + 1; }

// The line in pieces of at most kTextColumns, broken after the last blank
// that fits where there is one.
void AppendWrapped(std::string_view line, std::string& out) {
  while (true) {
    int column = 0;
    std::size_t fits = 0, lastBlank = std::string_view::npos;
    while (fits < line.size() && Advance(column, line[fits]) <= kTextColumns) {
      if (line[fits] == ' ' || line[fits] == '\t') lastBlank = fits;
      column = Advance(column, line[fits++]);
    }
    if (fits == line.size()) {
      out.append(line);
      return;
    }
    // A blank at the very start is no place to break, as the piece before it would be empty.
    // Without another blank the line is cut at the column limit, 80 letters to a piece.
    const std::size_t cut = lastBlank != std::string_view::npos && lastBlank > 0 ? lastBlank : fits;
    out.append(line.substr(0, cut));
    out += "\r\n";
    line.remove_prefix(cut);
    if (!line.empty() && (line[0] == ' ' || line[0] == '\t')) line.remove_prefix(1);
  }
}

std::string Wrapped(std::string_view text) {
  std::string out;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != '\n' && text[i] != '\f') continue;
    std::string_view line = text.substr(start, i - start);
    // The carriage return is taken off while wrapping, or it would count as a column and push a
    // line of exactly 80 over.
    const bool crlf = !line.empty() && line.back() == '\r';
    if (crlf) line.remove_suffix(1);
    AppendWrapped(line, out);
    if (crlf) out += '\r';
    if (i < text.size()) out += text[i];
    start = i + 1;
  }
  return out;
}

}  // namespace

Conversion TextPages(std::string_view text, int linesPerPage) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);  // a byte-order mark
  const std::string wrapped = Wrapped(text::Utf8ToCp437(text));
  Conversion result;
  for (const cas::TextPage& page : cas::SplitText({wrapped.begin(), wrapped.end()}, linesPerPage)) {
    TextPage out;
    for (const std::string& line : page.lines) out.bytes += line + "\r\n";
    result.pages.emplace_back(std::move(out));
  }
  return result;
}

}  // namespace convert
