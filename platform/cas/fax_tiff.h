#pragma once
// TIFF Class F files: how pages go onto the T.30 line and what a remote
// station keeps of the pages it received.
#include <filesystem>
#include <optional>
#include <vector>

#include "platform/cas/fax_coding.h"
#include "platform/cas/pcx.h"

namespace cas {

// Fine-resolution pages, T.4 two-dimensional coding unless told otherwise
// (T.6 makes a TIFF that is not Class F). False when the file could not be
// written.
bool WriteFaxTiff(const std::filesystem::path& file, const std::vector<Bitmap>& pages,
                  FaxCoding coding = FaxCoding::kT4TwoD);
// Every page of a bilevel TIFF; nothing when it cannot be read.
std::optional<std::vector<Bitmap>> ReadFaxTiff(const std::filesystem::path& file);

}  // namespace cas
