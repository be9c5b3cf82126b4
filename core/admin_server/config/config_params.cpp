#include "config_params.h"

#include <algorithm>
#include <cstring>

#include "gx/bigendian.h"
#include "request_frame.h"
#include "tas_instance.h"
#include "tas_messages.h"
#include "tas_state.h"

namespace gx::tas {

ConfigBase ReadMarks(const uint8_t** at, const uint8_t* end) {
  bool hash = false, dollar = false;
  if (*at < end && **at == '#') hash = true, ++*at;
  if (*at < end && **at == '$') dollar = true, ++*at;
  return hash ? ConfigBase::kServer : dollar ? ConfigBase::kProduct : ConfigBase::kInstance;
}

std::vector<SetRecord> ParseSetRecords(const uint8_t* body, size_t length, size_t* cut) {
  std::vector<SetRecord> records;
  *cut = 0;
  const uint8_t* at = body;
  const uint8_t* const end = body + length;
  auto upTo = [&](const uint8_t* from, uint8_t stop) {
    return static_cast<const uint8_t*>(from < end ? std::memchr(from, stop, static_cast<size_t>(end - from)) : nullptr);
  };
  while (at < end && *at != ';') {
    SetRecord record;
    record.tag = *at++;
    record.base = ReadMarks(&at, end);
    const uint8_t* bang = upTo(at, '!');
    const uint8_t* bang2 = bang ? upTo(bang + 1, '!') : nullptr;
    const uint8_t* zero = bang2 ? upTo(bang2 + 1, 0) : nullptr;
    if (!zero) {
      ++*cut;
      break;
    }
    record.path.assign(reinterpret_cast<const char*>(at), static_cast<size_t>(bang - at));
    record.name.assign(reinterpret_cast<const char*>(bang + 1), static_cast<size_t>(bang2 - bang - 1));
    record.value.assign(reinterpret_cast<const char*>(bang2 + 1), static_cast<size_t>(zero - bang2 - 1));
    record.usable = record.path.find('\0') == std::string::npos && record.name.find('\0') == std::string::npos;
    record.terminated = zero + 1 < end && zero[1] == ';';
    records.push_back(std::move(record));
    // The next record begins behind the value's zero and its ";".
    at = static_cast<size_t>(end - zero) > 2 ? zero + 2 : end;
  }
  return records;
}

bool ParseRecordNumber(const std::string& text, uint32_t* value) {
  size_t i = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (negative) i = 1;
  uint64_t magnitude = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    magnitude = magnitude * 10 + static_cast<uint64_t>(text[i] - '0');
    if (magnitude > 0xFFFFFFFFull) return false;
  }
  if (negative && magnitude > 0x80000000ull) return false;
  *value = negative ? static_cast<uint32_t>(0 - magnitude) : static_cast<uint32_t>(magnitude);
  return true;
}

namespace {

void Put(std::vector<uint8_t>* out, const void* bytes, size_t n) {
  const auto* p = static_cast<const uint8_t*>(bytes);
  out->insert(out->end(), p, p + n);
}

// Appends one record when it fits the room left.
bool Record(std::vector<uint8_t>* out, size_t* room, const std::vector<uint8_t>& record) {
  if (record.size() > *room) return false;
  *room -= record.size();
  Put(out, record.data(), record.size());
  return true;
}

bool Serialise(IGXGDSKey* key, const std::vector<uint8_t>& position, std::vector<uint8_t>* out, size_t* room) {
  // Values: tag, position, FF FF, name, 0, "!", data (with its zero), ";".
  // A name or data that does not fit its buffer is left out.
  for (unsigned long index = 0;; ++index) {
    char name[kBranchNameBytes];
    unsigned char data[kBranchDataBytes];
    unsigned long nameSize = sizeof name, type = 0, dataSize = sizeof data;
    const HRESULT hr = key->EnumValues(index, name, &nameSize, &type, data, &dataSize);
    if (hr == GXE_GDS_TOOSMALL) continue;
    if (hr != GX_OK) break;
    std::vector<uint8_t> record;
    record.push_back(type == GX_GDS_TYPE_TEXT ? 't' : type == GX_GDS_TYPE_NUMBER ? 'n' : 'u');
    Put(&record, position.data(), position.size());
    record.push_back(0xFF), record.push_back(0xFF);
    Put(&record, name, std::strlen(name) + 1);
    record.push_back('!');
    if (type == GX_GDS_TYPE_NUMBER && dataSize >= 4) {
      int32_t number = 0;
      std::memcpy(&number, data, sizeof number);
      const std::string text = std::to_string(number);
      Put(&record, text.c_str(), text.size() + 1);
    } else {
      Put(&record, data, dataSize);
      if (dataSize == 0 || data[dataSize - 1] != 0) record.push_back(0);
    }
    record.push_back(';');
    if (!Record(out, room, record)) return false;
  }
  // Sub-keys: "k", its position, FF FF, name, 0, ";", then its own records.
  if (position.size() / 2 >= kMaxBranchDepth) return true;
  for (unsigned long index = 0; index <= 0xFFFF; ++index) {
    char name[kBranchNameBytes];
    unsigned long nameSize = sizeof name;
    const HRESULT hr = key->EnumSubKeys(index, name, &nameSize);
    if (hr == GXE_GDS_TOOSMALL) continue;
    if (hr != GX_OK) break;
    std::vector<uint8_t> below = position;
    below.push_back(static_cast<uint8_t>(index & 0xFF));
    below.push_back(static_cast<uint8_t>(index >> 8));
    std::vector<uint8_t> record{'k'};
    Put(&record, below.data(), below.size());
    record.push_back(0xFF), record.push_back(0xFF);
    Put(&record, name, std::strlen(name) + 1);
    record.push_back(';');
    if (!Record(out, room, record)) return false;
    GXPtr<IGXGDSKey> sub;
    if (key->GetSubKey(name, sub.put()) == GX_OK && sub && !Serialise(sub.get(), below, out, room)) return false;
  }
  return true;
}

IGXGDSKey* BaseKey(ConfigBase base, GXTES* instance) {
  switch (base) {
    case ConfigBase::kServer:
      return g_tas.keyServer.get();
    case ConfigBase::kProduct:
      return g_tas.keyGlobal.get();
    default:
      return instance->Key();
  }
}

// The instance a request names at its first 8 payload bytes, with a
// reference; null (answered: status 1, no text) when it names none.
GXTES* NamedInstance(Request& r) {
  r.ReplyUnkeyed();
  gx::be::Reader reader(r.Payload(), r.PayloadLength());
  uint32_t address = 0, port = 0;
  GXTES* instance = reader.u32(address) && reader.u32(port) ? FindTES(address, port) : nullptr;
  if (!instance) r.Fail({});
  return instance;
}

std::vector<uint8_t> TextData(const std::string& text) {
  std::vector<uint8_t> data(text.begin(), text.end());
  data.push_back(0);
  return data;
}

}  // namespace

