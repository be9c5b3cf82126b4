/*
 * Three IGXExec classes are exported through one module entry and run as requests inside an
 * engine, where they exercise its event services and leave results a test can read. Text fetches
 * their string inputs. Evidence goes out either as lines that Mark appends to the file "marks" or,
 * for EventOps, as a page sent to the input's "GX_stream". EventMark can return a chosen failure
 * as its own result, while EventTrigger and EventOps return GX_OK and report the event call's
 * result as text.
 */
#include "event_applogics.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "gx/appevents.h"
#include "gx/bigendian.h"
#include "gx/conn.h"
#include "gx/connmgr.h"
#include "gx/context_functions.h"
#include "gx/engine_identity.h"
#include "gx/eventmgr.h"
#include "gx/stream.h"
#include "gx/exec.h"
#include "gx/iids.h"
#include "gx/module_base.h"
#include "gx/module_glue.h"
#include "gx/ptr.h"
#include "gx/value.h"

namespace {

// Opens and closes the file on each call, so a line is flushed and visible to a polling test as
// soon as this returns. The path is relative to the process's working directory; if the file
// cannot be opened, the mark is dropped silently.
void Mark(const std::string& line) {
  if (FILE* marks = std::fopen("marks", "a")) {
    std::fputs((line + "\n").c_str(), marks);
    std::fclose(marks);
  }
}

// Gives an empty string for a null input, an input without IGXValList, a missing entry or a null
// text, so callers cannot tell an absent value from an empty one. The text is copied into the
// returned string before the list reference is released.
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
    if (const std::string begun = Text(input, "begun"); !begun.empty()) Mark(begun);
    if (const std::string sleep = Text(input, "sleep"); !sleep.empty())
      std::this_thread::sleep_for(std::chrono::milliseconds(std::atol(sleep.c_str())));
    // Written after the sleep, so this mark shows that the wait is over, while "begun" shows only
    // that the action started. Without a "mark" input an empty line is appended.
    Mark(Text(input, "mark"));
    const std::string fail = Text(input, "fail");
    // The text is read as unsigned hex because failure codes have the top bit set: "80161234"
    // becomes 0x80161234, a failing HRESULT.
    return fail.empty() ? GX_OK : static_cast<HRESULT>(std::strtoul(fail.c_str(), nullptr, 16));
  }
};

// Going through uint32_t keeps the value to 32 bits, so a code with the top bit set is not
// sign-extended in a wider long: 0x80670005 gives "80670005", eight digits.
std::string Hex(HRESULT r) {
  char code[16];
  std::snprintf(code, sizeof code, "%08lx", static_cast<unsigned long>(static_cast<uint32_t>(r)));
  return code;
}

// The buffer starts empty, so a null object, or one without IGXAppEventObj, gives an empty name.
std::string NameOf(IGXObject* object) {
  GXPtr<IGXAppEventObj> event;
  if (object) object->QueryInterface(IID_IGXAppEventObj, event.put_void());
  char name[200] = "";
  if (event) event->GetName(name, sizeof name);
  return name;
}

