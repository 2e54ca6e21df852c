/*
 * Keeps each mail as a message and a card that share a stem, with the folder as the only state, so
 * waiting mails outlast a restart. The card decides: Put brings it in last, Due finds mails by it,
 * Postpone rewrites it with a new time, and Sent removes it before the message. A message left
 * without a card by an interruption is cleared by a later Due.
 */
#include "platform/cas/mail/outbox.h"

#include <algorithm>
#include <chrono>
#include <random>

#include "platform/cas/mail/mail_files.h"
#include "platform/host/durable_file.h"

namespace cas {

namespace {

constexpr const char* kCard = ".INF";
constexpr const char* kMessage = ".EML";
constexpr std::size_t kMostMessageBytes = 64 << 20;
// A message without its card is one being put; only an old one was cut off.
constexpr auto kOrphanAge = std::chrono::minutes(10);


std::string NewStem() {
  // One generator a thread, so that puts from several threads need no lock here.
  static thread_local std::mt19937_64 random{std::random_device{}()};
  constexpr std::string_view kLetters = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  std::string stem = "M";
  // "M" and seven characters make an eight-character stem, with 36^7, about 78 billion, possible
  // names.
  for (int i = 0; i < 7; ++i) stem += kLetters[random() % kLetters.size()];
  return stem;
}

std::filesystem::path MessageOf(const std::filesystem::path& card) {
  // replace_extension changes the path it is called on, hence the copy.
  return std::filesystem::path(card).replace_extension(kMessage);
}



bool WriteCard(const std::filesystem::path& file, const MailCard& card) {
  const std::string text = CardText(card);
  return host::WriteWhole(file, text.data(), text.size());
}

}  // namespace

std::string CardText(const MailCard& c) {
  return "handle = " + std::to_string(c.handle) + "\nkind = " + OneLine(c.kind) + "\nto = " + OneLine(c.to) +
         "\nnumber = " + OneLine(c.number) + "\npages = " + std::to_string(c.pagesDone) + "/" +
         std::to_string(c.totalPages) + "\ntries = " + std::to_string(c.tries) + "\ndue = " + std::to_string(c.dueAt) +
         "\n";
}

// Unknown keys are passed over, and missing tries or pages stay 0. A handle, a due time and an
// address are required, and a number that does not parse or fit refuses the card: handle 70000 is
// too large for 16 bits.
std::optional<MailCard> ParseCard(std::string_view text) {
  MailCard card;
  bool handle = false, due = false;
  for (const auto& [key, value] : KeyValues(text)) {
    // Needed for pages alone: "2/5" splits at index 1 into 2 done of 5, while "2" or "2/" refuses
    // the card.
    const std::size_t slash = value.find('/');
    if (key == "handle") handle = NumberOf(value, card.handle);
    else if (key == "kind") card.kind = value;
    else if (key == "to") card.to = value;
    else if (key == "number") card.number = value;
    else if (key == "tries" && !NumberOf(value, card.tries)) return std::nullopt;
    else if (key == "due") due = NumberOf(value, card.dueAt);
    else if (key == "pages" && (slash == std::string::npos || !NumberOf(value.substr(0, slash), card.pagesDone) ||
                                !NumberOf(value.substr(slash + 1), card.totalPages)))
      return std::nullopt;
  }
  if (!handle || !due || card.to.empty()) return std::nullopt;
  return card;
}

std::string Outbox::Put(const MailCard& card, std::string_view message) const {
  std::error_code ec;
  std::filesystem::create_directories(folder_, ec);
  if (ec) return "the mail folder " + folder_.string() + " cannot be made: " + ec.message();
  const std::string text = CardText(card);
  for (int attempt = 0; attempt < 20; ++attempt) {
    const std::string stem = NewStem();
    const std::filesystem::path eml = folder_ / (stem + kMessage), inf = folder_ / (stem + kCard);
    // Both names must be free, since the message is later found from the card's stem. A clash is
    // the one case that draws another stem; a failed write returns at once.
    if (std::filesystem::exists(eml, ec) || std::filesystem::exists(inf, ec)) continue;
    // The card is named last, once the message is whole on disk.
    const host::WholeFile files[] = {
        {eml, {reinterpret_cast<const std::uint8_t*>(message.data()), message.size()}, true},
        {inf, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, false},
    };
    if (host::WriteTogether(files)) return "";
    return "the mail cannot be written in " + folder_.string();
  }
  return "no free name in " + folder_.string();
}

std::vector<Outbox::Waiting> Outbox::Due(std::int64_t now) const {
  std::vector<Waiting> due;
  std::error_code ec;
  // File times are compared with the file system's own clock, not with `now`, which is in machine
  // clock seconds.
  const auto oldest = std::filesystem::file_time_type::clock::now() - kOrphanAge;
  for (const auto& entry : std::filesystem::directory_iterator(folder_, ec)) {
    const std::filesystem::path& path = entry.path();
    if (path.extension() == kMessage && !std::filesystem::exists(std::filesystem::path(path).replace_extension(kCard), ec) &&
        entry.last_write_time(ec) < oldest)
      std::filesystem::remove(path, ec);
    if (path.extension() != kCard) continue;
    // A card over 65536 bytes, or one that does not parse, is passed over but left in the folder.
    const std::optional<std::string> text = ReadBounded(path, 64 << 10);
    std::optional<MailCard> card = text ? ParseCard(*text) : std::nullopt;
    if (card && card->dueAt <= now) due.push_back({path, std::move(*card)});
  }
  // Equal times are ordered by path to keep the result definite: with dues 300, 0 and 300, the 0
  // goes first and the other two follow by file name.
  std::sort(due.begin(), due.end(), [](const Waiting& a, const Waiting& b) {
    return a.about.dueAt != b.about.dueAt ? a.about.dueAt < b.about.dueAt : a.card < b.card;
  });
  return due;
}

// Goes by the extension without reading the cards, so one that Due passes over as unreadable is
// counted too.
std::size_t Outbox::Count() const {
  std::size_t count = 0;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder_, ec)) count += entry.path().extension() == kCard;
  return count;
}

std::optional<std::string> Outbox::Message(const Waiting& mail) const {
  return ReadBounded(MessageOf(mail.card), kMostMessageBytes);
}

void Outbox::Sent(const Waiting& mail) const {
  std::error_code ec;
  // The card first: a message without one is never sent again.
  std::filesystem::remove(mail.card, ec);
  // If this is not reached or fails, the message has no card and Due clears it once it is older
  // than ten minutes.
  std::filesystem::remove(MessageOf(mail.card), ec);
  host::SyncFolder(folder_);
}

bool Outbox::Postpone(const Waiting& mail, std::int64_t dueAt) const {
  // Changes a copy, so the caller's Waiting keeps the old count and time; the message file is not
  // touched.
  MailCard card = mail.about;
  ++card.tries;
  card.dueAt = dueAt;
  return WriteCard(mail.card, card);
}

}  // namespace cas
