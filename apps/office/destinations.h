#pragma once
// Where a send goes: numbers given with their names, names and groups of
// the phone book, and list files of them, resolved into one list of
// destinations before anything is rendered.
#include <filesystem>
#include <string>
#include <vector>

#include "apps/office/phone_book.h"

namespace office {

struct Destination {
  std::string name;    // UTF-8; empty for the monitor's default
  std::string number;
};

// One destination as the command line or a list file asks for it.
struct DestinationAsked {
  enum class Kind { kNumber, kName, kGroup, kList } kind = Kind::kNumber;
  std::string name;    // kNumber: the name given with the number; kName, kGroup: what to look up
  std::string number;  // kNumber
  std::filesystem::path list;  // kList
};

// "NAME NUMBER", "@GROUP" or "NAME" after --to; `next` is the word after
// NAME, taken as its number when it is one (then NAME is a name even when
// it begins with @). Returns the words used (1 or 2).
int AskedFromWords(const std::string& first, const std::string* next, DestinationAsked& asked);

struct Resolution {
  std::vector<Destination> destinations;  // in the order asked; a number asked twice goes once
  std::vector<std::string> errors;        // one line each: unknown, ambiguous, empty group, bad list
};

// A list file holds one destination a line: "NAME = NUMBER", a NUMBER
// alone, a NAME or an @GROUP of the phone book; '#' starts a comment line.
Resolution Resolve(const std::vector<DestinationAsked>& asked, const PhoneBook& book);

// Whether resolving these needs the phone book at all.
bool NeedsPhoneBook(const std::vector<DestinationAsked>& asked);

}  // namespace office
