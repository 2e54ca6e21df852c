/*
 * Turns a cover template and field values into page lines, and those lines into a page. A template
 * arrives as UTF-8 from LoadCoverTemplate; FillCover splits it, converts each line to code page
 * 437, then expands tabs, and hands the lines one by one to a Filler, which looks up {field} names
 * in the table of Fields and wraps long values into extra lines below. From the conversion on, one
 * byte is one column, and the width arithmetic rests on that. The first error ends the filling,
 * and no lines are returned with it.
 */
#include "apps/office/cover_sheet.h"

#include <algorithm>
#include <map>

#include "apps/office/plain_text.h"
#include "apps/office/user_folder.h"
#include "platform/cas/pages/text_page.h"
#include "platform/text/cp437.h"
#include "platform/text/trim.h"
#include "platform/text/upper_case.h"

namespace office {

namespace {

constexpr std::size_t kColumns = cas::kFontColumns;
constexpr int kTabStop = 8;

constexpr std::string_view kDefault =
    "\n"
    "\n"
    "                                    F  A  X\n"
    "\n"
    " ══════════════════════════════════════════════════════════════════════════════\n"
    "\n"
    "   To:        {to-name}\n"
    "   Fax:       {to-number}\n"
    "\n"
    "   From:      {from-name}\n"
    "   Fax ID:    {from-fax-id}\n"
    "\n"
    "   Date:      {date}  {time}\n"
    "   Pages:     {pages}, this cover sheet included\n"
    "\n"
    "   Subject:   {subject}\n"
    "\n"
    " ══════════════════════════════════════════════════════════════════════════════\n"
    "\n"
    "   {note}\n";

using FieldValue = std::string (*)(const CoverFields&);

// FillLine looks names up here and CoverFieldNames lists them from here, so a new entry is
// accepted in templates and named in messages at once. Keys must be lower case, because FillLine
// lowers a name before the lookup.
const std::map<std::string, FieldValue, std::less<>>& Fields() {
  static const std::map<std::string, FieldValue, std::less<>> kFields{
      {"to-name", [](const CoverFields& f) { return f.toName; }},
      {"to-number", [](const CoverFields& f) { return f.toNumber; }},
      {"from-name", [](const CoverFields& f) { return f.fromName; }},
      {"from-fax-id", [](const CoverFields& f) { return f.fromFaxId; }},
      {"date", [](const CoverFields& f) { return f.date; }},
      {"time", [](const CoverFields& f) { return f.time; }},
      {"pages", [](const CoverFields& f) { return std::to_string(f.pages); }},
      {"subject", [](const CoverFields& f) { return f.subject; }},
      {"note", [](const CoverFields& f) { return f.note; }},
  };
  return kFields;
}

// Expects one-byte characters, since the bytes written so far are the column. A tab after 3
// characters adds 8 - 3 % 8 = 5 blanks; one already on a stop adds 8.
std::string Untabbed(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\t') out.append(kTabStop - out.size() % kTabStop, ' ');
    else out += c;
  }
  return out;
}

// A value in pieces of at most `width` columns, broken after a blank where
// there is one, and at its own line ends.
std::vector<std::string> Wrapped(const std::string& value, std::size_t width) {
  std::vector<std::string> pieces;
  width = std::max<std::size_t>(width, 1);
  for (std::string line : Lines(value)) {
    line = Untabbed(line);
    while (line.size() > width) {
      // The search includes index width itself, so a word ending exactly at the limit stays whole:
      // at width 5, "hello world" gives "hello" and "world". A blank found only at index 0 would
      // make an empty piece, so the line is then cut at width.
      std::size_t cut = line.rfind(' ', width);
      if (cut == std::string::npos || cut == 0) cut = width;
      pieces.push_back(line.substr(0, cut));
      line.erase(0, line[cut] == ' ' ? cut + 1 : cut);
    }
    pieces.push_back(line);
  }
  // FillLine reads pieces[0] and takes 1 from the size, so even a value without lines must give
  // one piece.
  if (pieces.empty()) pieces.emplace_back();
  return pieces;
}

// Writes text into line from column on, widening it with blanks.
void Overlay(std::string& line, std::size_t column, const std::string& text) {
  if (line.size() < column + text.size()) line.resize(column + text.size(), ' ');
  line.replace(column, text.size(), text);
}

std::string Cp437(std::string_view utf8) { return text::Utf8ToCp437(utf8); }

// The literal text that follows position `at` of a template line up to
// the next field: the room a field's first piece leaves for it.
std::size_t LiteralAfter(std::string_view line, std::size_t at) {
  const std::size_t next = line.find('{', at);
  return (next == std::string_view::npos ? line.size() : next) - at;
}

class Filler {
 public:
  Filler(std::string_view source, const CoverFields& fields) : source_(source), fields_(fields) {}

