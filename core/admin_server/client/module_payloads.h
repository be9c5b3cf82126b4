// libtasclient: payloads of the engine module commands (100-170), of this
// server's own settings (module 31) and of the whole-branch configuration
// commands (250, 260), and what their replies hold.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "instance_payloads.h"
#include "ldap_settings.h"
#include "tas_client.h"

namespace gx::tas::client {

// Which engines of the instance: 30 the main engine, 40 every engine, 50
// every engine but the main one, 60 the engine `engine`.
struct ModuleTarget {
  InstanceId instance;
  uint8_t code = 30;
  uint16_t engine = 0;
};

// GETSTATS (140): the statistic ids.
std::vector<uint8_t> StatisticsPayload(uint16_t module, const ModuleTarget& target, const std::vector<uint16_t>& ids);
// GETPARAMS (110): running values (`current`) or stored ones.
std::vector<uint8_t> GetParamsPayload(uint16_t module, const ModuleTarget& target, bool current,
                                      const std::vector<uint16_t>& ids);
// SETPARAMS (100) and MODCMD (120): the module's data as it stands.
std::vector<uint8_t> ModuleDataPayload(uint16_t module, const ModuleTarget& target, const std::vector<uint8_t>& data);
// SPECCMD (150, `extended` false) and SPECCMDEXT (151).
std::vector<uint8_t> SpecialPayload(bool extended, uint16_t module, uint16_t subCommand, const ModuleTarget& target,
                                    const std::vector<uint8_t>& bytes);

// A parameter value by its type tag: 10 text, 20 8-bit, 30 16-bit, 40 32-bit.
struct ParamValue {
  uint16_t id = 0;
  uint8_t tag = 40;
  uint32_t number = 0;
  std::string text;
};
// Module 31's SETPARAMS data: the entries, stored too when `store`.
std::vector<uint8_t> OwnParamsData(const std::vector<ParamValue>& values, bool store);

// GETSTATS: each engine's number and values (`count` per engine).
struct EngineStatistics {
  uint16_t engine = 0;
  std::vector<uint32_t> values;
};
bool ReplyStatistics(const Reply& reply, size_t count, std::vector<EngineStatistics>* engines);
// GETPARAMS: the tagged values (ids from the request); false when the
// data is not a run of tagged values.
bool ReplyParams(const Reply& reply, const std::vector<uint16_t>& ids, std::vector<ParamValue>* values);

// MGETPARAMS (260): the path, with "#" or "$" in front for the version or
// product key.
std::vector<uint8_t> BranchReadPayload(const InstanceId& instance, const std::string& path);
// MSETPARAMS (250) records: 't' text, 'n' number, 'd' delete.
struct BranchRecord {
  char tag = 't';
  std::string path, name, value;
};
std::vector<uint8_t> BranchWritePayload(const InstanceId& instance, const std::vector<BranchRecord>& records);
// An MGETPARAMS entry: 'k' a key, 't' 'n' 'u' a value; its key's position.
struct BranchEntry {
  char kind = 'k';
  std::vector<uint16_t> position;
  std::string name, value;
};
// False when the data is not a serialised branch (a message text then).
bool ReplyBranch(const Reply& reply, std::vector<BranchEntry>* entries);

// ENUMCRASHES (90) of the target's engines; SETNOTIFY (91), or with a
// script SETNOTIFYSCRIPT (93).
std::vector<uint8_t> CrashRecordsPayload(const ModuleTarget& target);
std::vector<uint8_t> NotifyPayload(const std::string& events, const std::string& recipients,
                                   const std::string& server, const std::string* script);
// A crash record: the instance, the engine and its 25 bytes more (this
// server's: the state 10 or 20 and the crash time).
struct CrashRecord {
  InstanceId instance;
  uint16_t engine = 0;
  std::vector<uint8_t> rest;
};
bool ReplyCrashRecords(const Reply& reply, std::vector<CrashRecord>* records);
// GETNOTIFY (92): "1" and the events, the recipients, the server, the script.
bool ReplyTexts(const Reply& reply, std::vector<std::string>* texts);

// SETLDAP (501): the entries that replace every backend instance (an empty
// password keeps the one stored). GETLDAP's (500) data is read with
// gx::tas::ReadLdapEntries.
std::vector<uint8_t> LdapSettingsPayload(const std::vector<gx::tas::LdapEntry>& entries);

}  // namespace gx::tas::client
