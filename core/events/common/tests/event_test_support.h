// Small builders for the event object tests.
#pragma once

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "app_event_obj.h"
#include "gx/iids.h"
#include "gx/ptr.h"

using Texts = std::initializer_list<std::pair<const char*, const char*>>;

inline GXPtr<IGXValList> ListOf(Texts texts) {
  GXPtr<IGXValList> list = GXPtr<IGXValList>::Adopt(GXCreateValList());
  for (const auto& [name, text] : texts) GXSetValListString(list.get(), name, text);
  return list;
}

inline GXPtr<GXAppEventObj> EventNamed(const char* name) {
  return GXPtr<GXAppEventObj>::Adopt(GXAppEventObj::Create(name));
}

// The entries of a list as "name=text" (numbers as #n), in order.
inline std::string Entries(IGXValList* list) {
  if (!list) return "(none)";
  std::string out;
  char name[256];
  list->ResetPosition();
  while (list->GetNextKey(name, sizeof name) == GX_OK) {
    tagGXVAL v{};
    list->GetVal(name, &v);
    out += out.empty() ? "" : " ";
    out += name;
    const uint16_t type = v.vt & GXVT_TYPEMASK;
    if (type == GXVT_STR || type == GXVT_STR2) out += std::string("=") + v.pstrVal;
    else out += "=#" + std::to_string(v.lVal);
    GXVALClear(&v);
  }
  return out;
}

// The actions of an event, each as Entries.
inline std::vector<std::string> ActionsOf(IGXAppEventObj* event) {
  std::vector<std::string> out;
  GXPtr<IGXEnumObject> e;
  if (event->EnumActions(e.put()) != GX_OK) return out;
  for (;;) {
    GXPtr<IGXObject> object;
    if (e->EnumNext(object.put()) != GX_OK) break;
    out.push_back(Entries(object.as<IGXValList>(IID_IGXValList).get()));
  }
  return out;
}

inline std::vector<uint8_t> Marshalled(IGXAppEventObj* event) {
  GXPtr<IGXMarshal> m;
  event->QueryInterface(IID_IGXMarshal, m.put_void());
  unsigned long size = 0;
  EXPECT_EQ(m->MarshalSize(&size), GX_OK);
  std::vector<uint8_t> bytes(size);
  EXPECT_EQ(m->Marshal(bytes.data(), size), GX_OK);
  return bytes;
}
