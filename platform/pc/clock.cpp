/*
 * Converts between calendar fields and a count of local seconds since 1970, and answers the time
 * from one of two sources. Now takes the fixed time if one is held, otherwise the host's, adds the
 * offset and turns the sum into fields with FromEpoch. The setters only change the fixed time and
 * the offset, and one mutex guards both.
 */
#include "platform/pc/clock.h"

#include <ctime>

namespace pc {

namespace {

// Local time as seconds counted like UTC seconds, so that date arithmetic
// is plain arithmetic.
std::int64_t HostLocalSeconds(int& hundredths) {
  const auto now = std::chrono::system_clock::now();
  const auto since = now.time_since_epoch();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&t, &local);
  hundredths = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count() % 1000 / 10);
  return static_cast<std::int64_t>(t) + local.tm_gmtoff;
}

std::int64_t DaysFromCivil(int y, int m, int d) {
  // January and February count as the last months of the year before, so a leap day falls at the
  // very end of its year. 1 March 2000 gives era 5 and day 0 in it: 5 * 146097 - 719468 = 11017.
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int yoe = static_cast<int>(y - era * 400);
  const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

}  // namespace

DateTime Clock::FromEpoch(std::int64_t s, int hundredths) {
  // Rounds down before 1970 too: s = -1 gives day -1 and rest 86399, which is 23:59:59.
  std::int64_t days = s >= 0 ? s / 86400 : (s - 86399) / 86400;
  std::int64_t rest = s - days * 86400;
  DateTime dt;
  dt.hour = static_cast<int>(rest / 3600);
  dt.minute = static_cast<int>(rest % 3600 / 60);
  dt.second = static_cast<int>(rest % 60);
  dt.hundredths = hundredths;
  dt.dayOfWeek = static_cast<int>(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
  days += 719468;
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const int doe = static_cast<int>(days - era * 146097);
  const int yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int mp = (5 * doy + 2) / 153;
  dt.day = doy - (153 * mp + 2) / 5 + 1;
  dt.month = mp < 10 ? mp + 3 : mp - 9;
  dt.year = static_cast<int>(yoe + era * 400 + (dt.month <= 2));
  return dt;
}

std::int64_t Clock::ToEpoch(const DateTime& w) {
  return DaysFromCivil(w.year, w.month, w.day) * 86400 + w.hour * 3600 + w.minute * 60 + w.second;
}

DateTime Clock::Now() const {
  std::lock_guard lock(mutex_);
  if (fixed_) return FromEpoch(*fixed_ + offset_.count());
  int hundredths = 0;
  const std::int64_t s = HostLocalSeconds(hundredths);
  return FromEpoch(s + offset_.count(), hundredths);
}

// Takes no lock itself: Now does, and one thread cannot lock this mutex twice.
std::int64_t Clock::EpochSeconds() const { return ToEpoch(Now()); }

void Clock::SetFixed(const DateTime& when) {
  std::lock_guard lock(mutex_);
  fixed_ = ToEpoch(when);
  offset_ = std::chrono::seconds{0};
}

// The offset stays, so an Advance made while the clock was held still applies to host time.
void Clock::ReleaseFixed() {
  std::lock_guard lock(mutex_);
  fixed_.reset();
}

void Clock::SetOffset(std::chrono::seconds offset) {
  std::lock_guard lock(mutex_);
  offset_ = offset;
}

void Clock::Advance(std::chrono::seconds by) {
  std::lock_guard lock(mutex_);
  offset_ += by;
}

}  // namespace pc
