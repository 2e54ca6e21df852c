// modem_pair [--links DIR] [--line-type TYPE] [--line-noise DBM0] [--clicks PER_MINUTE] [--delay-b SECONDS]
//            [--lose-training BIT_RATE]... [--speed N|max] [--log]
// Opens two pseudo-terminals, each a Class 1 fax modem, joined by an audio
// line; prints "A DEVICE" and "B DEVICE" and runs until interrupted.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "apps/modem_pair/modem_pair.h"

namespace {

// ModemPair::Run takes this by reference and tests it each turn; volatile keeps the compiler from
// reading it once and looping for ever.
volatile bool stop = false;
void OnSignal(int) { stop = true; }

int Usage(const std::string& why) {
  std::fprintf(stderr, "modem_pair: %s\nusage: modem_pair [--links DIR] [--line-type direct|local|long-distance|poor]"
                       " [--line-noise DBM0] [--clicks PER_MINUTE] [--delay-b SECONDS] [--lose-training BIT_RATE]..."
                       " [--speed N|max] [--log]\n",
               why.c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  modem_pair::PairOptions options;
  std::string type = "direct";
  // Empty when not given, so that a typed 0 differs from no value at all.
  std::optional<double> noise, clicks;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // An option that needs a value but comes last matches no branch and ends in the final usage
    // error.
    const bool hasValue = i + 1 < argc;
    if (arg == "--log") {
      options.log = true;
    } else if (arg == "--links" && hasValue) {
      options.links = argv[++i];
    } else if (arg == "--line-type" && hasValue) {
      type = argv[++i];
      if (type != "direct" && type != "local" && type != "long-distance" && type != "poor")
        return Usage("no line type " + type);
    } else if (arg == "--line-noise" && hasValue) {
      noise = std::atof(argv[++i]);
    } else if (arg == "--clicks" && hasValue) {
      clicks = std::atof(argv[++i]);
      if (*clicks < 0 || *clicks > 6000) return Usage("clicks are from 0 to 6000 a minute");
    } else if (arg == "--delay-b" && hasValue) {
      options.delayFromB = std::atof(argv[++i]);
      // ModemPair turns this into blocks of 20 ms: 0.5 seconds makes side A hear B 25 blocks
      // later.
      if (options.delayFromB < 0 || options.delayFromB > 5) return Usage("side B's delay is from 0 to 5 seconds");
    } else if (arg == "--lose-training" && hasValue) {
      const int rate = std::atoi(argv[++i]);
      // Text that is no number becomes 0, which passes the remainder test and is stopped by the
      // lower bound.
      if (rate % 2400 != 0 || rate < 2400 || rate > 14400) return Usage("a training's bit rate is 2400 to 14400, in steps of 2400");
      // Each entry loses one training, so a rate given twice loses two.
      options.lostTrainings.push_back(rate);
    } else if (arg == "--speed" && hasValue) {
      const std::string speed = argv[++i];
      // Run takes 0 as max, so a typed 0 is refused below.
      options.speed = speed == "max" ? 0 : std::atof(speed.c_str());
      if (speed != "max" && (options.speed <= 0 || options.speed > 100)) return Usage("speed is from 0 to 100, or max");
    } else {
      return Usage("what is " + arg + "?");
    }
  }
  // Made after the loop, so the order of --line-type and --line-noise does not matter; clicks
  // follow because this call replaces the whole line.
  options.line = cas::LineTypeNamed(type, noise);
  if (clicks) options.line.clicksPerMinute = *clicks;
  modem_pair::ModemPair pair(options);
  if (!pair.Error().empty()) {
    std::fprintf(stderr, "modem_pair: %s\n", pair.Error().c_str());
    return 1;
  }
  std::printf("A %s\nB %s\n", pair.Device(0).c_str(), pair.Device(1).c_str());
  // Into a pipe stdout is fully buffered, and a program waiting for the device names would not get
  // them while Run goes on.
  std::fflush(stdout);
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  std::signal(SIGHUP, OnSignal);
  pair.Run(stop);
  std::printf("call seconds %.1f\n", pair.CallSeconds());
  return 0;
}
