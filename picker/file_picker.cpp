#include "picker/file_picker.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>

#include "common/numbers.h"
#include "common/text.h"
#include "common/environment.h"
#include "common/form.h"
#include "common/windows.h"
#include "picker/group_preview.h"
#include "platform/rtl/rtl.h"
#include "common/message_log.h"
#include "platform/text/upper_case.h"

namespace picker {

// --- The list

FileEntry ListedName(std::string_view fileName) { return FileEntry(fileName.substr(0, fileName.find('.'))); }

void SortListedNames(std::span<FileEntry> entries) {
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


// Puts the entry that shares the longest start with the search text on top;
// near the end the list stops at its last entry and the highlight moves.
void SeekSearchText(ListView& view, std::span<const FileEntry> entries) {
  std::size_t best = 0;
  for (int i = 1; i <= view.count; ++i) {
    std::size_t run = SharedStart(entries[i - 1].View(), view.search);
    if (run > best) {
      best = run;
      view.top = i;
    }
  }
  view.highlight = 0;
  if (view.top + view.visibleRows > view.count) {
    view.highlight = view.top + view.visibleRows - view.count - 1;
    view.top = view.count - view.visibleRows + 1;
  }
}

using common::FormStep;

// One choice from the list: the view and what the list shows; in create
// mode the preview of the highlighted group file. ended is the key the
// choice ended with, Esc or Enter.
struct ListTurn {
  ListView& view;
  std::span<const FileEntry> entries;
  GroupPreview* preview = nullptr;
  std::string_view pattern = {};
  common::MessageLog* log = nullptr;
  env::WindowHandle window = nullptr;
  std::int16_t row = 0;
  pc::KeyText ended = pc::kNoKey;
};

// ChooseLine keeps the highlight on a row; anything else is taken back to
// the first.
void KeepOnARow(ListView& view) {
  if (view.highlight < 0 || view.highlight >= view.visibleRows) view.highlight = 0;
}

// A key that types nothing forgets the search text.
FormStep ForgetSearch(ListTurn& turn, pc::KeyText&) {
  turn.view.search.clear();
  KeepOnARow(turn.view);
  return FormStep::kStay;
}

// Down on the last row and Up on the first scroll the list by one entry.
FormStep ScrollDown(ListTurn& turn, pc::KeyText& key) {
  ListView& view = turn.view;
  if (view.top + view.visibleRows <= view.count) ++view.top;
  view.highlight = view.visibleRows - 1;
  return ForgetSearch(turn, key);
}

FormStep ScrollUp(ListTurn& turn, pc::KeyText& key) {
  ListView& view = turn.view;
  if (view.top > 1) --view.top;
  view.highlight = 0;
  return ForgetSearch(turn, key);
}

FormStep EndOnEsc(ListTurn& turn, pc::KeyText& key) {
  ForgetSearch(turn, key);
  turn.ended = pc::kEsc;
  return FormStep::kLeave;
}

// Space in create mode: the highlighted group file in the preview, or the
// preview closed on "<CREATE>".
void TogglePreview(ListTurn& turn) {
  const ListView& view = turn.view;
  if (view.top == 1 && view.highlight == 0) {
    turn.preview->Close();
    return;
  }
  turn.preview->Show(std::string(turn.entries[view.Chosen() - 1].View()) + std::string(turn.pattern.substr(1)));
}

// Type-ahead: a character above the blank adds to the search text and
// seeks it; Backspace takes the last one back. Enter ends the choice.
FormStep SearchKey(ListTurn& turn, const common::FormPlace&, pc::KeyText& key) {
  ListView& view = turn.view;
  const char first = key.At(1);
  if (static_cast<unsigned char>(first) > ' ') {
    view.search += text::UpperCase(first);
    SeekSearchText(view, turn.entries);
    if (view.search.size() > FileEntry::Capacity()) view.search.clear();
  } else if (key == pc::kBackspace) {
    if (!view.search.empty()) view.search.pop_back();
  } else {
    view.search.clear();
  }
  KeepOnARow(view);
  if (turn.preview && key == pc::kSpace) TogglePreview(turn);
  if (key != pc::kEnter) return FormStep::kStay;
  turn.ended = pc::kEnter;
  return FormStep::kLeave;
}

using ListForm = common::Form<ListTurn>;

constexpr ListForm::CommandKey kListKeys[] = {
    {0, EndOnEsc}, {pc::scan::Down, ScrollDown}, {pc::scan::Up, ScrollUp}};

// The list's rows as the view has them, every row alike; ChooseFromList
// gives the count.
constexpr ListForm kListForm{
    .bar = {.column = 1, .row = 1, .width = 8},
    .everyRow = SearchKey,
    .commandKeys = kListKeys,
    .otherCommand = ForgetSearch,
};

}  // namespace

void ApplyListKey(ListView& view, std::span<const FileEntry> entries, const pc::KeyText& key) {
  ListTurn turn{view, entries};
  pc::KeyText given = key;
  common::DispatchFormKey(kListForm, turn, static_cast<std::int16_t>(view.highlight), given);
}

// --- The dialogs

namespace {

constexpr std::uint8_t kArchive = 0x20;          // with DOS's rules: ordinary and archive files
constexpr std::uint8_t kNotAFile = 0x08 | 0x10;  // volume label, directory
constexpr std::string_view kFileTypes[] = {"*.PCX", "*.TXT", "*."};

// The list's 4608 bytes, taken from the program's heap for one choice so
// that the logged memory figures show it.
class FileListBlock {
 public:
  static constexpr std::size_t kBytes = kFileListEntries * sizeof(FileEntry);
  FileListBlock() : block_(rtl::GetMem(kBytes)) {
    if (!block_) return;
    entries_ = static_cast<FileEntry*>(block_);
    std::uninitialized_value_construct_n(entries_, kFileListEntries);
  }
  ~FileListBlock() {
    if (block_) rtl::FreeMem(block_, kBytes);
  }
  FileListBlock(const FileListBlock&) = delete;
  FileListBlock& operator=(const FileListBlock&) = delete;

