// The commands the administration client carries out itself, on the
// receive thread: stop the engine (70), re-initialise modules (80) and list
// the modules' records (90).
#include <cstring>

#include "admin_cli.h"
#include "admincli_module.h"
#include "gx/admin.h"
#include "gx/admin_codec.h"
#include "gx/admin_wire.h"
#include "gx/admincli.h"
#include "gx/iids.h"
#include "module_table.h"

namespace gx::admincli {
namespace {

constexpr uint16_t kEngineMarker = 1;
constexpr uint8_t kStopSubCommands[] = {10, 20};

}  // namespace

// The engine marker of 70 and 80 must be 1; then the address is checked.
HRESULT GXAdminCli::CheckMarkedEngine(uint32_t host, uint32_t port, uint16_t marker, uint16_t engine) {
  const char* name = GXMapAdminCmdToStr(m_command);
  if (marker != kEngineMarker) {
    SendFailure(GXM_ADMINCLI_UNHANDLED, name);
    return GXE_NOTAVAILABLE;
  }
  if (CheckEng(host, port, engine) != GX_OK) {
    SendFailure(GXM_ADMINCLI_NOTTHISENGINE, host, port, engine, name);
    return GXE_NOTAVAILABLE;
  }
  return GX_OK;
}

// Sub-command (8), host, port, engine marker (16), engine number (16). The
// reply goes out before the stop is asked for; the engine host's main
// thread then stops the engine as on SIGTERM, and the process exits 0.
HRESULT GXAdminCli::Stop(gx::be::Reader& payload) {
  uint8_t sub = 0;
  uint32_t host = 0, port = 0;
  uint16_t marker = 0, engine = 0;
  if (!payload.u8(sub) || !payload.u32(host) || !payload.u32(port) || !payload.u16(marker) ||
      !payload.u16(engine))
    return Short();
  if (HRESULT hr = CheckMarkedEngine(host, port, marker, engine); hr != GX_OK) return hr;
  const char* name = GXMapAdminCmdToStr(m_command);
  if (std::memchr(kStopSubCommands, sub, sizeof kStopSubCommands) == nullptr) {
    SendFailure(GXM_ADMINCLI_UNHANDLED, name);
    return GXE_NOTAVAILABLE;
  }
  const std::string text = GXMsgText(MsgDB(), GXM_ADMINCLI_STOPPED);
  std::vector<uint8_t> data(text.begin(), text.end());
  data.push_back(0);
  SendSuccess(data);
  if (m_module) m_module->Log(GXM_ADMINCLI_STOPPING);
  return GXSendTESShutMsg();
}

// Host, port, engine marker (16), count (16), engine number (16), count
// module ids (16 each; none: every module of the table).
HRESULT GXAdminCli::Reinit(gx::be::Reader& payload) {
  uint32_t host = 0, port = 0;
  uint16_t marker = 0, count = 0, engine = 0;
  if (!payload.u32(host) || !payload.u32(port) || !payload.u16(marker) || !payload.u16(count) ||
      !payload.u16(engine))
    return Short();
  if (HRESULT hr = CheckMarkedEngine(host, port, marker, engine); hr != GX_OK) return hr;
  const char* name = GXMapAdminCmdToStr(m_command);
  if (payload.remaining() < size_t{count} * 2) return Short();
  std::vector<uint16_t> ids;
  try {
    ids.resize(count);
  } catch (const std::bad_alloc&) {
    SendFailure(GXM_ADMINCLI_NOMEMORY, name);
    return GXE_OUTOFMEMORY;
  }
  for (uint16_t& id : ids) payload.u16(id);
  ReinitEngine(ids);
  SendSuccess();
  return GX_OK;
}

void GXAdminCli::ReinitEngine(const std::vector<uint16_t>& ids) {
  if (m_module) m_module->Log(GXM_ADMINCLI_REINIT_START);
  if (Context()) {
    if (ids.empty()) {
      for (const ModuleRow& row : ModuleTable()) GXReinitModule(row.name);
    } else {
      for (uint16_t id : ids) GXReinitModule(MapDLMIDToStr(id));
    }
  }
  if (m_module) m_module->Log(GXM_ADMINCLI_REINIT_END);
}

// Target, host, port (and engine number for target 60). Every module whose
// object answers IGXAdmin is asked for its records in turn; the reply holds
// each record behind this engine's address, leaving out a module whose
// records would not fit the 1024-byte reply.
HRESULT GXAdminCli::Records(gx::be::Reader& payload) {
  EngineAddress address;
  if (HRESULT hr = ReadTarget(payload, &address); hr != GX_OK) return hr;
  const char* name = GXMapAdminCmdToStr(m_command);
  const bool ready = m_in && m_out && m_outBuf;
  if (ready) {
    GXSetValListInt(m_in.get(), GXADMIN_GENCMD, GXADMIN_CMD_RECORDS);
    if (address.scope) GXSetValListInt(m_in.get(), GXADMIN_SCOPE, 1);
    if (m_outBuf->Alloc(kOutBufBytes) != GX_OK || !m_outBuf->GetAddress()) {
      SendFailure(GXM_ADMINCLI_NOMEMORY, name);
      return GXE_OUTOFMEMORY;
    }
    GXAdminSetBuffer(m_in.get(), GXADMIN_OUTBUF, m_outBuf.get());
  }

  std::vector<uint8_t> data(2);  // the record count, then the records
  uint16_t count = 0;
  size_t length = GXOutPrefixSize(nullptr) + 2;
  GXPtr<IGXContext> context = Context();
  if (ready && context) {
    for (const ModuleRow& row : ModuleTable()) {
      GXPtr<IGXObject> object;
      if (context->GetObject(row.name, 0, 0, 0, object.put(), 0) != GX_OK || !object) continue;
      GXPtr<IGXAdmin> admin = object.as<IGXAdmin>(IID_IGXAdmin);
      if (!admin) continue;
      gx::be::put16(m_outBuf->GetAddress(), 0);
      admin->Execute(0, m_in.get(), m_out.get(), nullptr, 0, 0, 0, context.get(), nullptr);
      // An object that answers in a buffer of its own leaves it in the
      // output list; it is taken away, so the next module starts clean.
      GXPtr<IGXBuffer> answer;
      if (GXAdminGetBuffer(m_out.get(), GXADMIN_OUTBUF, answer.put()) == GX_OK && answer)
        m_out->RemoveVal(GXADMIN_OUTBUF);
      else
        answer = m_outBuf;
      const uint8_t* bytes = answer->GetAddress();
      const size_t held = bytes ? answer->GetSize() : 0;
      const uint16_t k = held >= 2 ? gx::be::get16(bytes) : 0;
      if (k == 0 || length + 20 * size_t{k} >= kReplyField || 2 + kRecordBytes * size_t{k} > held) continue;
      for (uint16_t i = 0; i < k; ++i) {
        PackTesEngID(&data);
        const uint8_t* record = bytes + 2 + kRecordBytes * i;
        data.insert(data.end(), record, record + kRecordBytes);
        length += kEngineAddressBytes + kRecordBytes;
        ++count;
      }
    }
  }
  gx::be::put16(data.data(), count);
  SendSuccess(data);
  return GX_OK;
}

}  // namespace gx::admincli
