#pragma once
// The cover sheet that goes first in a fax: to whom, from whom, when, how
// many pages, subject and note, laid out by a template of named fields
// ({to-name}) that the user may replace, and set in the driver's text font
// at fax resolution, one page.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "apps/convert/fax_page.h"
#include "platform/cas/pages/text_font.h"

namespace office {

struct CoverFields {
  std::string toName, toNumber;
  std::string fromName, fromFaxId;
  std::string date, time;  // "03.01.2027", "14:05"
  int pages = 0;           // the cover included
  std::string subject, note;  // the note may hold line ends
};

// Lines of a cover page; a longer cover is refused.
inline constexpr int kCoverLines = 60;

// Our own template, UTF-8.
std::string_view DefaultCoverTemplate();

struct CoverTemplate {
  std::string text;    // UTF-8
  std::string source;  // the file, or "the default cover sheet"
  std::string error;   // when the file named cannot be read
};
// `chosen` (rixo.conf's cover-template) when set, else cover.txt in the
// folder when there is one, else ours.
CoverTemplate LoadCoverTemplate(const std::filesystem::path& chosen, const std::filesystem::path& folder);

// The field names a template may use, for messages: "{to-name} {to-number} ...".
std::string CoverFieldNames();

struct CoverText {
  std::vector<std::string> lines;  // code page 437, at most kCoverLines
  std::string error;               // an unknown field, or a cover longer than a page
};
// Each {field} takes its value; a value too long for the rest of its line,
// or holding line ends, goes on in lines below, starting at the field's
// column. "{{" and "}}" stand for braces.
CoverText FillCover(std::string_view templateText, std::string_view source, const CoverFields& fields);

// The page, fine resolution, set as the driver sets a text page of
// kCoverLines lines (the dot font when font is null).
convert::PicturePage RenderCover(const std::vector<std::string>& lines, const cas::TextFont* font);

}  // namespace office
