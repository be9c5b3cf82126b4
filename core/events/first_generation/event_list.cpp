#include "event_list.h"

#include <strings.h>

#include <cstring>
#include <string>

#include "ae_gds.h"
#include "ae_time.h"
#include "gx/appevents.h"
#include "gx/log_args.h"

namespace gx::ae1 {
namespace {

// The stored value names, the list's entries and the code of a stored value
// that is not a text, in the order a registration writes them.
struct Entry {
  const char* stored;
  const char* entry;
  HRESULT wrongType;
};
constexpr Entry kTexts[] = {
    {"Time", GXAE_ATTR_TIME, 0x80350016},          {"NewReq", GXAE_ACTION_NEWREQ, 0x80350017},
    {"MailFile", GXAE_ACTION_MAILFILE, 0x80350018}, {"SenderAddr", GXAE_ACTION_SENDERADDR, 0x8035001B},
    {"MailHost", GXAE_ACTION_MAILHOST, 0x8035001A}, {"ToList", GXAE_ACTION_MAILTO, 0x80350019},
};
constexpr const char* kMailEntries[] = {GXAE_ACTION_MAILFILE, GXAE_ACTION_SENDERADDR, GXAE_ACTION_MAILHOST,
                                        GXAE_ACTION_MAILTO};

bool Present(IGXValList* list, const char* name) {
  uint16_t type = 0;
  GXVALUE value{};
  return GXGetValList(list, name, &type, &value) == GX_OK;
}

}  // namespace

bool NumberOf(IGXValList* list, const char* name, int64_t* out) {
  uint16_t type = 0;
  GXVALUE v{};
  if (!list || GXGetValList(list, name, &type, &v) != GX_OK) return false;
  switch (type & GXVT_TYPEMASK) {
    case GXVT_I1: *out = v.cVal; return true;
    case GXVT_UI1: *out = v.bVal; return true;
    case GXVT_I2: *out = v.iVal; return true;
    case GXVT_UI2: *out = v.uiVal; return true;
    case GXVT_I4: *out = v.lVal; return true;
    case GXVT_UI4: *out = v.ulVal; return true;
    default: return false;
  }
}

const char* TextOf(IGXValList* list, const char* name) {
  const char* text = nullptr;
  return list && GXGetValListString(list, name, &text) == GX_OK ? text : nullptr;
}

HRESULT ValidateEvent(const char* name, IGXValList* event, IGXEventLog* log, IGXMsgDB* msgDB, IGXValList** kept) {
  *kept = nullptr;
  auto fail = [&](HRESULT id) {
    GXLogMsg(log, msgDB, id, GX_SEV_WARNING, 0, std::string(name));
    return id;
  };
  if (!event) return fail(GXE_AE1_BADENABLE);
  int64_t enable = -1;
  if (!NumberOf(event, GXAE_ATTR_ENABLE, &enable) || (enable != 0 && enable != 1)) return fail(GXE_AE1_BADENABLE);
  if (Present(event, GXAE1_NAME)) {
    const char* given = TextOf(event, GXAE1_NAME);
    if (!given || std::strcmp(given, name) != 0) return fail(GXE_AE1_BADNAMEENTRY);
  }
  const char* time = TextOf(event, GXAE_ATTR_TIME);
  if (Present(event, GXAE_ATTR_TIME)) {
    GXAETime check;
    if (!time || check.ValidateTime(time) != GX_OK) return fail(GXE_AE1_BADTIME);
  }
  const char* newReq = TextOf(event, GXAE_ACTION_NEWREQ);
  if (Present(event, GXAE_ACTION_NEWREQ) &&
      (!newReq || strncasecmp(newReq, GXAE_NEWREQ_PREFIX, sizeof GXAE_NEWREQ_PREFIX - 1) != 0))
    return fail(GXE_AE1_BADNEWREQ);
  const bool mail = TextOf(event, GXAE_ACTION_MAILFILE) != nullptr;
  if (Present(event, GXAE_ACTION_MAILFILE))
    for (const char* needed : kMailEntries)
      if (!Present(event, needed)) return fail(GXE_AE1_MAILINCOMPLETE);

  GXPtr<IGXValList> copy = GXPtr<IGXValList>::Adopt(GXCreateValList());
  if (!copy) return GXE_OUTOFMEMORY;
  HRESULT r = GXSetValListString(copy.get(), GXAE1_NAME, name);
  if (r == GX_OK) r = GXSetValList(copy.get(), GXAE_ATTR_ENABLE, GXVT_UI4, GXVALUE{.ulVal = static_cast<uint32_t>(enable)});
  if (r == GX_OK && time) r = GXSetValListString(copy.get(), GXAE_ATTR_TIME, time);
  if (r == GX_OK && newReq) r = GXSetValListString(copy.get(), GXAE_ACTION_NEWREQ, newReq);
  for (const char* entry : kMailEntries)
    if (r == GX_OK && mail && TextOf(event, entry)) r = GXSetValListString(copy.get(), entry, TextOf(event, entry));
  if (r != GX_OK) return r;
  *kept = copy.detach();
  return GX_OK;
}

HRESULT LoadEventList(IGXGDSKey* events, const char* name, IGXEventLog* log, IGXMsgDB* msgDB, IGXValList** out) {
  *out = nullptr;
  GXPtr<IGXGDSKey> key;
  if (events->GetSubKey(name, key.put()) != GX_OK || !key) return GXE_NOTAVAILABLE;
  auto fail = [&](HRESULT id) {
    GXLogMsg(log, msgDB, id, GX_SEV_ERROR, 0, std::string(name));
    return id;
  };
  GXPtr<IGXValList> list = GXPtr<IGXValList>::Adopt(GXCreateValList());
  if (!list) return GXE_OUTOFMEMORY;
  GXSetValListString(list.get(), GXAE1_NAME, name);
  gx::ae::StoredValue v;
  if (HRESULT r = gx::ae::GXAEGdsKey(key.get(), "Enable", &v)) return r;
  if (v.present && v.type != GX_GDS_TYPE_NUMBER) return fail(0x80350015);
  GXSetValList(list.get(), GXAE_ATTR_ENABLE, GXVT_UI4, GXVALUE{.ulVal = v.present ? v.number : 0});
  for (const Entry& e : kTexts) {
    gx::ae::StoredValue t;
    if (HRESULT r = gx::ae::GXAEGdsKey(key.get(), e.stored, &t)) return r;
    if (!t.present) continue;
    if (t.type != GX_GDS_TYPE_TEXT) return fail(e.wrongType);
    if (HRESULT r = GXSetValListString(list.get(), e.entry, t.text.c_str())) return r;
  }
  *out = list.detach();
  return GX_OK;
}

HRESULT StoreEventList(IGXGDSKey* events, const char* name, IGXValList* kept) {
  GXPtr<IGXGDSKey> key;
  if (events->CreateSubKey(name, "", 0, key.put()) != GX_OK || !key) return GXE_AE1_KEYCREATE;
  int64_t enable = 0;
  NumberOf(kept, GXAE_ATTR_ENABLE, &enable);
  const uint32_t number = static_cast<uint32_t>(enable);
  if (HRESULT r = key->SetValue("Enable", GX_GDS_TYPE_NUMBER, &number, sizeof number)) return r;
  for (const Entry& e : kTexts) {
    const char* text = TextOf(kept, e.entry);
    if (!text) continue;
    if (HRESULT r = key->SetValue(e.stored, GX_GDS_TYPE_TEXT, text, static_cast<unsigned long>(std::strlen(text) + 1)))
      return r;
  }
  return GX_OK;
}

}  // namespace gx::ae1
