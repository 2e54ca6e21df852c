#include "apps/modem_pair/modem_pair.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <spandsp.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>

namespace modem_pair {

namespace {

constexpr int kBlock = 160;                // 20 ms of audio
constexpr int kRingEvery = 6 * 8000 / kBlock;  // blocks between rings
constexpr int kRingsBeforeNoAnswer = 10;
// The line's delay each way, as a call across town has it. Without it one
// modem may start its answer in the very block the other stops sending,
// which no real line does and the other's "AT+FRS" then waits out.
constexpr int kDelayBlocks = 3;
constexpr int kFastestBurst = 5;  // blocks run between two looks at the terminals, as fast as it can
// A hang-up reaches the other end after what was sent before it: a final
// frame (DCN) and then ATH would otherwise lose the frame's end.
constexpr int kHangUpBlocks = 5;
// A lost training: a training and its check take up to 3 s (V.17's long
// one); a sender that heard no answer repeats its command after 3 s more.
constexpr int kLostTrainingBlocks = 3500 * 8 / kBlock;

using Block = std::array<std::int16_t, kBlock>;

using Clock = std::chrono::steady_clock;

}  // namespace

struct Side {
  int master = -1, slave = -1;
  std::string device;
  t31_state_t* t31 = nullptr;
  Side* other = nullptr;
  std::deque<std::uint8_t> toDte;  // what the modem said that the terminal has not taken yet
  bool ctsOff = false;             // the modem's buffer is full: the terminal waits
  bool offHook = false;
  int ringsLeft = 0;               // the other side is calling us
  int ringClock = 0;
  bool calling = false;
  // As fast as it can, the line waits for a terminal that has a result to
  // answer: a terminal's thinking costs no line time.
  bool receiving = false;           // the terminal's last command was a receive (+FRH, +FRM, ATD)
  bool awaitingDte = false;
  std::string lastSaid;             // the modem's last few bytes to the terminal
  std::chrono::steady_clock::time_point resultAt;
  int hangUpIn = 0;                // blocks until this side hears the other hang up
  int hearsAfter = kDelayBlocks;   // blocks the other side's sound takes to reach this one
  int deafFor = 0;                 // blocks this side still hears nothing of the line

  ~Side() {
    if (t31) t31_free(t31);
    if (slave >= 0) close(slave);
    if (master >= 0) close(master);
  }
  void Flush() {
    while (!toDte.empty()) {
      std::uint8_t chunk[512];
      std::size_t n = 0;
      for (; n < sizeof chunk && n < toDte.size(); ++n) chunk[n] = toDte[n];
      const ssize_t written = write(master, chunk, n);
      if (written <= 0) return;
      toDte.erase(toDte.begin(), toDte.begin() + written);
    }
  }
};

struct ModemPair::State {
  PairOptions options;
  std::string error;
  std::array<Side, 2> sides;
  std::unique_ptr<cas::LineModel> aToB, bToA;
  std::deque<Block> delayAToB{kDelayBlocks, Block{}}, delayBToA{kDelayBlocks, Block{}};

