/*
 * Converts an event object into an EventEl, a form with its flags, schedule and actions already
 * parsed, while keeping a reference to the object itself. Attributes are read first and partly
 * rewritten in the object's list, then the actions are collected in enumeration order. The
 * caller's pointer is set only once everything has succeeded.
 */
#include "event_el.h"

#include <new>

#include "gx/iids.h"

namespace gx::ae2 {
namespace {

// Leaves the target untouched when the entry is missing, so "set" separates an absent value from
// one that is present but empty.
void ReadText(IGXValList* list, const char* name, ActionDef::Text* out) {
  const char* text = nullptr;
  if (GXGetValListString(list, name, &text) == GX_OK && text) {
    out->set = true;
    out->text = text;
  }
}

}  // namespace

HRESULT EventEl::FromObject(GXAppEventObj* object, EventRef* out) {
  try {
    auto el = std::make_shared<EventEl>();
    el->name = object->Name() ? object->Name() : "";
    el->object = GXPtr<GXAppEventObj>::Share(object);
    GXPtr<IGXValList> attributes;
    object->GetAttributes(attributes.put());
    if (attributes) {
      el->enable = static_cast<uint32_t>(GXGetValListInt(attributes.get(), GXAE_ATTR_ENABLE));
      el->actionMode = static_cast<uint32_t>(GXGetValListInt(attributes.get(), GXAE_ATTR_ACTIONMODE));
      // Kept as the directory stores them: unsigned 32-bit numbers.
      GXSetValList(attributes.get(), GXAE_ATTR_ENABLE, GXVT_UI4, GXVALUE{.ulVal = el->enable});
      uint16_t type = 0;
      GXVALUE mode{};
      // ActionMode is rewritten only if it was present, whereas Enable is stored in any case.
      if (GXGetValList(attributes.get(), GXAE_ATTR_ACTIONMODE, &type, &mode) == GX_OK)
        GXSetValList(attributes.get(), GXAE_ATTR_ACTIONMODE, GXVT_UI4, GXVALUE{.ulVal = el->actionMode});
      const char* time = nullptr;
      // A time that does not validate is no error: the event is still built, with hasTime false.
      if (GXGetValListString(attributes.get(), GXAE_ATTR_TIME, &time) == GX_OK && time)
        el->hasTime = el->time.ValidateTime(time) == GX_OK;
    }
    GXPtr<IGXEnumObject> e;
    if (object->EnumActions(e.put()) == GX_OK && e) {
      for (;;) {
        GXPtr<IGXObject> item;
        if (e->EnumNext(item.put()) != GX_OK) break;
        GXPtr<IGXValList> action = item.as<IGXValList>(IID_IGXValList);
        // An item that is not a value list is skipped, and the enumeration goes on.
        if (!action) continue;
        ActionDef def;
        ReadText(action.get(), GXAE_ACTION_NEWREQ, &def.newReq);
        ReadText(action.get(), GXAE_ACTION_SERVLETREQ, &def.servletReq);
        ReadText(action.get(), GXAE_ACTION_MAILFILE, &def.mailFile);
        ReadText(action.get(), GXAE_ACTION_MAILTO, &def.mailTo);
        ReadText(action.get(), GXAE_ACTION_MAILHOST, &def.mailHost);
        ReadText(action.get(), GXAE_ACTION_SENDERADDR, &def.sender);
        if (def.newReq.set) def.request.Split(def.newReq.text);
        el->actions.push_back(std::move(def));
      }
    }
    *out = std::move(el);
    return GX_OK;
  } catch (const std::bad_alloc&) {
    return GXE_OUTOFMEMORY;
  }
}

}  // namespace gx::ae2
