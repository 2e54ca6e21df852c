// Character services on the console: one character in or out, a "$" text,
// buffered line input.
#include "platform/dos/functions.h"
#include "platform/dos/service.h"

namespace dos {

namespace {

// A character service has to put some byte in AL, so the end of the input (-1 from ReadChar) is
// passed on as Ctrl-Z, the DOS end-of-file character.
constexpr char kCtrlZ = 26;

char ReadOne(Call& c) {
  const int ch = c.console.ReadChar();
  return ch < 0 ? kCtrlZ : static_cast<char>(ch);
}

ErrorCode ReadEcho(Call& c) {
  const char ch = ReadOne(c);
  c.console.Write(std::string_view(&ch, 1));
  c.regs.SetAL(static_cast<std::uint8_t>(ch));
  return kNoError;
}

ErrorCode ReadQuiet(Call& c) {
  c.regs.SetAL(static_cast<std::uint8_t>(ReadOne(c)));
  return kNoError;
}

ErrorCode WriteChar(Call& c) {
  const char ch = static_cast<char>(c.regs.DL());
  c.console.Write(std::string_view(&ch, 1));
  c.regs.SetAL(c.regs.DL());
  return kNoError;
}

// Collects the text first and writes it in one piece, without the "$". The offset wraps inside the
// segment: with DX = 0xFFFF the second character comes from offset 0. The bound ends the search
// after 65535 characters when there is no "$".
ErrorCode WriteDollarText(Call& c) {
  std::string text;
  for (std::uint16_t i = 0; i < 0xFFFF; ++i) {
    const char ch = static_cast<char>(c.Memory().Byte(c.regs.DS, static_cast<std::uint16_t>(c.regs.DX + i)));
    if (ch == '$') break;
    text += ch;
  }
  c.console.Write(text);
  c.regs.SetAL('$');
  return kNoError;
}

// DS:DX: the buffer's size, then the count read, then the characters and CR.
ErrorCode BufferedInput(Call& c) {
  const std::uint8_t size = c.Memory().Byte(c.regs.DS, c.regs.DX);
  // No room even for the CR. This must return before the size - 1u below, which would wrap round
  // to a huge limit.
  if (size == 0) return kNoError;
  std::string line = ReadConsoleLine(c.console);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  // The size counts the CR but the stored count does not: a size of 5 keeps 4 characters and the
  // CR, a size of 1 keeps the CR alone.
  if (line.size() > size - 1u) line.resize(size - 1u);
  c.Memory().SetByte(c.regs.DS, static_cast<std::uint16_t>(c.regs.DX + 1), static_cast<std::uint8_t>(line.size()));
  c.Memory().WriteText(c.regs.DS, static_cast<std::uint16_t>(c.regs.DX + 2), line + '\r');
  return kNoError;
}

}  // namespace

// Reads up to Enter with echo and returns the line with CR LF added. At the end of the input it
// returns what was typed so far without a line end, so an empty result means that nothing more
// will come; an empty line is "\r\n".
std::string ReadConsoleLine(Console& console) {
  std::string line;
  for (;;) {
    const int ch = console.ReadChar();
    if (ch < 0) return line;
    if (ch == '\r' || ch == '\n') {
      console.Write("\r\n");
      return line + "\r\n";
    }
    if (ch == 8) {
      // On an empty line a backspace echoes nothing, so the cursor cannot move back over what the
      // program wrote before it. Otherwise the character is blanked on the screen by back, space,
      // back.
      if (!line.empty()) {
        line.pop_back();
        console.Write("\b \b");
      }
      continue;
    }
    line += static_cast<char>(ch);
    console.Write(std::string(1, static_cast<char>(ch)));
  }
}

void AddConsoleServices(ServiceTable& table) {
  table[function::kReadCharEcho] = ReadEcho;
  table[function::kWriteChar] = WriteChar;
  table[function::kReadCharDirect] = ReadQuiet;
  table[function::kReadCharQuiet] = ReadQuiet;
  table[function::kWriteText] = WriteDollarText;
  table[function::kBufferedInput] = BufferedInput;
}

}  // namespace dos
