// The queue's disk full: a hand-over the driver cannot write is refused as
// a full disk, in words, not as a denied access. The queue folder is a
// small file system of the workstation's own (a mount namespace of its
// own, as root), filled while it runs.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "apps/rixo/commands.h"
#include "tests/support/host_process.h"
#include "tests/support/temp_folder.h"

namespace rixo {
namespace {

namespace fs = std::filesystem;
using support::Eventually;

TEST(FullDisk, AHandOverTheQueueHasNoRoomForIsRefusedAsAFullDisk) {
  if (geteuid() != 0 || !fs::exists("/usr/bin/unshare")) GTEST_SKIP() << "needs root and unshare";
  // In a chroot the root is no mount of its own, and a namespace cannot make it private.
  if (std::system("/usr/bin/unshare -m --propagation private true >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "no mount namespace of its own can be made here";
  support::TempFolder c{"rixo-full-c"}, run{"rixo-full-run"}, out{"rixo-full-out"};
  fs::permissions(run.Path(), fs::perms::owner_all);
  const fs::path queue = c.Path() / "CAS" / "QUEUE";
  fs::create_directories(queue);
  fs::create_directories(c.Path() / "RIXO" / "FAX");
  std::string pages(91, '\0');
  pages[0] = 1;
  pages[1] = 5;
  pages.replace(2, 5, "PAGE1");
  std::ofstream(c.Path() / "RIXO" / "FAX" / "LETTER.FAX", std::ios::binary) << pages;
  std::ofstream(c.Path() / "PAGE1.PAG", std::ios::binary) << "one page\r\n";
  const std::string script = "mount -t tmpfs -o size=4m tmpfs '" + queue.string() + "' && exec " RIXO_BINARY
                             " --drive 'C=" + c.Path().string() + "'";
  support::HostProcess host({"-m", "--propagation", "private", "sh", "-c", script},
                            {"XDG_RUNTIME_DIR=" + run.Path().string()}, out.Path(), "/usr/bin/unshare");
  ASSERT_TRUE(Eventually([&] { return std::distance(fs::directory_iterator(run.Path()), {}) > 0; })) << host.Err();
  // Filled from outside, through the workstation's own view of its files.
  {
    std::ofstream fill("/proc/" + std::to_string(host.Pid()) + "/root" + (queue / "FILL").string(), std::ios::binary);
    const std::string block(65536, 'F');
    for (int i = 0; i < 256 && fill.write(block.data(), block.size()); ++i) fill.flush();
  }
  setenv("XDG_RUNTIME_DIR", run.Path().c_str(), 1);
  std::ostringstream said, complained;
  const int code = RunCommand(*FindCommand("handover"), {"--drive", "C=" + c.Path().string(), "LETTER", "5551234"},
                              said, complained);
  unsetenv("XDG_RUNTIME_DIR");
  EXPECT_EQ(code, kHandoverDriverRefusal) << said.str() << complained.str();
  EXPECT_EQ(complained.str(), "rixo handover: the fax driver refused LETTER: -295 Disk full\n");
  host.Kill();
}

}  // namespace
}  // namespace rixo