  // One template line (code page 437, tabs expanded) into out.
  bool FillLine(const std::string& line, int number, std::vector<std::string>& out) {
    std::string first;
    std::vector<std::string> below;
    for (std::size_t i = 0; i < line.size(); ++i) {
      const char c = line[i];
      // Doubled braces are tested before fields, so "{{date}}" prints {date} and not the value.
      if ((c == '{' || c == '}') && i + 1 < line.size() && line[i + 1] == c) {
        first += c;
        ++i;
        continue;
      }
      if (c == '}') return Fail("a } without its { in " + Where(number) + " (write }} for a brace)");
      if (c != '{') {
        first += c;
        continue;
      }
      const std::size_t close = line.find('}', i);
      if (close == std::string::npos) return Fail("a { without its } in " + Where(number) + " (write {{ for a brace)");
      const std::string name = text::LowerCase(text::Trim(line.substr(i + 1, close - i - 1)));
      const auto field = Fields().find(name);
      if (field == Fields().end())
        return Fail("no field {" + name + "} in " + Where(number) + "; the fields are " + CoverFieldNames());
      // Counted in the filled line, not in the template: in "   Date:      {date}  {time}" a
      // ten-character date starts at column 14 and puts the time at 26.
      const std::size_t column = first.size();
      const std::size_t used = column + LiteralAfter(line, close + 1);
      // The literal text behind a field keeps its place on the first line: {pages} of the default
      // cover starts at column 14 and 27 characters follow it, so kColumns - 41 remain for the
      // value. With no room left the width is 1, and the check after the loop refuses a line that
      // became too wide.
      const std::size_t room = used < kColumns ? kColumns - used : 1;
      const std::vector<std::string> pieces = Wrapped(Cp437(field->second(fields_)), room);
      first += pieces[0];
      if (below.size() < pieces.size() - 1) below.resize(pieces.size() - 1);
      for (std::size_t p = 1; p < pieces.size(); ++p) Overlay(below[p - 1], column, pieces[p]);
      // Scanning goes on behind the field in the template, so braces inside a value are printed as
      // they are.
      i = close;
    }
    if (first.size() > kColumns)
      return Fail(Where(number) + " is " + std::to_string(first.size()) + " columns wide, more than the " +
                  std::to_string(kColumns) + " of a page");
    out.push_back(first);
    out.insert(out.end(), below.begin(), below.end());
    return true;
  }

  const std::string& Error() const { return error_; }

 private:
  std::string Where(int number) const { return std::string(source_) + " line " + std::to_string(number); }
  bool Fail(std::string error) {
    error_ = std::move(error);
    return false;
  }

  std::string_view source_;
  const CoverFields& fields_;
  std::string error_;
};

}  // namespace

std::string_view DefaultCoverTemplate() { return kDefault; }

CoverTemplate LoadCoverTemplate(const std::filesystem::path& chosen, const std::filesystem::path& folder) {
  std::error_code ec;
  const std::filesystem::path own = folder / kCoverFileName;
  // A chosen file is taken without asking whether it exists, so a wrong path ends in the error
  // below and not silently in the default. The error_code overload reports a failed check as no
  // file instead of throwing.
  const std::filesystem::path file = !chosen.empty() ? chosen : std::filesystem::exists(own, ec) ? own : "";
  if (file.empty()) return {std::string(kDefault), "the default cover sheet", ""};
  const std::optional<std::string> text = ReadSmallFile(file);
  if (!text) return {"", file.string(), "the cover sheet template " + file.string() + " cannot be read"};
  return {*text, file.string(), ""};
}

std::string CoverFieldNames() {
  std::string names;
  for (const auto& [name, value] : Fields()) names += (names.empty() ? "{" : " {") + name + "}";
  return names;
}

CoverText FillCover(std::string_view templateText, std::string_view source, const CoverFields& fields) {
  CoverText cover;
  Filler filler(source, fields);
  const std::vector<std::string> lines = Lines(templateText);
  for (std::size_t n = 0; n < lines.size(); ++n)
    if (!filler.FillLine(Untabbed(Cp437(lines[n])), static_cast<int>(n + 1), cover.lines)) return {{}, filler.Error()};
  while (!cover.lines.empty() && text::Trim(cover.lines.back()).empty()) cover.lines.pop_back();
  // Blank lines at the end are gone before this count, so an empty {note} in last place takes no
  // room.
  if (cover.lines.size() > static_cast<std::size_t>(kCoverLines))
    return {{}, "the cover sheet takes " + std::to_string(cover.lines.size()) + " lines, more than the " +
                    std::to_string(kCoverLines) + " of a page (" + std::string(source) + "; a shorter note?)"};
  return cover;
}

convert::PicturePage RenderCover(const std::vector<std::string>& lines, const cas::TextFont* font) {
  return {cas::RenderTextPage(lines, kCoverLines, font), 196};
}

}  // namespace office
