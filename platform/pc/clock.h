#pragma once
// The PC's clock: host local time, moved by an offset or held at a fixed
// time by the host (tests, demos). Everything that asks the time asks this.
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>

namespace pc {

struct DateTime {
  int year = 1980, month = 1, day = 1;
  int hour = 0, minute = 0, second = 0, hundredths = 0;
  int dayOfWeek = 2;  // 0 Sunday; 1 January 1980 was a Tuesday
};

class Clock {
 public:
  DateTime Now() const;
  // Hold the clock at a time; it stays there until moved or released.
  void SetFixed(const DateTime& when);
  void ReleaseFixed();
  // Seconds added to host time (or to the fixed time, which then moves).
  void SetOffset(std::chrono::seconds offset);
  void Advance(std::chrono::seconds by);
  // Host seconds since the epoch as the PC sees them, for schedules.
  std::int64_t EpochSeconds() const;

  static DateTime FromEpoch(std::int64_t localSeconds, int hundredths = 0);
  static std::int64_t ToEpoch(const DateTime& when);

 private:
  mutable std::mutex mutex_;
  std::optional<std::int64_t> fixed_;  // local seconds
  std::chrono::seconds offset_{0};
};

}  // namespace pc