  bool OpenTerminal(Side& side);
  void Link(int index);
  void Tick();
  void Connect(Side& answerer);
  void Drop(Side& side);
  bool Held(std::chrono::steady_clock::time_point now) const;
  void LoseTraining(std::string_view said);
  long callBlocks = 0;  // blocks of the line while a call was up
};

namespace {

// A result line the terminal acts on: after a receive's CONNECT only data
// comes, which the terminal just takes.
bool AwaitsAnswer(const Side& side, std::string_view text) {
  if (text.size() < 2 || text.substr(text.size() - 2) != "\r\n") return false;
  for (const std::string_view word : {"OK\r\n", "ERROR\r\n", "NO CARRIER\r\n", "+FCERROR\r\n", "RING\r\n"})
    if (text.ends_with(word)) return true;
  return text.ends_with("CONNECT\r\n") && !side.receiving;
}

int AtTx(at_state_t*, void* user, const std::uint8_t* buf, std::size_t len) {
  auto* side = static_cast<Side*>(user);
  // A result comes in pieces (line end, word, line end): the last bytes said tell.
  side->lastSaid.append(reinterpret_cast<const char*>(buf), len);
  if (side->lastSaid.size() > 16) side->lastSaid.erase(0, side->lastSaid.size() - 16);
  if (AwaitsAnswer(*side, side->lastSaid)) {
    side->lastSaid.clear();
    side->awaitingDte = true;
    side->resultAt = std::chrono::steady_clock::now();
  }
  side->toDte.insert(side->toDte.end(), buf, buf + len);
  side->Flush();
  return static_cast<int>(len);
}

int Control(t31_state_t*, void* user, int op, const char* num) {
  auto* side = static_cast<Side*>(user);
  Side& other = *side->other;
  if (std::getenv("MODEM_PAIR_TRACE")) std::fprintf(stderr, "%s control %d\n", side->device.c_str(), op);
  switch (op) {
    case AT_MODEM_CONTROL_CALL:
      side->offHook = true;
      if (other.offHook || other.ringsLeft > 0) {
        t31_call_event(side->t31, AT_CALL_EVENT_BUSY);
        side->offHook = false;
        break;
      }
      side->calling = true;
      other.ringsLeft = kRingsBeforeNoAnswer;
      other.ringClock = 0;
      break;
    case AT_MODEM_CONTROL_ANSWER:
      side->offHook = true;
      if (side->ringsLeft > 0 && other.calling) {
        side->ringsLeft = 0;
        other.calling = false;
        t31_call_event(side->t31, AT_CALL_EVENT_ANSWERED);
        t31_call_event(other.t31, AT_CALL_EVENT_CONNECTED);
      }
      break;
    case AT_MODEM_CONTROL_OFFHOOK: side->offHook = true; break;
    case AT_MODEM_CONTROL_HANGUP:
    case AT_MODEM_CONTROL_ONHOOK:
      if (side->calling) other.ringsLeft = 0;
      side->calling = false;
      // A modem that rings stays rung while it is reset (a fax server
      // resets its own between calls): only the caller ends the ringing.
      if (side->offHook && other.offHook) other.hangUpIn = other.hearsAfter + kHangUpBlocks;
      side->offHook = false;
      side->hangUpIn = 0;
      break;
    case AT_MODEM_CONTROL_CTS: side->ctsOff = num == nullptr; break;
    default: break;
  }
  return 0;
}

}  // namespace

bool ModemPair::State::OpenTerminal(Side& side) {
  side.master = posix_openpt(O_RDWR | O_NOCTTY);
  if (side.master < 0 || grantpt(side.master) != 0 || unlockpt(side.master) != 0) return false;
  const char* name = ptsname(side.master);
  if (!name) return false;
  side.device = name;
  // Held open so that a fax program closing the terminal does not end it.
  side.slave = open(name, O_RDWR | O_NOCTTY);
  if (side.slave < 0) return false;
  termios raw{};
  tcgetattr(side.slave, &raw);
  cfmakeraw(&raw);
  tcsetattr(side.slave, TCSANOW, &raw);
  fcntl(side.master, F_SETFL, fcntl(side.master, F_GETFL) | O_NONBLOCK);
  side.t31 = t31_init(nullptr, AtTx, &side, Control, &side, nullptr, nullptr);
  if (!side.t31) return false;
  if (options.log) {
    const int level = SPAN_LOG_SHOW_SEVERITY | SPAN_LOG_SHOW_PROTOCOL | SPAN_LOG_SHOW_TAG | SPAN_LOG_FLOW;
    span_log_set_level(t31_get_logging_state(side.t31), level);
    span_log_set_tag(t31_get_logging_state(side.t31), &side == &sides[0] ? "A" : "B");
  }
  return true;
}

void ModemPair::State::Link(int index) {
  if (options.links.empty()) return;
  const std::filesystem::path link = std::filesystem::path(options.links) / (index == 0 ? "modem-a" : "modem-b");
  std::error_code ec;
  std::filesystem::remove(link, ec);
  std::filesystem::create_symlink(sides[index].device, link, ec);
}

// 20 ms of the line: what each modem sends reaches the other.
void ModemPair::State::Tick() {
  Block fromA{}, fromB{};
  const int a = t31_tx(sides[0].t31, fromA.data(), kBlock);
  const int b = t31_tx(sides[1].t31, fromB.data(), kBlock);
  std::fill(fromA.begin() + a, fromA.end(), 0);
  std::fill(fromB.begin() + b, fromB.end(), 0);
  const bool joined = sides[0].offHook && sides[1].offHook;
  if (!joined) {
    fromA.fill(0);
    fromB.fill(0);
  }
  if (aToB) {
    aToB->Carry(fromA);
    bToA->Carry(fromB);
  }
  delayAToB.push_back(fromA);
  delayBToA.push_back(fromB);
  t31_rx(sides[1].t31, delayAToB.front().data(), kBlock);
  if (sides[0].deafFor > 0) {
    --sides[0].deafFor;
    delayBToA.front().fill(0);
  }
  t31_rx(sides[0].t31, delayBToA.front().data(), kBlock);
  delayAToB.pop_front();
  delayBToA.pop_front();
  for (Side& side : sides) {
    // The other end hears the line go; flags first, for its hang-up comes back here.
    if (side.hangUpIn > 0 && --side.hangUpIn == 0 && side.offHook) {
      side.offHook = false;
      t31_call_event(side.t31, AT_CALL_EVENT_HANGUP);
    }
    if (side.ringsLeft <= 0 || side.ringClock-- > 0) continue;
    side.ringClock = kRingEvery;
    if (--side.ringsLeft == 0) {
      side.other->calling = false;
      t31_call_event(side.other->t31, AT_CALL_EVENT_NO_ANSWER);
      continue;
    }
    t31_call_event(side.t31, AT_CALL_EVENT_ALERTING);
  }
}

ModemPair::ModemPair(const PairOptions& options) : state_(std::make_unique<State>()) {
  state_->options = options;
  state_->sides[0].other = &state_->sides[1];
  state_->sides[1].other = &state_->sides[0];
  for (int i = 0; i < 2; ++i) {
    if (!state_->OpenTerminal(state_->sides[i])) {
      state_->error = "cannot open a pseudo-terminal";
      return;
    }
    state_->Link(i);
  }
  if (!options.line.Clean()) {  // a clean line is not run at all
    state_->aToB = std::make_unique<cas::LineModel>(options.line, 11);
    state_->bToA = std::make_unique<cas::LineModel>(options.line, 12);
  }
  state_->sides[0].hearsAfter = kDelayBlocks + static_cast<int>(options.delayFromB * 8000 / kBlock + 0.5);
  state_->delayBToA.resize(state_->sides[0].hearsAfter);
}

ModemPair::~ModemPair() = default;

const std::string& ModemPair::Error() const { return state_->error; }
std::string ModemPair::Device(int side) const { return state_->sides[side & 1].device; }

double ModemPair::CallSeconds() const { return state_->callBlocks * kBlock / 8000.0; }

namespace {

// The bit rate of a high-speed receive (+FRM=N), 0 for none.
int ReceiveRate(std::string_view said) {
  const std::size_t at = said.find("+FRM=");
  if (at == std::string_view::npos) return 0;
  switch (std::atoi(std::string(said.substr(at + 5, 3)).c_str())) {
    case 24: return 2400;
    case 48: return 4800;
    case 72: case 73: case 74: return 7200;
    case 96: case 97: case 98: return 9600;
    case 121: case 122: return 12000;
    case 145: case 146: return 14400;
    default: return 0;
  }
}

}  // namespace

// Side A's terminal said something: a receive at a rate whose first training
// is to be lost hears a silent line while that training lasts.
void ModemPair::State::LoseTraining(std::string_view said) {
  const int rate = ReceiveRate(said);
  auto& lost = options.lostTrainings;
  const auto it = std::find(lost.begin(), lost.end(), rate);
  if (rate == 0 || it == lost.end()) return;
  lost.erase(it);
  sides[0].deafFor = kLostTrainingBlocks;
  if (std::getenv("MODEM_PAIR_TRACE")) std::fprintf(stderr, "A loses the training at %d\n", rate);
}

// Whether a terminal has a result to answer, for a short while at most (an
// idle terminal answers nothing).
bool ModemPair::State::Held(Clock::time_point now) const {
  for (const Side& side : sides) {
    if (side.awaitingDte && now - side.resultAt < std::chrono::milliseconds(250)) return true;
  }
  return false;
}

void ModemPair::Run(const volatile bool& stop) {
  State& s = *state_;
  const bool fastest = s.options.speed <= 0;
  const double pace = fastest ? 1 : s.options.speed;  // while no call is up, as fast as it can is real time
  Clock::time_point last = Clock::now();
  double due = 0;  // blocks the line should have run by now
  long blocks = 0;
  while (!stop) {
    const bool flat = fastest && s.sides[0].offHook && s.sides[1].offHook;
    // The terminals first: what the fax programs said, as far as the modems take it.
    pollfd fds[2];
    for (int i = 0; i < 2; ++i) {
      fds[i].fd = s.sides[i].master;
      fds[i].events = static_cast<short>((s.sides[i].ctsOff ? 0 : POLLIN) | (s.sides[i].toDte.empty() ? 0 : POLLOUT));
      fds[i].revents = 0;
    }
    const bool holding = (fastest || pace > 1) && s.Held(Clock::now());
    int wait = 0;
    if (holding)
      wait = 1;
    else if (!flat && blocks >= due)
      wait = std::max(1, static_cast<int>((blocks + 1 - due) * 20 / pace));
    poll(fds, 2, wait);
    for (int i = 0; i < 2; ++i) {
      Side& side = s.sides[i];
      if (fds[i].revents & POLLOUT) side.Flush();
      if (!(fds[i].revents & POLLIN)) continue;
      char buf[256];
      const ssize_t n = read(side.master, buf, sizeof buf);
      if (n <= 0) continue;
      const std::string_view said(buf, static_cast<std::size_t>(n));
      side.awaitingDte = false;
      // After dialling the modem listens for the answerer's frames.
      if (said.find("+FR") != std::string_view::npos || said.find("ATD") != std::string_view::npos) side.receiving = true;
      if (said.find("+FT") != std::string_view::npos || said.find("ATA") != std::string_view::npos) side.receiving = false;
      if (i == 0) s.LoseTraining(said);
      t31_at_rx(side.t31, buf, static_cast<int>(n));
    }
    // Then the line, up to the time that is due.
    const Clock::time_point now = Clock::now();
    if ((fastest || pace > 1) && s.Held(now))
      due = static_cast<double>(blocks);
    else if (flat)
      due = static_cast<double>(blocks + kFastestBurst);
    else
      due = std::max(due, static_cast<double>(blocks) - 1) + std::chrono::duration<double>(now - last).count() * pace * 8000 / kBlock;
    last = now;
    for (int step = 0; blocks < due && step < 50; ++step, ++blocks) {
      if (s.sides[0].offHook && s.sides[1].offHook) ++s.callBlocks;
      s.Tick();
    }
  }
}

}  // namespace modem_pair
