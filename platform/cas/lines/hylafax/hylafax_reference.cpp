/*
 * Writes and reads the text that ties a send to its job on the fax server, and makes the tags in
 * it. ParseReference undoes ReferenceText for a job of 0 or more and a tag that TagCharacters
 * accepts. NewTag builds on the prefix that WorkstationPrefix keeps on disk across restarts.
 */
#include "platform/cas/lines/hylafax/hylafax_reference.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>

#include "platform/host/durable_file.h"

namespace cas::hylafax {

namespace {

constexpr std::string_view kWord = "hylafax job ";
constexpr std::string_view kTagWord = " tag ";
constexpr std::size_t kLongestTag = 40;  // the reference fits the event's 64 characters

bool TagCharacters(const std::string& tag) {
  if (tag.empty() || tag.size() > kLongestTag) return false;
  for (const char c : tag)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') return false;
  return true;
}

std::string Hex(std::uint32_t value) {
  char text[16];
  // Zero padding gives eight digits for small values too (0x2a becomes 0000002a);
  // WorkstationPrefix relies on that length.
  std::snprintf(text, sizeof text, "%08x", value);
  return text;
}

std::uint32_t Random() {
  // One generator per thread, seeded on first use, so no lock is needed.
  static thread_local std::mt19937 generator(std::random_device{}());
  return static_cast<std::uint32_t>(generator());
}

}  // namespace

std::string ReferenceText(const JobReference& reference) {
  return std::string(kWord) + std::to_string(reference.job) + std::string(kTagWord) + reference.tag;
}

std::optional<JobReference> ParseReference(const std::string& text) {
  if (text.rfind(kWord, 0) != 0) return std::nullopt;
  const std::size_t tagAt = text.find(kTagWord, kWord.size());
  if (tagAt == std::string::npos) return std::nullopt;
  JobReference reference;
  const char* first = text.data() + kWord.size();
  const char* last = text.data() + tagAt;
  const auto [end, error] = std::from_chars(first, last, reference.job);
  // The number must fill the whole gap before the tag word: "12" passes, while "12x" stops short
  // of last and is refused.
  if (error != std::errc() || end != last || reference.job < 0) return std::nullopt;
  reference.tag = text.substr(tagAt + kTagWord.size());
  if (!TagCharacters(reference.tag)) return std::nullopt;
  return reference;
}

// With an eight-character prefix and a ten-digit handle the tag has 8+1+10+1+8 = 28 characters,
// within kLongestTag.
std::string NewTag(const std::string& prefix, unsigned handle) {
  return prefix + "-" + std::to_string(handle) + "-" + Hex(Random());
}

std::string WorkstationPrefix(const std::string& folder) {
  if (folder.empty()) return "";
  const std::filesystem::path file = std::filesystem::path(folder) / "HYLAFAX.ID";
  {
    std::ifstream in(file);
    std::string prefix;
    // A missing file, or one whose first word has the wrong length or characters, falls through
    // and is written anew.
    if (in >> prefix && prefix.size() == 8 && TagCharacters(prefix)) return prefix;
  }
  const std::string prefix = Hex(Random());
  const std::string line = prefix + "\n";
  // A prefix that could not be stored is not handed out, as the next start would make a different
  // one.
  if (!host::WriteWhole(file, reinterpret_cast<const std::uint8_t*>(line.data()), line.size())) return "";
  return prefix;
}

}  // namespace cas::hylafax
