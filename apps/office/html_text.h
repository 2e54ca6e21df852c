#pragma once
// The text of an HTML mail body, for a fax: what a reader sees, without
// markup, scripts or styles; paragraphs, line breaks, list items and table
// rows as lines; character references decoded.
#include <string>
#include <string_view>

namespace office {

std::string HtmlText(std::string_view html);

}  // namespace office
