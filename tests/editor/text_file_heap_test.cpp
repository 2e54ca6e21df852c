// A load against the plain one it must match: each byte taken in turn, a
// line's characters stored with one growth at its end (one by one where
// that growth is refused) and the next line made as soon as its line end
// is read. The text, every line's capacity and place on the heap, the
// heap's figures and where a load that runs out of memory stops must all
// come out the same.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "editor/editor_error.h"
#include "editor/text_file.h"
#include "tests/support/editor_pc.h"

namespace editor {
namespace {

using support::EditorPc;
using support::LineText;

constexpr const char* kFile = "C:\\FAX\\DOC\\LETTER.TXT";

bool MakeRoom(TextLine& line, int last) {
  return last <= kMaxCapacity && GrowLine(line, std::min(last + 1, kMaxCapacity));
}

class PlainLoad {
 public:
  explicit PlainLoad(EditView& v) : v_(v) {}

  // False when the load stopped for lack of memory or a line too long.
  bool Run(const std::string& bytes) {
    const TextLine& line = *v_.curLine;
    if ((line.prev || line.next || LastNonSpace(line) != 0) && !InsertLineAfter(v_, 1)) {
      EditorError(kPartialRead);
      return false;
    }
    const EditView start = v_;
    const bool whole = Take(bytes);
    if (!whole) EditorError(kPartialRead);
    v_.topLine = start.topLine;
    v_.curLine = start.curLine;
    v_.col = start.col;
    v_.row = start.row;
    return whole;
  }

 private:
  bool Take(const std::string& bytes) {
    for (const char c : bytes) {
      const auto b = static_cast<std::uint8_t>(c);
      if (b == 13) continue;
      if (b == 26) return Store();
      if (b == 10) {
        if (!Store() || !InsertLineAfter(v_, 1)) return false;
        v_.col = 1;
        continue;
      }
      pending_.push_back(b);
      if (v_.col + static_cast<int>(pending_.size()) - 1 > kMaxCapacity && !Store()) return false;
    }
    return Store();
  }

  bool Store() {
    const int n = static_cast<int>(pending_.size());
    bool stored = true;
    if (n > 0 && MakeRoom(*v_.curLine, v_.col + n - 1)) {
      for (std::uint8_t b : pending_) (*v_.curLine)[v_.col++] = b;
    } else {
      for (std::uint8_t b : pending_) {
        stored = MakeRoom(*v_.curLine, v_.col);
        if (!stored) break;
        (*v_.curLine)[v_.col++] = b;
      }
    }
    pending_.clear();
    return stored;
  }

