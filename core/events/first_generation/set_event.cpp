// Setting an event: its request (always waited for, its input only the
// pairs after the text's '?') and then its mail, each entry taken from the
// given values when they hold it, else from the event.
#include <strings.h>

#include <string>

#include "ae_actions.h"
#include "appevent_service.h"
#include "event_list.h"
#include "gx/log_args.h"

namespace gx::ae1 {
namespace {

const gx::ae::MailCodes kMailCodes{GXE_AE1_RECIPIENTS, GXE_AE1_MAILBOX, GXE_AE1_MAILOPEN,
                                   GXE_AE1_MAILSEND,   GXE_AE1_MAILFILE, GXE_AE1_MAILREAD};

// The given values' text, else the event's (copied while the event is held).
bool Entry(IGXValList* values, IGXValList* kept, const char* name, std::string* out) {
  const char* text = TextOf(values, name);
  if (!text) text = TextOf(kept, name);
  if (!text) return false;
  *out = text;
  return true;
}

}  // namespace

HRESULT GXAppEvent::SetEvent(const char* name, unsigned long flags, IGXValList* values) {
  if (!name) return GXE_NOTAVAILABLE;
  if (!m_main) return ForwardSet(name, flags, values);
  EventRef event = Find(name);
  if (!event) {
    Log(GXE_AE1_UNKNOWN, gx::ae::GXAEShownName(name));
    return GXE_AE1_UNKNOWN;
  }
  return Set(*event, flags, values);
}

HRESULT GXAppEvent::Set(Event& event, unsigned long flags, IGXValList* values) {
  if (event.enable != 1) {
    Log(GXE_AE1_DISABLED, event.name);
    return GXE_AE1_DISABLED;
  }
  std::string newReq;
  struct Mail {
    bool file, to, host, sender;
    gx::ae::MailJob job;
  } mail{};
  try {
    std::lock_guard<std::mutex> hold(event.mutex);
    IGXValList* kept = event.list.get();
    Entry(values, kept, GXAE_ACTION_NEWREQ, &newReq);
    mail.file = Entry(values, kept, GXAE_ACTION_MAILFILE, &mail.job.file);
    mail.to = Entry(values, kept, GXAE_ACTION_MAILTO, &mail.job.recipients);
    mail.host = Entry(values, kept, GXAE_ACTION_MAILHOST, &mail.job.host);
    mail.sender = Entry(values, kept, GXAE_ACTION_SENDERADDR, &mail.job.sender);
  } catch (const std::bad_alloc&) {
    return GXE_OUTOFMEMORY;
  }
  HRESULT result = GX_OK;
  if (!(flags & GXAE1_SET_NOREQUEST) && !newReq.empty()) {
    if (HRESULT r = Request(event, newReq)) return r;
  }
  if (flags & GXAE1_SET_NOMAIL) return result;
  if (!mail.file) return result;
  const struct {
    bool set;
    HRESULT id;
  } needed[] = {{mail.to, GXE_AE1_NOMAILTO}, {mail.host, GXE_AE1_NOMAILHOST}, {mail.sender, GXE_AE1_NOSENDER}};
  for (const auto& n : needed)
    if (!n.set) {
      Log(n.id, event.name);
      return n.id;
    }
  GXPtr<IGXModuleMailbox> module;
  {
    std::lock_guard<std::mutex> hold(m_serviceMutex);
    if (!m_mailbox && m_parts.context) GXContextGetMailboxModule(m_parts.context.get(), m_mailbox.put());
    module = m_mailbox;
  }
  mail.job.event = event.name.c_str();
  return gx::ae::SendMail(mail.job, m_mailPath, module.get(), kMailCodes, m_parts.log.get(), m_parts.msgDB.get());
}

HRESULT GXAppEvent::Request(Event& event, const std::string& text) {
  // Values may name another request: it must have the prefix the event's has.
  if (strncasecmp(text.c_str(), GXAE_NEWREQ_PREFIX, sizeof GXAE_NEWREQ_PREFIX - 1) != 0) {
    Log(GXE_AE1_BADNEWREQ, event.name);
    return GXE_AE1_BADNEWREQ;
  }
  gx::ae::RequestText request;
  GXPtr<IGXValList> input = GXPtr<IGXValList>::Adopt(GXCreateValList());
  if (!input) return GXE_OUTOFMEMORY;
  try {
    request.Split(text);
    if (request.hasQuery && !gx::ae::AddQueryPairs(request.query, input.get())) {
      Log(GXE_AE1_PARAMNAME, event.name);
      return GXE_AE1_PARAMNAME;
    }
  } catch (const std::bad_alloc&) {
    return GXE_OUTOFMEMORY;
  }
  return gx::ae::RunRequest(m_parts.context.get(), request, input.get(), true, nullptr);
}

}  // namespace gx::ae1
