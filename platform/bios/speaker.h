#pragma once
// The PC speaker. A terminal speaker rings the bell once per tone; tests
// record the tones.
#include <vector>

namespace bios {

class Speaker {
 public:
  virtual ~Speaker() = default;
  virtual void Sound(unsigned hz) = 0;
  virtual void NoSound() = 0;
};

class RecordingSpeaker : public Speaker {
 public:
  struct Event {
    unsigned hz;  // 0 for NoSound
    friend bool operator==(const Event&, const Event&) = default;
  };
  void Sound(unsigned hz) override { events_.push_back({hz}); }
  void NoSound() override { events_.push_back({0}); }
  const std::vector<Event>& Events() const { return events_; }
  bool Sounding() const { return !events_.empty() && events_.back().hz != 0; }

 private:
  std::vector<Event> events_;
};

}  // namespace bios