// A raw request of the kind and subtype with just a name, to the engine at
// host:port: the result of its last reply.
HRESULT Raw(IGXContext* context, const std::string& host, const std::string& port, unsigned long kind,
            unsigned long subtype, const std::string& name) {
  GXPtr<IGXConnMgr> connections;
  GXContextGetObject(context, GX_CONNMGR_NAME, IID_IGXConnMgr, connections.put_void());
  GXPtr<IGXConn> conn;
  unsigned short made = 0;
  // A missing connection manager and a failed connection both end in GXE_NOTAVAILABLE; the
  // connection's own error code is not passed on.
  if (!connections || connections->MakeRequestConn(GXHostStringToINET(host.c_str()),
                                                   static_cast<unsigned short>(std::atoi(port.c_str())), conn.put(),
                                                   &made) != GX_OK)
    return GXE_NOTAVAILABLE;
  GXPtr<IGXBuffer> buffer = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
  // The extra byte carries the terminating zero, so an empty name still sends one byte.
  buffer->Alloc(static_cast<unsigned long>(name.size() + 1));
  std::memcpy(buffer->GetAddress(), name.c_str(), name.size() + 1);
  GXPtr<IGXEvent> event;
  // The kind goes in the top byte, a 1 at bit 16 and the subtype in the low bits: kind 11 with
  // subtype 9 gives 0x0B010009. Any nonzero result ends the call here.
  if (HRESULT r = conn->SendBufferRequest((kind << 24) | (1u << 16) | subtype, buffer.get(), event.put())) return r;
  for (;;) {
    GXPtr<IGXBuffer> reply;
    const HRESULT got = conn->GetNextBuffer(event.get(), 10000, reply.put(), nullptr);
    // GX_OK means that another reply follows, so the loop reads on; GXCONN_S_LAST marks the final
    // one. Anything else, such as an expired wait, is returned as it is.
    if (got != GX_OK && got != GXCONN_S_LAST) return got;
    // The four-byte minimum protects the read of the big-endian result below. It applies to
    // earlier replies too, though their contents are otherwise ignored.
    if (!reply || reply->GetSize() < 4) return GXE_NOTAVAILABLE;
    if (got == GXCONN_S_LAST) return static_cast<HRESULT>(gx::be::get32(reply->GetAddress()));
  }
}

