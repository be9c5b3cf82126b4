// Client and server messages: how a connection collects them (inline, for
// ct_diag) or hands them to the installed callbacks.
#pragma once

#include <ctpublic.h>

#include <deque>
#include <string>

namespace gxct {

// Our client message numbers (the low byte of the message number).
enum class ClientError : CS_INT {
  kBadHandle = 1,       // null or dropped handle
  kOutOfOrder = 2,      // call not allowed in the handle's state
  kBadArgument = 3,     // argument out of range or missing
  kUnknownServer = 4,   // server name not in the configuration
  kServerBusy = 5,      // the server answered busy
  kNotConnected = 6,    // connection not open
  kTruncated = 7,       // value longer than the caller's buffer
  kScriptedFailure = 8, // a failure scripted by the test control
  kTooLarge = 9,        // text or count beyond a limit
  kConversion = 10,     // value cannot be converted
  kConfiguration = 11,  // configuration file unreadable or invalid
  kLimit = 12,          // connection limit reached
  kUnsupported = 13,    // property, option or type not provided
  kDisconnected = 167,  // the connection to the server is lost
};

// One connection's collected messages (kept when ct_diag CS_INIT was called).
class MessageStore {
 public:
  static constexpr size_t kLimit = 1024;
  void AddClient(const CS_CLIENTMSG& m);
  void AddServer(const CS_SERVERMSG& m);
  CS_INT Count(CS_INT type) const;
  CS_RETCODE Get(CS_INT type, CS_INT index, void* buffer) const;
  void Clear(CS_INT type);

 private:
  std::deque<CS_CLIENTMSG> client_;
  std::deque<CS_SERVERMSG> server_;
};

CS_CLIENTMSG MakeClientMessage(ClientError error, CS_INT severity, const std::string& text);
CS_SERVERMSG MakeServerMessage(CS_INT number, CS_INT severity, const std::string& text,
                               const std::string& server, CS_INT line = 1);

}  // namespace gxct
