// The PDUs of an SMUX session (RFC 1227): the ones a subagent sends (Open,
// Close, RReq, GetResponse, Trap) are encoded here, the ones a master agent
// sends (Close, RRsp, SOut, GetRequest, GetNextRequest, SetRequest) decoded.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ber.h"

namespace gxsmux {

enum : uint8_t {
  kTagOpen = 0x60,
  kTagClose = 0x41,
  kTagRegisterRequest = 0x62,
  kTagRegisterResponse = 0x43,
  kTagCommitOrRollback = 0x44,
  kTagGetRequest = 0xA0,
  kTagGetNextRequest = 0xA1,
  kTagGetResponse = 0xA2,
  kTagSetRequest = 0xA3,
  kTagTrap = 0xA4,
};

// Close reasons.
enum : int { kCloseGoingDown = 0, kCloseProtocolError = 3 };

struct VarBind {
  Oid name;
  mgmt_value value;
};

struct SnmpPdu {
  uint8_t tag = 0;
  int64_t request_id = 0;
  int64_t error_status = 0;
  int64_t error_index = 0;
  std::vector<VarBind> vars;
};

struct MasterPdu {
  enum Kind { kClose, kRegisterResponse, kCommitOrRollback, kRequest } kind = kClose;
  int64_t number = 0;   // Close reason, RRsp priority (-1 failure), SOut 0 commit / 1 rollback
  SnmpPdu request;      // kRequest
};

// The size of the PDU at the start of `data` (see ReadTlvSize), its tag also
// checked against those a master agent sends.
HeaderState MasterPduSize(const uint8_t* data, size_t size, size_t& total, const char*& why);

// Decodes one whole PDU of a master agent; false with the reason otherwise.
bool DecodeMasterPdu(const uint8_t* data, size_t size, MasterPdu& out, const char*& why);

// The variables of an SNMP PDU body (request id, status, index, varbinds),
// for the kit's own users of SNMP messages (the benchmark's manager).
bool DecodePduBody(BerReader& body, SnmpPdu& out, const char*& why);
void EncodePduBody(BerWriter& w, int64_t request_id, int64_t status, int64_t index, const std::vector<VarBind>& vars);

std::vector<uint8_t> EncodeOpen(const Oid& identity, std::string_view description, std::string_view password);
std::vector<uint8_t> EncodeClose(int reason);
std::vector<uint8_t> EncodeRegisterRequest(const Oid& subtree, int priority, int operation);
std::vector<uint8_t> EncodeResponse(int64_t request_id, int status, int index, const std::vector<VarBind>& vars);
std::vector<uint8_t> EncodeTrap(const Oid& enterprise, uint32_t agent_addr, int generic, int specific, uint32_t ticks,
                                const std::vector<VarBind>& vars);

}  // namespace gxsmux