// EventOps: one call of the engine's event manager (gen 2) or first-
// generation service (gen 1), named by the input's "op"; writes
// "result=<hex>" and what the call gave to the page.
class EventOps final : public GXObjectBase<IGXExec, IID_IGXExec> {
 public:
  HRESULT Execute(unsigned long, IGXObject* input, IGXObject*, IGXObject*, unsigned long, unsigned long,
                  unsigned long, IGXObject* context, IGXObject*) override {
    GXPtr<IGXContext> c;
    if (context) context->QueryInterface(IID_IGXContext, c.put_void());
    const std::string op = Text(input, "op"), name = Text(input, "name");
    // Marked before the call is made, so a test can tell that the request is about to go out even
    // while the call itself blocks.
    if (const std::string note = Text(input, "note"); !note.empty()) Mark(note);
    std::string page;
    // Stays the answer when the first-generation service cannot be had or does not know the op.
    HRESULT r = GXE_NOTAVAILABLE;
    if (op == "raw") {
      r = Raw(c.get(), Text(input, "host"), Text(input, "port"), std::strtoul(Text(input, "kind").c_str(), nullptr, 10),
              std::strtoul(Text(input, "subtype").c_str(), nullptr, 10), name);
    } else if (Text(input, "gen") == "1") {
      GXPtr<IGXAppEvent> events;
      if (c) GXContextGetObject(c.get(), GX_APPEVENT_NAME, IID_IGXAppEvent, events.put_void());
      if (!events) {
        // nothing: r stays
      } else if (op == "register") {
        auto list = GXPtr<IGXValList>::Adopt(GXCreateValList());
        GXSetValListInt(list.get(), "Enable", 1);
        GXSetValListString(list.get(), "NewReq", Text(input, "newreq").c_str());
        r = events->RegisterEvent(name.c_str(), list.get());
      } else if (op == "set") {
        // The list starts with one entry of the caller's own, so the check after SetEvent can tell
        // whether the call left anything extra in it.
        auto values = GXPtr<IGXValList>::Adopt(GXCreateValList());
        GXSetValListString(values.get(), "mine", "kept");
        r = events->SetEvent(name.c_str(), std::strtoul(Text(input, "flags").c_str(), nullptr, 10), values.get());
        const char* flag = nullptr;
        // "gone" needs both that ORFlag is absent and that exactly one entry remains. A list
        // holding "mine" and ORFlag has a count of 2 and reports "left".
        page += std::string("orflag=") + (GXGetValListString(values.get(), "ORFlag", &flag) == GX_OK ||
                                                  values->GetCount() != 1 ? "left" : "gone") + "\n";
      } else if (op == "query") {
        GXPtr<IGXValList> list;
        r = events->QueryEvent(name.c_str(), list.put());
        const char* text = nullptr;
        if (list && GXGetValListString(list.get(), "NewReq", &text) == GX_OK) page += std::string("newreq=") + text + "\n";
      } else if (op == "delete") {
        r = events->DeleteEvent(name.c_str());
      }
    } else {
      GXPtr<IGXAppEventMgr> events;
      r = GXContextGetAppEventMgr(c.get(), events.put());
      if (r != GX_OK) {
        // no manager
      } else if (op == "register") {
        GXPtr<IGXAppEventObj> event;
        events->CreateEvent(name.c_str(), event.put());
        GXPtr<IGXValList> attributes;
        // The list is changed in place and never handed back, so this step relies on GetAttributes
        // giving the event's own list. Both the attribute and the action must be in place before
        // RegisterEvent.
        event->GetAttributes(attributes.put());
        GXSetValListInt(attributes.get(), GXAE_ATTR_ENABLE, 1);
        auto action = GXPtr<IGXValList>::Adopt(GXCreateValList());
        GXSetValListString(action.get(), GXAE_ACTION_NEWREQ, Text(input, "newreq").c_str());
        event->AddAction(action.get());
        r = events->RegisterEvent(event.get());
      } else if (op == "get") {
        GXPtr<IGXAppEventObj> event;
        r = events->GetEvent(name.c_str(), event.put());
        // The name is read from the returned object, not echoed from the input, so the page shows
        // which event was really found.
        page += "object=" + (event ? NameOf(event.get()) : std::string("none")) + "\n";
      } else if (op == "enable") {
        r = events->EnableEvent(name.c_str());
      } else if (op == "disable") {
        r = events->DisableEvent(name.c_str());
      } else if (op == "delete") {
        r = events->DeleteEvent(name.c_str());
      } else if (op == "enum") {
        GXPtr<IGXEnumObject> all;
        r = events->EnumEvents(all.put());
        page += "count=" + std::to_string(all ? all->EnumCount() : 0) + "\n";
      } else if (op == "trigger") {
        r = events->TriggerEvent(name.c_str(), nullptr, Text(input, "sync") == "1" ? 1 : 0);
      }
    }
    // The result line is put in front only now because r is final only after the op, while the op
    // may already have added lines: an enum of three events gives "result=00000000\ncount=3\n".
    page = "result=" + Hex(r) + "\n" + page;
    GXPtr<IGXValList> in;
    if (input) input->QueryInterface(IID_IGXValList, in.put_void());
    uint16_t type = 0;
    GXVALUE value{};
    GXPtr<IGXStream> stream;
    if (in && GXGetValList(in.get(), "GX_stream", &type, &value) == GX_OK && value.punkVal)
      value.punkVal->QueryInterface(IID_IGXStream, stream.put_void());
    // Without a stream the page is dropped. GX_OK is returned either way, so a failed op reaches
    // the test as text and does not fail this request.
    if (stream) stream->Send(0, page.data(), page.size());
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
    // The last argument asks for a synchronous run, so this request keeps its worker until the
    // nested event's action has ended. The "triggered" line therefore follows any mark that action
    // wrote.
    if (r == GX_OK) r = events->TriggerEvent(name.c_str(), nullptr, 1);
    char code[16];
    std::snprintf(code, sizeof code, "%08lx", static_cast<unsigned long>(r));
    Mark("triggered " + name + " " + code);
    return GX_OK;
  }
};

}  // namespace

GX_MODULE_ENTRY_INLINE_MULTI(gx::glue::Entry<GXInlineFactory<EventMark>>(CLSID_EventMarkAppLogic),
                             gx::glue::Entry<GXInlineFactory<EventTrigger>>(CLSID_EventTriggerAppLogic),
                             gx::glue::Entry<GXInlineFactory<EventOps>>(CLSID_EventOpsAppLogic))
