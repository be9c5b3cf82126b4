/*
 * Turns an event's directory key into a checked EventEl and writes one back. Loading reads the
 * attributes, gathers the action subkeys in a map keyed by Sequence, fills a GXAppEventObj from
 * both and has GXAEValidateEvent check it before EventEl::FromObject takes it apart. Storing works
 * from the element's own fields, and asks the object's attribute list which optional attributes
 * were set at all. Both directions spell out the same value names, so a name changed in one must
 * change in the other.
 */
#include "event_store.h"

#include <map>
#include <new>
#include <vector>

#include "event_validation.h"
#include "gx/log_args.h"

namespace gx::ae2 {
namespace {


// An absent value, one of another type and a failed read all give false, so callers treat the
// three alike.
bool ReadNumber(IGXGDSKey* key, const char* name, StoredValue* v, HRESULT* r) {
  *r = GXAEGdsKey(key, name, v);
  return *r == GX_OK && v->present && v->type == GX_GDS_TYPE_NUMBER;
}

HRESULT SetNumber(IGXGDSKey* key, const char* name, uint32_t value) {
  return key->SetValue(name, GX_GDS_TYPE_NUMBER, &value, sizeof value);
}

// The size counts the closing zero: "abc" is written as 4 bytes, an empty text as 1.
HRESULT SetText(IGXGDSKey* key, const char* name, const std::string& text) {
  return key->SetValue(name, GX_GDS_TYPE_TEXT, text.c_str(), static_cast<unsigned long>(text.size() + 1));
}

// The action entries: the stored value name, the action's entry name and
// the id logged when the stored value is not a text.
struct Entry {
  const char* stored;
  const char* entry;
  HRESULT wrongType;
};
// In the order a registration keeps them, so a loaded event equals the one registered.
constexpr Entry kEntries[] = {
    {"NewReq", GXAE_ACTION_NEWREQ, 0x80670017},          {"ServletReq", GXAE_ACTION_SERVLETREQ, 0x8067002A},
    {"MailFile", GXAE_ACTION_MAILFILE, 0x80670018},      {"SenderAddr", GXAE_ACTION_SENDERADDR, 0x8067001B},
    {"MailHost", GXAE_ACTION_MAILHOST, 0x8067001A},      {"ToList", GXAE_ACTION_MAILTO, 0x80670019},
};

// Reads the action below `events` at <event>\<sub> into a new list; the
// logged id on failure.
HRESULT LoadAction(IGXGDSKey* eventKey, const std::string& sub, uint32_t count, const StoreLog& log,
                   std::map<uint32_t, GXPtr<IGXValList>>& actions) {
  GXPtr<IGXGDSKey> key;
  if (eventKey->GetSubKey(sub.c_str(), key.put()) != GX_OK || !key) {
    GXLogMsg(log.log, log.msgDB, 0x80670022, GX_SEV_ERROR, 0, sub);
    return 0x80670022;
  }
  StoredValue v;
  HRESULT r;
  // With ActionCount 2, a Sequence of 0 or 3 fails, and so does a second subkey that repeats 1. As
  // a taken place is refused here, the emplace at the end always inserts.
  if (!ReadNumber(key.get(), "Sequence", &v, &r) || v.number < 1 || v.number > count || actions.count(v.number)) {
    GXLogMsg(log.log, log.msgDB, 0x80670021, GX_SEV_ERROR, 0, sub);
    return 0x80670021;
  }
  const uint32_t sequence = v.number;
  GXPtr<IGXValList> action = GXPtr<IGXValList>::Adopt(GXCreateValList());
  if (!action) return GXE_OUTOFMEMORY;
  for (const Entry& e : kEntries) {
    StoredValue t;
    // An entry that is absent or cannot be read is skipped; only one of the wrong type fails the
    // action.
    if (GXAEGdsKey(key.get(), e.stored, &t) != GX_OK || !t.present) continue;
    if (t.type != GX_GDS_TYPE_TEXT) {
      GXLogMsg(log.log, log.msgDB, e.wrongType, GX_SEV_ERROR, 0, sub);
      return e.wrongType;
    }
    if (HRESULT s = GXSetValListString(action.get(), e.entry, t.text.c_str())) return s;
  }
  actions.emplace(sequence, std::move(action));
  return GX_OK;
}

}  // namespace

HRESULT GXAELoadEvent(IGXGDSKey* events, const char* name, const StoreLog& log, EventRef* out) {
  GXPtr<IGXGDSKey> key;
  if (events->GetSubKey(name, key.put()) != GX_OK || !key) return GXE_NOTAVAILABLE;
  auto fail = [&](HRESULT id, const std::string& value) {
    GXLogMsg(log.log, log.msgDB, id, GX_SEV_ERROR, 0, value);
    return id;
  };

  // Attributes: numbers and a text, each optional.
  StoredValue enable, mode, time;
  // The read's result is not looked at: `present` and `type` alone decide, here and for the next
  // two.
  GXAEGdsKey(key.get(), "Enable", &enable);
  if (enable.present && enable.type != GX_GDS_TYPE_NUMBER) return fail(0x80670015, name);
  GXAEGdsKey(key.get(), "ActionMode", &mode);
  if (mode.present && mode.type != GX_GDS_TYPE_NUMBER) return fail(0x80670026, name);
  GXAEGdsKey(key.get(), "Time", &time);
  if (time.present && time.type != GX_GDS_TYPE_TEXT) return fail(0x80670016, name);

  GXPtr<GXAppEventObj> object = GXPtr<GXAppEventObj>::Adopt(GXAppEventObj::Create(name));
  if (!object) return GXE_OUTOFMEMORY;
  GXPtr<IGXValList> attributes;
  // What is set in this list has to reach the object, which is not handed the list again.
  object->GetAttributes(attributes.put());
  if (!attributes) return GXE_OUTOFMEMORY;
  // Enable is set even when it was not stored; ActionMode and Time only when present, so that an
  // unset one stays unset after loading.
  GXSetValList(attributes.get(), GXAE_ATTR_ENABLE, GXVT_UI4, GXVALUE{.ulVal = enable.number});
  if (mode.present) GXSetValList(attributes.get(), GXAE_ATTR_ACTIONMODE, GXVT_UI4, GXVALUE{.ulVal = mode.number});
  if (time.present) GXSetValListString(attributes.get(), GXAE_ATTR_TIME, time.text.c_str());

  StoredValue count;
  HRESULT r;
  if (!ReadNumber(key.get(), "ActionCount", &count, &r) || count.number == 0) return fail(0x80670020, name);

  // At most ActionCount subkeys, in the directory's order; each names its
  // place through Sequence.
  std::map<uint32_t, GXPtr<IGXValList>> actions;
  for (unsigned long i = 0; i < count.number; ++i) {
    char sub[GXAE_NAME_STORED + 1];
    // EnumSubKeys takes the size by pointer, so it is set afresh for each subkey.
    unsigned long size = sizeof sub;
    const HRESULT e = key->EnumSubKeys(i, sub, &size);
    if (e == GXE_GDS_TOOSMALL) continue;  // not one of ours: its name is longer than any we write
    if (e != GX_OK) break;
    if (HRESULT a = LoadAction(key.get(), sub, count.number, log, actions)) {
      // LoadAction logs a stored fault under the subkey's name, so this record adds the event's.
      // The caller gets the first id: a bad Sequence logs 0x80670021 and 0x80670023 and returns
      // 0x80670021.
      if (a != GXE_OUTOFMEMORY) fail(0x80670023, name);
      return a;
    }
  }
  // The map runs in ascending Sequence, whatever order the subkeys were listed in.
  for (auto& [sequence, action] : actions)
    if (HRESULT a = object->AddAction(action.get())) return a;

  if (HRESULT v = GXAEValidateEvent(object.get(), log.log, log.msgDB, nullptr)) return v;
  return EventEl::FromObject(object.get(), out);
}

HRESULT GXAEStoreEvent(IGXGDSKey* events, const EventEl& event) {
  GXPtr<IGXGDSKey> key;
  if (events->CreateSubKey(event.name.c_str(), "", 0, key.put()) != GX_OK || !key) return GXE_AE2_KEYCREATE;
  HRESULT r = SetNumber(key.get(), "Enable", event.enable.load());
  GXPtr<IGXValList> attributes;
  event.object->GetAttributes(attributes.put());
  GXVALUE value{};
  uint16_t type = 0;
  // The element's actionMode is 0 both when unset and when set to 0; the attribute list tells the
  // two apart.
  if (r == GX_OK && attributes && GXGetValList(attributes.get(), GXAE_ATTR_ACTIONMODE, &type, &value) == GX_OK)
    r = SetNumber(key.get(), "ActionMode", event.actionMode);
  const char* time = nullptr;
  if (r == GX_OK && attributes && GXGetValListString(attributes.get(), GXAE_ATTR_TIME, &time) == GX_OK && time)
    r = SetText(key.get(), "Time", time);
  if (r == GX_OK) r = SetNumber(key.get(), "ActionCount", static_cast<uint32_t>(event.actions.size()));
  for (size_t i = 0; r == GX_OK && i < event.actions.size(); ++i) {
    const ActionDef& a = event.actions[i];
    GXPtr<IGXGDSKey> sub;
    if (key->CreateSubKey(std::to_string(i + 1).c_str(), "", 0, sub.put()) != GX_OK || !sub) return GXE_AE2_KEYCREATE;
    r = SetNumber(sub.get(), "Sequence", static_cast<uint32_t>(i + 1));
    // Once a write has failed the later ones are skipped, so `r` keeps the first failure.
    auto put = [&](const char* stored, const ActionDef::Text& t) {
      if (r == GX_OK && t.set) r = SetText(sub.get(), stored, t.text);
    };
    put("NewReq", a.newReq);
    put("ServletReq", a.servletReq);
    // The other three mail entries are written only for an action that has a MailFile.
    if (a.mailFile.set) {
      put("MailFile", a.mailFile);
      put("SenderAddr", a.sender);
      put("MailHost", a.mailHost);
      put("ToList", a.mailTo);
    }
  }
  return r;
}

}  // namespace gx::ae2
