#pragma once
// A telephone line between two fax machines, one direction at a time: the
// band a telephone channel passes, the loss of the line, the hiss under the
// signal and the clicks (impulse noise) that spoil bits. spandsp's own line
// model is not in the Debian library, so this one is made of its noise
// generator and a pair of filters. The hiss rides on the signal only: a
// modem's carrier detector ignores an idle line's hiss, and spandsp's, fed
// hiss between the signals, would hear a carrier that is not there.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

struct awgn_state_s;

namespace cas {

struct LineType {
  double lossDb = 0;               // attenuation end to end
  std::optional<double> noiseDbm0;  // white noise added; none for a clean line
  bool band = false;                // 300-3400 Hz telephone band
  double clicksPerMinute = 0;       // bursts of impulse noise
  // A line with none of it carries the samples as they are.
  bool Clean() const { return lossDb == 0 && !noiseDbm0 && !band && clicksPerMinute == 0; }
};

// "direct" (none of it), "local", "long-distance", "poor"; noise, when given,
// replaces the type's own.
LineType LineTypeNamed(const std::string& name, std::optional<double> noiseDbm0 = std::nullopt);

class LineModel {
 public:
  LineModel(const LineType& type, int seed);
  ~LineModel();
  LineModel(const LineModel&) = delete;
  LineModel& operator=(const LineModel&) = delete;
  // The samples as they arrive at the far end.
  void Carry(std::span<std::int16_t> samples);

 private:
  struct Biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0, z1 = 0, z2 = 0;
    double Filter(double x);
  };
  LineType type_;
  double gain_;
  Biquad highPass_, lowPass_;
  awgn_state_s* noise_ = nullptr;
  awgn_state_s* click_ = nullptr;
  unsigned random_;
  double envelope_ = 0;
  int hangover_ = 0;   // samples the hiss stays after the signal
  int clicking_ = 0;   // samples left of the click under way
};

}  // namespace cas
