#include "module_payloads.h"

#include <algorithm>
#include <cstring>

#include "gx/bigendian.h"

namespace gx::tas::client {
namespace {

void U8(std::vector<uint8_t>* p, uint8_t v) { p->push_back(v); }
void U16(std::vector<uint8_t>* p, uint16_t v) {
  p->resize(p->size() + 2);
  gx::be::put16(p->data() + p->size() - 2, v);
}
void U32(std::vector<uint8_t>* p, uint32_t v) {
  p->resize(p->size() + 4);
  gx::be::put32(p->data() + p->size() - 4, v);
}
void Bytes(std::vector<uint8_t>* p, const std::string& text) { p->insert(p->end(), text.begin(), text.end()); }

std::vector<uint8_t> Head(uint16_t module, const ModuleTarget& target, const uint16_t* subCommand = nullptr) {
  std::vector<uint8_t> p;
  U16(&p, module);
  if (subCommand) U16(&p, *subCommand);
  U8(&p, target.code);
  U32(&p, target.instance.address);
  U32(&p, target.instance.port);
  if (target.code == 60) U16(&p, target.engine);
  return p;
}

}  // namespace

std::vector<uint8_t> StatisticsPayload(uint16_t module, const ModuleTarget& target, const std::vector<uint16_t>& ids) {
  std::vector<uint8_t> p = Head(module, target);
  U16(&p, static_cast<uint16_t>(ids.size()));
  for (uint16_t id : ids) U16(&p, id);
  return p;
}

std::vector<uint8_t> GetParamsPayload(uint16_t module, const ModuleTarget& target, bool current,
                                      const std::vector<uint16_t>& ids) {
  std::vector<uint8_t> p = Head(module, target);
  U16(&p, static_cast<uint16_t>(ids.size()));
  U8(&p, current ? 1 : 0);
  for (uint16_t id : ids) U16(&p, id);
  return p;
}

std::vector<uint8_t> ModuleDataPayload(uint16_t module, const ModuleTarget& target, const std::vector<uint8_t>& data) {
  std::vector<uint8_t> p = Head(module, target);
  U16(&p, static_cast<uint16_t>(data.size()));
  p.insert(p.end(), data.begin(), data.end());
  return p;
}

std::vector<uint8_t> SpecialPayload(bool extended, uint16_t module, uint16_t subCommand, const ModuleTarget& target,
                                    const std::vector<uint8_t>& bytes) {
  std::vector<uint8_t> p = Head(module, target, &subCommand);
  if (extended) U32(&p, static_cast<uint32_t>(bytes.size()));
  else U16(&p, static_cast<uint16_t>(bytes.size()));
  p.insert(p.end(), bytes.begin(), bytes.end());
  return p;
}

std::vector<uint8_t> OwnParamsData(const std::vector<ParamValue>& values, bool store) {
  std::vector<uint8_t> p;
  U16(&p, static_cast<uint16_t>(values.size()));
  U8(&p, store ? 0 : 1);
  for (const ParamValue& v : values) {
    U16(&p, v.id);
    U8(&p, v.tag);
    if (v.tag == 10) Bytes(&p, v.text);  // ends at the next entry's zero high id byte
    else if (v.tag == 20) U8(&p, static_cast<uint8_t>(v.number));
    else if (v.tag == 30) U16(&p, static_cast<uint16_t>(v.number));
    else U32(&p, v.number);
  }
  if (!values.empty() && values.back().tag == 10) U8(&p, 0);
  return p;
}

bool ReplyStatistics(const Reply& reply, size_t count, std::vector<EngineStatistics>* engines) {
  engines->clear();
  gx::be::Reader r(reply.data.data(), reply.data.size());
  uint16_t n = 0;
  if (!r.u16(n)) return false;
  while (r.remaining() > 0) {
    EngineStatistics e;
    uint32_t address = 0, port = 0;
    if (!r.u32(address) || !r.u32(port) || !r.u16(e.engine)) return false;
    e.values.resize(count);
    for (uint32_t& v : e.values)
      if (!r.u32(v)) return false;
    engines->push_back(std::move(e));
  }
  return true;
}

bool ReplyParams(const Reply& reply, const std::vector<uint16_t>& ids, std::vector<ParamValue>* values) {
  values->clear();
  gx::be::Reader r(reply.data.data(), reply.data.size());
  uint16_t length = 0;
  if (!r.u16(length) || length != r.remaining()) return false;
  for (uint16_t id : ids) {
    ParamValue v;
    v.id = id;
    uint8_t u8 = 0;
    uint16_t u16 = 0;
    if (!r.u8(v.tag)) return false;
    bool ok = true;
    if (v.tag == 10) ok = r.text(v.text);
    else if (v.tag == 20) ok = r.u8(u8), v.number = u8;
    else if (v.tag == 30) ok = r.u16(u16), v.number = u16;
    else if (v.tag == 40) ok = r.u32(v.number);
    else ok = false;
    if (!ok) return false;
    values->push_back(std::move(v));
  }
  return r.remaining() == 0;
}

std::vector<uint8_t> BranchReadPayload(const InstanceId& instance, const std::string& path) {
  std::vector<uint8_t> p;
  U32(&p, instance.address);
  U32(&p, instance.port);
  Bytes(&p, path);
  U8(&p, 0);
  return p;
}

std::vector<uint8_t> BranchWritePayload(const InstanceId& instance, const std::vector<BranchRecord>& records) {
  std::vector<uint8_t> p;
  U32(&p, instance.address);
  U32(&p, instance.port);
  for (const BranchRecord& record : records) {
    U8(&p, static_cast<uint8_t>(record.tag));
    Bytes(&p, record.path + "!" + record.name + "!" + record.value);
    U8(&p, 0);
    U8(&p, ';');
  }
  return p;
}

bool ReplyBranch(const Reply& reply, std::vector<BranchEntry>* entries) {
  entries->clear();
  const std::vector<uint8_t>& d = reply.data;
  if (d.size() < 2 || d[0] != '1' || d.back() != ';') return false;
  size_t at = 1;
  const size_t end = d.size() - 1;
  while (at < end) {
    BranchEntry e;
    e.kind = static_cast<char>(d[at++]);
    // The position runs to FF FF; its indices are low byte first.
    while (at + 1 < end && !(d[at] == 0xFF && d[at + 1] == 0xFF)) {
      e.position.push_back(static_cast<uint16_t>(d[at] | (d[at + 1] << 8)));
      at += 2;
    }
    at += 2;
    auto text = [&](std::string* out) {
      const auto zero = std::find(d.begin() + static_cast<long>(std::min(at, end)), d.begin() + static_cast<long>(end), 0);
      if (zero == d.begin() + static_cast<long>(end)) return false;
      out->assign(d.begin() + static_cast<long>(at), zero);
      at = static_cast<size_t>(zero - d.begin()) + 1;
      return true;
    };
    if (at > end || !text(&e.name)) return false;
    if (e.kind != 'k') {
      if (at >= end || d[at++] != '!' || !text(&e.value)) return false;
    }
    if (at >= end || d[at++] != ';') return false;
    entries->push_back(std::move(e));
  }
  return true;
}

std::vector<uint8_t> CrashRecordsPayload(const ModuleTarget& target) {
  std::vector<uint8_t> p;
  U8(&p, target.code);
  U32(&p, target.instance.address);
  U32(&p, target.instance.port);
  if (target.code == 60) U16(&p, target.engine);
  return p;
}

std::vector<uint8_t> NotifyPayload(const std::string& events, const std::string& recipients,
                                   const std::string& server, const std::string* script) {
  std::vector<uint8_t> p;
  for (const std::string* text : {&events, &recipients, &server, script}) {
    if (!text) continue;
    Bytes(&p, *text);
    U8(&p, 0);
  }
  return p;
}

std::vector<uint8_t> LdapSettingsPayload(const std::vector<gx::tas::LdapEntry>& entries) {
  std::vector<uint8_t> p;
  U32(&p, static_cast<uint32_t>(entries.size()));
  for (const gx::tas::LdapEntry& e : entries) gx::tas::AppendLdapEntry(&p, e);
  return p;
}

bool ReplyCrashRecords(const Reply& reply, std::vector<CrashRecord>* records) {
  records->clear();
  gx::be::Reader r(reply.data.data(), reply.data.size());
  uint16_t count = 0;
  if (!r.u16(count)) return false;
  for (uint16_t i = 0; i < count; ++i) {
    CrashRecord record;
    const uint8_t* rest = nullptr;
    if (!r.u32(record.instance.address) || !r.u32(record.instance.port) || !r.u16(record.engine) ||
        !r.bytes(rest, 25))
      return false;
    record.rest.assign(rest, rest + 25);
    records->push_back(std::move(record));
  }
  return r.remaining() == 0;
}

bool ReplyTexts(const Reply& reply, std::vector<std::string>* texts) {
  texts->clear();
  gx::be::Reader r(reply.data.data(), reply.data.size());
  while (r.remaining() > 0) {
    std::string text;
    if (!r.text(text)) return false;
    texts->push_back(text);
  }
  return true;
}

}  // namespace gx::tas::client
