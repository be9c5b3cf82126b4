// Reading the extension tree: its root, the sub-key names of a key, engine
// numbers, and the packed form command 10 answers with.
//
// Packed layout (numbers big-endian, names NUL-terminated):
//   u16 length of what follows
//   u32 extension count, then per extension:
//     name, u32 service count, then per service:
//       name, u32 ENABLED, u32 LOADPRIORITY (each 0 when missing),
//       u32 engine count (0 without ENGINES), u32 per engine number
// Names over 127 characters and engine names that are no number are left
// out, as the load pass leaves them out.
#include <string>

#include "ext_manager.h"
#include "gx/bigendian.h"
#include "gx/text.h"

namespace {

constexpr char kFallbackInstance[] = "CCS0";
constexpr char kTreeKey[] = "EXTENSIONS";
// The longest name read in full (to be logged); longer ones are logged as
// their first GX_EXT_NAME_MAX characters.
constexpr unsigned long kLongestNameRead = 4096;

void Put32(std::vector<uint8_t>& out, uint32_t value) {
  uint8_t bytes[4];
  gx::be::put32(bytes, value);
  out.insert(out.end(), bytes, bytes + 4);
}
void PutName(std::vector<uint8_t>& out, const std::string& name) {
  out.insert(out.end(), name.begin(), name.end());
  out.push_back(0);
}
// Writes a count at `at`, a place-holder written before its list.
void Fill32(std::vector<uint8_t>& out, size_t at, uint32_t value) { gx::be::put32(out.data() + at, value); }

uint32_t ValueOr0(IGXGDSKey* key, const char* name) {
  unsigned long value = 0;
  if (GXGDSGetKeyValueLong(key, name, &value) != GX_OK) return 0;
  return static_cast<uint32_t>(value);
}

void PackService(IGXGDSKey* service, std::vector<uint8_t>& out) {
  Put32(out, ValueOr0(service, kExtEnabledRow.name));
  Put32(out, ValueOr0(service, kExtLoadPriorityRow.name));
  const size_t countAt = out.size();
  Put32(out, 0);
  GXPtr<IGXGDSKey> engines;
  if (service->GetSubKey("ENGINES", engines.put()) != GX_OK || !engines) return;
  uint32_t count = 0;
  for (const std::string& name : GXExtListSubKeys(engines.get()).names) {
    uint32_t number = 0;
    if (!GXExtEngineNumber(name, &number)) continue;
    Put32(out, number);
    ++count;
  }
  Fill32(out, countAt, count);
}

}  // namespace

GXExtSubKeys GXExtListSubKeys(IGXGDSKey* key) {
  GXExtSubKeys keys;
  if (!key) return keys;
  for (unsigned long index = 0; index < kMaxExtSubKeys; ++index) {
    char name[GX_EXT_NAME_MAX + 1];
    unsigned long size = sizeof name;
    HRESULT hr = key->EnumSubKeys(index, name, &size);
    if (hr == GX_OK) {
      keys.names.emplace_back(name, size);
      continue;
    }
    if (hr != GXE_GDS_TOOSMALL) break;
    // Too long: read again in full, up to a bound, for the log.
    std::string longName(std::min(size, kLongestNameRead), '\0');
    size = longName.size();
    if (key->EnumSubKeys(index, longName.data(), &size) == GX_OK) longName.resize(size);
    longName.resize(std::min<size_t>(longName.size(), GX_EXT_NAME_MAX));
    keys.tooLong.push_back(longName + "...");
  }
  return keys;
}

bool GXExtEngineNumber(const std::string& name, uint32_t* out) {
  return gx::text::ParseDecimal(name, UINT32_MAX, out);
}

GXPtr<IGXGDSKey> GXExtOpenTree(IGXContext* context) {
  GXPtr<IGXGDSKey> tree;
  GXPtr<IGXGDSKey> current = GXPtr<IGXGDSKey>::Adopt(GXGDSCurrent(context));
  if (current && current->GetSubKey(kTreeKey, tree.put()) == GX_OK && tree) return tree;
  const std::string fallback = std::string(GX_GDS_SERVER_ROOT) + "\\" + kFallbackInstance + "\\" + kTreeKey;
  if (GXGDSOpenKey(fallback.c_str(), tree.put()) == GX_OK && tree) return tree;
  return {};
}

HRESULT GXExtPackTree(IGXGDSKey* root, std::vector<uint8_t>* out) {
  std::vector<uint8_t>& bytes = *out;
  bytes.assign(2, 0);
  const size_t extensionsAt = bytes.size();
  Put32(bytes, 0);
  HRESULT result = GX_OK;
  uint32_t extensions = 0;
  for (const std::string& extName : GXExtListSubKeys(root).names) {
    GXPtr<IGXGDSKey> extension;
    result = root->GetSubKey(extName.c_str(), extension.put());
    if (result != GX_OK || !extension) continue;
    PutName(bytes, extName);
    const size_t servicesAt = bytes.size();
    Put32(bytes, 0);
    uint32_t services = 0;
    for (const std::string& serviceName : GXExtListSubKeys(extension.get()).names) {
      GXPtr<IGXGDSKey> service;
      if (extension->GetSubKey(serviceName.c_str(), service.put()) != GX_OK || !service) continue;
      PutName(bytes, serviceName);
      PackService(service.get(), bytes);
      ++services;
    }
    Fill32(bytes, servicesAt, services);
    ++extensions;
    if (bytes.size() - 2 > UINT16_MAX) break;  // too big already: no need to read on
  }
  Fill32(bytes, extensionsAt, extensions);
  if (bytes.size() - 2 > UINT16_MAX) {
    bytes.clear();
    return GXE_NOTAVAILABLE;
  }
  gx::be::put16(bytes.data(), static_cast<uint16_t>(bytes.size() - 2));
  return result;
}
