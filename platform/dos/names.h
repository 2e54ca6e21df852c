#pragma once
// DOS 8.3 names: what a valid name is, how DOS cuts and upper-cases one, and
// how a wildcard pattern matches.
#include <string>
#include <string_view>

namespace dos {

// A name DOS can show: a base of 1-8 and an extension of 0-3 characters,
// none of them a blank, a control character or one of "*+,./:;<=>?[\]|.
// Either case; "." and ".." are not names.
bool IsValid83(std::string_view name);

// As DOS takes a typed name component: upper case, the base cut at 8 and
// the extension at 3 characters. Nothing else is changed.
std::string CutTo83(std::string_view component);

std::string UpperText(std::string_view text);
bool HasWildcards(std::string_view name);
// A character allowed in a name or, with wildcards, in a pattern.
bool IsNameChar(char c, bool allowWildcards = false);

// The 11-character blank-filled form DOS compares in ("A?.TXT" gives
// "A?      TXT"; a "*" fills its part with "?").
std::string FcbForm(std::string_view name);
// DOS matching: each character of the pattern's FCB form is "?" or equal,
// ignoring case. "*.*" matches every name; "*" only names without extension.
bool MatchesPattern(std::string_view name, std::string_view pattern);

}  // namespace dos
