#pragma once
// The environment's own tests: the PC with DOS and the RIXO environment,
// one program running, and a window maker that does what the programs'
// MakeWindow does: record and cell buffer from the program's heap, a
// dispose procedure that frees them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/env/environment.h"
#include "platform/pc/machine.h"
#include "tests/support/environment_pc.h"

namespace support {

class EnvTest : public ::testing::Test, public EnvironmentPc {
 protected:
  EnvTest() : EnvironmentPc("env-test") {
    StartProgram("TESTPROG");
    Windows().EnterWindowScreen();
  }

  env::WindowHandle Make(std::uint8_t style, std::uint8_t columns, std::uint16_t rows, std::uint8_t left,
                    std::uint8_t top, std::uint8_t right, std::uint8_t bottom, std::string_view title) {
    pc::ProgramContext& p = pc::CurrentProgram();
    auto* record = static_cast<env::WindowRecord*>(p.heap.Allocate(sizeof(env::WindowRecord)));
    std::memset(static_cast<void*>(record), 0, sizeof(env::WindowRecord));
    const std::size_t size = static_cast<std::uint16_t>(columns * rows * 2);
    void* cells = p.heap.Allocate(size);
    record->cellBuffer = machine.Far().PublishObject(cells);
    env::WindowHandle handle = record;
    Windows().DefineWindow(&handle, style, 0, record->cellBuffer, env::TextArea{columns, rows},
                           env::Rect{left, top, right, bottom}, title);
    record->flags = record->flags | env::kWindowDefined;
    pc::ProgramContext* owner = &p;
    record->disposeProc = machine.Far().PublishProc([this, owner](void* argument) {
      env::WindowRecord* r = *static_cast<env::WindowHandle*>(argument);
      disposed_.push_back(r);
      void* buffer = machine.Far().Object(r->cellBuffer);
      machine.Far().Withdraw(r->cellBuffer);
      owner->heap.Free(buffer, static_cast<std::uint16_t>(r->columns * r->rows.Get() * 2));
      owner->heap.Free(r, sizeof(env::WindowRecord));
    });
    Windows().ClearWindow(handle);
    return handle;
  }

  env::WindowHandle MakeOpen(std::uint8_t columns, std::uint16_t rows, std::uint8_t left, std::uint8_t top,
                        std::uint8_t right, std::uint8_t bottom, std::string_view title, std::uint8_t style = 48) {
    env::WindowHandle w = Make(style, columns, rows, left, top, right, bottom, title);
    Windows().OpenWindow(w);
    return w;
  }

  // Keeps the screen as it is each time a program waits for a key.
  void WatchScreens() {
    env::BackgroundProc previous;
    Keyboard().GetBackgroundProc(previous);
    Keyboard().SetBackgroundProc([this, previous] {
      seen_.push_back(Term().Screen());
      previous();
    });
  }
  std::string SeenRow(std::size_t wait, int row) const { return seen_.at(wait).RowText(row - 1); }
  std::uint8_t SeenAttribute(std::size_t wait, int row, int column) const {
    return seen_.at(wait).At(row - 1, column - 1).attribute;
  }

  env::WindowOps& Windows() { return Environment().Windows(); }
  env::KeyboardOps& Keyboard() { return Environment().Keyboard(); }

  // Row 1..25 of the screen as composed now, in UTF-8.
  std::string Row(int row) {
    Environment().Present();
    return Term().Utf8Line(row);
  }
  // Columns first..last (1-based) of a row.
  std::string Cut(int row, int first, int last) {
    Environment().Present();
    return Term().Line(row).substr(static_cast<std::size_t>(first - 1), static_cast<std::size_t>(last - first + 1));
  }
  std::uint8_t AttributeAt(int row, int column) {
    Environment().Present();
    return Term().Screen().At(row - 1, column - 1).attribute;
  }

  std::vector<env::WindowRecord*> disposed_;
  std::vector<screen::CellScreen> seen_;
};

}  // namespace support
