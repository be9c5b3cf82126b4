#include "admin_messages.h"

#include <cstring>

#include "gx/bigendian.h"

namespace gx::tas {

void Append8(std::vector<uint8_t>* out, uint8_t value) { out->push_back(value); }
void Append16(std::vector<uint8_t>* out, uint16_t value) {
  out->resize(out->size() + 2);
  gx::be::put16(out->data() + out->size() - 2, value);
}
void Append32(std::vector<uint8_t>* out, uint32_t value) {
  out->resize(out->size() + 4);
  gx::be::put32(out->data() + out->size() - 4, value);
}
void AppendBytes(std::vector<uint8_t>* out, const uint8_t* bytes, size_t length) {
  if (length) out->insert(out->end(), bytes, bytes + length);
}
void AppendText(std::vector<uint8_t>* out, const char* text) {
  AppendBytes(out, reinterpret_cast<const uint8_t*>(text), std::strlen(text) + 1);
}

namespace {

std::vector<uint8_t> Begin(const uint8_t* header) { return std::vector<uint8_t>(header, header + kHeaderBytes); }

void AppendClassId(std::vector<uint8_t>* out, const GUID& id) {
  Append32(out, id.Data1);
  Append16(out, id.Data2);
  Append16(out, id.Data3);
  AppendBytes(out, id.Data4, sizeof id.Data4);
}

}  // namespace

std::vector<uint8_t> PeerEnumMessage(const uint8_t* header) {
  std::vector<uint8_t> m = Begin(header);
  Append8(&m, kTargetThisServer);
  return m;
}

std::vector<uint8_t> PeerRunStatusMessage(const uint8_t* header, uint8_t operation) {
  std::vector<uint8_t> m = Begin(header);
  Append8(&m, operation);
  Append8(&m, kTargetThisServer);
  Append16(&m, 0);
  return m;
}

std::vector<uint8_t> PeerRunStatusOneMessage(const uint8_t* header, uint8_t operation, uint32_t address,
                                             uint32_t port) {
  std::vector<uint8_t> m = Begin(header);
  Append8(&m, operation);
  Append8(&m, kTargetThisServer);
  Append16(&m, 1);
  Append32(&m, address);
  Append32(&m, port);
  return m;
}

std::vector<uint8_t> PeerReinitMessage(const uint8_t* header, bool named, uint32_t address, uint32_t port,
                                       const uint8_t* moduleIds, uint16_t moduleCount) {
  std::vector<uint8_t> m = Begin(header);
  Append8(&m, kTargetThisServer);
  Append16(&m, named ? 1 : 0);
  Append16(&m, moduleCount);
  if (named) {
    Append32(&m, address);
    Append32(&m, port);
  }
  AppendBytes(&m, moduleIds, size_t{moduleCount} * 2);
  return m;
}

std::vector<uint8_t> EngineReinitMessage(const uint8_t* header, uint32_t address, uint32_t port, uint16_t engine,
                                         const uint8_t* moduleIds, uint16_t moduleCount) {
  std::vector<uint8_t> m = Begin(header);
  Append32(&m, address);
  Append32(&m, port);
  Append16(&m, 1);
  Append16(&m, moduleCount);
  Append16(&m, engine);
  AppendBytes(&m, moduleIds, size_t{moduleCount} * 2);
  return m;
}

std::vector<uint8_t> EngineModuleMessage(const uint8_t* header, uint16_t command, uint16_t module,
                                         uint16_t subCommand, bool mainEngine, uint32_t address, uint32_t port,
                                         uint16_t engine, const std::vector<uint8_t>& arguments) {
  std::vector<uint8_t> m = Begin(header);
  Append16(&m, module);
  if (command == 150 || command == 151) Append16(&m, subCommand);
  Append8(&m, mainEngine ? kTargetMainEngine : kTargetOneEngine);
  Append32(&m, address);
  Append32(&m, port);
  if (!mainEngine) Append16(&m, engine);
  AppendBytes(&m, arguments.data(), arguments.size());
  return m;
}

std::vector<uint8_t> AppLogicFlagsMessage(bool set, const GUID& classId, uint32_t address, uint32_t port,
                                          bool enabled, bool sticky) {
  std::vector<uint8_t> m;
  Append32(&m, 1);
  for (int i = 0; i < 5; ++i) Append32(&m, 0);
  Append16(&m, 2);
  Append16(&m, set ? 520 : 510);
  Append8(&m, kTargetMainEngine);
  Append32(&m, address);
  Append32(&m, port);
  const uint32_t declared = set ? 34 : 18;
  Append32(&m, declared);
  const size_t start = m.size();
  if (set) {
    Append8(&m, 20);
    AppendClassId(&m, classId);
    Append16(&m, 1);
    Append32(&m, address);
    Append32(&m, port);
    Append32(&m, (enabled ? 0x10u : 0u) + (sticky ? 0x1u : 0u));
    Append16(&m, 0);
  } else {
    AppendClassId(&m, classId);
  }
  m.resize(start + declared, 0);
  return m;
}

}  // namespace gx::tas
