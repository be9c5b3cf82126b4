// libtasclient: payloads of the commands on server instances and engines
// (30-80), and what their replies hold. An instance is named by its main
// engine's IPv4 address (host order) and port.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tas_client.h"

namespace gx::tas::client {

struct InstanceId {
  uint32_t address = 0;
  uint32_t port = 0;
};

// Scopes: 10 this server and its peers, 20 this server alone.
std::vector<uint8_t> EnumInstancesPayload(uint8_t scope);
// Operations: 10 stop, 30 start, 40 restart, 50 enable, 60 disable, 70
// status. No instances: all of them.
std::vector<uint8_t> InstanceRunPayload(uint8_t operation, uint8_t scope, const std::vector<InstanceId>& instances);
std::vector<uint8_t> ReinitInstancesPayload(uint8_t scope, const std::vector<InstanceId>& instances,
                                            const std::vector<uint16_t>& modules);
std::vector<uint8_t> EngineListPayload(const InstanceId& instance);
// No engines: every engine of the instance.
std::vector<uint8_t> EngineRunPayload(uint8_t operation, const InstanceId& instance,
                                      const std::vector<uint16_t>& engines);
std::vector<uint8_t> RemoveEnginesPayload(const InstanceId& instance, const std::vector<uint16_t>& engines);
std::vector<uint8_t> ReinitEnginesPayload(const InstanceId& instance, const std::vector<uint16_t>& engines,
                                          const std::vector<uint16_t>& modules);

// A new engine: kind 10 executive, 20 Java, any other C++; the values of
// its key (texts, and numbers stored as numbers).
struct NewEngine {
  uint32_t port = 0;
  uint8_t kind = 40;
  bool disabled = false;
  std::vector<std::pair<std::string, std::string>> texts;
  std::vector<std::pair<std::string, uint32_t>> numbers;
};
std::vector<uint8_t> AddEnginesPayload(const InstanceId& instance, const std::vector<NewEngine>& engines);

struct InstanceEntry {
  InstanceId id;
  std::string clusterName;
};
struct EngineEntry {
  uint8_t kind = 0;  // 10 executive, 20 Java, 30 C++
  uint32_t port = 0;
  uint16_t number = 0;
};
// Each reader is false when the data is malformed.
bool ReplyInstances(const Reply& reply, std::vector<InstanceEntry>* instances);
bool ReplyInstanceTexts(const Reply& reply, std::vector<std::pair<InstanceId, std::string>>* texts);
bool ReplyEngines(const Reply& reply, std::vector<EngineEntry>* engines);
// RUNSTATUSENG: the count, then the texts of the engines found.
bool ReplyEngineTexts(const Reply& reply, uint16_t* count, std::vector<std::string>* texts);
// ADDENG: the numbers of the engines added.
bool ReplyAddedEngines(const Reply& reply, std::vector<uint16_t>* numbers);

}  // namespace gx::tas::client
