// The messages this administration server builds for engines and peer
// administration servers (kind 4), one writer each. Every message begins
// with the 24-byte header of the client's request, copied as it came;
// numbers are big-endian.
#pragma once

#include <cstdint>
#include <vector>

#include "gx/types.h"

namespace gx::tas {

// Target codes of payloads.
enum TargetCode : uint8_t {
  kTargetCluster = 10,     // every administration server of the cluster
  kTargetThisServer = 20,  // this administration server only
  kTargetMainEngine = 30,  // the main engine of an instance
  kTargetAllEngines = 40,
  kTargetOtherEngines = 50,
  kTargetOneEngine = 60,   // one engine, by its number
};

inline constexpr size_t kHeaderBytes = 24;

void Append8(std::vector<uint8_t>* out, uint8_t value);
void Append16(std::vector<uint8_t>* out, uint16_t value);
void Append32(std::vector<uint8_t>* out, uint32_t value);
void AppendBytes(std::vector<uint8_t>* out, const uint8_t* bytes, size_t length);
// A text and its zero.
void AppendText(std::vector<uint8_t>* out, const char* text);

// To a peer, command 30: the instance list of that server alone.
std::vector<uint8_t> PeerEnumMessage(const uint8_t* header);
// To a peer, command 40: `operation` on all its instances.
std::vector<uint8_t> PeerRunStatusMessage(const uint8_t* header, uint8_t operation);
// To a peer, command 40: `operation` on the one instance it runs.
std::vector<uint8_t> PeerRunStatusOneMessage(const uint8_t* header, uint8_t operation, uint32_t address,
                                             uint32_t port);
// To a peer, command 50: the modules re-initialised on all its instances
// (named false) or on the one instance.
std::vector<uint8_t> PeerReinitMessage(const uint8_t* header, bool named, uint32_t address, uint32_t port,
                                       const uint8_t* moduleIds, uint16_t moduleCount);
// To an engine, command 80: the modules it re-initialises.
std::vector<uint8_t> EngineReinitMessage(const uint8_t* header, uint32_t address, uint32_t port, uint16_t engine,
                                         const uint8_t* moduleIds, uint16_t moduleCount);
// To an engine, a module command (110-170): the module, the sub-command of
// 150 and 151, the target code (30 for the main engine, else 60), the
// instance, the engine number with 60, then `arguments` as they stand.
std::vector<uint8_t> EngineModuleMessage(const uint8_t* header, uint16_t command, uint16_t module,
                                         uint16_t subCommand, bool mainEngine, uint32_t address, uint32_t port,
                                         uint16_t engine, const std::vector<uint8_t>& arguments);
// To the main engine, command 151 of the local binder (module 2): a
// component's two flags (520) or their query (510), the arguments padded
// with zeros to 34 and 18 bytes. The header is written here (1 and five
// zero words).
std::vector<uint8_t> AppLogicFlagsMessage(bool set, const GUID& classId, uint32_t address, uint32_t port,
                                          bool enabled, bool sticky);

}  // namespace gx::tas
