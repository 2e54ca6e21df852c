#pragma once
// The console device behind handles 0, 1 and 2. The environment's plain
// DOS screen implements it; BufferConsole is the in-memory one for tests.
#include <deque>
#include <string>
#include <string_view>

namespace dos {

class Console {
 public:
  virtual ~Console() = default;
  virtual void Write(std::string_view bytes) = 0;
  // Waits for a character and returns its byte (0..255); -1 when the input
  // has ended and never will give another one.
  virtual int ReadChar() = 0;
};

// Scripted input, captured output. Running out of input reads as -1, so a
// test that asks for more than it scripted ends instead of waiting.
class BufferConsole : public Console {
 public:
  explicit BufferConsole(std::string_view input = {}) { Feed(input); }
  void Write(std::string_view bytes) override { output_.append(bytes); }
  int ReadChar() override;

  void Feed(std::string_view input) { input_.insert(input_.end(), input.begin(), input.end()); }
  const std::string& Output() const { return output_; }
  std::string TakeOutput();
  bool InputLeft() const { return !input_.empty(); }

 private:
  std::deque<char> input_;
  std::string output_;
};

}  // namespace dos
