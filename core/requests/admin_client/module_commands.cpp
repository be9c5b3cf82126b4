// The module commands (100-170, 150, 151): the payload becomes the input
// list of an administration request on "GXRequest_StepList_Basic", whose
// executor, the administration step, hands it to the addressed module's
// administration object; the request's end answers.
#include <algorithm>

#include "admin_cli.h"
#include "admincli_module.h"
#include "admincli_prot.h"
#include "gx/admin.h"
#include "gx/admin_codec.h"
#include "gx/admin_wire.h"
#include "gx/admincli.h"
#include "gx/iids.h"
#include "gx/reqremote.h"
#include "gx/request.h"
#include "module_table.h"

namespace gx::admincli {
namespace {

inline constexpr char kStepList[] = "GXRequest_StepList_Basic";
constexpr size_t kSmallInBuf = 16;  // the input buffer of 130 and 170
constexpr unsigned long kAnswered = 0;
constexpr unsigned long kNoForm = GXM_ADMINCLI_NOREPLYFORM;

// What a module command's data is: the bytes that go into "inbuf" and how
// "outbuf" starts. An outbuf of 0 bytes is none.
struct DataForm {
  const uint8_t* bytes = nullptr;
  size_t length = 0;
  size_t inBufSize = 0;
  size_t clear = 0;  // leading bytes of "outbuf" cleared
  bool outBuf = true;
};

// Reads the data after the module head; false when the payload ends first.
bool ReadData(uint16_t command, gx::be::Reader& payload, DataForm* form, uint16_t* statCount) {
  const uint8_t* start = payload.position();
  uint16_t n16 = 0;
  uint32_t n32 = 0;
  const uint8_t* skipped = nullptr;
  switch (command) {
    case GXADMIN_MSG_SET:
    case GXADMIN_MSG_GEN120:
      form->outBuf = false;
      if (!payload.u16(n16) || !payload.bytes(form->bytes, n16)) return false;
      form->length = n16;
      break;
    case GXADMIN_MSG_GET:  // count, a flag byte, count ids
      if (!payload.u16(n16) || !payload.bytes(skipped, 1 + size_t{n16} * 2)) return false;
      form->bytes = start;
      form->length = 3 + size_t{n16} * 2;
      form->clear = 2;
      break;
    case GXADMIN_MSG_GEN160:
    case GXADMIN_MSG_STATS:  // count, count ids
      if (!payload.u16(n16) || !payload.bytes(skipped, size_t{n16} * 2)) return false;
      form->bytes = start;
      form->length = 2 + size_t{n16} * 2;
      if (command == GXADMIN_MSG_STATS) *statCount = n16;
      else form->clear = 2;
      break;
    case GXADMIN_MSG_GEN130:
    case GXADMIN_MSG_GEN170:
      form->length = command == GXADMIN_MSG_GEN130 ? 3 : 2;
      if (!payload.bytes(form->bytes, form->length)) return false;
      form->inBufSize = kSmallInBuf;
      form->clear = 2;
      break;
    case GXADMIN_MSG_SPECIFIC:
      if (!payload.u16(n16) || !payload.bytes(form->bytes, n16)) return false;
      form->length = n16;
      form->clear = 2;
      break;
    case GXADMIN_MSG_SPECIFIC_EXT:
      if (!payload.u32(n32) || !payload.bytes(form->bytes, n32)) return false;
      form->length = n32;
      form->clear = 4;
      break;
    default:
      return false;
  }
  form->inBufSize = std::max(form->inBufSize, form->length);
  return true;
}

// The answer's own length field (16 or 32 bits at its start) and the bytes
// it counts; false when the answer holds fewer bytes than it says.
bool AppendCounted(IGXBuffer* answer, size_t lengthBytes, std::vector<uint8_t>* reply) {
  const uint8_t* bytes = answer ? answer->GetAddress() : nullptr;
  const size_t held = bytes ? answer->GetSize() : 0;
  if (held < lengthBytes) return false;
  const size_t length = lengthBytes == 2 ? gx::be::get16(bytes) : gx::be::get32(bytes);
  if (length > held - lengthBytes) return false;
  reply->insert(reply->end(), bytes, bytes + lengthBytes + length);
  return true;
}

}  // namespace

HRESULT GXAdminCli::ModuleCommand(gx::be::Reader& payload) {
  const char* name = GXMapAdminCmdToStr(m_command);
  uint16_t moduleId = 0, own = 0;
  if (!payload.u16(moduleId)) return Short();
  const bool specific = m_command == GXADMIN_MSG_SPECIFIC || m_command == GXADMIN_MSG_SPECIFIC_EXT;
  if (specific && !payload.u16(own)) return Short();
  EngineAddress address;
  if (HRESULT hr = ReadTarget(payload, &address); hr != GX_OK) return hr;
  DataForm form;
  if (!ReadData(m_command, payload, &form, &m_statCount)) return Short();
  if (!m_in || !m_out || !m_inBuf || !m_outBuf) {
    SendFailure(GXM_ADMINCLI_NOMEMORY, name);
    return GXE_OUTOFMEMORY;
  }

  if (m_command == GXADMIN_MSG_SPECIFIC) GXSetValListInt(m_in.get(), GXADMIN_SPECCMD, own);
  else if (m_command == GXADMIN_MSG_SPECIFIC_EXT) GXSetValListInt(m_in.get(), GXADMIN_SPECCMDEXT, own);
  else GXSetValListInt(m_in.get(), GXADMIN_GENCMD, m_command);
  if (address.scope) GXSetValListInt(m_in.get(), GXADMIN_SCOPE, 1);

  if (m_inBuf->Alloc(std::max<size_t>(form.inBufSize, 1)) != GX_OK || !m_inBuf->GetAddress()) {
    SendFailure(GXM_ADMINCLI_NOMEMORY, name);
    return GXE_OUTOFMEMORY;
  }
  std::copy(form.bytes, form.bytes + form.length, m_inBuf->GetAddress());
  GXAdminSetBuffer(m_in.get(), GXADMIN_INBUF, m_inBuf.get());
  if (form.outBuf) {
    if (m_outBuf->Alloc(kOutBufBytes) != GX_OK || !m_outBuf->GetAddress()) {
      SendFailure(GXM_ADMINCLI_NOMEMORY, name);
      return GXE_OUTOFMEMORY;
    }
    std::fill(m_outBuf->GetAddress(), m_outBuf->GetAddress() + form.clear, 0);
    GXAdminSetBuffer(m_in.get(), GXADMIN_OUTBUF, m_outBuf.get());
  }
  GXSetValListString(m_in.get(), GXADMIN_ADMIN, MapDLMIDToStr(moduleId));
  // The message came from a peer and names this engine: its request runs
  // here, never sent on by a binder that spreads requests over engines.
  GXVALUE yes{};
  yes.boolVal = 1;
  GXSetValList(m_in.get(), GX_FROMPEER, GXVT_BOOL, yes);

  unsigned long messageId = 0;
  HRESULT hr = AdminRequest(&messageId);
  if (messageId) SendFailure(messageId);
  return hr;
}

HRESULT GXAdminCli::AdminRequest(unsigned long* messageId) {
  *messageId = 0;
  m_classId = CLSID_GXAdminP_Basic;
  GXPtr<IGXRequestMgr> manager = m_protocol ? m_protocol->RequestMgr() : GXPtr<IGXRequestMgr>();
  GXPtr<IGXContext> context = Context();
  if (!m_in || !m_out || !manager || !context) {
    *messageId = GXM_ADMINCLI_NOTSTARTED;
    return GXE_NOTAVAILABLE;
  }
  GXPtr<IGXObject> steps;
  if (context->GetObject(kStepList, 0, 0, 0, steps.put(), 0) != GX_OK || !steps) {
    *messageId = GXM_ADMINCLI_NOSTEPLIST;
    return GXE_NOTAVAILABLE;
  }
  GXPtr<IGXRequestAdmin> created;
  HRESULT hr = manager->NewRequest(m_classId, 0, 0, steps.get(), m_in.get(), m_out.get(), nullptr, 0, 0,
                                   created.put());
  if (hr != GX_OK || !created) {
    *messageId = GXM_ADMINCLI_NOTCREATED;
    return hr != GX_OK ? hr : GXE_NOTAVAILABLE;
  }
  GXPtr<IGXRequest> request = created.as<IGXRequest>(IID_IGXRequest);
  GXPtr<IGXNotifySource> source = request ? request.as<IGXNotifySource>(IID_IGXNotifySource) : GXPtr<IGXNotifySource>();
  unsigned long cookie = 0;
  if (!request) {
    *messageId = GXM_ADMINCLI_NOREQUEST;
    hr = GXE_NOINTERFACE;
  } else if (!source) {
    *messageId = GXM_ADMINCLI_NOTIFY;
    hr = GXE_NOINTERFACE;
  } else if ((hr = source->AddNotify(this, 0, 0, 0, &cookie)) != GX_OK) {
    *messageId = GXM_ADMINCLI_ADDNOTIFY;
  } else if ((hr = created->SetState(GXREQ_STATE_QUEUED)) != GX_OK) {
    *messageId = GXM_ADMINCLI_NOTQUEUED;
  }
  if (*messageId) created->Kill(0);
  return hr;
}

HRESULT GXAdminCli::OnNotify(IGXObject* source, unsigned long kind, unsigned long, unsigned long, unsigned long) {
  if (!source || (kind & GXREQ_NOTIFY_MASK) != GXREQ_NOTIFY) return GX_OK;
  const unsigned long outcome = kind & 0xFFFF;
  GXPtr<IGXRequest> request;
  if (source->QueryInterface(IID_IGXRequest, request.put_void()) != GX_OK || !request) {
    SendFailure(GXM_ADMINCLI_NOTIFY);
    return GX_OK;
  }
  unsigned long pending = 0;
  std::string outerr;
  bool failedWithText = false;
  if (outcome == GXREQ_END_FAILED) {
    pending = GXM_ADMINCLI_REQFAILED;
  } else if (outcome != GXREQ_END_DONE) {
    pending = GXM_ADMINCLI_NOTIFY;
  } else {
    GXPtr<IGXObject> dataOut;
    GXPtr<IGXValList> output;
    if (request->GetDataOut(dataOut.put()) != GX_OK || !dataOut) pending = GXM_ADMINCLI_NOREPLYFORM;
    else if (!(output = dataOut.as<IGXValList>(IID_IGXValList))) pending = GXM_ADMINCLI_OUTNOTLIST;
    if (output) m_out = output;
    const char* text = nullptr;
    if (!pending && GXGetValListString(m_out.get(), GXADMIN_OUTERR, &text) == GX_OK && text) {
      outerr = text;
      failedWithText = true;
    } else if (!pending) {
      std::vector<uint8_t> reply;
      pending = ModuleReply(&reply);
      if (!pending) SendSuccess(reply);
    }
  }
  GXPtr<IGXRequestAdmin> admin;
  if (source->QueryInterface(IID_IGXRequestAdmin, admin.put_void()) == GX_OK && admin) admin->Kill(0);
  if (failedWithText) SendFailureText(outerr);
  else if (pending) SendFailure(pending);
  return GX_OK;
}

// The reply data by the first form that applies; 0, or the id to answer
// with instead. An answer whose own length passes the bytes it holds is not
// sent: no byte beyond the answer buffer leaves the engine.
unsigned long GXAdminCli::ModuleReply(std::vector<uint8_t>* reply) {
  GXPtr<IGXBuffer> answer;
  if (GXAdminGetBuffer(m_out.get(), GXADMIN_OUTBUF, answer.put()) == GX_OK && answer) m_answer = answer;
  else answer = m_outBuf;

  int32_t value = 0;
  const bool ext = GXGetValListInt(m_in.get(), GXADMIN_SPECCMDEXT, &value) == GX_OK;
  const bool spec = !ext && GXGetValListInt(m_in.get(), GXADMIN_SPECCMD, &value) == GX_OK;
  int32_t general = 0;
  if (!ext && !spec && GXGetValListInt(m_in.get(), GXADMIN_GENCMD, &general) != GX_OK)
    return GXM_ADMINCLI_NOREPLYFORM;

  auto withAddress = [&] {
    reply->push_back(0);
    reply->push_back(1);
    PackTesEngID(reply);
  };
  if (ext || spec) {
    withAddress();
    return AppendCounted(answer.get(), ext ? 4 : 2, reply) ? kAnswered : kNoForm;
  }
  switch (general) {
    case GXADMIN_MSG_SET:
    case GXADMIN_MSG_GEN120:
      return 0;
    case GXADMIN_MSG_GET:
    case GXADMIN_MSG_GEN130:
    case GXADMIN_MSG_GEN160:
    case GXADMIN_MSG_GEN170:
      return AppendCounted(answer.get(), 2, reply) ? kAnswered : kNoForm;
    case GXADMIN_MSG_STATS: {
      const uint8_t* bytes = answer ? answer->GetAddress() : nullptr;
      const size_t want = size_t{m_statCount} * 4;
      if (!bytes || answer->GetSize() < want) return GXM_ADMINCLI_NOREPLYFORM;
      withAddress();
      reply->insert(reply->end(), bytes, bytes + want);
      return 0;
    }
    default:
      return GXM_ADMINCLI_NOREPLYFORM;
  }
}

}  // namespace gx::admincli
