#include "frontend/file_picker.h"

namespace frontend {

void PickFile(pc::CountedString<255>& /*directory*/, pc::CountedString<255>& name, pc::CountedString<255>& /*pattern*/,
              pc::KeyText& key, std::string_view /*title*/, std::uint8_t /*createMode*/) {
  name.Assign("");
  key = pc::kEsc;
}

void AskName(pc::CountedString<255>& name, std::string_view /*pattern*/, std::string_view /*title*/) { name.Assign(""); }

}  // namespace frontend
