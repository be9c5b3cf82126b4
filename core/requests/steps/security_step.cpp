#include "security_step.h"

#include <string>

#include "default_access.h"
#include "gx/class_id_text.h"
#include "gx/class_table.h"
#include "gx/context_functions.h"
#include "gx/iids.h"
#include "gx/security.h"
#include "gx/value.h"
#include "security_log.h"

namespace {

constexpr char kDomain[] = "tavo:acl,logic";
constexpr char kRight[] = "EXECUTE";
constexpr char kSessionIdPrefix[] = "gx_session_id_";
constexpr unsigned long kApplicationSize = 256;  // application names are at most 255 bytes
constexpr size_t kSessionIdMax = 1023;           // a longer session id counts as none

// What the ACL said about the caller.
enum class Verdict {
  Allowed,
  Refused,           // answer 2
  NoDecision,        // answer 4: the ACL says nothing about this caller
  Undecided,         // no authorizor, application, ACL, session or principal
  AuthorizorFailed,  // an authorizor call failed: the request cannot be judged
};

std::string ApplicationOf(IGXContext* context, const GUID& classId, IGXObject* input) {
  char name[kApplicationSize] = "";
  if (GXGetAppLogicApplicationName(context, &classId, input, name, sizeof name) != GX_OK) return {};
  return name;
}

std::string SessionIdOf(IGXObject* input, const std::string& application) {
  GXPtr<IGXValList> list = GXPtr<IGXObject>::Share(input).as<IGXValList>(IID_IGXValList);
  const char* id = nullptr;
  if (!list || GXGetValListString(list.get(), (kSessionIdPrefix + application).c_str(), &id) != GX_OK)
    return {};
  std::string copy = id ? id : "";
  return copy.size() > kSessionIdMax ? std::string() : copy;
}

// The caller's principal; empty when any lookup on the way fails.
GXPtr<IGXPrincipal> PrincipalOf(IGXContext* context, IGXObject* input, const std::string& application) {
  const std::string sessionId = SessionIdOf(input, application);
  if (sessionId.empty()) return {};
  GXPtr<IGXObject> session;
  if (GXContextGetSession(context, 0, application.c_str(), sessionId.c_str(), 0ul, session.put()) != GX_OK ||
      !session)
    return {};
  GXPtr<IGXPrincipal> principal;
  if (GXGetPrincipal(session.get(), context, 1, principal.put()) != GX_OK) return {};
  return principal;
}

Verdict AnswerOf(unsigned long answer) {
  if (answer == GXAUTH_REFUSED) return Verdict::Refused;
  if (answer == GXAUTH_NO_DECISION) return Verdict::NoDecision;
  return Verdict::Allowed;
}

Verdict AskAuthorizor(IGXContext* context, IGXAuthorizor* authorizor, const char* acl, IGXObject* input,
                      const std::string& application) {
  if (!authorizor || application.empty()) return Verdict::Undecided;
  char governs = 0;
  if (authorizor->HasACL(kDomain, acl, kRight, 0, 0, 0, &governs) != GX_OK) return Verdict::AuthorizorFailed;
  if (governs != 1) return Verdict::Undecided;
  GXPtr<IGXPrincipal> principal = PrincipalOf(context, input, application);
  if (!principal) return Verdict::Undecided;
  unsigned long answer = 0;
  if (authorizor->CheckAccess(kDomain, acl, kRight, 0, 0, principal.get(), 0, &answer) != GX_OK)
    return Verdict::AuthorizorFailed;
  return AnswerOf(answer);
}

// Without a level set, a caller the ACL says nothing about is refused and a
// request that cannot be judged passes.
bool Refuses(Verdict verdict, IGXContext* context, const std::string& application) {
  switch (verdict) {
    case Verdict::Allowed: return false;
    case Verdict::Refused: return true;
    case Verdict::AuthorizorFailed: return true;
    case Verdict::NoDecision:
      return (GetDefaultAccessLevel(context, application.c_str(), GXACCESS_REFUSE_NO_DECISION) &
              (GXACCESS_REFUSE_NO_DECISION | GXACCESS_REFUSE_UNDECIDED)) != 0;
    case Verdict::Undecided:
      return (GetDefaultAccessLevel(context, application.c_str(), 0) & GXACCESS_REFUSE_UNDECIDED) != 0;
  }
  return true;
}

}  // namespace

HRESULT GXReqStep_Security::ExecStep(IGXRequest* request) {
  if (!request) return GX_OK;
  GUID classId = IID_INULL;
  if (request->GetCLSID(&classId) != GX_OK || classId == IID_INULL) return GX_OK;  // nothing to run
  GXPtr<IGXObject> input;
  if (request->GetDataIn(input.put()) != GX_OK || !input) return GX_OK;  // nothing can be bound
  // The module has stopped: nothing is there to judge the caller with, and
  // the steps behind may still run.
  GXPtr<IGXContext> context = Context();
  if (!context) return GXE_NOTAVAILABLE;

  const std::string application = ApplicationOf(context.get(), classId, input.get());
  // The ACL is named by the class id's text, made once per class a thread
  // meets in a row, and only when there is an authorizor to ask or a
  // refusal to log.
  GXPtr<IGXAuthorizor> authorizor = m_authorizor.Get(context.get());
  char acl[GX_GUID_STRING_SIZE] = "";
  if (authorizor) GXClassIdText(classId, acl);
  if (!Refuses(AskAuthorizor(context.get(), authorizor.get(), acl, input.get(), application), context.get(),
               application))
    return GX_OK;
  if (!authorizor) GXClassIdText(classId, acl);
  LogMsg(context.get(), GXMSG_REQSTEP_REFUSED, acl);
  return GXE_NOTAVAILABLE;
}

bool GXReqStep_Security::Waits(IGXRequest* request) {
  if (!HasClass(request)) return false;
  GXPtr<IGXContext> context = Context();
  return context && m_registered.Get(context.get());
}

GXStepAhead GXReqStep_Security::Ahead(const GUID& classId, IGXValList*, IGXStream*, IGXObject**) {
  if (classId == IID_INULL) return GXStepAhead::kRun;
  GXPtr<IGXContext> context = Context();
  if (!context) return GXStepAhead::kRun;
  if (m_registered.Get(context.get())) return GXStepAhead::kRun;
  // The application comes from the class table alone, not from the input.
  const std::string application = ApplicationOf(context.get(), classId, nullptr);
  return Refuses(Verdict::Undecided, context.get(), application) ? GXStepAhead::kRun : GXStepAhead::kPasses;
}
