#pragma once
// T.30 over a Class 1 fax modem (ITU T.31): spandsp's T.30 engine decides,
// this session turns each of its steps into the modem's commands (+FTH/+FRH
// for frames, +FTM/+FRM for training and pages, +FTS for pauses), moves the
// frames and page data with DLE framing, and tells the engine what the
// modem reported (carrier, frames good or bad, NO CARRIER). It runs in real
// time: the modem's line is a real one.
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/cas/lines/modem/class1_hdlc.h"
#include "platform/cas/lines/modem/serial_port.h"
#include "platform/cas/t30/t30_watch.h"
#include "platform/cas/t30/t30_watch.h"

struct t30_state_s;

namespace cas {

class Class1Session {
 public:
  // The modem has answered or dialled and said CONNECT; calling: we dialled.
  Class1Session(SerialPort& port, bool calling, const T30End& end);
  ~Class1Session();
  Class1Session(const Class1Session&) = delete;
  Class1Session& operator=(const Class1Session&) = delete;

  bool Ready() const { return ready_; }
  // Runs the call for up to seconds of real time; returns sooner when the
  // watch has something new.
  void Run(double seconds);
  // What the modem said after its CONNECT, before the session began.
  void Feed(const std::string& bytes) { Heard(bytes); }
  double Now() const { return seconds_; }
  bool Done() const { return watch_.Done(); }
  Code Result() const { return watch_.Result(gone_); }
  std::vector<T30Moment> TakeMoments() { return watch_.TakeMoments(); }
  // Ends the call at once (an abort): the modem hangs up.
  void HangUp();

 private:
  // kTxFrames, kRxFrames: HDLC frames in data mode, at a page's speed.
  enum class Mode { kIdle, kStarting, kTxHdlc, kTxData, kTxFrames, kTxEnding, kPause, kSilence, kRxHdlc, kRxData, kRxFrames, kRxEnding, kAborting };
  struct Want {
    int type = 0;
    int bitRate = 0;
    bool shortTrain = false;
    bool hdlc = false;
  };

  static void SetRx(void* user, int type, int bitRate, int shortTrain, int hdlc);
  static void SetTx(void* user, int type, int bitRate, int shortTrain, int hdlc);
  static void SendHdlc(void* user, const std::uint8_t* msg, int len);

  void Step();                         // acts on what T.30 wants and the modem said
  void Start();                        // the command for the wanted step
  void Command(const std::string& command);
  void SetMode(Mode mode);
  void ReceiveFrom();
  void Heard(const std::string& bytes);
  void Line(const std::string& line);  // a result line in command mode
  void Data(std::uint8_t byte);        // a byte of a frame or page coming in
  void EndOfData();
  void FrameDone(bool ok);
  void SendFrame();
  void SendData();
  void SendFrames();
  void Abort();
  void LineGone();  // the line is dead: the call ends as dropped

  SerialPort& port_;
  T30Watch watch_;
  t30_state_s* t30_ = nullptr;
  bool ready_ = false;
  bool gone_ = false;  // the port went away: the line is dead
  Mode mode_ = Mode::kIdle;
  Want tx_, rx_;
  bool txPending_ = false, rxPending_ = false;  // T.30 asked; not yet started
  std::deque<std::vector<std::uint8_t>> frames_;
  bool framesEnd_ = false;
  bool sentFinal_ = false;
  bool dle_ = false;
  bool skipLineEnd_ = false;
  bool awaiting_ = false;       // a frame sent or received, its result line to come
  bool moreFrames_ = false;     // a V.21 frame came that was not the final one
  bool startingTx_ = false, startingHdlc_ = false;
  bool startingFrames_ = false;  // HDLC at a fast modem's speed, in data mode
  bool silenced_ = false;        // the pause before a fast modem's carrier is made
  std::unique_ptr<DataModeHdlc> hdlc_;
  int completes_ = 0;           // steps done, for T.30 to hear outside its own calls
  double restartAfter_ = 0;
  std::vector<std::uint8_t> frame_;
  std::vector<std::uint8_t> pageData_;
  std::string line_;
  double seconds_ = 0;
  double modeSince_ = 0;
  double heardAt_ = 0;  // when the modem last said anything
  bool connectedTx_ = false;   // after ATA the modem sits in +FTH=3 already
  bool connectedRx_ = false;   // after ATD it sits in +FRH=3 already
  int samples_ = 0;
};

}  // namespace cas
