/*
 * Turns HTML into plain text in one pass from front to back. Reader::Text moves at_ through
 * comments, tags, character references and plain characters; tags only start lines or leave gaps,
 * and text goes through Word. Blanks are not written when met but remembered in space_, so a run
 * of them becomes one blank before the next word and none at a line's start; inside pre they are
 * copied instead. Tidy then trims line ends and surplus empty lines.
 */
#include "apps/office/html_text.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <utility>

#include "apps/office/plain_text.h"
#include "platform/text/cp437.h"
#include "platform/text/upper_case.h"

namespace office {

namespace {

constexpr std::array<std::pair<std::string_view, char32_t>, 40> kNamed{{
    {"amp", U'&'},     {"lt", U'<'},      {"gt", U'>'},      {"quot", U'"'},    {"apos", U'\''},
    {"nbsp", U' '},    {"copy", U'©'},    {"reg", U'®'},     {"euro", U'€'},    {"pound", U'£'},
    {"hellip", U'…'},  {"mdash", U'—'},   {"ndash", U'–'},   {"laquo", U'«'},   {"raquo", U'»'},
    {"lsquo", U'‘'},   {"rsquo", U'’'},   {"ldquo", U'“'},   {"rdquo", U'”'},   {"bull", U'•'},
    {"auml", U'ä'},    {"ouml", U'ö'},    {"uuml", U'ü'},    {"Auml", U'Ä'},    {"Ouml", U'Ö'},
    {"Uuml", U'Ü'},    {"szlig", U'ß'},   {"eacute", U'é'},  {"egrave", U'è'},  {"agrave", U'à'},
    {"aacute", U'á'},  {"ccedil", U'ç'},  {"ntilde", U'ñ'},  {"oslash", U'ø'},  {"aring", U'å'},
    {"Eacute", U'É'},  {"deg", U'°'},     {"para", U'¶'},    {"sect", U'§'},    {"times", U'×'},
}};

// Elements whose content is never shown.
constexpr std::array<std::string_view, 5> kHidden{"script", "style", "head", "title", "template"};
// Elements that stand on lines of their own.
constexpr std::array<std::string_view, 22> kBlocks{"p",  "div", "br", "tr", "table", "ul",  "ol",      "li",
                                                   "h1", "h2",  "h3", "h4", "h5",    "h6",  "blockquote", "pre",
                                                   "hr", "dl",  "dt", "dd", "section", "article"};

template <std::size_t N>
bool Among(const std::array<std::string_view, N>& names, std::string_view name) {
  for (std::string_view each : names)
    if (each == name) return true;
  return false;
}

// "&amp;" at text[at] (at on the '&'): the character and the reference's
// length; nothing when it is none.
std::optional<std::pair<char32_t, std::size_t>> Reference(std::string_view text, std::size_t at) {
  const std::size_t end = text.find(';', at);
  // The limit keeps a bare & from pairing with a semicolon far behind it. For "&#8364;" the
  // distance is 6, so the length returned is 7, semicolon included.
  if (end == std::string_view::npos || end - at > 12) return std::nullopt;
  const std::string_view name = text.substr(at + 1, end - at - 1);
  if (name.size() > 1 && name[0] == '#') {
    const bool hex = name[1] == 'x' || name[1] == 'X';
    std::uint32_t code = 0;
    const std::string_view digits = name.substr(hex ? 2 : 1);
    const auto [stop, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), code, hex ? 16 : 10);
    // from_chars stops at the first character that is no digit, so stop must reach the end or
    // "&#12x;" would pass as 12. Zero, surrogates and values above 0x10FFFF are refused, and the
    // caller then prints the & as text.
    if (ec != std::errc() || stop != digits.data() + digits.size() || code == 0 || code > 0x10FFFF ||
        (code >= 0xD800 && code <= 0xDFFF))
      return std::nullopt;
    return std::make_pair(static_cast<char32_t>(code), end - at + 1);
  }
  for (const auto& [each, character] : kNamed)
    if (each == name) return std::make_pair(character, end - at + 1);
  return std::nullopt;
}

class Reader {
 public:
  explicit Reader(std::string_view html) : html_(html) {}

