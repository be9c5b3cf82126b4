/*
 * Checks an event definition in two passes and, on request, builds a reduced copy of it. The
 * attributes are tested first, then the actions are gathered into a vector and tested in order,
 * and a fault ends the run. Copying starts after the checks have passed, so it takes over values
 * without judging them again, and it reuses the attribute list and action vector the checks read.
 * Entries are read through a scoped holder that frees the value on every return path.
 */
#include "event_validation.h"

#include <strings.h>

#include <vector>

#include "ae_time.h"
#include "gx/iids.h"
#include "gx/log_args.h"

namespace {

// A copy of a named value, freed on scope exit; empty (type 0) when absent.
struct Value {
  tagGXVAL v{};
  Value(IGXValList* list, const char* name) {
    // After a failed lookup the value is reset to empty, so the destructor has nothing left over
    // to clear and present() is false.
    if (list->GetVal(name, &v) != GX_OK) v = tagGXVAL{};
  }
  ~Value() { GXVALClear(&v); }
  // A copy would hold the same string pointer, and both destructors would clear it.
  Value(const Value&) = delete;
  Value& operator=(const Value&) = delete;

  uint16_t type() const { return v.vt & GXVT_TYPEMASK; }
  bool present() const { return type() != GXVT_EMPTY; }
  const char* text() const { return (type() == GXVT_STR || type() == GXVT_STR2) ? v.pstrVal : nullptr; }
  // The 32-bit number 0 or 1, signed or unsigned.
  bool flag() const { return (type() == GXVT_I4 || type() == GXVT_UI4) && v.ulVal <= 1; }
};

bool HasNewReqPrefix(const char* text) {
  // The size less one leaves out the closing zero, so only the prefix is compared: "guidgx-1"
  // passes. A null text, as from a NewReq that is a number, gives false.
  return text && strncasecmp(text, GXAE_NEWREQ_PREFIX, sizeof GXAE_NEWREQ_PREFIX - 1) == 0;
}

// The actions of the event, as value lists, in order.
HRESULT ActionsOf(IGXAppEventObj* event, std::vector<GXPtr<IGXValList>>& actions) {
  GXPtr<IGXEnumObject> e;
  if (event->EnumActions(e.put()) != GX_OK || !e) return GXE_NOTAVAILABLE;
  try {
    for (;;) {
      GXPtr<IGXObject> object;
      if (e->EnumNext(object.put()) != GX_OK) break;
      // An enumerated object that does not offer the value list interface is skipped, not treated
      // as a fault.
      GXPtr<IGXValList> action = object.as<IGXValList>(IID_IGXValList);
      if (action) actions.push_back(std::move(action));
    }
  } catch (const std::bad_alloc&) {
    return GXE_OUTOFMEMORY;
  }
  return GX_OK;
}

HRESULT CheckAction(IGXValList* action) {
  Value newReq(action, GXAE_ACTION_NEWREQ);
  if (newReq.present() && !HasNewReqPrefix(newReq.text())) return GXE_AE2_BADNEWREQ;
  // Presence in any type triggers the mail check, whereas CleanAction asks for a text. A numeric
  // MailFile therefore needs the other three entries here, yet none of the four is copied.
  if (Value(action, GXAE_ACTION_MAILFILE).present()) {
    for (const char* needed : {GXAE_ACTION_SENDERADDR, GXAE_ACTION_MAILHOST, GXAE_ACTION_MAILTO})
      if (!Value(action, needed).present()) return GXE_AE2_MAILINCOMPLETE;
  }
  return GX_OK;
}

HRESULT CopyText(IGXValList* from, IGXValList* to, const char* name) {
  Value value(from, name);
  // An absent or non-text entry counts as success and is left out, so callers can pass optional
  // names without testing them first.
  if (!value.text()) return GX_OK;
  return to->SetVal(name, &value.v);
}

HRESULT CleanAction(IGXValList* action, IGXValList** out) {
  *out = nullptr;
  GXPtr<IGXValList> kept = GXPtr<IGXValList>::Adopt(GXCreateValList());
  if (!kept) return GXE_OUTOFMEMORY;
  std::vector<const char*> names{GXAE_ACTION_NEWREQ, GXAE_ACTION_SERVLETREQ};
  if (Value(action, GXAE_ACTION_MAILFILE).text())
    names.insert(names.end(), {GXAE_ACTION_MAILFILE, GXAE_ACTION_SENDERADDR, GXAE_ACTION_MAILHOST,
                               GXAE_ACTION_MAILTO});
  for (const char* name : names)
    if (HRESULT r = CopyText(action, kept.get(), name)) return r;
  *out = kept.detach();
  return GX_OK;
}

HRESULT CleanCopy(const char* name, IGXValList* attributes, const std::vector<GXPtr<IGXValList>>& actions,
                  GXAppEventObj** out) {
  GXPtr<IGXAppEventObj> keep = GXPtr<IGXAppEventObj>::Adopt(GXAppEventObj::Create(name));
  GXAppEventObj* copy = static_cast<GXAppEventObj*>(keep.get());
  if (!copy) return GXE_OUTOFMEMORY;
  GXPtr<IGXValList> kept;
  // This is the new event's own list, not a copy, so the values set below land in the event
  // itself.
  copy->GetAttributes(kept.put());
  Value enable(attributes, GXAE_ATTR_ENABLE);
  HRESULT r = enable.present() ? kept->SetVal(GXAE_ATTR_ENABLE, &enable.v)
                               : GXSetValListInt(kept.get(), GXAE_ATTR_ENABLE, 1);
  if (r) return r;
  Value mode(attributes, GXAE_ATTR_ACTIONMODE);
  if (mode.present() && (r = kept->SetVal(GXAE_ATTR_ACTIONMODE, &mode.v))) return r;
  if ((r = CopyText(attributes, kept.get(), GXAE_ATTR_TIME))) return r;
  for (const GXPtr<IGXValList>& action : actions) {
    GXPtr<IGXValList> cleaned;
    // An action with nothing worth keeping is still added, as an empty list, so the copy has as
    // many actions as the original.
    if ((r = CleanAction(action.get(), cleaned.put())) || (r = copy->AddAction(cleaned.get()))) return r;
  }
  // Ownership of the one reference passes to the caller only here; on the earlier returns `keep`
  // releases the half-built event.
  keep.detach();
  *out = copy;
  return GX_OK;
}

}  // namespace

