#pragma once
// Two Class 1 fax modems (spandsp's T.31 modem) on pseudo-terminals, joined
// by an audio line. Dialling on one rings the other ("RING"); answering
// connects them; hanging up either drops the line. Any fax program can use
// either side as its modem.
#include <memory>
#include <string>
#include <vector>

#include "platform/cas/t30/line_model.h"

namespace modem_pair {

struct PairOptions {
  cas::LineType line;      // the audio line between the modems
  double speed = 1.0;      // line seconds per real second; 0: as fast as it can while a call is up
  double delayFromB = 0;   // seconds more that side B's sound takes to reach side A: a far end slow to answer
  // Bit rates at which side A's first high-speed receive hears nothing of
  // the training and its check (TCF): a line that loses a training.
  std::vector<int> lostTrainings;
  std::string links;       // a folder for modem-a and modem-b links to the terminals; empty for none
  bool log = false;        // spandsp's T.31 log on standard error
};

class ModemPair {
 public:
  explicit ModemPair(const PairOptions& options);
  ~ModemPair();
  ModemPair(const ModemPair&) = delete;
  ModemPair& operator=(const ModemPair&) = delete;

  // Empty when the terminals are open; else why not.
  const std::string& Error() const;
  // The terminal device of side 0 (A) or 1 (B).
  std::string Device(int side) const;
  // Runs until stop becomes true (checked every few milliseconds).
  void Run(const volatile bool& stop);
  // Line seconds that calls have had.
  double CallSeconds() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace modem_pair
