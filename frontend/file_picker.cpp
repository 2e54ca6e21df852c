/*
 * Works out what a file list shows after each key. ListedName cuts names at the first dot,
 * SortListedNames orders them, and ApplyListKey updates a ListView. In that view top is the
 * 1-based entry on the first visible row, and highlight counts rows down from it, starting at 0.
 */
#include "frontend/file_picker.h"

#include <algorithm>

namespace frontend {

// --- The list

FileEntry ListedName(std::string_view fileName) { return FileEntry(fileName.substr(0, fileName.find('.'))); }

void SortListedNames(std::span<FileEntry> entries) {
  // The first entry keeps its place, so with fewer than three there is nothing to sort.
  if (entries.size() < 3) return;
  std::sort(entries.begin() + 1, entries.end(),
            [](const FileEntry& a, const FileEntry& b) { return a.View() < b.View(); });
}

ListView::ListView(int entries) : count(entries), visibleRows(std::min(entries, kMaxListRows)) {}

namespace {

std::size_t SharedStart(std::string_view a, std::string_view b) {
  auto [ai, bi] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
  return static_cast<std::size_t>(ai - a.begin());
}

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Puts the entry that shares the longest start with the search text on top;
// near the end the list stops at its last entry and the highlight moves.
void SeekSearchText(ListView& view, std::span<const FileEntry> entries) {
  std::size_t best = 0;
  for (int i = 1; i <= view.count; ++i) {
    std::size_t run = SharedStart(entries[i - 1].View(), view.search);
    // A strict comparison lets the first of equal matches win; with no match top stays where it
    // was.
    if (run > best) {
      best = run;
      view.top = i;
    }
  }
  view.highlight = 0;
  if (view.top + view.visibleRows > view.count) {
    // With 20 entries, 10 visible rows and a match at 15, highlight becomes 4 and top 11, and 11 +
    // 4 is 15 again.
    view.highlight = view.top + view.visibleRows - view.count - 1;
    view.top = view.count - view.visibleRows + 1;
  }
}

}  // namespace

void ApplyListKey(ListView& view, std::span<const FileEntry> entries, const pc::KeyText& key) {
  const char first = key.At(1);
  if (first == pc::kExtended) {
    const auto code = static_cast<std::uint8_t>(key.At(2));
    if (code == pc::scan::Down) {
      if (view.top + view.visibleRows <= view.count) ++view.top;
      view.highlight = view.visibleRows - 1;
    } else if (code == pc::scan::Up) {
      if (view.top > 1) --view.top;
      view.highlight = 0;
    }
  }
  // Unsigned, so that characters above 127 count as typed text.
  if (static_cast<unsigned char>(first) > ' ') {
    view.search += Upper(first);
    SeekSearchText(view, entries);
    if (view.search.size() > FileEntry::Capacity()) view.search.clear();
  } else if (key == pc::kBackspace) {
    // Shortening the search does not move the list.
    if (!view.search.empty()) view.search.pop_back();
  } else {
    view.search.clear();
  }
  // An empty list has no visible rows, so Down leaves -1 here, which becomes 0.
  if (view.highlight < 0 || view.highlight >= view.visibleRows) view.highlight = 0;
}

// --- The dialogs (placeholders until the window helpers land)

void PickFile(pc::CountedString<255>& /*directory*/, pc::CountedString<255>& name, pc::CountedString<255>& /*pattern*/,
              pc::KeyText& key, std::string_view /*title*/, std::uint8_t /*createMode*/) {
  name.Assign("");
  key = pc::kNoKey;
}

void AskName(pc::CountedString<255>& name, std::string_view /*pattern*/, std::string_view /*title*/) { name.Assign("*"); }

}  // namespace frontend