  bool Held() const { return block_ != nullptr; }
  std::span<FileEntry> All() { return {entries_, entries_ ? kFileListEntries : 0}; }

 private:
  void* block_;
  FileEntry* entries_ = nullptr;
};

// Free heap and largest block, each as the low 16 bits read as a signed
// number, which is how the figures were always logged.
void LogMemory(common::MessageLog& log, std::string_view label) {
  auto low = [](std::size_t bytes) { return static_cast<std::int16_t>(static_cast<std::uint16_t>(bytes)); };
  common::AddLogLine(log, std::string(label) + common::IntText(low(rtl::MemAvail()), 0) + " " +
                             common::IntText(low(rtl::MaxAvail()), 0));
}

// Entry 1 and the matching files in the order DOS finds them, then sorted.
// A directory with more files than the block holds keeps the first ones
// found and says so in the log.
int BuildFileList(common::MessageLog& log, std::span<FileEntry> entries, std::string_view directory,
                  std::string_view pattern, bool createMode) {
  entries[0] = createMode ? kCreateEntry : pattern;
  std::size_t count = 1;
  rtl::SearchRec found;
  rtl::FindFirst(std::string(directory) + std::string(pattern), kArchive, found);
  while (rtl::DosError() == 0 && count < entries.size()) {
    if ((found.attr & kNotAFile) == 0) entries[count++] = ListedName(found.name);
    rtl::FindNext(found);
  }
  if (rtl::DosError() == 0) {
    common::AddLogLine(log, "File list full, first " + std::to_string(entries.size() - 1) + " files shown");
  }
  SortListedNames(entries.first(count));
  return static_cast<int>(count);
}

void DrawRows(env::WindowHandle window, const ListView& view, std::span<const FileEntry> entries) {
  for (int row = 1; row <= view.visibleRows; ++row) {
    common::Windows().WriteAt(window, 1, static_cast<std::uint16_t>(row),
                              common::PadText(entries[view.top + row - 2].View(), 8, 0, ' '));
  }
}

// Each turn the list shows in a window of its own, made for the turn.
void ShowList(ListTurn& turn) {
  common::MakeWindow(turn.window, common::FilesWindow(static_cast<std::uint16_t>(turn.view.visibleRows)));
  common::Windows().OpenWindow(turn.window);
  DrawRows(turn.window, turn.view, turn.entries);
  turn.row = static_cast<std::int16_t>(turn.view.highlight);
}

void TakeChosenRow(ListTurn& turn) { turn.view.highlight = turn.row; }

// Every turn, leaving or not, closes its window and logs the memory.
void EndTurn(ListTurn& turn) {
  common::Windows().CloseWindow(turn.window);
  LogMemory(*turn.log, "start mem3: ");
}

// One choice from the list; on Enter name is the chosen entry, or the
// pattern when the first entry was chosen. On Esc name stays.
void ChooseFromList(const PickerContext& context, std::string_view directory, pc::CountedString<255>& name,
                    std::string_view pattern, pc::KeyText& key, bool createMode) {
  FileListBlock block;
  if (!block.Held()) {
    key = pc::kEsc;
    return;
  }
  const int count = BuildFileList(context.log, block.All(), directory, pattern, createMode);
  const std::span<const FileEntry> entries = block.All().first(static_cast<std::size_t>(count));
  ListView view(count);
  GroupPreview preview(context.groupDir);
  ListTurn turn{view, entries, createMode ? &preview : nullptr, pattern, &context.log};
  ListForm form = kListForm;
  form.count = static_cast<std::uint16_t>(view.visibleRows);
  form.show = ShowList;
  form.chosen = TakeChosenRow;
  form.turnEnd = EndTurn;
  common::RunForm(common::Windows(), turn.window, form, turn, turn.row);
  key = turn.ended;
  if (key == pc::kEnter) name = (view.Chosen() == 1) ? pattern : entries[view.Chosen() - 1].View();
}

// The small chooser of the file type behind the first entry in normal mode.
void ChooseFileType(pc::CountedString<255>& name, pc::CountedString<255>& pattern, pc::KeyText& key,
                    std::string_view title) {
  auto& windows = common::Windows();
  env::WindowHandle window = nullptr;
  common::MakeWindow(window, common::kFileTypeWindow, title);
  windows.OpenWindow(window);
  windows.WriteAt(window, 1, 1, "*.PCX     *.TXT     *.");
  std::int16_t choice = 0;
  windows.ChooseLineEx(window, 1, 1, 22, 5, 10, 1, choice, key);
  if (key == pc::kEnter && choice >= 0 && choice < static_cast<std::int16_t>(std::size(kFileTypes))) {
    pattern = kFileTypes[choice];
    name = kFileTypes[choice];
  }
  windows.CloseWindow(window);
}

bool HasWildcard(std::string_view name) { return name.find_first_of("*?") != std::string_view::npos; }

}  // namespace

void PickFile(const PickerContext& context, pc::CountedString<255>& directory, pc::CountedString<255>& name,
              pc::CountedString<255>& pattern, pc::KeyText& key, std::string_view title, std::uint8_t createMode) {
  if (directory.View().empty() || directory.View().back() != '\\') directory = directory.Str() + "\\";
  do {
    ChooseFromList(context, directory, name, pattern, key, createMode != 0);
    if (name == pattern.View() && key == pc::kEnter) {
      key = pc::kNoKey;
      if (createMode != 0) {
        AskName(name, pattern, title);
      } else {
        ChooseFileType(name, pattern, key, title);
      }
      key = pc::kNoKey;
    }
  } while (key != pc::kEsc && HasWildcard(name));
  if (key == pc::kEsc || name.View().find('\\') != std::string_view::npos || name.View().starts_with('.')) {
    directory.Assign("");
    name.Assign("");
  }
  key = pc::kNoKey;
  LogMemory(context.log, "start mem2: ");
}

}  // namespace picker
