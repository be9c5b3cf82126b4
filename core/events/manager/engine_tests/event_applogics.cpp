#include "event_applogics.h"

#include <cstdio>
#include <string>

#include "gx/appevents.h"
#include "gx/exec.h"
#include "gx/iids.h"
#include "gx/module_base.h"
#include "gx/module_glue.h"
#include "gx/ptr.h"
#include "gx/value.h"

namespace {

void Mark(const std::string& line) {
  if (FILE* marks = std::fopen("marks", "a")) {
    std::fputs((line + "\n").c_str(), marks);
    std::fclose(marks);
  }
}

std::string Text(IGXObject* input, const char* name) {
  GXPtr<IGXValList> in;
  if (input) input->QueryInterface(IID_IGXValList, in.put_void());
  const char* text = nullptr;
  return in && GXGetValListString(in.get(), name, &text) == GX_OK && text ? text : "";
}

class EventMark final : public GXObjectBase<IGXExec, IID_IGXExec> {
 public:
  HRESULT Execute(unsigned long, IGXObject* input, IGXObject*, IGXObject*, unsigned long, unsigned long,
                  unsigned long, IGXObject*, IGXObject*) override {
    Mark(Text(input, "mark"));
    return GX_OK;
  }
};

class EventTrigger final : public GXObjectBase<IGXExec, IID_IGXExec> {
 public:
  HRESULT Execute(unsigned long, IGXObject* input, IGXObject*, IGXObject*, unsigned long, unsigned long,
                  unsigned long, IGXObject* context, IGXObject*) override {
    GXPtr<IGXContext> c;
    if (context) context->QueryInterface(IID_IGXContext, c.put_void());
    GXPtr<IGXAppEventMgr> events;
    HRESULT r = GXContextGetAppEventMgr(c.get(), events.put());
    const std::string name = Text(input, "event");
    if (r == GX_OK) r = events->TriggerEvent(name.c_str(), nullptr, 1);
    char code[16];
    std::snprintf(code, sizeof code, "%08lx", static_cast<unsigned long>(r));
    Mark("triggered " + name + " " + code);
    return GX_OK;
  }
};

}  // namespace

GX_MODULE_ENTRY_INLINE_MULTI(gx::glue::Entry<GXInlineFactory<EventMark>>(CLSID_EventMarkAppLogic),
                             gx::glue::Entry<GXInlineFactory<EventTrigger>>(CLSID_EventTriggerAppLogic))
