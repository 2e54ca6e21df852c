#pragma once
// TIVORA's workstation with the real driver, its control socket served
// while a program waits for keys, and the `rixo` commands run beside it as
// from another shell.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <future>
#include <sstream>
#include <thread>

#include "apps/rixo/commands.h"
#include "apps/rixo/control_service.h"
#include "common/environment.h"
#include "tests/support/tivora_pc.h"

namespace support {

using namespace std::chrono_literals;

struct Said {
  int code = -1;
  std::string out, err;
};

class OutsideCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("XDG_RUNTIME_DIR", runtime_.Path().c_str(), 1);
    std::string error;
    server_ = rixo::OpenControlService(*bench_.ws, error);
    ASSERT_TRUE(server_) << error;
    bench_.ws->Machine().AddProgram("WAITER", [this] {
      common::StartCommonLibrary();
      do {
        pc::KeyText key = pc::kNoKey;
        common::Keyboard().ReadKeyText(key);
      } while (!done_());
    });
  }

  void InstallWithPages() {
    ASSERT_TRUE(bench_.Install().resident);
    WriteFile(bench_.C("PAGE1.PAG"), "text");
    monitor::MonitorSettings s{};
    s.pageDirectory.Assign("C:\\");
    bench_.WriteSettings(s);
    ASSERT_TRUE(bench_.CallEntry("INITFAX"));
    bench_.WriteDocument("LETTER.FAX", 1, {"PAGE1"});
  }

  // A `rixo` sub-command in its own thread, as from another shell.
  std::future<Said> Run(const std::string& name, const std::vector<std::string>& args) {
    return std::async(std::launch::async, [this, name, args] { return RunHere(name, args); });
  }
  Said RunHere(const std::string& name, std::vector<std::string> args) {
    args.insert(args.begin(), {"--drive", "C=" + bench_.C().string(), "--wait", "10"});
    std::ostringstream out, err;
    Said said;
    said.code = rixo::RunCommand(*rixo::FindCommand(name), args, out, err);
    said.out = out.str();
    said.err = err.str();
    return said;
  }
  // The command answered by the workstation while a program waits for keys.
  Said Served(const std::string& name, const std::vector<std::string>& args) {
    std::future<Said> client = Run(name, args);
    Wait([&] { return Ready(client); });
    return client.get();
  }
  std::future<Said> Command(const std::string& document, const std::string& destination) {
    return Run("handover", {document, destination});
  }

  // A program waits for keys, as the real host does with its keys on a
  // pipe; at each change of the screen `step` may look and act. Keys come
  // only once done() holds, until the program has ended.
  void Wait(const std::function<bool()>& done, const std::function<void()>& step = [] {}) {
    int keys[2];
    ASSERT_EQ(pipe(keys), 0);
    bench_.keys.ReadKeysFrom(keys[0]);
    done_ = done;
    std::atomic<bool> ended{false};
    std::thread typist([&] {
      while (!ended) {
        if (done() && write(keys[1], "x", 1) != 1) break;
        std::this_thread::sleep_for(10ms);
      }
    });
    bench_.keys.OnPresent([&](const screen::CellScreen&) { step(); });
    bench_.ws->Run("WAITER");
    ended = true;
    typist.join();
    bench_.keys.OnPresent(nullptr);
    close(keys[1]);
    close(keys[0]);
  }
  static bool Ready(std::future<Said>& f) { return f.valid() && f.wait_for(0ms) == std::future_status::ready; }

  bool BoxShown() const {
    const auto top = bench_.ws->Environment().TopWindow();
    return top && top->title == "Error";
  }

  std::function<bool()> done_ = [] { return true; };
  TempFolder runtime_{"rixo-run"};
  TivoraPc bench_{CasChoice::kReal};
  std::unique_ptr<rixo::ControlServer> server_;
};

}  // namespace support