  EditView& v_;
  std::vector<std::uint8_t> pending_;
};

struct Line {
  std::string text;
  int capacity;
  std::ptrdiff_t record, buffer;  // from the first line's record
  bool operator==(const Line&) const = default;
  friend std::ostream& operator<<(std::ostream& out, const Line& l) {
    return out << l.text.size() << " characters \"" << l.text.substr(0, 20) << "\" capacity " << l.capacity
               << " record " << l.record << " buffer " << l.buffer;
  }
};

struct Outcome {
  bool whole;
  std::vector<Line> lines;
  std::size_t memAvail, maxAvail;
  int col;
};

Outcome OutcomeOf(bool whole, EditorPc& pc) {
  const EditView& v = pc.ed->view;
  Outcome outcome{whole, {}, pc.program->heap.MemAvail(), pc.program->heap.MaxAvail(), v.col};
  const auto* base = reinterpret_cast<const std::uint8_t*>(FirstLine(v));
  for (const TextLine* line = FirstLine(v); line; line = line->next) {
    outcome.lines.push_back(Line{LineText(*line), line->capacity, reinterpret_cast<const std::uint8_t*>(line) - base,
                                 line->buffer - base});
  }
  return outcome;
}

// A text to load into: none (Open), or lines with holes of many sizes
// between them and the cursor inside one, as editing leaves a text.
void CutUpText(EditorPc& pc) {
  std::vector<std::string> lines;
  for (int i = 0; i < 60; ++i) lines.push_back(std::string(static_cast<std::size_t>(i * 7 % 50), 'a' + i % 26));
  EditView& v = pc.Open(lines).view;
  int index = 0;
  for (TextLine* line = FirstLine(v)->next; line && line->next;) {
    TextLine* next = line->next;
    if (++index % 3 != 0) {
      line->prev->next = next;
      next->prev = line->prev;
      FreeLine(line);
    }
    line = next;
  }
  support::PlaceAt(v, 4, 4, 6);
}

std::string ShortLines(unsigned seed, int lines) {
  std::mt19937 random(seed);
  std::string text;
  for (int i = 0; i < lines; ++i) {
    const std::size_t length = random() % 5 == 0 ? random() % 17 : 14 + random() % 60;
    for (std::size_t k = 0; k < length; ++k) text += static_cast<char>('a' + random() % 26);
    text += random() % 7 == 0 ? "\n" : "\r\n";
  }
  return text;
}

TEST(TextFileHeap, LoadEndsAsTakingEachByteInTurn) {
  const std::string mixed = ShortLines(7, 1500) + "tail\r" + std::string(1, 13) + "x\x1a" + "after";
  const std::string longLines = std::string(9000, 'l') + "\r\n" + ShortLines(8, 300) + std::string(20000, 'm') +
                                "\r\n" + ShortLines(9, 300);
  const std::string tooLong = ShortLines(10, 40) + std::string(32760, 'z') + "\r\nnever";
  // From the cursor's column 6 in the cut-up text: the longest line, and one more.
  const std::string longestFromColumn = std::string(32746, 'y') + "\r\nz";
  const std::string pastLongestFromColumn = std::string(32747, 'y') + "\r\nz";
  struct Case {
    const char* what;
    const std::string& bytes;
    std::vector<std::size_t> budgets;
    bool cutUp;
  };
  std::vector<std::size_t> sweep;  // the load stops at every kind of step
  for (std::size_t budget = 24 << 10; budget < 140 << 10; budget += 5000) sweep.push_back(budget);
  sweep.push_back(std::size_t{4} << 20);
  const Case cases[] = {
      {"short and blank lines", mixed, sweep, false},
      {"short and blank lines into a cut-up text", mixed, sweep, true},
      {"long lines among short ones", longLines, sweep, false},
      {"a line past the longest", tooLong, {std::size_t{4} << 20, 90 << 10}, false},
      {"a line past the longest into a cut-up text", tooLong, {std::size_t{4} << 20}, true},
      {"the longest line from the cursor's column", longestFromColumn, {std::size_t{4} << 20}, true},
      {"one past the longest from the cursor's column", pastLongestFromColumn, {std::size_t{4} << 20}, true},
  };
  for (const Case& c : cases) {
    for (std::size_t budget : c.budgets) {
      SCOPED_TRACE(::testing::Message() << c.what << ", heap of " << budget);
      const auto run = [&](const std::function<bool(EditorPc&)>& load) {
        EditorPc pc(budget);
        if (c.cutUp) {
          CutUpText(pc);
        } else {
          pc.Open();
        }
        pc.WriteDoc("LETTER.TXT", c.bytes);
        pc.fake.keys.push_back(pc::kEnter);  // for the message, if one comes
        return OutcomeOf(load(pc), pc);
      };
      const Outcome plain = run([](EditorPc& pc) { return PlainLoad(pc.ed->view).Run(pc.ReadDoc("LETTER.TXT")); });
      const Outcome ours = run([](EditorPc& pc) { return LoadFile(*pc.ed, kFile); });
      EXPECT_EQ(ours.whole, plain.whole);
      ASSERT_EQ(ours.lines.size(), plain.lines.size());
      for (std::size_t i = 0; i < plain.lines.size(); ++i) ASSERT_EQ(ours.lines[i], plain.lines[i]) << "line " << i;
      EXPECT_EQ(ours.memAvail, plain.memAvail);
      EXPECT_EQ(ours.maxAvail, plain.maxAvail);
      EXPECT_EQ(ours.col, plain.col);
    }
  }
}

}  // namespace
}  // namespace editor
