/*
 * Turns 8 kHz audio into what the far end hears, in place: loss first, then the optional telephone
 * band, hiss and clicks. The constructor works out gain, filters and noise generators once from a
 * line type. Filter, envelope and click state carry over from one block to the next, so each
 * direction needs its own model, fed in order.
 */
#include "platform/cas/t30/line_model.h"

#include <spandsp.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace cas {

namespace {

constexpr double kRate = 8000;
constexpr double kSignalFloor = 60;   // envelope of a signal, about -40 dBm0
constexpr int kHangover = 160;        // 20 ms
constexpr int kClickSamples = 40;     // 5 ms

// Second order sections after the audio cookbook's formulas, Q 0.707.
void Design(double cutoff, bool high, double& b0, double& b1, double& b2, double& a1, double& a2) {
  const double w = 2 * std::numbers::pi * cutoff / kRate;
  const double alpha = std::sin(w) / (2 * 0.7071);
  const double c = std::cos(w);
  const double a0 = 1 + alpha;
  const double k = high ? (1 + c) / 2 : (1 - c) / 2;
  b0 = k / a0;
  b1 = (high ? -2 * k : 2 * k) / a0;
  b2 = k / a0;
  a1 = -2 * c / a0;
  a2 = (1 - alpha) / a0;
}

}  // namespace

// A name not listed here, "direct" included, leaves the clean default; a given noise level still
// applies to it.
LineType LineTypeNamed(const std::string& name, std::optional<double> noiseDbm0) {
  LineType type;
  if (name == "local") type = {3, -62, true, 0};
  if (name == "long-distance") type = {10, -45, true, 3};
  if (name == "poor") type = {10, -44, true, 3};
  if (noiseDbm0) type.noiseDbm0 = noiseDbm0;
  return type;
}

double LineModel::Biquad::Filter(double x) {
  const double y = b0 * x + z1;
  // z1 must take the old z2 before the next line replaces it.
  z1 = b1 * x - a1 * y + z2;
  z2 = b2 * x - a2 * y;
  return y;
}

LineModel::LineModel(const LineType& type, int seed)
    : type_(type), gain_(std::pow(10.0, -type.lossDb / 20)), random_(static_cast<unsigned>(seed) * 2654435761u + 1) {
  Design(300, true, highPass_.b0, highPass_.b1, highPass_.b2, highPass_.a1, highPass_.a2);
  Design(3400, false, lowPass_.b0, lowPass_.b1, lowPass_.b2, lowPass_.a1, lowPass_.a2);
  if (type.noiseDbm0) noise_ = awgn_init_dbm0(nullptr, seed, static_cast<float>(*type.noiseDbm0));
  if (type.clicksPerMinute > 0) click_ = awgn_init_dbm0(nullptr, seed + 7, -12.0f);
}

LineModel::~LineModel() {
  if (noise_) awgn_free(noise_);
  if (click_) awgn_free(click_);
}

void LineModel::Carry(std::span<std::int16_t> samples) {
  for (std::int16_t& sample : samples) {
    double x = sample * gain_;
    if (type_.band) x = lowPass_.Filter(highPass_.Filter(x));
    // Measured before noise is added, so hiss cannot keep itself switched on; the average spans
    // about 64 samples, 8 ms.
    envelope_ += (std::abs(x) - envelope_) / 64;
    hangover_ = envelope_ > kSignalFloor ? kHangover : std::max(hangover_ - 1, 0);
    if (noise_ && hangover_ > 0) x += awgn(noise_);
    if (click_) {
      random_ = random_ * 1103515245u + 12345u;
      const double chance = type_.clicksPerMinute / (60 * kRate);
      // At 3 clicks a minute the chance is 3/480000 per sample, so about 105 of the 2^24 values
      // start one; none starts during another.
      if (clicking_ == 0 && (random_ >> 8) < chance * (1u << 24)) clicking_ = kClickSamples;
      if (clicking_ > 0) {
        --clicking_;
        x += awgn(click_);
      }
    }
    // Added noise can exceed 16 bits; clamping keeps the cast from wrapping a peak to the opposite
    // sign.
    sample = static_cast<std::int16_t>(std::clamp(std::lround(x), -32768L, 32767L));
  }
}

}  // namespace cas
