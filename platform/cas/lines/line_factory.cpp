/*
 * Builds the line that the settings name, or says why there is none. LineOf does the choosing;
 * MakeLine calls it without hooks, and MakeLineWith returns a maker that keeps its hooks for later
 * calls. Modem and fax server lines are paired with a simulated one through WithStationsCallingIn.
 */
#include "platform/cas/lines/line_factory.h"

#include <memory>
#include <utility>

#include "platform/cas/lines/hylafax/hylafax_line.h"
#include "platform/cas/lines/modem/modem_line.h"
#include "platform/cas/lines/simulated/simulated_line.h"

namespace cas {

namespace {

// A line of its own for calls out and the calls it hears; the simulated
// exchange's stations for the calls they make.
class WithStationsCallingIn : public FaxLine {
 public:
  WithStationsCallingIn(std::unique_ptr<FaxLine> line, std::unique_ptr<FaxLine> exchange)
      : line_(std::move(line)), exchange_(std::move(exchange)) {}
  std::string Check() const override { return line_->Check(); }
  std::unique_ptr<FaxCall> Dial(const Job& job, const OutgoingPages& pages,
                                const std::filesystem::path& folder) override {
    return line_->Dial(job, pages, folder);
  }
  std::unique_ptr<FaxCall> Answer(const IncomingFax& fax, const OutgoingPages& stationPages,
                                  const std::filesystem::path& folder) override {
    // Only Answer goes to the exchange; the other calls, Check included, concern the line itself.
    return exchange_->Answer(fax, stationPages, folder);
  }
  std::unique_ptr<RingWatch> Watch(const std::filesystem::path& folder) override { return line_->Watch(folder); }
  std::unique_ptr<LineService> Serve(LineSink& sink) override { return line_->Serve(sink); }

 private:
  std::unique_ptr<FaxLine> line_, exchange_;
};

LineChoice LineOf(const DriverSettings& settings, const LineHooks& hooks) {
  switch (settings.line.kind) {
    case LineKind::kSimulated: return {MakeSimulatedLine(settings, hooks), ""};
    case LineKind::kModem:
      return {std::make_unique<WithStationsCallingIn>(MakeModemLine(settings, hooks), MakeSimulatedLine(settings, hooks)),
              ""};
    case LineKind::kHylafax:
      // The hooks reach only the simulated exchange here; the fax server line is built from the
      // settings alone.
      return {std::make_unique<WithStationsCallingIn>(MakeHylafaxLine(settings), MakeSimulatedLine(settings, hooks)), ""};
    // Leaves the switch for the refusal below. Without a default label, compilers can warn when a
    // new kind has no case.
    case LineKind::kUnknown: break;
  }
  // The line is null here, so callers must test it before use and can show the text instead.
  return {nullptr, "line = " + settings.line.device +
                       " is not a line this driver knows (simulated, modem DEVICE, or hylafax HOST[:PORT] with a "
                       "port 1-65535 and an IPv6 address in brackets); faxes wait until CAS.INI names one"};
}

}  // namespace

LineChoice MakeLine(const DriverSettings& settings) { return LineOf(settings, {}); }

LineMaker MakeLineWith(LineHooks hooks) {
  // The closure owns its hooks and passes them on by reference without using them up, so the maker
  // can be called repeatedly, with different settings each time.
  return [hooks = std::move(hooks)](const DriverSettings& settings) { return LineOf(settings, hooks); };
}

}  // namespace cas
