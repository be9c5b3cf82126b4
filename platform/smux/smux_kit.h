// The SMUX subagent kit: one TCP session with an SNMP master agent on this
// host (RFC 1227), the MIB groups registered on it, and the dispatch of the
// master agent's GetRequest, GetNextRequest and SetRequest PDUs to the
// groups' callbacks, answered as SNMPv1 GetResponse PDUs (RFC 1157).
//
// One lock per session covers its socket, its registrations, its traps and
// the dispatch of each request, so the calls may come from any thread. The
// lock is recursive: a callback may send a trap or register a group.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// SMI types (the BER tags of RFC 1155).
enum mgmt_type : uint8_t {
  MGMT_INTEGER = 0x02,     // 32-bit signed
  MGMT_OCTETS = 0x04,      // OCTET STRING
  MGMT_NULL = 0x05,
  MGMT_OID = 0x06,         // OBJECT IDENTIFIER
  MGMT_IPADDRESS = 0x40,   // four octets; held as a 32-bit number, a.b.c.d = a<<24 | ...
  MGMT_COUNTER = 0x41,     // 32-bit unsigned
  MGMT_GAUGE = 0x42,       // 32-bit unsigned
  MGMT_TIMETICKS = 0x43,   // 32-bit unsigned, hundredths of a second
};

enum mgmt_access : uint8_t { MGMT_NOT_ACCESSIBLE = 0, MGMT_READ_ONLY = 1, MGMT_READ_WRITE = 2 };

// The mode in which the dispatch asks a table for a row.
enum mgmt_mode : int { MGMT_SET_COMMIT = 0, MGMT_GET = 1, MGMT_GETNEXT = 2, MGMT_SET_CHECK = 3, MGMT_TRAP = 4 };

// SNMPv1 error statuses; a test callback answers one of these (another
// nonzero value counts as badValue).
enum mgmt_status : int {
  MGMT_NO_ERROR = 0,
  MGMT_TOO_BIG = 1,
  MGMT_NO_SUCH_NAME = 2,
  MGMT_BAD_VALUE = 3,
  MGMT_READ_ONLY_ERROR = 4,
  MGMT_GEN_ERR = 5,
};

// A value of an object. `number` holds INTEGER, Counter, Gauge, TimeTicks and
// IpAddress, `text` an OCTET STRING, `oid` an OBJECT IDENTIFIER.
struct mgmt_value {
  uint8_t type = MGMT_NULL;
  int64_t number = 0;
  std::string text;
  std::vector<uint32_t> oid;
};

// A row's index: one pointer per index object of the group, each to the
// index value (one sub-identifier). A pointer may be empty.
using mgmt_index = const uint32_t*;

// Row callbacks of a table group, given the context of the registration.
// locate: the row at the index, or none. In MGMT_TRAP mode the index comes
//   in empty and the callback points it at the row it gives.
// next: with an empty index, point it at the first row; else at the row after
//   the one it points at. 0 when moved; nonzero when there is no further row.
//   Rows must come in increasing index order; a step that does not increase
//   ends the column (and is logged). Given an index that is not a row, next
//   either fails or gives the first row above it.
using mgmt_locate_fn = void* (*)(void* context, mgmt_index* index, int mode);
using mgmt_next_fn = int (*)(void* context, mgmt_index* index);
// Value operations. `row` is what locate gave; for a scalar group it is the
// registration's context. get: 0; MGMT_NO_SUCH_NAME when the row holds no
// instance of the object (a GET answers noSuchName, a GETNEXT passes over
// it); another nonzero value is a failure (genErr). test: 0
// accepts, nonzero is the error status to answer. set: 0, nonzero ends the
// commit there.
using mgmt_get_fn = int (*)(void* row, mgmt_index* index, mgmt_value* value);
using mgmt_test_fn = int (*)(void* row, mgmt_index* index, const mgmt_value* value);
using mgmt_set_fn = int (*)(void* row, mgmt_index* index, const mgmt_value* value);

constexpr int MGMT_MAX_INDEX = 16;   // index objects of a group at most

struct mgmt_object {
  uint32_t subid = 0;                 // below the group's base: a scalar or a column
  uint8_t type = MGMT_INTEGER;
  uint8_t access = MGMT_READ_ONLY;
  // Bounds of a number, or of a text's length; min > max: the type's own.
  int64_t min = 1;
  int64_t max = 0;
  mgmt_get_fn get = nullptr;
  mgmt_set_fn set = nullptr;
  mgmt_test_fn test = nullptr;
};

// A MIB group: a base OID and its objects. With index_count 0 the objects
// are scalars (instance base.subid.0); else columns of a table whose instance
// identifiers are base.subid.index1...indexN.
struct mgmt_group {
  std::vector<uint32_t> base;
  std::vector<mgmt_object> objects;
  mgmt_locate_fn locate = nullptr;
  mgmt_next_fn next = nullptr;
  int index_count = 0;
};

// An SNMPv1 trap whose variables are objects of a registered group: for each,
// the group's row is located in MGMT_TRAP mode, the instance identifier made
// from the index it gives, and the value taken with the object's get.
struct mgmt_trap_def {
  std::vector<uint32_t> enterprise;
  int generic = 6;                    // enterpriseSpecific
  int specific = 0;
  const mgmt_group* group = nullptr;  // none: a trap without variables
  std::vector<uint32_t> objects;      // sub-identifiers of the group's objects, in order
  uint32_t agent_addr = 0;            // 0: the session's own IPv4 address
};

struct mgmt_session;
struct mgmt_instance;

constexpr int MGMT_WAIT_FOREVER = -1;

// Connects to the master agent at `host` (empty or null: 127.0.0.1) on `port`
// (0: the "smux" service, else 199) and sends the Open: version 0, the
// identity (dotted text; empty or null: 0.0), the description and the
// password (null: empty). No flags are defined; pass 0. None when the master
// agent cannot be reached or answered with a Close.
mgmt_session* mgmt_init_env(const char* host, const char* identity, const char* description,
                            const char* password, int flags, int port);

// Registers a group with its context. Unless a registered group encloses its
// base, the base is registered with the master agent for reading and writing
// (priority -1). None on failure. The handle lives as long as the session.
mgmt_instance* mgmt_new_instance(mgmt_session* session, const mgmt_group* group, void* context);

// Waits up to `timeout_ms` (MGMT_WAIT_FOREVER: no limit) for the master agent,
// serves every complete request that has arrived and returns how many; below
// 0 once the session has ended (a Close, a broken connection, a PDU that is
// not well formed).
int mgmt_poll(mgmt_session* session, int timeout_ms);

// Sends the trap; 0 when sent, nonzero when a variable could not be taken or
// the session has ended.
int mgmt_trap(mgmt_session* session, const mgmt_trap_def* trap);

// Sends a Close (goingDown) when the session lives and frees it. No other call
// on the session may run at the same time or come after.
void mgmt_term_env(mgmt_session* session);

// Where the kit's log lines go (null: standard error).
void mgmt_set_log(void (*sink)(const char* line));