  std::string Text() {
    while (at_ < html_.size()) {
      // Comments come before tags, because "<!" also passes the tag test and Tag would end at the
      // first > inside the comment. One that never closes hides the rest of the input.
      if (html_.compare(at_, 4, "<!--") == 0) {
        const std::size_t end = html_.find("-->", at_ + 4);
        at_ = end == std::string_view::npos ? html_.size() : end + 3;
      } else if (html_[at_] == '<' && at_ + 1 < html_.size() &&
                 (std::isalpha(static_cast<unsigned char>(html_[at_ + 1])) || html_[at_ + 1] == '/' ||
                  html_[at_ + 1] == '!' || html_[at_ + 1] == '?')) {
        Tag();
      } else if (html_[at_] == '&') {
        const auto reference = Reference(html_, at_);
        if (reference) {
          Character(reference->first);
          at_ += reference->second;
        } else {
          Character(U'&');
          ++at_;
        }
      } else {
        const char c = html_[at_++];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
          // Dropping the carriage return makes a CR LF pair one line end.
          if (pre_) out_ += c == '\r' ? "" : std::string(1, c);
          else space_ = true;
        } else {
          // UTF-8 passes through byte by byte: bytes of a multi-byte character never equal the
          // ASCII characters tested above, and a pending blank goes in before the first of them.
          Word(std::string(1, c));
        }
      }
    }
    return Tidy(out_);
  }

 private:
  void Tag() {
    const std::size_t end = html_.find('>', at_);
    const std::string_view tag = html_.substr(at_ + 1, (end == std::string_view::npos ? html_.size() : end) - at_ - 1);
    at_ = end == std::string_view::npos ? html_.size() : end + 1;
    const bool closing = !tag.empty() && tag[0] == '/';
    std::size_t nameEnd = closing ? 1 : 0;
    while (nameEnd < tag.size() && std::isalnum(static_cast<unsigned char>(tag[nameEnd]))) ++nameEnd;
    const std::string name = text::LowerCase(tag.substr(closing ? 1 : 0, nameEnd - (closing ? 1 : 0)));
    if (!closing && Among(kHidden, name)) {
      // Everything up to the element's end is not shown.
      const std::string close = "</" + name;
      // The content is searched only for its end tag, in either letter case, so a < or a quote
      // inside a script cannot be taken for markup. Without an end tag, the rest of the input is
      // skipped.
      std::size_t stop = at_;
      while ((stop = html_.find('<', stop)) != std::string_view::npos && text::LowerCase(html_.substr(stop, close.size())) != close)
        ++stop;
      const std::size_t after = stop == std::string_view::npos ? std::string_view::npos : html_.find('>', stop);
      at_ = after == std::string_view::npos ? html_.size() : after + 1;
      return;
    }
    if (name == "pre") pre_ = !closing;
    if (!Among(kBlocks, name)) {
      // Table cells stay on the row's line with a blank between them: "<td>a</td><td>b</td>" gives
      // "a b".
      if (name == "td" || name == "th") space_ = true;
      return;
    }
    Line();
    // The name is in kBlocks here, so name[0] exists and 'h' means h1 to h6 or hr. Break adds an
    // empty line only where none stands yet, so "<p>One</p><p>Two</p>" gets a single empty line
    // between the paragraphs, though both the closing and the opening tag ask for it.
    if (!closing && (name == "p" || name == "table" || name[0] == 'h' || name == "blockquote")) Break();
    if (closing && (name == "p" || name == "table" || (name.size() == 2 && name[0] == 'h'))) Break();
    if (!closing && name == "li") out_ += "- ";
    if (!closing && name == "hr") out_ += std::string(20, '-') + "\n";
  }

  void Character(char32_t c) {
    std::string text;
    text::AppendUtf8(text, c == U'\u00A0' ? U' ' : c);
    if (c == U'\u00A0') {
      space_ = true;
      return;
    }
    Word(text);
  }
  void Word(const std::string& text) {
    // The test for a blank at the end keeps "<li> milk" at "- milk", since the list mark already
    // brings its own.
    if (space_ && !out_.empty() && out_.back() != '\n' && out_.back() != ' ') out_ += ' ';
    space_ = false;
    out_ += text;
  }
  void Line() {
    space_ = false;
    if (!out_.empty() && out_.back() != '\n') out_ += '\n';
  }
  void Break() {
    Line();
    if (!out_.empty() && out_.size() >= 2 && out_[out_.size() - 2] != '\n') out_ += '\n';
  }

  // Lines without blanks at their ends, no more than one empty line in a row.
  static std::string Tidy(const std::string& text) {
    std::string out;
    int empty = 0;
    for (const std::string& line : Lines(text)) {
      // For a line of blanks alone find_last_not_of returns npos, and npos + 1 wraps to 0, which
      // leaves an empty string.
      const std::string kept = line.substr(0, line.find_last_not_of(' ') + 1);
      empty = kept.empty() ? empty + 1 : 0;
      if (empty > 1 || (kept.empty() && out.empty())) continue;
      out += kept + "\n";
    }
    while (out.size() >= 2 && out[out.size() - 1] == '\n' && out[out.size() - 2] == '\n') out.pop_back();
    return out;
  }

  std::string_view html_;
  std::size_t at_ = 0;
  std::string out_;
  bool space_ = false;
  bool pre_ = false;
};

}  // namespace

std::string HtmlText(std::string_view html) { return Reader(html).Text(); }

}  // namespace office
