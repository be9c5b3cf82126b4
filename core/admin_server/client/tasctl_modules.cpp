// tasctl's engine module commands, module 31, the whole-branch
// configuration commands and the LDAP backend settings: their arguments
// made into payloads, their replies printed.
#include "tasctl_modules.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ldap_settings.h"
#include "module_payloads.h"
#include "tasctl_args.h"

namespace tasctl {
namespace {

namespace c = gx::tas::client;

// main, all, others, or an engine number.
bool Target(const std::string& text, c::ModuleTarget* target) {
  if (text == "main") target->code = 30;
  else if (text == "all") target->code = 40;
  else if (text == "others") target->code = 50;
  else if (Short(text, &target->engine)) target->code = 60;
  else return false;
  return true;
}

// ID:TAG=VALUE (TAG 10 text, 20, 30 or 40 a number).
bool Entry(const std::string& text, c::ParamValue* value) {
  const size_t colon = text.find(':'), equals = text.find('=');
  unsigned long tag = 0, number = 0;
  if (colon == std::string::npos || equals == std::string::npos || equals < colon ||
      !Short(text.substr(0, colon), &value->id) || !Number(text.substr(colon + 1, equals - colon - 1), 255, &tag))
    return false;
  value->tag = static_cast<uint8_t>(tag);
  if (tag == 10) {
    value->text = text.substr(equals + 1);
    return true;
  }
  const unsigned long limit = tag == 20 ? 0xFF : tag == 30 ? 0xFFFF : 0xFFFFFFFF;
  if ((tag != 20 && tag != 30 && tag != 40) || !Number(text.substr(equals + 1), limit, &number)) return false;
  value->number = static_cast<uint32_t>(number);
  return true;
}

// t:PATH!NAME!VALUE, n:PATH!NAME!NUMBER, d:PATH!NAME
bool Record(const std::string& text, c::BranchRecord* record) {
  if (text.size() < 3 || text[1] != ':' || (text[0] != 't' && text[0] != 'n' && text[0] != 'd')) return false;
  record->tag = text[0];
  const std::string rest = text.substr(2);
  const size_t bang = rest.find('!');
  if (bang == std::string::npos) return false;
  record->path = rest.substr(0, bang);
  const size_t bang2 = rest.find('!', bang + 1);
  record->name = rest.substr(bang + 1, bang2 == std::string::npos ? std::string::npos : bang2 - bang - 1);
  if (bang2 != std::string::npos) record->value = rest.substr(bang2 + 1);
  else if (record->tag != 'd') return false;
  return !record->name.empty();
}

}  // namespace

static bool PrintData(const Call& call, const c::Reply& reply);

bool ModulePayload(const std::string& what, const std::vector<std::string>& args, Call* call) {
  if (what == "notify") {
    call->command = 92;
    return args.empty();
  }
  if (what == "notify-set") {
    if (args.size() != 3 && args.size() != 4) return false;
    call->command = args.size() == 4 ? 93 : 91;
    call->payload = c::NotifyPayload(args[0], args[1], args[2], args.size() == 4 ? &args[3] : nullptr);
    return true;
  }
  if (what == "ldap") {
    call->command = 500;
    return args.empty();
  }
  if (what == "ldap-set") {
    // Seven words an entry; the bind password, the same for each, from
    // TASCTL_LDAP_PASSWORD (none keeps each entry's stored one).
    if (args.size() % 7 != 0) return false;
    const char* password = std::getenv("TASCTL_LDAP_PASSWORD");
    std::vector<gx::tas::LdapEntry> entries(args.size() / 7);
    for (size_t n = 0; n < entries.size(); ++n) {
      gx::tas::LdapEntry& e = entries[n];
      const std::string* a = &args[n * 7];
      unsigned long port = 0;
      if (!Number(a[3], 65535, &port) || port == 0) return false;
      e.backend = a[0];
      e.instance = a[1];
      e.host = a[2];
      e.port = static_cast<uint32_t>(port);
      e.user = a[4];
      e.userPath = a[5];
      e.groupPath = a[6];
      e.password = password ? password : "";
    }
    call->command = 501;
    call->payload = c::LdapSettingsPayload(entries);
    return true;
  }
  if (what == "crashes") {
    c::ModuleTarget target;
    target.code = 40;
    if (args.empty() || args.size() > 2 || !Instance(args[0], &target.instance) ||
        (args.size() == 2 && !Target(args[1], &target)))
      return false;
    call->command = 90;
    call->payload = c::CrashRecordsPayload(target);
    return true;
  }
  c::InstanceId instance;
  c::ModuleTarget target;
  uint16_t module = 0;
  if (what == "mget" || what == "mset") {
    if (args.size() < 2 || !Instance(args[0], &instance)) return false;
    call->unkeyed = true;
    if (what == "mget") {
      if (args.size() != 2) return false;
      call->command = 260;
      call->payload = c::BranchReadPayload(instance, args[1]);
      return true;
    }
    std::vector<c::BranchRecord> records;
    for (size_t n = 1; n < args.size(); ++n) {
      c::BranchRecord record;
      if (!Record(args[n], &record)) return false;
      records.push_back(record);
    }
    call->command = 250;
    call->payload = c::BranchWritePayload(instance, records);
    return true;
  }
  // INSTANCE MODULE [SUB] TARGET ...
  const bool special = what == "spec";
  uint16_t sub = 0;
  const size_t first = special ? 4 : 3;
  if (args.size() < first || !Instance(args[0], &instance) || !Short(args[1], &module) ||
      (special && !Short(args[2], &sub)) || !Target(args[first - 1], &target))
    return false;
  target.instance = instance;
  std::vector<std::string> rest(args.begin() + static_cast<long>(first), args.end());
  if (what == "stats" || what == "params") {
    bool current = true;
    if (what == "params" && !rest.empty() && rest[0] == "-stored") {
      current = false;
      rest.erase(rest.begin());
    }
    for (const std::string& id : rest) {
      uint16_t n = 0;
      if (!Short(id, &n)) return false;
      call->ids.push_back(n);
    }
    call->command = what == "stats" ? 140 : 110;
    call->payload = what == "stats" ? c::StatisticsPayload(module, target, call->ids)
                                    : c::GetParamsPayload(module, target, current, call->ids);
    return true;
  }
  if (what == "set" && module == 31) {
    bool store = true;
    std::vector<c::ParamValue> values;
    for (const std::string& entry : rest) {
      c::ParamValue value;
      if (entry == "-running") store = false;
      else if (Entry(entry, &value)) values.push_back(value);
      else return false;
    }
    call->command = 100;
    call->payload = c::ModuleDataPayload(module, target, c::OwnParamsData(values, store));
    return true;
  }
  std::vector<uint8_t> bytes;
  if (rest.size() != 1 || !Hex(rest[0], &bytes)) return false;
  if (what == "set" || what == "modcmd") {
    if (bytes.size() > 0xFFFF) return false;
    call->command = what == "set" ? 100 : 120;
    call->payload = c::ModuleDataPayload(module, target, bytes);
    return true;
  }
  if (!special) return false;
  const bool extended = bytes.size() > 0xFFFF;
  call->command = extended ? 151 : 150;
  call->payload = c::SpecialPayload(extended, module, sub, target, bytes);
  return true;
}

int PrintFailure(const c::Reply& reply, const char* why) {
  std::printf("status %u%s%s\n", reply.status, reply.text.empty() ? "" : ": ", reply.text.c_str());
  std::fflush(stdout);  // the reason follows the status line
  if (!reply.text.empty()) return 1;
  std::string said = c::ResultText(reply);
  const bool printable = !said.empty() && said.size() < 256 && std::all_of(said.begin(), said.end(), [](char ch) {
    return static_cast<unsigned char>(ch) >= 0x20 && ch != 0x7F;
  });
  std::fprintf(stderr, "tasctl: %s\n", printable && said != "0" ? said.c_str() : why);
  return 1;
}

int PrintModuleReply(const Call& call, const c::Reply& reply) {
  if (call.command == 500) {
    // Status 1 with entries: values that were missing show their defaults.
    std::vector<gx::tas::LdapEntry> entries;
    if (!gx::tas::ReadLdapEntries(reply.data.data(), reply.data.size(), false, &entries)) {
      std::printf("status %u%s%s\n", reply.status, reply.text.empty() ? "" : ": ", reply.text.c_str());
      return 1;
    }
    for (const gx::tas::LdapEntry& e : entries)
      std::printf("%s %s %s %u %s %s %s\n", e.backend.c_str(), e.instance.c_str(), e.host.c_str(), e.port,
                  e.user.c_str(), e.userPath.c_str(), e.groupPath.c_str());
    if (reply.status != 0) std::printf("status 1: some values are missing\n");
    return reply.status == 0 ? 0 : 1;
  }
  if (reply.status != 0)
    return PrintFailure(reply, "the engines of the instance refused the request or did not answer it");
  if (!PrintData(call, reply)) return PrintFailure(reply, "no engine of the instance answered");
  return call.command == 260 && !reply.data.empty() && reply.data[0] != '1' ? 1 : 0;
}

bool PrintData(const Call& call, const c::Reply& reply) {
  if (call.command == 140) {
    std::vector<c::EngineStatistics> engines;
    if (!c::ReplyStatistics(reply, call.ids.size(), &engines) || engines.empty()) return false;
    for (const c::EngineStatistics& e : engines) {
      std::printf("engine %u:", e.engine);
      for (size_t n = 0; n < e.values.size(); ++n) std::printf(" %u=%u", call.ids[n], e.values[n]);
      std::printf("\n");
    }
    return true;
  }
  if (call.command == 110) {
    std::vector<c::ParamValue> values;
    if (c::ReplyParams(reply, call.ids, &values)) {
      for (const c::ParamValue& v : values)
        if (v.tag == 10) std::printf("%u=%s\n", v.id, v.text.c_str());
        else std::printf("%u=%u\n", v.id, v.number);
      return true;
    }
  }
  if (call.command == 260) {
    std::vector<c::BranchEntry> entries;
    if (!c::ReplyBranch(reply, &entries)) {
      // A message text.
      std::printf("%s\n", std::string(reply.data.begin(), std::find(reply.data.begin(), reply.data.end(), 0)).c_str());
      return true;
    }
    for (const c::BranchEntry& e : entries) {
      std::string at;
      for (uint16_t index : e.position) at += (at.empty() ? "" : ".") + std::to_string(index);
      if (e.kind == 'k') std::printf("%s [%s]\n", at.c_str(), e.name.c_str());
      else std::printf("%s %s = %s\n", at.c_str(), e.name.c_str(), e.value.c_str());
    }
    return true;
  }
  if (call.command == 90) {
    std::vector<c::CrashRecord> records;
    if (!c::ReplyCrashRecords(reply, &records)) return false;
    for (const c::CrashRecord& r : records) {
      std::printf("engine %u:", r.engine);
      for (uint8_t b : r.rest) std::printf(" %02x", b);
      std::printf("\n");
    }
    return true;
  }
  if (call.command == 92) {
    std::vector<std::string> texts;
    if (!c::ReplyTexts(reply, &texts) || texts.size() != 4 || texts[0].empty()) return false;
    std::string recipients = texts[1];
    for (char& ch : recipients)
      if (ch == '\n') ch = ' ';
    std::printf("events: %s\nrecipients: %s\nserver: %s\nscript: %s\n", texts[0].c_str() + 1, recipients.c_str(),
                texts[2].c_str(), texts[3].c_str());
    return true;
  }
  if (call.command == 91 || call.command == 93 || call.command == 501) {
    std::printf("status 0\n");
    return true;
  }
  if (call.command == 250) {
    std::printf("%s\n", std::string(reply.data.begin(), std::find(reply.data.begin(), reply.data.end(), 0)).c_str());
    return true;
  }
  std::printf("status 0");
  for (uint8_t b : reply.data) std::printf(" %02x", b);
  std::printf("\n");
  return true;
}

}  // namespace tasctl
