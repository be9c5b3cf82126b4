// GXAdminCli: one received administration message, from its arrival until
// its one reply is sent. Execute (on the connection's receive thread) checks
// the framing, reads the command's payload and either answers at once
// (70, 80, 90, every refusal) or starts an administration request whose
// end, OnNotify on a handler thread, answers. Command 180 is never answered.
//
// Once the request is queued the receive thread touches nothing of the
// object again: the request holds it as its notify client.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gx/basic.h"
#include "gx/bigendian.h"
#include "gx/conn.h"
#include "gx/context.h"
#include "gx/log_args.h"
#include "gx/module_glue.h"
#include "gx/notify.h"
#include "gx/object.h"
#include "gx/ptr.h"
#include "gx/value.h"

class GXAdminCliModule;
class GXAdminCliProt;

namespace gx::admincli {

// The bytes of a reply field of the commands answered on the receive thread.
inline constexpr size_t kReplyField = 1024;
// The output buffer handed to administration objects as "outbuf".
inline constexpr size_t kOutBufBytes = 1024;
// A module record of command 90, and its form in the reply (engine address first).
inline constexpr size_t kRecordBytes = 9;
inline constexpr size_t kEngineAddressBytes = 10;

// The engine address of a message, once its target rule has been applied.
struct EngineAddress {
  uint32_t host = 0;
  uint32_t port = 0;
  uint16_t engine = 0;
  bool scope = false;  // target 30: the whole server instance
};

class GXAdminCli final : public IGXNotify {
 public:
  GXAdminCli(GXAdminCliProt* protocol, GXAdminCliModule* module);

  HRESULT QueryInterface(const GUID& iid, void** out) override;
  GX_REFCOUNTED_IMPL(m_ref)
  HRESULT OnNotify(IGXObject* source, unsigned long kind, unsigned long a, unsigned long b,
                   unsigned long cookie) override;

  // The message: checks it and carries out its command. The result is
  // 0x80240011 for a framing failure, the refusal of GXCheckAuth or the
  // failing step's code; the caller ignores it.
  HRESULT Execute(IGXConn* conn, unsigned long first, unsigned long type, unsigned long requestKey,
                  IGXBuffer* bytes);

  // Writes this engine's address (host, port, engine number: 10 bytes).
  static void PackTesEngID(std::vector<uint8_t>* reply);
  // 0 when the address names this engine; GXE_NOTAVAILABLE otherwise.
  static HRESULT CheckEng(uint32_t host, uint32_t port, uint16_t engine);

 private:
  ~GXAdminCli();

  // Command handlers (local_commands.cpp, module_commands.cpp).
  HRESULT Stop(gx::be::Reader& payload);
  HRESULT Reinit(gx::be::Reader& payload);
  HRESULT Records(gx::be::Reader& payload);
  HRESULT ModuleCommand(gx::be::Reader& payload);

  // The target byte, host, port and (target 60) engine number, checked; on
  // a failure the reply is sent and the code returned.
  HRESULT ReadTarget(gx::be::Reader& payload, EngineAddress* address);
  HRESULT CheckMarkedEngine(uint32_t host, uint32_t port, uint16_t marker, uint16_t engine);
  // The reply of a payload that ends before its command's fields do.
  HRESULT Short();
  HRESULT AdminRequest(unsigned long* messageId);
  void ReinitEngine(const std::vector<uint16_t>& ids);
  // Builds the success reply of a finished module command; 0, or the id of
  // the failure to answer instead.
  unsigned long ModuleReply(std::vector<uint8_t>* reply);

  // Replies on the message's connection under its request key.
  void Send(const std::vector<uint8_t>& bytes);
  void SendSuccess(const std::vector<uint8_t>& data = {});
  // The failure reply with the id's text (its arguments already applied).
  void SendFailureText(const std::string& text);
  template <class... Args>
  void SendFailure(unsigned long id, const Args&... args) {
    SendFailureText(GXMsgText(MsgDB(), id, args...));
  }
  IGXMsgDB* MsgDB() const;
  GXPtr<IGXContext> Context() const;

  GXPtr<IGXValList> m_in;
  GXPtr<IGXValList> m_out;
  GXPtr<IGXBuffer> m_inBuf;
  GXPtr<IGXBuffer> m_outBuf;
  GXPtr<IGXBuffer> m_answer;
  GXBasic m_ref;
  GXDllLock m_lock;
  GXPtr<GXAdminCliProt> m_protocol;
  GXPtr<GXAdminCliModule> m_module;
  GXPtr<IGXConn> m_conn;
  unsigned long m_first = 0;
  unsigned long m_type = 0;
  unsigned long m_requestKey = 0;
  GUID m_classId{};
  uint16_t m_command = 0;
  uint16_t m_statCount = 0;
};

}  // namespace gx::admincli
