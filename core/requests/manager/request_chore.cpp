// GXRequestAdmin::DoChore: reads a prepared request's text into its input,
// asks the load balancer where to run it, and hands it its output stream.
#include <string_view>

#include "gx/class_table.h"
#include "gx/control_values.h"
#include "gx/engine_identity.h"
#include "gx/eventlog.h"
#include "gx/iids.h"
#include "gx/reqmgr.h"
#include "gx/request_step.h"
#include "gx/request_tokens.h"
#include "load_balancer_redirect.h"
#include "req_mgr.h"
#include "request_admin.h"
#include "request_text_reader.h"

namespace {

void SetNumber(IGXValList* list, const char* name, uint32_t number) {
  GXVALUE value{};
  value.ulVal = number;
  GXSetValList(list, name, GXVT_UI4, value);
}

void SetStream(IGXValList* list, IGXStream* stream) {
  GXVALUE value{};
  value.punkVal = stream;
  GXSetValList(list, GXREQ_VALUE_STREAM, GXVT_UNKNOWN, value);
}

std::string_view TextOf(IGXBuffer* buffer) {
  const uint8_t* bytes = buffer ? buffer->GetAddress() : nullptr;
  if (!bytes) return {};
  return std::string_view(reinterpret_cast<const char*>(bytes), buffer->GetSize());
}

// Tells the connector to send the request to the engine the load balancer
// chose. Without a connection to tell, or when the connector could not be
// told, the request runs here: nobody else would run it.
bool Redirect(const GXReqMgr& manager, const GXRequestAdmin::Prepared& prepared,
              const GXLoadBalancerAnswer& answer) {
  if (!answer.redirect || !prepared.connection) return false;
  if (GXSendRedirect(prepared.connection.get(), prepared.stream.get() != nullptr, prepared.b, answer) != GX_OK)
    return false;
  // The host address as the signed word the message has always shown.
  manager.Log(GXMSG_REQ_REDIRECTED, GX_SEV_INFO, static_cast<int32_t>(answer.host), answer.port, answer.hops);
  return true;
}

}  // namespace

HRESULT GXRequestAdmin::DoChore() {
  GXPtr<GXReqMgr> manager = Manager();
  const Prepared prepared = PreparedParts();
  GXPtr<IGXObject> dataIn;
  GetDataIn(dataIn.put());
  GXPtr<IGXValList> input = dataIn.as<IGXValList>(IID_IGXValList);
  if (!manager || !input) return GXE_NOTAVAILABLE;
  GXPtr<IGXContext> context = manager->Context();

  // A text handed over with its tokens is read from them, as it would be
  // from its bytes.
  GXPtr<IGXRequestTokenList> tokenList;
  if (prepared.text) prepared.text->QueryInterface(IID_IGXRequestTokenList, tokenList.put_void());
  size_t tokenCount = 0;
  const GXRequestToken* tokens = tokenList ? tokenList->GetTokens(&tokenCount) : nullptr;
  const std::string_view text = tokens ? std::string_view() : TextOf(prepared.text.get());
  GUID classId = IID_INULL;
  if (tokens ? !CrackRequestGuidOfTokens(tokens, tokenCount, &classId)
             : !CrackRequestGuid(context.get(), text.data(), text.size(), &classId))
    return GXE_NOTAVAILABLE;
  SetCLSID(classId);
  if (classId == IID_INULL) {
    manager->Log(GXMSG_REQ_NOCLASS, GX_SEV_INFO);
    return GXE_NOTAVAILABLE;
  }

  GXRequestTextReader reader(input.get(), manager->Settings().keepDuplicateFormValues.load() != 0);
  if (tokens)
    reader.Read(tokens, tokenCount);
  else
    reader.Read(text);
  if (reader.Dropped()) manager->Counters().clientValuesDropped.fetch_add(reader.Dropped());

  GXLoadBalancerAnswer answer;
  if (GXAskLoadBalancer(context.get(), &classId, input.get(), &answer)) {
    if (Redirect(*manager.get(), prepared, answer)) return GXSTEP_HANDED_ON;
    SetNumber(input.get(), GXREQ_VALUE_PORT, GXGetMainEnginePort());
    SetNumber(input.get(), GXREQ_VALUE_HOST, GXGetMainEngineHost());
  }
  SetStream(input.get(), prepared.stream.get());
  return GX_OK;
}