bool GetKeyInfo(IGXGDSKey* key, const std::vector<uint8_t>& position, std::vector<uint8_t>* out, size_t* room) {
  if (!key || !out || !room) return false;
  return Serialise(key, position, out, room);
}

void GXMGetParams(Request& r) {
  GXTES* instance = NamedInstance(r);
  if (!instance) return;
  const uint8_t* at = r.Payload() + 8;
  const uint8_t* end = r.Payload() + r.PayloadLength();
  const ConfigBase base = ReadMarks(&at, end);
  const void* zero = at < end ? std::memchr(at, 0, static_cast<size_t>(end - at)) : nullptr;
  if (!zero) {
    instance->Release();
    return r.Fail(TasText(MSG_TAS_SHORT_REQUEST));
  }
  const std::string path(reinterpret_cast<const char*>(at));
  GXPtr<IGXGDSKey> key;
  IGXGDSKey* below = BaseKey(base, instance);
  if (!below || below->GetSubKey(path.c_str(), key.put()) != GX_OK || !key) {
    TasLog(MSG_TAS_CONFIG_NO_KEY_LOG, GX_SEV_ERROR, path.c_str());
    instance->Release();
    return r.Succeed({}, TextData(TasText(MSG_TAS_CONFIG_NO_KEY)));
  }
  std::vector<uint8_t> answer{'1'};
  size_t room = kMaxBranchBytes;
  if (!GetKeyInfo(key.get(), {0, 0}, &answer, &room)) {
    TasLog(MSG_TAS_CONFIG_TOO_LARGE_LOG, GX_SEV_ERROR);
    instance->Release();
    return r.Succeed({}, TextData(TasText(MSG_TAS_CONFIG_TOO_LARGE)));
  }
  answer.push_back(';');
  instance->Release();
  r.Succeed({}, answer);
}

void GXMSetParams(Request& r) {
  GXTES* instance = NamedInstance(r);
  if (!instance) return;
  size_t cut = 0;
  const std::vector<SetRecord> records = ParseSetRecords(r.Payload() + 8, r.PayloadLength() - 8, &cut);
  for (const SetRecord& record : records) {
    IGXGDSKey* below = BaseKey(record.base, instance);
    uint32_t number = 0;
    const bool numberOk = record.tag != 'n' || ParseRecordNumber(record.value, &number);
    if (!record.usable || !numberOk) {
      TasLog(MSG_TAS_CONFIG_RECORD, GX_SEV_ERROR);
      continue;
    }
    GXPtr<IGXGDSKey> key;
    if (record.tag == 't' || record.tag == 'n') {
      if (below && below->CreateSubKey(record.path.c_str(), "", 0, key.put()) == GX_OK && key) {
        if (record.tag == 't')
          key->SetValue(record.name.c_str(), GX_GDS_TYPE_TEXT, record.value.c_str(),
                        static_cast<unsigned long>(record.value.size() + 1));
        else
          key->SetValue(record.name.c_str(), GX_GDS_TYPE_NUMBER, &number, sizeof number);
      }
    } else if (record.tag == 'd') {
      if (below && below->GetSubKey(record.path.c_str(), key.put()) == GX_OK && key)
        key->DeleteValue(record.name.c_str());
    }
    if (!record.terminated) TasLog(MSG_TAS_CONFIG_RECORD, GX_SEV_ERROR);
  }
  for (size_t i = 0; i < cut; ++i) TasLog(MSG_TAS_CONFIG_RECORD, GX_SEV_ERROR);
  instance->Release();
  r.Succeed({}, TextData(TasText(MSG_TAS_CONFIG_WRITTEN)));
}

}  // namespace gx::tas
