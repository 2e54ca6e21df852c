/*
 * Tests two sources of key values: ParseKeyScript reads names, quoted text and byte numbers from a
 * script, and KeyStreamDecoder turns terminal bytes into keys. KeyName goes back from a key to
 * script text. The decoder works in steps: Feed adds bytes, Next hands out keys that are certain,
 * and Finish settles what is still undecided.
 */
#include <gtest/gtest.h>

#include "platform/screen/key_names.h"
#include "platform/screen/key_stream.h"

namespace screen {
namespace {

using pc::CharKey;
using pc::ExtendedKey;
namespace scan = pc::scan;

// Drops the Idle steps, which carry no key, so scripts can be compared as plain key lists.
std::vector<pc::KeyText> Keys(std::string_view script) {
  std::vector<pc::KeyText> keys;
  for (const ScriptStep& step : ParseKeyScript(script)) {
    if (step) keys.push_back(*step);
  }
  return keys;
}

TEST(KeyScript, ReadsNamesCharactersTextAndBytes) {
  EXPECT_EQ(Keys("Down Down Enter y"),
            (std::vector<pc::KeyText>{ExtendedKey(scan::Down), ExtendedKey(scan::Down), pc::kEnter, CharKey('y')}));
  // Names ignore case; ctrl-y is 25, Y being the 25th letter.
  EXPECT_EQ(Keys("esc f10 Alt-X ctrl-y Ctrl-PgUp Space Tab BS"),
            (std::vector<pc::KeyText>{pc::kEsc, ExtendedKey(scan::F10), ExtendedKey(scan::AltX), CharKey(25),
                                      ExtendedKey(scan::CtrlPgUp), pc::kSpace, pc::kTab, pc::kBackspace}));
  // #27#60 is one key, byte 27 with scan code 60, which is F2. A # or a quote standing alone is
  // the character itself.
  EXPECT_EQ(Keys("\"a \\\"b\" ü #27#60 #13 # \""),
            (std::vector<pc::KeyText>{CharKey('a'), CharKey(' '), CharKey('"'), CharKey('b'), CharKey('\x81'),
                                      ExtendedKey(scan::F2), pc::kEnter, CharKey('#'), CharKey('"')}));
  const std::vector<ScriptStep> steps = ParseKeyScript("Idle a");
  ASSERT_EQ(steps.size(), 2u);
  EXPECT_FALSE(steps[0].has_value());
}

TEST(KeyScript, UnknownTokensAreRefused) {
  // In turn: a misspelt name, an unclosed quote, a number beyond a byte, three bytes for one key,
  // an Alt combination that is not known, and a character code page 437 lacks.
  for (const char* bad : {"Dwn", "\"open", "#300", "#27#72#1", "Alt-1", "€"}) {
    EXPECT_THROW(ParseKeyScript(bad), std::invalid_argument) << bad;
  }
}

TEST(KeyScript, NamesReadBack) {
  for (const char* name : {"Enter", "Esc", "F1", "F10", "Ctrl-PgDn", "Alt-Q", "Ctrl-T", "Del", "q"}) {
    EXPECT_EQ(KeyName(Keys(name).at(0)), name);
  }
  // A key without a name is written as its byte numbers.
  EXPECT_EQ(KeyName(pc::MakeKey(27, 99)), "#27#99");
}

struct StreamCase {
  const char* bytes;
  std::vector<pc::KeyText> keys;
};

TEST(KeyStream, DecodesCharactersAndEscapes) {
  // CR LF counts as one Enter, and a 5 after the semicolon adds Ctrl. The unknown sequence with 99
  // is swallowed whole, while ESC before 1 gives Esc and then the character. That literal is split
  // to keep the 1 out of the hex escape.
  const StreamCase cases[] = {
      {"ab", {CharKey('a'), CharKey('b')}},
      {"\r\n\r\n", {pc::kEnter, pc::kEnter}},
      {"\n\t\x7F\x08\x14", {pc::kEnter, pc::kTab, pc::kBackspace, pc::kBackspace, CharKey(20)}},
      {"\x1b[A\x1b[B\x1b[C\x1b[D", {ExtendedKey(scan::Up), ExtendedKey(scan::Down), ExtendedKey(scan::Right),
                                    ExtendedKey(scan::Left)}},
      {"\x1bOA\x1b[H\x1b[F\x1b[2~\x1b[3~", {ExtendedKey(scan::Up), ExtendedKey(scan::Home), ExtendedKey(scan::End),
                                          ExtendedKey(scan::Ins), ExtendedKey(scan::Del)}},
      {"\x1b[5~\x1b[6~\x1b[5;5~\x1b[6;5~", {ExtendedKey(scan::PgUp), ExtendedKey(scan::PgDn),
                                          ExtendedKey(scan::CtrlPgUp), ExtendedKey(scan::CtrlPgDn)}},
      {"\x1b[1;5D\x1b[1;5C", {ExtendedKey(scan::CtrlLeft), ExtendedKey(scan::CtrlRight)}},
      {"\x1bOP\x1bOS\x1b[15~\x1b[21~", {ExtendedKey(scan::F1), ExtendedKey(scan::F4), ExtendedKey(scan::F5),
                                       ExtendedKey(scan::F10)}},
      {"\x1bx\x1b\x1b\x1b", {ExtendedKey(scan::AltX), pc::kEsc, pc::kEsc}},
      {"\x1b" "1", {pc::kEsc, CharKey('1')}},
      {"\x1b[99~z", {CharKey('z')}},
      {"\xc3\xbc\xe2\x96\x91", {CharKey('\x81'), CharKey('\xB0')}},
  };
  for (const StreamCase& c : cases) {
    KeyStreamDecoder decoder;
    decoder.Feed(c.bytes);
    // A closing ESC or CR could still be the start of something longer; Finish settles it as a
    // key.
    decoder.Finish();
    std::vector<pc::KeyText> keys;
    while (auto key = decoder.Next()) keys.push_back(*key);
    EXPECT_EQ(keys, c.keys) << c.bytes;
  }
}

TEST(KeyStream, WaitsForTheRestOfASplitSequence) {
  KeyStreamDecoder decoder;
  decoder.Feed("\x1b[");
  EXPECT_FALSE(decoder.HasKey());
  decoder.Feed("1;5");
  EXPECT_FALSE(decoder.HasKey());
  // C completes the arrow sequence; 0xC3 opens a two-byte character that waits for the 0xBC fed
  // next.
  decoder.Feed("C\xc3");
  EXPECT_EQ(decoder.Next(), ExtendedKey(scan::CtrlRight));
  EXPECT_FALSE(decoder.HasKey());
  decoder.Feed("\xbc\r");
  EXPECT_EQ(decoder.Next(), CharKey('\x81'));
  // A CR may still be followed by its LF.
  EXPECT_FALSE(decoder.HasKey());
  decoder.Finish();
  EXPECT_EQ(decoder.Next(), pc::kEnter);
}

}  // namespace
}  // namespace screen
