#pragma once
// The lines a program wrote to its console, without their ends.
#include <sstream>
#include <string>
#include <vector>

namespace support {

inline std::vector<std::string> Lines(const std::string& output) {
  std::vector<std::string> lines;
  std::istringstream in(output);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

}  // namespace support
