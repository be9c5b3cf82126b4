// GXAdminCli: the framing of a message, its dispatch by command number, the
// engine address rules and the replies.
#include "admin_cli.h"

#include <new>

#include "admincli_module.h"
#include "admincli_prot.h"
#include "gx/admin_wire.h"
#include "gx/admincli.h"
#include "gx/engine_identity.h"
#include "gx/iids.h"
#include "gx/log_args.h"
#include "gx/object.h"
#include "gx/results.h"

namespace gx::admincli {
namespace {

constexpr HRESULT kFramingFailure = 0x80240011;

using Handler = HRESULT (GXAdminCli::*)(gx::be::Reader&);

}  // namespace

GXAdminCli::GXAdminCli(GXAdminCliProt* protocol, GXAdminCliModule* module)
    : m_in(GXPtr<IGXValList>::Adopt(GXCreateValList())),
      m_out(GXPtr<IGXValList>::Adopt(GXCreateValList())),
      m_inBuf(GXPtr<IGXBuffer>::Adopt(GXCreateBuffer())),
      m_outBuf(GXPtr<IGXBuffer>::Adopt(GXCreateBuffer())),
      m_protocol(GXPtr<GXAdminCliProt>::Share(protocol)),
      m_module(GXPtr<GXAdminCliModule>::Share(module)) {}

GXAdminCli::~GXAdminCli() = default;

HRESULT GXAdminCli::QueryInterface(const GUID& iid, void** out) {
  return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}});
}

HRESULT GXAdminCli::Execute(IGXConn* conn, unsigned long first, unsigned long type, unsigned long requestKey,
                            IGXBuffer* bytes) {
  m_conn = GXPtr<IGXConn>::Share(conn);
  m_first = first;
  m_type = type;
  m_requestKey = requestKey;
  m_command = static_cast<uint16_t>(type & 0xFFFF);
  const uint8_t* data = bytes ? bytes->GetAddress() : nullptr;
  const unsigned long size = data ? bytes->GetSize() : 0;

  const char* name = GXMapAdminCmdToStr(m_command);
  if (size < GXADMIN_HEADER_BYTES) {
    SendFailure(GXM_ADMINCLI_SHORT, name);
    return kFramingFailure;
  }
  if (HRESULT hr = GXCheckAuth(type, data, size); hr != GX_OK) {
    SendFailure(GXM_ADMINCLI_AUTH, name);
    return hr;
  }

  struct Command {
    uint16_t number;
    Handler run;
  };
  static constexpr Command kCommands[] = {
      {GXADMIN_MSG_STOP, &GXAdminCli::Stop},
      {GXADMIN_MSG_REINIT, &GXAdminCli::Reinit},
      {GXADMIN_MSG_RECORDS, &GXAdminCli::Records},
      {GXADMIN_MSG_SET, &GXAdminCli::ModuleCommand},
      {GXADMIN_MSG_GET, &GXAdminCli::ModuleCommand},
      {GXADMIN_MSG_GEN120, &GXAdminCli::ModuleCommand},
      {GXADMIN_MSG_GEN130, &GXAdminCli::ModuleCommand},
      {GXADMIN_MSG_STATS, &GXAdminCli::ModuleCommand},
      {GXADMIN_MSG_SPECIFIC, &GXAdminCli::ModuleCommand},
      {GXADMIN_MSG_SPECIFIC_EXT, &GXAdminCli::ModuleCommand},
      {GXADMIN_MSG_GEN160, &GXAdminCli::ModuleCommand},
      {GXADMIN_MSG_GEN170, &GXAdminCli::ModuleCommand},
  };
  if (m_command == GXADMIN_MSG_MONITOR) return GX_OK;  // taken, never answered
  gx::be::Reader payload(data + GXADMIN_HEADER_BYTES, size - GXADMIN_HEADER_BYTES);
  for (const Command& c : kCommands)
    if (c.number == m_command) return (this->*c.run)(payload);
  SendFailure(GXM_ADMINCLI_UNHANDLED, name);
  return kFramingFailure;
}

HRESULT GXAdminCli::CheckEng(uint32_t host, uint32_t port, uint16_t engine) {
  const bool same = host == GXGetMainEngineHost() && port == GXGetMainEnginePort() &&
                    engine == static_cast<uint16_t>(GXGetThisEngineNumber());
  return same ? GX_OK : GXE_NOTAVAILABLE;
}

void GXAdminCli::PackTesEngID(std::vector<uint8_t>* reply) {
  uint8_t address[kEngineAddressBytes];
  gx::be::put32(address, GXGetMainEngineHost());
  gx::be::put32(address + 4, GXGetMainEnginePort());
  gx::be::put16(address + 8, static_cast<uint16_t>(GXGetThisEngineNumber()));
  reply->insert(reply->end(), address, address + sizeof address);
}

HRESULT GXAdminCli::ReadTarget(gx::be::Reader& payload, EngineAddress* address) {
  const char* name = GXMapAdminCmdToStr(m_command);
  uint8_t target = 0;
  if (!payload.u8(target)) return Short();
  if (target == GXADMIN_TARGET_INSTANCE) {
    if (static_cast<uint16_t>(GXGetMainEngineNumber()) != static_cast<uint16_t>(GXGetThisEngineNumber())) {
      SendFailure(GXM_ADMINCLI_UNHANDLED, name);
      return kFramingFailure;
    }
    address->scope = true;
    address->engine = static_cast<uint16_t>(GXGetMainEngineNumber());
  } else if (target != GXADMIN_TARGET_ENGINE) {
    SendFailure(GXM_ADMINCLI_TARGET, target, name);
    return kFramingFailure;
  }
  if (!payload.u32(address->host) || !payload.u32(address->port)) return Short();
  if (target == GXADMIN_TARGET_ENGINE && !payload.u16(address->engine)) return Short();
  if (CheckEng(address->host, address->port, address->engine) != GX_OK) {
    SendFailure(GXM_ADMINCLI_NOTTHISENGINE, address->host, address->port, address->engine, name);
    return GXE_NOTAVAILABLE;
  }
  return GX_OK;
}

// A payload that ends inside its command's fields is answered as a message
// too short for its command, before anything of it is used.
HRESULT GXAdminCli::Short() {
  SendFailure(GXM_ADMINCLI_SHORT, GXMapAdminCmdToStr(m_command));
  return kFramingFailure;
}

void GXAdminCli::Send(const std::vector<uint8_t>& bytes) {
  if (m_conn) m_conn->Send(GXCONN_LAST_REPLY, 0, m_requestKey, bytes.data(), bytes.size(), 0);
}

void GXAdminCli::SendSuccess(const std::vector<uint8_t>& data) {
  std::vector<uint8_t> reply(GXOutPrefixSize(nullptr));
  unsigned char* cursor = reply.data();
  GXSetOutPrefix(&cursor, 0, nullptr);
  reply.insert(reply.end(), data.begin(), data.end());
  Send(reply);
}

void GXAdminCli::SendFailureText(const std::string& text) {
  std::vector<uint8_t> reply(GXOutPrefixSize(text.c_str()));
  unsigned char* cursor = reply.data();
  const unsigned long length = GXSetOutPrefix(&cursor, 1, text.c_str());
  reply.resize(length);
  Send(reply);
}

IGXMsgDB* GXAdminCli::MsgDB() const { return m_module ? m_module->MsgDB() : nullptr; }

GXPtr<IGXContext> GXAdminCli::Context() const { return m_module ? m_module->Context() : GXPtr<IGXContext>(); }

}  // namespace gx::admincli