HRESULT GXAEValidateEvent(IGXAppEventObj* event, IGXEventLog* log, IGXMsgDB* database,
                          GXAppEventObj** cleaned) {
  if (cleaned) *cleaned = nullptr;
  if (!event) return GXE_NOTAVAILABLE;
  // Starts as an empty text because GetName leaves the buffer alone when the event has no name,
  // and the log calls read it.
  char name[GXAE_NAME_MAX + 1] = "";
  event->GetName(name, sizeof name);
  auto fail = [&](HRESULT code, long severity) {
    GXLogMsg(log, database, code, severity, 0, name);
    return code;
  };

  GXPtr<IGXValList> attributes;
  event->GetAttributes(attributes.put());
  if (!attributes) {
    GXLogMsg(log, database, GXMSG_AE2_NOATTRIBUTES, GX_SEV_WARNING, 0, name);
    attributes = GXPtr<IGXValList>::Adopt(GXCreateValList());
    if (!attributes) return GXE_OUTOFMEMORY;
  }
  if (Value v(attributes.get(), GXAE_ATTR_ENABLE); v.present() && !v.flag())
    return fail(GXE_AE2_BADENABLE, GX_SEV_WARNING);
  if (Value v(attributes.get(), GXAE_ATTR_ACTIONMODE); v.present() && !v.flag())
    return fail(GXE_AE2_BADACTIONMODE, GX_SEV_ERROR);
  if (Value v(attributes.get(), GXAE_ATTR_TIME); v.present()) {
    GXAETime time;  // checks a copy of the text; refuses one over GXAE_TIME_MAX bytes
    // The text test comes first, so a Time of another type is refused without handing ValidateTime
    // a null pointer.
    if (!v.text() || time.ValidateTime(v.text()) != GX_OK) return fail(GXE_AE2_BADTIME, GX_SEV_WARNING);
  }

  std::vector<GXPtr<IGXValList>> actions;
  if (HRESULT r = ActionsOf(event, actions)) return r;
  for (const GXPtr<IGXValList>& action : actions)
    if (HRESULT r = CheckAction(action.get())) return fail(r, GX_SEV_ERROR);

  return cleaned ? CleanCopy(name, attributes.get(), actions, cleaned) : GX_OK;
}
