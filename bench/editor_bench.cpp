// The editor's own costs as a file grows: loading, paging, typing and
// saving, with the rows and bytes each key sends to the window.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>

#include "editor/edit_commands.h"
#include "editor/editor_window.h"
#include "editor/movement.h"
#include "editor/render.h"
#include "editor/text_file.h"
#include "platform/bios/bios.h"
#include "platform/dos/dos.h"
#include "platform/env/env.h"
#include "platform/pc/machine.h"
#include "tests/support/environment_stand_in.h"

namespace {

// Counts what the editor sends to its window; everything else is inert.
class CountingWindows : public support::InertWindows {
 public:
  std::int64_t writes = 0;
  std::int64_t bytes = 0;

  void WriteAt(env::WindowHandle, env::Column, env::Row, std::string_view text) override {
    ++writes;
    bytes += static_cast<std::int64_t>(text.size());
  }
};

class NoKeys : public support::InertKeyboard {
 public:
  void ReadKeyText(pc::KeyText& key) override { key = pc::kEsc; }
};

enum Shape { kShortLines = 0, kLongLines = 1 };

// Text files of about `size` bytes: lines of 20 to 70 characters, or a few
// lines of 32,000, made once per run in a temporary folder.
std::string MakeText(std::size_t size, Shape shape) {
  std::mt19937 random(42);
  std::string text;
  text.reserve(size + 64);
  while (text.size() < size) {
    const std::size_t length = shape == kShortLines ? 20 + random() % 51 : 32000;
    for (std::size_t i = 0; i < length; ++i) text += (random() % 6 == 0) ? ' ' : static_cast<char>('a' + random() % 26);
    text += "\r\n";
  }
  return text + "\x1a\x1a";
}

const std::filesystem::path& Folder() {
  static const std::filesystem::path folder = [] {
    // editor_load.sh names the folder, to load the same files into vim.
    const char* named = std::getenv("EDITOR_BENCH_DIR");
    auto path = named ? std::filesystem::path(named)
                      : std::filesystem::temp_directory_path() / ("editor_bench_" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(path);
    return path;
  }();
  return folder;
}

std::string FileFor(std::size_t size, Shape shape) {
  const std::string name = (shape == kShortLines ? "S" : "L") + std::to_string(size / 1000) + ".TXT";
  if (!std::filesystem::exists(Folder() / name)) std::ofstream(Folder() / name, std::ios::binary) << MakeText(size, shape);
  return "C:\\" + name;
}

// A PC with DOS on the folder and one program with a heap large enough for
// the largest text, its editor state bound to the counting window.
struct EditorPc {
  pc::Machine machine;
  dos::DriveMap drives;
  dos::BufferConsole console;
  bios::CursorState cursor;
  bios::ScriptedKeySource keys;
  bios::RecordingSpeaker speaker;
  CountingWindows windows;
  NoKeys keyboard;
  pc::ProgramContext* program = nullptr;
  std::optional<pc::ProgramScope> scope;
  editor::EditorState state;
  editor::EditorState* ed = nullptr;
  common::MessageLog log;

  EditorPc() {
    machine.SetHeapBudget(std::size_t{512} << 20);
    drives.Map('C', Folder());
    dos::InstallDos(machine, drives, console);
    bios::InstallBios(machine, bios::Devices{cursor, keys, speaker});
    program = &machine.NewProgram("PRAVEN", "");
    scope.emplace(*program);
    ed = &state;
    editor::SetUpState(*ed, windows, keyboard, {"C:\\", "C:\\", 25, 80, log});
    editor::StartText(ed->view, ed->ScreenRows);
  }
  ~EditorPc() { editor::FreeText(ed->view); }

  void Load(const std::string& name) {
    editor::ClearText(ed->view);
    if (!editor::LoadFile(*ed, name)) throw std::runtime_error("load failed: " + name);
  }
  std::int64_t Lines() const {
    std::int64_t n = 0;
    for (const editor::TextLine* line = editor::FirstLine(ed->view); line; line = line->next) ++n;
    return n;
  }
};

void SetSizes(benchmark::internal::Benchmark* b) {
  for (std::int64_t shape : {kShortLines, kLongLines}) {
    for (std::int64_t size : {100'000, 1'000'000, 10'000'000}) b->Args({size, shape});
  }
  b->ArgNames({"bytes", "long"})->Unit(benchmark::kMillisecond);
}

void ReportWindowTraffic(benchmark::State& state, const CountingWindows& w, std::int64_t keys) {
  state.counters["rows/key"] = static_cast<double>(w.writes) / static_cast<double>(keys);
  state.counters["bytes/key"] = static_cast<double>(w.bytes) / static_cast<double>(keys);
}

void BM_Load(benchmark::State& state) {
  const auto size = static_cast<std::size_t>(state.range(0));
  const std::string name = FileFor(size, static_cast<Shape>(state.range(1)));
  EditorPc pc;
  for (auto _ : state) pc.Load(name);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(size));
  state.counters["lines"] = static_cast<double>(pc.Lines());
  state.counters["holesKB"] = static_cast<double>(pc.program->heap.MemAvail() - pc.program->heap.MaxAvail()) / 1024;
  state.counters["heapMB"] =
      static_cast<double>(pc.program->heap.Budget() - pc.program->heap.MemAvail()) / (1 << 20);
}
BENCHMARK(BM_Load)->Apply(SetSizes);

// Page down from the top to the end of the text and back up, a refresh
// after every key, as the key loop does.
void BM_Paging(benchmark::State& state) {
  EditorPc pc;
  pc.Load(FileFor(static_cast<std::size_t>(state.range(0)), static_cast<Shape>(state.range(1))));
  editor::EditorState& ed = *pc.ed;
  editor::RenderAll(ed);
  std::int64_t keys = 0;
  pc.windows.writes = pc.windows.bytes = 0;
  for (auto _ : state) {
    while (ed.view.topLine->next) {
      editor::PageDown(ed);
      editor::Refresh(ed);
      ++keys;
    }
    while (ed.view.topLine->prev) {
      editor::PageUp(ed);
      editor::Refresh(ed);
      ++keys;
    }
  }
  state.SetItemsProcessed(keys);
  ReportWindowTraffic(state, pc.windows, keys);
}
BENCHMARK(BM_Paging)->Apply(SetSizes);

// 3,000 characters typed in the middle of the text, in lines of 60.
void BM_Typing(benchmark::State& state) {
  EditorPc pc;
  pc.Load(FileFor(static_cast<std::size_t>(state.range(0)), static_cast<Shape>(state.range(1))));
  editor::EditorState& ed = *pc.ed;
  for (std::int64_t i = pc.Lines() / 2; i > 0; --i) editor::LineDown(ed);
  editor::ResyncRows(ed);
  editor::RenderAll(ed);
  pc.windows.writes = pc.windows.bytes = 0;
  std::int64_t keys = 0;
  for (auto _ : state) {
    for (int i = 1; i <= 3000; ++i) {
      if (i % 60 == 0) {
        editor::BreakLine(ed);
      } else {
        editor::TypeChar(ed, static_cast<std::uint8_t>(i % 7 == 0 ? ' ' : 'a' + i % 26));
      }
      editor::Refresh(ed);
    }
    keys += 3000;
  }
  state.SetItemsProcessed(keys);
  ReportWindowTraffic(state, pc.windows, keys);
}
BENCHMARK(BM_Typing)->Apply(SetSizes);

void BM_Save(benchmark::State& state) {
  const auto size = static_cast<std::size_t>(state.range(0));
  EditorPc pc;
  pc.Load(FileFor(size, static_cast<Shape>(state.range(1))));
  for (auto _ : state) {
    if (!editor::WriteLines("C:\\OUT.TXT", editor::FirstLine(pc.ed->view))) state.SkipWithError("save failed");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(size));
}
BENCHMARK(BM_Save)->Apply(SetSizes);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ignored;
  if (!std::getenv("EDITOR_BENCH_DIR")) std::filesystem::remove_all(Folder(), ignored);
  return 0;
}
