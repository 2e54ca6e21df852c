/*
 * Reads vCards into phone book entries, one for each card that has a name and a usable fax number.
 * The text is first unfolded into logical lines, and each line is parsed into a Property whose
 * value is still encoded. ParseVCards opens a Card at BEGIN, feeds it the properties that follow
 * and judges it at END. Decoding waits until Card::Take needs a value, and runs in a fixed order:
 * quoted-printable, charset, then backslash escapes together with the splitting into components.
 */
#include "apps/office/vcard.h"

#include <iconv.h>

#include <cctype>
#include <optional>
#include <string>
#include <vector>

#include "apps/office/fax_number.h"
#include "apps/office/plain_text.h"
#include "platform/text/trim.h"
#include "platform/text/upper_case.h"

namespace office {

namespace {

struct Property {
  std::string name;  // upper case, without its group ("item1.")
  std::vector<std::pair<std::string, std::string>> params;  // upper-case key; a bare 2.1 word is a TYPE
  std::string value;  // as written, escapes still in
};

// Looks before the first ':' only, so the same words inside a value do not count.
bool QuotedPrintable(std::string_view line) {
  const std::size_t colon = line.find(':');
  return text::LowerCase(line.substr(0, colon)).find("quoted-printable") != std::string::npos;
}

// Lines as the card means them: a line that starts with a blank or a tab
// goes on the one before; a quoted-printable value ending in '=' goes on
// in the next line.
std::vector<std::string> Unfolded(std::string_view text) {
  std::vector<std::string> lines;
  bool softBreak = false;
  for (const std::string& raw : Lines(text)) {
    if (!lines.empty() && !raw.empty() && (raw[0] == ' ' || raw[0] == '\t')) {
      lines.back() += raw.substr(1);
    } else if (softBreak) {
      lines.back() += raw;
    } else {
      lines.push_back(raw);
    }
    // Tested on the joined line, so a value may run over many lines. The quoted-printable test is
    // needed because base64 data may also end in '=', and would otherwise swallow the next
    // property. A soft break implies that a line exists, which keeps back() valid above.
    softBreak = QuotedPrintable(lines.back()) && !lines.back().empty() && lines.back().back() == '=';
    if (softBreak) lines.back().pop_back();
  }
  return lines;
}

// Splits at each `separator` outside double quotes.
std::vector<std::string> SplitOutsideQuotes(std::string_view text, char separator) {
  // Starting with one empty part means the result is never empty, so callers may read parts[0].
  // Quotes stay in the parts.
  std::vector<std::string> parts{""};
  bool quoted = false;
  for (char c : text) {
    if (c == '"') quoted = !quoted;
    if (c == separator && !quoted) parts.emplace_back();
    else parts.back() += c;
  }
  return parts;
}

std::string Unquoted(std::string text) {
  std::erase(text, '"');
  return text;
}

// The value starts after the first ':' outside quotes, so in TEL;TYPE="a:b":123 it is 123. A line
// without such a colon is no property and gives nullopt.
std::optional<Property> ParseProperty(std::string_view line) {
  bool quoted = false;
  std::size_t colon = std::string_view::npos;
  for (std::size_t i = 0; i < line.size() && colon == std::string_view::npos; ++i) {
    if (line[i] == '"') quoted = !quoted;
    else if (line[i] == ':' && !quoted) colon = i;
  }
  if (colon == std::string_view::npos) return std::nullopt;
  const std::vector<std::string> parts = SplitOutsideQuotes(line.substr(0, colon), ';');
  Property property;
  property.name = text::UpperCase(text::Trim(parts[0]));
  // "ITEM1.TEL" has its dot at 5, so six characters go and "TEL" is left.
  if (const std::size_t dot = property.name.rfind('.'); dot != std::string::npos) property.name.erase(0, dot + 1);
  for (std::size_t i = 1; i < parts.size(); ++i) {
    const std::size_t eq = parts[i].find('=');
    const std::string key = eq == std::string::npos ? "TYPE" : text::UpperCase(text::Trim(parts[i].substr(0, eq)));
    // Dropping the quotes here lets HasParam split TYPE="fax,work" at its comma.
    property.params.emplace_back(key, Unquoted(text::Trim(eq == std::string::npos ? parts[i] : parts[i].substr(eq + 1))));
  }
  property.value = line.substr(colon + 1);
  return property;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::string DecodeQuotedPrintable(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // "=C3" becomes the one byte 0xC3 (12 * 16 + 3). An '=' without two hex digits after it is
    // kept as it stands.
    if (text[i] == '=' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 && HexDigit(text[i + 2]) >= 0) {
      out += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// Looks through each parameter of that key, since TYPE=WORK;TYPE=FAX and TYPE=work,fax are both in
// use. The word must be given in lower case and the key in upper case.
bool HasParam(const Property& p, std::string_view key, std::string_view word) {
  for (const auto& [k, v] : p.params) {
    if (k != key) continue;
    for (const std::string& each : SplitOutsideQuotes(v, ','))
      if (text::LowerCase(text::Trim(each)) == word) return true;
  }
  return false;
}

std::string ParamValue(const Property& p, std::string_view key) {
  for (const auto& [k, v] : p.params)
    if (k == key) return v;
  return "";
}

// Bytes of a 2.1 card's CHARSET as UTF-8; as they are when iconv knows no
// such charset or they are not of it.
std::string Utf8From(const std::string& charset, const std::string& bytes) {
  if (charset.empty() || text::LowerCase(charset) == "utf-8" || text::LowerCase(charset) == "us-ascii") return bytes;
  const iconv_t cd = iconv_open("UTF-8", charset.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return bytes;
  // Four output bytes for each input byte leave room for the longer UTF-8 forms; iconv lowers
  // `room` as it writes, so the unused tail can be cut off at the end.
  std::string out(bytes.size() * 4, '\0');
  char* in = const_cast<char*>(bytes.data());
  char* to = out.data();
  std::size_t left = bytes.size(), room = out.size();
  const bool whole = iconv(cd, &in, &left, &to, &room) != static_cast<std::size_t>(-1) && left == 0;
  iconv_close(cd);
  if (!whole) return bytes;
  out.resize(out.size() - room);
  return out;
}

// The value with its encoding and charset undone, escapes still in.
std::string RawValue(const Property& p) {
  // Quoted-printable goes first because the charset applies to the decoded bytes: "=FC" in
  // ISO-8859-1 becomes 0xFC and then the UTF-8 bytes C3 BC. Escapes wait until after the
  // conversion, as in some charsets a backslash byte can be the second half of a character.
  return Utf8From(ParamValue(p, "CHARSET"),
                  HasParam(p, "ENCODING", "quoted-printable") ? DecodeQuotedPrintable(p.value) : p.value);
}

// The components of a structured or list value, split at unescaped
// separators, escapes undone.
std::vector<std::string> Components(std::string_view value, char separator) {
  std::vector<std::string> parts{""};
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    // Taking the next character along with the backslash keeps an escaped separator in its
    // component: "Smith\, Jones" split at ',' stays one part. A lone backslash at the very end is
    // kept.
    if (c == '\\' && i + 1 < value.size()) {
      const char next = value[++i];
      parts.back() += next == 'n' || next == 'N' ? '\n' : next;
    } else if (c == separator) {
      parts.emplace_back();
    } else {
      parts.back() += c;
    }
  }
  return parts;
}

std::string Text(const Property& p) {
  std::string text;
  // With '\0' as the separator, ordinary text is not split and Components just undoes the escapes.
  // Line breaks then turn into blanks, so the result fits on one line.
  for (const std::string& part : Components(RawValue(p), '\0')) text += part;
  for (char& c : text)
    if (c == '\n') c = ' ';
  return text::Trim(text);
}

// "Family;Given;Additional;Prefix;Suffix" as "Given Family".
std::string NameFromN(const Property& p) {
  const std::vector<std::string> parts = Components(RawValue(p), ';');
  // "Muster;Anna;;;" gives "Anna Muster"; a value without ';' has one component, which is taken as
  // the family name.
  std::string name = parts.size() > 1 ? text::Trim(parts[1]) : "";
  const std::string family = text::Trim(parts[0]);
  if (!family.empty()) name += (name.empty() ? "" : " ") + family;
  return name;
}

// "tel:+49-201-234567;ext=12" as "+49-201-234567".
std::string TelNumber(const Property& p) {
  std::string value = Text(p);
  // A value without the "tel:" prefix is returned whole, so a ';' in it is not cut off.
  if (text::LowerCase(value.substr(0, 4)) != "tel:") return value;
  value.erase(0, 4);
  return text::Trim(value.substr(0, value.find(';')));
}

// Accepts both spellings of the mark: "pref" among the types, or a PREF parameter of its own,
// whose value is not compared.
bool Preferred(const Property& p) {
  if (HasParam(p, "TYPE", "pref")) return true;
  for (const auto& [k, v] : p.params)
    if (k == "PREF") return true;
  return false;
}

// What is gathered between BEGIN and END. Repeated FN, N or ORG lines replace the earlier value,
// while CATEGORIES add up.
struct Card {
  std::string fn, n, org;
  std::string fax;
  bool faxPreferred = false;
  std::vector<std::string> groups;

  void Take(const Property& p) {
    if (p.name == "FN") fn = Text(p);
    else if (p.name == "N") n = NameFromN(p);
    else if (p.name == "ORG") org = text::Trim(Components(RawValue(p), ';')[0]);
    else if (p.name == "CATEGORIES")
      for (const std::string& group : Components(RawValue(p), ','))
        if (!text::Trim(group).empty()) groups.push_back(text::Trim(group));
    if (p.name != "TEL") return;
    // The first fax number stays unless a later one is preferred and it was not: of a plain, a
    // preferred and another preferred number, the second is kept. Numbers without the fax type are
    // ignored.
    if (!HasParam(p, "TYPE", "fax") || (!fax.empty() && (faxPreferred || !Preferred(p)))) return;
    fax = TelNumber(p);
    faxPreferred = Preferred(p);
  }
  // The formatted name wins, then the one built from N, then the organisation.
  std::string Name() const { return !fn.empty() ? fn : !n.empty() ? n : org; }
};

}  // namespace

PhoneBook ParseVCards(std::string_view text, std::string_view source) {
  PhoneBook book;
  std::optional<Card> card;
  int cards = 0;
  for (const std::string& line : Unfolded(text)) {
    const std::optional<Property> property = ParseProperty(line);
    if (!property) continue;
    const std::string value = text::LowerCase(text::Trim(property->value));
    if (property->name == "BEGIN" && value == "vcard") {
      // A BEGIN before the previous card's END discards that unfinished card. It still counts, so
      // card numbers in messages follow the BEGIN lines of the file.
      card.emplace();
      ++cards;
    } else if (property->name == "END" && value == "vcard" && card) {
      const std::string where = std::string(source) + " card " + std::to_string(cards);
      // The name is tested first, so a nameless card is a fault even when it has no fax number.
      if (card->Name().empty())
        book.faults.push_back(where + ": no name (FN, N or ORG)");
      else if (card->fax.empty())
        ;  // a contact without a fax number: nothing to fax
      else if (!FaxNumberProblem(card->fax).empty())
        book.faults.push_back(where + " (" + card->Name() + "): \"" + card->fax + "\" is not a fax number");
      else
        book.entries.push_back({card->Name(), card->fax, card->groups, where});
      // Closes the card, so that lines up to the next BEGIN are ignored.
      card.reset();
    } else if (card) {
      card->Take(*property);
    }
  }
  return book;
}

}  // namespace office
