// DOS names as programs and outside callers give them, resolved on a drive
// whose folder has a sibling outside it and a symlink leading there: no
// name may reach a host path outside the drive's folder.
#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <string_view>
#include <system_error>

#include "fuzz/fuzz_input.h"
#include "platform/cas/driver/dos_names.h"
#include "platform/dos/names.h"
#include "platform/dos/paths.h"

namespace {

struct Drive {
  Drive() : c(folder.Path() / "C") {
    support::WriteFile(folder.Path() / "OUTSIDE" / "SECRET.TXT", "secret");
    support::WriteFile(c / "FAX" / "DOC" / "NOTE.TXT", "note");
    std::error_code ignored;
    std::filesystem::create_directory_symlink(folder.Path() / "OUTSIDE", c / "OUT", ignored);
    drives.Map('C', c);
  }
  support::TempFolder folder{"fax-fuzz"};
  std::filesystem::path c;
  dos::DriveMap drives;
};

// A name that may be made need not exist: its real folder must be inside.
// (A wildcard name counts as makeable but has no host path.)
// It is made with O_EXCL, which never follows a link standing there.
void MustStayInside(const Drive& d, const std::filesystem::path& host, bool exists) {
  if (host.empty()) return;
  const std::filesystem::path real = exists ? std::filesystem::weakly_canonical(host)
                                            : std::filesystem::weakly_canonical(host.parent_path()) / host.filename();
  const std::filesystem::path root = *d.drives.Lookup('C');
  if (std::mismatch(root.begin(), root.end(), real.begin(), real.end()).first != root.end()) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Drive d;
  const std::string_view name(reinterpret_cast<const char*>(data), size);
  if (dos::FcbForm(name).size() != 11) __builtin_trap();
  (void)dos::IsValid83(name);
  (void)dos::CutTo83(name);
  (void)dos::MatchesPattern("NOTE.TXT", name);
  (void)dos::MatchesPattern(name, "*.*");
  const dos::ParsedPath parsed = dos::ParseDosPath(nullptr, name);
  if (parsed.error == dos::kNoError) (void)parsed.path.Text();
  const dos::HostEntry entry = dos::ResolvePath(d.drives, nullptr, name);
  if (entry.Exists() || entry.Creatable()) MustStayInside(d, entry.host, entry.Exists());
  const cas::HostName found = cas::FindHostName(d.drives, nullptr, name);
  if (found.code == cas::kOk || found.creatable) MustStayInside(d, found.host, found.code == cas::kOk);
  return 0;
}
