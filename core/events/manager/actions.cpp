// The three kinds of action: a request to an AppLogic (NewReq), a servlet
// request (ServletReq) and a mail file sent through the mailbox module.
#include <new>
#include <string>

#include "ae_actions.h"
#include "appevent_mgr.h"
#include "gx/class_table.h"
#include "gx/eventlog.h"
#include "gx/iids.h"
#include "gx/log_args.h"
#include "gx/order.h"

namespace gx::ae2 {
namespace {

// Handed to the shared SendMail, so that a mail failure carries this module's own ids.
const gx::ae::MailCodes kMailCodes{GXE_AE2_RECIPIENTS, GXE_AE2_MAILBOX, GXE_AE2_MAILOPEN,
                                   GXE_AE2_MAILSEND,   GXE_AE2_MAILFILE, GXE_AE2_MAILREAD};

// A given list is shared, not copied: pairs the requests below add go into the caller's own list.
// The result is empty only when a new list could not be created.
GXPtr<IGXValList> InputOf(IGXValList* values) {
  return values ? GXPtr<IGXValList>::Share(values) : GXPtr<IGXValList>::Adopt(GXCreateValList());
}

}  // namespace

// The first kind set wins, in the order request, servlet, mail file, and the others are ignored.
// `wait` and `slot` matter only to the two requests; a mail gets neither.
HRESULT GXAppEventMgr::DoAction(EventEl& event, const ActionDef& action, IGXValList* values, bool wait,
                                IGXOrder** slot) {
  if (action.newReq.set) return NewRequest(event, action, values, wait, slot);
  if (action.servletReq.set) return ServletRequest(event, action.servletReq.text, values, wait, slot);
  if (action.mailFile.set) {
    const struct {
      bool set;
      HRESULT id;
    } needed[] = {{action.mailTo.set, GXE_AE2_NOMAILTO},
                  {action.mailHost.set, GXE_AE2_NOMAILHOST},
                  {action.sender.set, GXE_AE2_NOSENDER}};
    // Stops at the first gap: with both mailTo and sender unset, only GXE_AE2_NOMAILTO is logged
    // and returned.
    for (const auto& n : needed)
      if (!n.set) {
        Log(n.id, GX_SEV_WARNING, event.name);
        return n.id;
      }
    return SendEMail(event, action);
  }
  // An action with no kind set does nothing and counts as success.
  return GX_OK;
}

HRESULT GXAppEventMgr::RunRequest(const char* classId, IGXValList* input, bool wait, IGXOrder** slot) {
  return gx::ae::RunRequest(m_services.context.get(), classId, input, wait, slot);
}

HRESULT GXAppEventMgr::NewRequest(EventEl& event, const ActionDef& action, IGXValList* values, bool wait,
                                  IGXOrder** slot) {
  GXPtr<IGXValList> input = InputOf(values);
  if (!input) return GXE_OUTOFMEMORY;
  try {
    // A query that cannot be parsed ends the action here, whereas ServletRequest only logs it and
    // goes on.
    if (action.request.hasQuery && !gx::ae::AddQueryPairs(action.request.query, input.get())) {
      Log(GXE_AE2_PARAMNAME, GX_SEV_WARNING, event.name);
      return GXE_AE2_PARAMNAME;
    }
  } catch (const std::bad_alloc&) {
    return GXE_OUTOFMEMORY;
  }
  return gx::ae::RunRequest(m_services.context.get(), action.request, input.get(), wait, slot);
}

// Turns "application/servlet?query" into a class id and runs that. For "shop/cart?id=7" the pair
// id=7 joins the input, and the component looked up is "AppLogic Servlet shop_cart"; plain "cart"
// looks up "AppLogic Servlet cart".
HRESULT GXAppEventMgr::ServletRequest(EventEl& event, const std::string& text, IGXValList* values, bool wait,
                                      IGXOrder** slot) {
  if (text.empty()) return GXE_NOTAVAILABLE;
  GXPtr<IGXValList> input = InputOf(values);
  if (!input) return GXE_OUTOFMEMORY;
  try {
    std::string path = text;
    const size_t mark = path.find('?');
    if (mark != std::string::npos) {
      if (!gx::ae::AddQueryPairs(path.substr(mark + 1), input.get())) Log(GXE_AE2_SERVLETPARAM, GX_SEV_WARNING, event.name);
      // The query is cut off before the search for '/', so a slash inside a parameter is not taken
      // for the separator.
      path.resize(mark);
    }
    const size_t slash = path.find('/');
    const std::string application = slash == std::string::npos ? std::string() : path.substr(0, slash);
    const std::string servlet = slash == std::string::npos ? path : path.substr(slash + 1);
    char classId[GX_GUID_STRING_SIZE] = "";
    // Starts as "not found", so a malformed path takes the same exit as an unknown servlet:
    // "a/b/c" leaves "b/c" as servlet, "/cart" has an empty application, "shop/" an empty servlet.
    HRESULT r = GXE_GDS_NOTFOUND;
    // At most one '/', and both parts named: anything else names no servlet.
    if (!servlet.empty() && servlet.find('/') == std::string::npos && (slash == std::string::npos || !application.empty())) {
      const std::string component = application.empty() ? "AppLogic Servlet " + servlet
                                                         : "AppLogic Servlet " + application + "_" + servlet;
      r = TXNameToGUIDString(component.c_str(), classId, sizeof classId);
    }
    if (r != GX_OK) {
      Log(GXE_AE2_NOSERVLET, GX_SEV_WARNING, GXAEShownName(servlet.c_str()));
      return r;
    }
    GXSetValListString(input.get(), "servletName", servlet.c_str());
    if (!application.empty()) GXSetValListString(input.get(), "appName", application.c_str());
    return RunRequest(classId, input.get(), wait, slot);
  } catch (const std::bad_alloc&) {
    return GXE_OUTOFMEMORY;
  }
}

HRESULT GXAppEventMgr::SendEMail(EventEl& event, const ActionDef& action) {
  GXPtr<IGXModuleMailbox> module;
  {
    std::lock_guard<std::mutex> hold(m_serviceMutex);
    // Also tried by Init; while the module is still missing, each mail tries again.
    if (!m_mailbox && m_services.context) GXContextGetMailboxModule(m_services.context.get(), m_mailbox.put());
    // The local reference lets the mail go out without m_serviceMutex held, and keeps the module
    // alive if Shutdown drops m_mailbox meanwhile.
    module = m_mailbox;
  }
  const gx::ae::MailJob job{event.name.c_str(), action.mailHost.text, action.sender.text, action.mailTo.text,
                            action.mailFile.text};
  return gx::ae::SendMail(job, m_mailPath, module.get(), kMailCodes, m_services.log.get(), m_services.msgDB.get());
}

}  // namespace gx::ae2
