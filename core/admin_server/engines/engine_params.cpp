// An engine's module statistics and parameters, one number at a time: the
// SNMP side's reads and writes of a running engine.
#include <cstring>
#include <utility>

#include "admin_messages.h"
#include "gx/admin_wire.h"
#include "gx/bigendian.h"
#include "tas_engine.h"
#include "tas_messages.h"

namespace gx::tas {
namespace {

inline constexpr uint16_t kStatisticCommand = 140;
inline constexpr uint16_t kGetParamCommand = 110;
inline constexpr uint16_t kSetParamCommand = 100;
inline constexpr uint8_t kTagText = 10, kTagByte = 20, kTagShort = 30, kTagLong = 40;

// Picks the wire tag from the size alone: 1 byte gives 20, 2 bytes 30, anything else 40, so it
// fits only the three unsigned widths the setters use.
template <class T>
uint8_t TagOf() {
  return sizeof(T) == 1 ? kTagByte : sizeof(T) == 2 ? kTagShort : kTagLong;
}

// Writes the most significant byte first: a uint16_t 0x1234 takes shifts 8 and 0 and yields 12 34.
template <class T>
std::vector<uint8_t> Big(T value) {
  std::vector<uint8_t> bytes;
  for (int shift = 8 * (static_cast<int>(sizeof(T)) - 1); shift >= 0; shift -= 8)
    bytes.push_back(static_cast<uint8_t>(value >> shift));
  return bytes;
}

}  // namespace

// Sends one command for a module of this engine and waits for the answer. `rest` is the command's
// own part, already encoded, and goes on the end unchanged; `data` gets what follows the reply's
// prefix and is left as it was on every failure.
HRESULT GXEng::AskModule(uint16_t command, uint16_t module, const std::vector<uint8_t>& rest,
                         std::vector<uint8_t>* data, unsigned long timeoutMs) {
  std::vector<uint8_t> message;
  Append32(&message, 1);
  for (int i = 0; i < 5; ++i) Append32(&message, 0);
  Append16(&message, module);
  Append8(&message, kTargetOneEngine);
  {
    // The engine's lock only for what the message copies: a wait for an
    // engine that is slow to answer keeps nobody from the engine's state.
    std::lock_guard<RankedLock> hold(m_lock);
    Append32(&message, m_mainAddress);
    Append32(&message, m_mainPort);
    Append16(&message, static_cast<uint16_t>(m_number));
  }
  AppendBytes(&message, rest.data(), rest.size());
  HRESULT hr = DispatchWork(AdminType(command), message.data(), static_cast<uint32_t>(message.size()), timeoutMs);
  if (hr != GX_OK) return hr;
  IGXBuffer* raw = nullptr;
  hr = WaitForCompletion(&raw);
  // Adopted before hr is looked at, so a buffer that comes with an error is released too.
  auto reply = GXPtr<IGXBuffer>::Adopt(raw);
  if (hr != GX_OK) return hr;
  if (!reply || !reply->GetAddress()) return GXE_TAS_NO_REPLY;
  const auto* bytes = static_cast<const uint8_t*>(reply->GetAddress());
  // Starts as a failure, so a check that leaves it unset cannot pass for success.
  uint8_t status = 1;
  const size_t prefix = GXCheckOutPrefix(bytes, reply->GetSize(), &status, nullptr, 0);
  if (prefix == 0) return GXE_TAS_REFUSED;
  if (status != 0) return GXE_TAS_ENGINE_FAILED;
  // A copy, because the reply buffer is let go on return while the callers still read from `data`.
  data->assign(bytes + prefix, bytes + reply->GetSize());
  return GX_OK;
}

HRESULT GXEng::GetStatistics(uint16_t module, uint16_t number, uint32_t& value, unsigned long timeoutMs) {
  std::vector<uint32_t> values;
  const HRESULT hr = GetStatistics(module, std::vector<uint16_t>{number}, values, timeoutMs);
  // Success means one value per number asked, so values[0] exists; on failure `value` keeps its
  // old content.
  if (hr == GX_OK) value = values[0];
  return hr;
}

HRESULT GXEng::GetStatistics(uint16_t module, const std::vector<uint16_t>& numbers, std::vector<uint32_t>& values,
                             unsigned long timeoutMs) {
  // The count travels in 16 bits, so 65535 numbers are the most one request can carry.
  if (numbers.empty() || numbers.size() > 0xFFFF) return GXE_TAS_REFUSED;
  std::vector<uint8_t> rest, data;
  Append16(&rest, static_cast<uint16_t>(numbers.size()));
  for (uint16_t number : numbers) Append16(&rest, number);
  const HRESULT hr = AskModule(kStatisticCommand, module, rest, &data, timeoutMs);
  if (hr != GX_OK) return hr;
  // 16-bit 1, the engine's instance address and port, its number, then
  // the values.
  gx::be::Reader reader(data.data(), data.size());
  const uint8_t* skipped = nullptr;
  // The 12 bytes are 2 for the leading 1, 4 each for address and port, and 2 for the number.
  if (!reader.bytes(skipped, 12)) return GXE_TAS_REFUSED;
  // Read into a local first: a reply that is too short leaves the caller's values alone.
  std::vector<uint32_t> read(numbers.size());
  for (uint32_t& v : read)
    if (!reader.u32(v)) return GXE_TAS_REFUSED;
  values = std::move(read);
  return GX_OK;
}

// Asks for one parameter and leaves `value` just behind the tag, ready for the typed read. The
// reader works on the bytes of `data`, so the caller must keep that vector alive and unchanged
// while it reads.
HRESULT GXEng::AskParam(uint16_t module, uint16_t number, uint8_t tag, std::vector<uint8_t>* data,
                        gx::be::Reader* value, unsigned long timeoutMs) {
  std::vector<uint8_t> rest;
  Append16(&rest, 1);
  Append8(&rest, 1);
  Append16(&rest, number);
  const HRESULT hr = AskModule(kGetParamCommand, module, rest, data, timeoutMs);
  if (hr != GX_OK) return hr;
  // 16-bit length, the type tag, the value.
  *value = gx::be::Reader(data->data(), data->size());
  uint16_t length = 0;
  uint8_t found = 0;
  if (!value->u16(length) || !value->u8(found) || found != tag) return GXE_TAS_REFUSED;
  return GX_OK;
}

template <class T>
HRESULT GXEng::GetParam(uint16_t module, uint16_t number, uint8_t tag, T& value, unsigned long timeoutMs) {
  std::vector<uint8_t> data;
  gx::be::Reader reader(nullptr, 0);
  const HRESULT hr = AskParam(module, number, tag, &data, &reader, timeoutMs);
  if (hr != GX_OK) return hr;
  // if constexpr keeps only the branch for T; the reader calls for the other widths would not
  // compile with this `value`.
  if constexpr (sizeof(T) == 1) {
    if (!reader.u8(value)) return GXE_TAS_REFUSED;
  } else if constexpr (sizeof(T) == 2) {
    if (!reader.u16(value)) return GXE_TAS_REFUSED;
  } else {
    if (!reader.u32(value)) return GXE_TAS_REFUSED;
  }
  return GX_OK;
}

HRESULT GXEng::GetConfigurationParam(uint16_t module, uint16_t number, uint8_t& value) {
  return GetParam(module, number, kTagByte, value);
}
HRESULT GXEng::GetConfigurationParam(uint16_t module, uint16_t number, uint16_t& value) {
  return GetParam(module, number, kTagShort, value);
}
HRESULT GXEng::GetConfigurationParam(uint16_t module, uint16_t number, uint32_t& value, unsigned long timeoutMs) {
  return GetParam(module, number, kTagLong, value, timeoutMs);
}

HRESULT GXEng::GetConfigurationParam(uint16_t module, uint16_t number, char* text, size_t size) {
  if (!text || size == 0) return GXE_TAS_REFUSED;
  std::vector<uint8_t> data;
  gx::be::Reader reader(nullptr, 0);
  const HRESULT hr = AskParam(module, number, kTagText, &data, &reader);
  if (hr != GX_OK) return hr;
  const char* at = nullptr;
  size_t n = 0;
  // The terminator needs room as well: a text of 3 characters is refused for a size of 3 and fits
  // 4.
  if (!reader.text(at, n) || n + 1 > size) return GXE_TAS_REFUSED;
  std::memcpy(text, at, n);
  text[n] = '\0';
  return GX_OK;
}

HRESULT GXEng::SetParam(uint16_t module, uint16_t number, uint8_t tag, const std::vector<uint8_t>& value,
                        unsigned long timeoutMs) {
  std::vector<uint8_t> rest, data;
  // The length counts what follows it: the fields below take 2 + 1 + 2 + 1 = 6 bytes, then comes
  // the value, so a uint32_t gives 10.
  Append16(&rest, static_cast<uint16_t>(value.size() + 6));
  Append16(&rest, 1);
  Append8(&rest, 0);
  Append16(&rest, number);
  Append8(&rest, tag);
  AppendBytes(&rest, value.data(), value.size());
  return AskModule(kSetParamCommand, module, rest, &data, timeoutMs);
}

HRESULT GXEng::SetConfigurationParam(uint16_t module, uint16_t number, uint8_t value) {
  return SetParam(module, number, TagOf<uint8_t>(), Big(value));
}
HRESULT GXEng::SetConfigurationParam(uint16_t module, uint16_t number, uint16_t value) {
  return SetParam(module, number, TagOf<uint16_t>(), Big(value));
}
HRESULT GXEng::SetConfigurationParam(uint16_t module, uint16_t number, uint32_t value, unsigned long timeoutMs) {
  return SetParam(module, number, TagOf<uint32_t>(), Big(value), timeoutMs);
}

HRESULT GXEng::SetConfigurationParam(uint16_t module, uint16_t number, const char* text, int length) {
  // A terminator must lie within `length`, which keeps the strlen below inside the caller's
  // buffer. The upper limit keeps the length field of SetParam within 16 bits: 65529 + 6 is 65535.
  if (!text || length < 1 || length > 0xFFFF - 6 || std::memchr(text, 0, static_cast<size_t>(length)) == nullptr)
    return GXE_TAS_REFUSED;
  // Only the text up to and including its first terminator is sent: "ab" in a buffer of length 10
  // goes out as 3 bytes.
  const size_t n = std::strlen(text) + 1;
  return SetParam(module, number, kTagText, std::vector<uint8_t>(text, text + n));
}

}  // namespace gx::tas
