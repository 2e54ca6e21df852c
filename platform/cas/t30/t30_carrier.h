#pragma once
// What carries our T.30 end's signals to the far end and back: the
// simulated exchange (our spandsp endpoint and a station's) or a Class 1
// modem on a serial port. A T.30 call (t30_fax_call.h) asks it to run on
// and hears what our end saw; dialling is the carrier's own business.
#include <vector>

#include "platform/cas/records/codes.h"
#include "platform/cas/t30/t30_watch.h"

namespace cas {

class T30Carrier {
 public:
  virtual ~T30Carrier() = default;
  // Runs on by up to seconds of line time, less when our end saw something.
  virtual void Run(double seconds) = 0;
  // Line time since the call began, dialling included.
  virtual double Now() const = 0;
  virtual bool Done() const = 0;
  // The CAS code of how the call ended (dialling included).
  virtual Code Result() const = 0;
  // What our end saw since the last time, at call times.
  virtual std::vector<T30Moment> TakeMoments() = 0;
  // Ends the call at once.
  virtual void HangUp() = 0;
  // Our end is done: the far end finishes its side (so that a simulated
  // station's file is whole), the modem hangs up.
  virtual void Finish() {}
};

}  // namespace cas
