/*
 * Turns requests and replies into bytes and back. The encoders build on PutNumber and PutText, the
 * decoders on Reader, which must use the same widths in the same order. Decoding starts afresh
 * from the first byte on each call and keeps no state between calls, so a caller can add bytes and
 * try again while the result is Incomplete.
 */
#include "apps/rixo/control_protocol.h"

namespace rixo {

namespace {

// Lowest byte first: 300 in 2 bytes becomes 2C 01.
void PutNumber(std::vector<std::uint8_t>& bytes, std::uint32_t value, int width) {
  for (int i = 0; i < width; ++i) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void PutText(std::vector<std::uint8_t>& bytes, const std::string& text, int width) {
  PutNumber(bytes, static_cast<std::uint32_t>(text.size()), width);
  bytes.insert(bytes.end(), text.begin(), text.end());
}

// Reads from bytes at a position; "short" once the bytes run out.
class Reader {
 public:
  // Keeps a reference, so the bytes must outlive the reader.
  explicit Reader(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}
  bool Number(std::uint32_t& value, int width) {
    // at_ never passes the size, so the subtraction cannot wrap.
    if (bytes_.size() - at_ < static_cast<std::size_t>(width)) return false;
    value = 0;
    for (int i = 0; i < width; ++i) value |= static_cast<std::uint32_t>(bytes_[at_++]) << (8 * i);
    return true;
  }
  bool Text(std::string& text, int width, std::size_t limit, bool& tooLong) {
    std::uint32_t length = 0;
    if (!Number(length, width)) return false;
    // Tested before asking whether the bytes are there; otherwise an oversized length would look
    // like a text still on its way.
    if (length > limit) {
      tooLong = true;
      return false;
    }
    if (bytes_.size() - at_ < length) return false;
    text.assign(bytes_.begin() + static_cast<std::ptrdiff_t>(at_),
                bytes_.begin() + static_cast<std::ptrdiff_t>(at_ + length));
    at_ += length;
    return true;
  }
  bool AtEnd() const { return at_ == bytes_.size(); }

 private:
  const std::vector<std::uint8_t>& bytes_;
  std::size_t at_ = 0;
};

}  // namespace

std::optional<std::vector<std::uint8_t>> EncodeRequest(const ControlRequest& request) {
  std::vector<std::uint8_t> bytes{kRequestMagic};
  // The count and each length travel in 2 bytes, so larger values are refused before the cast
  // could cut them.
  if (request.words.size() > 0xFFFF) return std::nullopt;
  PutNumber(bytes, static_cast<std::uint32_t>(request.words.size()), 2);
  for (const std::string& word : request.words) {
    if (word.size() > 0xFFFF) return std::nullopt;
    PutText(bytes, word, 2);
  }
  if (bytes.size() > kMaxRequestBytes) return std::nullopt;
  return bytes;
}

std::vector<std::uint8_t> EncodeReply(const ControlReply& reply) {
  // One byte carries the exit code, so it must lie within 0 to 255 to arrive unchanged.
  std::vector<std::uint8_t> bytes{static_cast<std::uint8_t>(reply.exitCode)};
  // Longer texts are cut to the limit that DecodeReply enforces, so the reply stays readable.
  PutText(bytes, reply.out.substr(0, kMaxReplyText), 4);
  PutText(bytes, reply.err.substr(0, kMaxReplyText), 4);
  return bytes;
}

Decoded<ControlRequest> DecodeRequest(const std::vector<std::uint8_t>& bytes) {
  Decoded<ControlRequest> result;
  if (bytes.empty()) return result;
  if (bytes[0] != kRequestMagic || bytes.size() > kMaxRequestBytes) return {DecodeState::Malformed, {}};
  const std::vector<std::uint8_t> rest(bytes.begin() + 1, bytes.end());
  Reader reader(rest);
  std::uint32_t count = 0;
  if (!reader.Number(count, 2)) return result;
  bool tooLong = false;
  for (std::uint32_t i = 0; i < count; ++i) {
    std::string word;
    // The words read so far stay in value, but the state is still Incomplete.
    if (!reader.Text(word, 2, kMaxRequestBytes, tooLong)) return result;
    result.value.words.push_back(std::move(word));
  }
  // Bytes left after the last counted word make the request Malformed.
  result.state = reader.AtEnd() ? DecodeState::Complete : DecodeState::Malformed;
  return result;
}

Decoded<ControlReply> DecodeReply(const std::vector<std::uint8_t>& bytes) {
  Decoded<ControlReply> result;
  Reader reader(bytes);
  std::uint32_t code = 0;
  bool tooLong = false;
  if (!reader.Number(code, 1)) return result;
  if (!reader.Text(result.value.out, 4, kMaxReplyText, tooLong) ||
      !reader.Text(result.value.err, 4, kMaxReplyText, tooLong)) {
    return tooLong ? Decoded<ControlReply>{DecodeState::Malformed, {}} : result;
  }
  result.value.exitCode = static_cast<int>(code);
  result.state = reader.AtEnd() ? DecodeState::Complete : DecodeState::Malformed;
  return result;
}

}  // namespace rixo
