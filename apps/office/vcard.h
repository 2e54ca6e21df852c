#pragma once
// vCard files (versions 2.1, 3.0 and 4.0) as address programs export
// them, read for the phone book: each card's name (FN, else N, else ORG),
// its fax number (a TEL of type fax, the preferred one first) and its
// CATEGORIES as groups. Cards without a fax number are passed over.
#include <string_view>

#include "apps/office/phone_book.h"

namespace office {

PhoneBook ParseVCards(std::string_view text, std::string_view source);

}  // namespace office
