/*
 * Makes a HylaFAX server usable as a FaxLine. Serve creates and starts the Service, and Dial
 * passes each job to it through service_; while that pointer is null, Dial returns a call that has
 * already failed. Check looks only at the password file and does not contact the server.
 */
#include "platform/cas/lines/hylafax/hylafax_line.h"

#include "platform/cas/lines/hylafax/hylafax_login.h"
#include "platform/cas/lines/hylafax/hylafax_service.h"

namespace cas {

namespace {

// A call of a line whose service is not running ends at once: it is never
// left to the simulated exchange's script.
class NoServiceCall : public FaxCall {
 public:
  void Run(double) override {}
  double Now() const override { return 0; }
  std::vector<LineEvent> TakeEvents() override { return {}; }
  // True from the start, so the result can be taken without Run ever being called.
  bool Done() const override { return true; }
  Code Result() const override { return kHardwareCommands; }
  void HangUp() override {}
  std::string Why() const override { return "the fax server line is not running"; }
};

class HylafaxLine : public FaxLine {
 public:
  explicit HylafaxLine(DriverSettings settings) : settings_(std::move(settings)) {}

  std::string Check() const override {
    // No password file set is no problem; an empty string means the line may be used.
    if (settings_.hylafax.passwordFile.empty()) return "";
    const std::string problem = hylafax::PasswordFileProblem(settings_.hylafax.passwordFile);
    return problem.empty() ? "" : "fax server " + settings_.line.device + ": " + problem + "; faxes wait";
  }
  std::unique_ptr<FaxCall> Dial(const Job& job, const OutgoingPages& pages, const std::filesystem::path& folder) override {
    if (!service_) return std::make_unique<NoServiceCall>();
    return service_->Dial(job, pages, folder);
  }
  std::unique_ptr<LineService> Serve(LineSink& sink) override {
    // The caller owns the service. The line keeps only the plain pointer, and since nothing in
    // this class assigns it, it can change only through the address passed here.
    auto service = std::make_unique<hylafax::Service>(settings_, *this, sink, &service_);
    service->Start();
    return service;
  }

 private:
  DriverSettings settings_;
  hylafax::Service* service_ = nullptr;  // while serving
};

}  // namespace

std::unique_ptr<FaxLine> MakeHylafaxLine(const DriverSettings& settings) { return std::make_unique<HylafaxLine>(settings); }

}  // namespace cas
