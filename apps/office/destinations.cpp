/*
 * Turns what a send was asked for into one list of names and numbers. AskedFromWords sorts words
 * into kinds; Resolve feeds the requests in order to one Resolver, whose Add leads, directly or
 * through a name, a group or a list file, to Take, the one place that adds a destination. The set
 * of digit strings in Take spans the whole run, so a number reached in two ways goes out once,
 * under the name it first came with. Errors are collected beside the destinations and do not stop
 * the rest.
 */
#include "apps/office/destinations.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "apps/office/fax_number.h"
#include "apps/office/plain_text.h"
#include "platform/text/trim.h"

namespace office {

namespace {

constexpr std::size_t kMostListBytes = 4 << 20;
constexpr std::size_t kCandidatesShown = 8;

// The key by which two numbers count as the same: "+49 (201) 123-45" and "49 201 12345" both give
// 4920112345.
std::string Digits(const std::string& number) {
  std::string digits;
  for (char c : number)
    if (std::isdigit(static_cast<unsigned char>(c))) digits += c;
  return digits;
}

std::string Described(const PhoneBookEntry& e) { return e.name + " (" + e.number + ")"; }

// For 11 entries the text describes 8 and ends in " and 3 more".
std::string CandidateList(const std::vector<const PhoneBookEntry*>& entries) {
  std::string text;
  for (std::size_t i = 0; i < entries.size() && i < kCandidatesShown; ++i)
    text += (i ? ", " : "") + Described(*entries[i]);
  if (entries.size() > kCandidatesShown) text += " and " + std::to_string(entries.size() - kCandidatesShown) + " more";
  return text;
}

// The entries of one name, with the same number only once.
std::vector<const PhoneBookEntry*> Distinct(std::vector<const PhoneBookEntry*> entries) {
  std::set<std::string> numbers;
  std::erase_if(entries, [&](const PhoneBookEntry* e) { return !numbers.insert(Digits(e->number)).second; });
  return entries;
}

class Resolver {
 public:
  explicit Resolver(const PhoneBook& book) : book_(book) {}

  void Add(const DestinationAsked& asked) {
    switch (asked.kind) {
      case DestinationAsked::Kind::kNumber: return Take(asked.name, asked.number);
      case DestinationAsked::Kind::kName: return ByName(asked.name);
      case DestinationAsked::Kind::kGroup: return ByGroup(asked.name);
      case DestinationAsked::Kind::kList: return FromList(asked.list);
    }
  }
  // Moves the result out, so it is called once, after the last Add.
  Resolution Done() { return std::move(result_); }

 private:
  void Take(const std::string& name, const std::string& number) {
    if (number.find('@') != std::string::npos) {
      result_.errors.push_back("the number \"" + number + "\" holds an @");
      return;
    }
    // The second value of insert tells whether the digits were new. A repeat is dropped without an
    // error, which lets groups and lists overlap.
    if (!taken_.insert(Digits(number)).second) return;
    result_.destinations.push_back({name, number});
  }

  void ByName(const std::string& name) {
    const std::string key = NameKey(name);
    std::vector<const PhoneBookEntry*> exact, partial;
    for (const PhoneBookEntry& e : book_.entries) {
      const std::string each = NameKey(e.name);
      // An empty key is found in every string, so without this test the error would offer the
      // whole book as candidates.
      if (each == key) exact.push_back(&e);
      else if (!key.empty() && each.find(key) != std::string::npos) partial.push_back(&e);
    }
    // Entries that repeat a number under the same name are no ambiguity, so they are merged before
    // the count. Partial matches are only suggested in the error and never become destinations.
    exact = Distinct(exact);
    if (exact.size() == 1) return Take(exact[0]->name, exact[0]->number);
    if (exact.size() > 1) {
      result_.errors.push_back("the name \"" + name + "\" is in the phone book " + std::to_string(exact.size()) +
                               " times: " + CandidateList(exact) + "; give the number with --to NAME NUMBER");
      return;
    }
    std::string error = "the phone book has no \"" + name + "\"";
    if (!partial.empty()) error += "; names that hold it: " + CandidateList(partial);
    result_.errors.push_back(error);
  }

  void ByGroup(const std::string& group) {
    const std::string key = NameKey(group);
    std::vector<const PhoneBookEntry*> members;
    std::set<std::string> groups;
    for (const PhoneBookEntry& e : book_.entries)
      for (const std::string& g : e.groups) {
        // Group names are gathered in their own spelling for the error text, while the match
        // compares keys.
        groups.insert(g);
        if (NameKey(g) == key) members.push_back(&e);
      }
    if (members.empty()) {
      std::string error = "the phone book has no group @" + group;
      if (!groups.empty()) {
        error += "; its groups:";
        for (const std::string& g : groups) error += " @" + g;
      }
      result_.errors.push_back(error);
      return;
    }
    for (const PhoneBookEntry* e : members) Take(e->name, e->number);
  }

  void FromList(const std::filesystem::path& list) {
    const std::optional<std::string> text = ReadSmallFile(list, kMostListBytes);
    if (!text) {
      result_.errors.push_back("the list " + list.string() + " cannot be read");
      return;
    }
    const std::vector<std::string> lines = Lines(*text);
    for (std::size_t n = 0; n < lines.size(); ++n) {
      const std::string line = text::Trim(lines[n]);
      if (line.empty() || line[0] == '#') continue;
      const std::string where = list.string() + " line " + std::to_string(n + 1) + ": ";
      // The order of the tests decides: a = makes the line a pair, then a leading @ a group, then
      // a valid number a destination without a name, and the rest is looked up as a name. No
      // branch leads back to FromList, so lists do not nest.
      if (line.find('=') != std::string::npos) {
        const PhoneBook entry = ParsePhoneBook(line, "");
        if (entry.entries.empty()) {
          result_.errors.push_back(where + "not NAME = NUMBER");
          continue;
        }
        Take(entry.entries[0].name, entry.entries[0].number);
      } else if (line[0] == '@') {
        ByGroup(line.substr(1));
      } else if (FaxNumberProblem(line).empty()) {
        Take("", line);
      } else {
        ByName(line);
      }
    }
  }

  const PhoneBook& book_;
  Resolution result_;
  std::set<std::string> taken_;
};

}  // namespace

int AskedFromWords(const std::string& first, const std::string* next, DestinationAsked& asked) {
  // A number after it makes any word a name, "@..." too: the number is never
  // dropped for a group, and a name a print job gives can pick no group.
  if (next && FaxNumberProblem(*next).empty()) {
    asked = {DestinationAsked::Kind::kNumber, first, *next, {}};
    return 2;
  }
  // A lone "@" has no group name behind it and falls through to a name.
  if (first.size() > 1 && first[0] == '@') {
    asked = {DestinationAsked::Kind::kGroup, first.substr(1), "", {}};
    return 1;
  }
  asked = {DestinationAsked::Kind::kName, first, "", {}};
  return 1;
}

Resolution Resolve(const std::vector<DestinationAsked>& asked, const PhoneBook& book) {
  Resolver resolver(book);
  for (const DestinationAsked& each : asked) resolver.Add(each);
  return resolver.Done();
}

// A list counts as needing the book even if it holds only numbers, because the file is not opened
// here.
bool NeedsPhoneBook(const std::vector<DestinationAsked>& asked) {
  return std::any_of(asked.begin(), asked.end(),
                     [](const DestinationAsked& a) { return a.kind != DestinationAsked::Kind::kNumber; });
}

}  // namespace office
