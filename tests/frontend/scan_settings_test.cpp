// The scan settings text and the four choices it stands for.
#include <gtest/gtest.h>

#include <string>

#include "frontend/scan_dialog.h"

namespace frontend {
namespace {

// The setting numbers run without a gap from kContrast to kDensity, so a plain count reaches all
// four. The "|" after each word makes its padding part of the comparison: "Fine  |" has two blanks
// that must be there.
std::string Words(const ScanChoice& choice) {
  std::string shown;
  for (int s = kContrast; s <= kDensity; ++s) {
    shown += std::string(ScanWord(static_cast<ScanSetting>(s), choice.index[s])) + "|";
  }
  return shown;
}

TEST(ScanSettings, TextIsDecodedIntoTheFourWords) {
  struct Case {
    const char* text;
    const char* words;
  };
  // A letter that is missing or unknown selects the last word of its setting, not the first. An
  // empty text therefore gives Hight, Dark, Quick and Fine, while a fresh ScanChoice stands for
  // Normal, Normal, Lineart and Normal.
  const Case cases[] = {
      {"\\C=N\\B=N\\T=L\\D=N", "Normal|Normal|Lineart |Normal|"},
      {"\\C=H\\B=L\\T=H\\D=F", "Hight |Light |Halftone|Fine  |"},
      {"\\C=H\\B=D\\T=Q\\D=F", "Hight |Dark  |Quick   |Fine  |"},
      // A new PRAVEN.INI has no text: no letter is known.
      {"", "Hight |Dark  |Quick   |Fine  |"},
      // Only the letters at their places count.
      {"\\C=N\\B=N", "Normal|Normal|Quick   |Fine  |"},
  };
  for (const auto& c : cases) EXPECT_EQ(Words(DecodeScanChoice(c.text)), c.words) << c.text;
}

TEST(ScanSettings, TextIsBuiltFromTheFirstLetterOfEachWord) {
  EXPECT_EQ(ScanSettingsText(ScanChoice{}), "\\C=N\\B=N\\T=L\\D=N");
  ScanChoice choice;
  choice.index[kContrast] = 1;
  choice.index[kBright] = 2;
  choice.index[kTone] = 1;
  choice.index[kDensity] = 1;
  const std::string text = ScanSettingsText(choice);
  EXPECT_EQ(text, "\\C=H\\B=D\\T=H\\D=F");
  // Four groups of four characters, such as "\C=H".
  EXPECT_EQ(text.size(), 16u);
  EXPECT_EQ(Words(DecodeScanChoice(text)), Words(choice));
}

TEST(ScanSettings, SpaceCyclesThroughTheWordsOfASetting) {
  ScanChoice choice;
  std::string tones;
  // Three tones, four rounds: the last one shows the step from Quick back to Lineart.
  for (int i = 0; i < 4; ++i) {
    tones += std::string(ScanWord(kTone, choice.index[kTone])) + "|";
    NextScanWord(choice, kTone);
  }
  EXPECT_EQ(tones, "Lineart |Halftone|Quick   |Lineart |");
  // Density has only two words, so two steps lead back to index 0. Contrast must not move with it.
  NextScanWord(choice, kDensity);
  NextScanWord(choice, kDensity);
  EXPECT_EQ(choice.index[kDensity], 0);
  EXPECT_EQ(choice.index[kContrast], 0);
}

}  // namespace
}  // namespace frontend
