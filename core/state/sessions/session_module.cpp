/*
 * Hands out session groups and session ids, finds or makes the state node that holds an
 * application's sessions, and turns the expiry of a session into an application event. An id given
 * by GenerateSessID is recorded as issued, and NewSessionId takes it out of that record when a
 * caller hands it back. Execute is the callback end: it rewrites its list from node terms into
 * session terms, then triggers the event named there. The group map has its own mutex, and Stop
 * empties it.
 */
#include "session_module.h"

#include <cstring>
#include <new>

#include "gx/admin_codec.h"
#include "gx/admin_commands.h"
#include "gx/appevents.h"
#include "gx/bigendian.h"
#include "gx/context_functions.h"
#include "gx/log_args.h"
#include "session.h"

namespace {

// 510: inbuf holds the application's name, its terminator and 4 bytes of
// flags; outbuf gets length 4 and the count (at least 6 bytes).
HRESULT RunSessionCount(GXSessionModule&, IGXValList* in, IGXValList*, IGXContext* context) {
  if (!in || !context) return GXE_POINTER;
  GXPtr<IGXBuffer> output, input;
  if (HRESULT hr = GXAdminGetBuffer(in, "outbuf", output.put()); hr != GX_OK) return hr;
  if (HRESULT hr = GXAdminGetBuffer(in, "inbuf", input.put()); hr != GX_OK) return hr;
  const uint8_t* bytes = input->GetAddress();
  const size_t size = bytes ? input->GetSize() : 0;
  const void* end = size ? std::memchr(bytes, 0, size) : nullptr;
  if (!end) return GXE_NOTAVAILABLE;
  const size_t nameBytes = static_cast<size_t>(static_cast<const uint8_t*>(end) - bytes);
  // "app" needs 3 + 1 + 4 = 8 bytes; without this test a shorter input would have its flags read
  // past the end.
  if (nameBytes + 1 + 4 > size) return GXE_NOTAVAILABLE;
  uint8_t* out = output->GetAddress();
  // Tested before anything is written, so a refused request leaves the output as it was.
  if (!out || output->GetSize() < 6) return GXE_NOTAVAILABLE;
  const uint32_t flags = gx::be::get32(bytes + nameBytes + 1);
  unsigned long count = 0;
  GXContextGetSessionCount(context, flags, reinterpret_cast<const char*>(bytes), &count);
  // Three sessions give 00 04 00 00 00 03: the leading 4 is the size of the count alone, not of
  // the whole reply.
  gx::be::put16(out, 4);
  gx::be::put32(out + 2, static_cast<uint32_t>(count));
  return GX_OK;
}

using SessionAdmin = GXCommandAdmin<GXSessionModule>;
constexpr SessionAdmin::Command kCommands[] = {
    // command         specific  pass on  handler
    {GXSESSION_CMD_COUNT, true, false, &RunSessionCount},
};

}  // namespace

GXSessionModule::GXSessionModule() : GXModuleBase(kSessionSurface) {
  UseAdmin(new (std::nothrow) SessionAdmin("Module Session Basic", "provides Session services", Self(), this,
                                           {kSessionCommands, kCommands}, &m_settings));
}

HRESULT GXSessionModule::Start(IGXContext* context) {
  m_settings.Load(context);
  return GX_OK;
}

void GXSessionModule::Stop() {
  // Declared outside the locked block, so the references are dropped after the mutex is free and
  // no group's teardown runs with the map locked.
  std::unordered_map<std::string, GXPtr<IGXSessionGroup>> groups;
  {
    std::lock_guard<std::mutex> hold(m_groupsMutex);
    groups.swap(m_groups);
  }
}

IUnknown* GXSessionModule::Face(const GUID& iid) {
  if (iid == IID_IGXSessionIDGen) return static_cast<IGXSessionIDGen*>(this);
  if (iid == IID_IGXDSyncCallback) return static_cast<IGXDSyncCallback*>(this);
  return nullptr;
}

void GXSessionModule::Log(unsigned long id, unsigned long severity, const char* text) {
  GXLogMsg(EventLog().get(), MsgDB(), id, severity, 1, text ? text : "");
}

HRESULT GXSessionModule::GetSessionGroup(const char* application, IGXSessionGroup** out) {
  if (!out || !application) return GXE_POINTER;
  *out = nullptr;
  if (std::strlen(application) > GXSESSION_ID_MAX) return GXE_POINTER;
  // Held from the search to the insertion, so two threads asking for the same new name get one
  // group.
  std::lock_guard<std::mutex> hold(m_groupsMutex);
  try {
    auto found = m_groups.find(application);
    if (found == m_groups.end()) {
      GXSessionGroup* made = new (std::nothrow) GXSessionGroup(this, application);
      if (!made) return GXE_OUTOFMEMORY;
      // Adopt takes over the reference the new object starts with, and the map keeps it. The
      // caller's reference is a separate one, from the copy detached below.
      found = m_groups.emplace(application, GXPtr<IGXSessionGroup>::Adopt(made)).first;
    }
    *out = GXPtr<IGXSessionGroup>(found->second).detach();
  } catch (const std::bad_alloc&) {
    return GXE_OUTOFMEMORY;
  }
  return GX_OK;
}

HRESULT GXSessionModule::EnumSessionGroups(IGXEnumObject** out) {
  if (out) *out = nullptr;
  return GXE_NOTAVAILABLE;
}

HRESULT GXSessionModule::GenerateSessID(unsigned long, unsigned long length, char* out) {
  if (!out || length < 33) return GXE_POINTER;
  if (HRESULT hr = GXMakeSessionId(out); hr != GX_OK) return hr;
  // Recorded only once the id is made; NewSessionId accepts no caller's id that is missing from
  // this record.
  m_issued.Issue(out);
  return GX_OK;
}

HRESULT GXSessionModule::GenerateVariantID(const char* baseId, unsigned long, unsigned long length, char* out) {
  return MapToBaseID(baseId, 0, length, out);
}

HRESULT GXSessionModule::MapToBaseID(const char* id, unsigned long, unsigned long length, char* out) {
  if (!id || !out) return GXE_POINTER;
  const size_t size = std::strlen(id);
  // The terminator needs room too: seven characters take a length of 8.
  if (length <= size) return GXE_POINTER;
  std::memcpy(out, id, size + 1);
  return GX_OK;
}

// out must have room for 100 bytes, the size the generator is told. A given id takes precedence
// over the generator, which is asked only when id is null.
HRESULT GXSessionModule::NewSessionId(IGXSessionIDGen* generator, const char* id, char* out) {
  if (id) {
    // The form is tested first, so a malformed id never touches the issued set. Take removes an id
    // even when it is too old, so a second try with it fails as well.
    if (!GXSessionIdFits(id) || !m_issued.Take(id, static_cast<uint32_t>(m_issuedLife.load()))) {
      unsigned long held = 0;
      if (m_refusedLog.Allow(&held))
        GXLogMsg(EventLog().get(), MsgDB(), GXE_SESSION_BADID, GX_SEV_WARNING, 1, static_cast<long>(held));
      return GXE_NOTAVAILABLE;
    }
    std::strcpy(out, id);
    return GX_OK;
  }
  // An id made here is not recorded as issued, so it cannot be handed back later.
  if (!generator) return GXMakeSessionId(out);
  // Zeroing first and terminating last keep the result a string of at most 99 characters, even if
  // the generator fills the buffer without a terminator. Its form is then tested like that of a
  // caller's id.
  std::memset(out, 0, 100);
  if (HRESULT hr = generator->GenerateSessID(0, 100, out); hr != GX_OK) return hr;
  out[99] = '\0';
  return GXSessionIdFits(out) ? GX_OK : GXE_NOTAVAILABLE;
}

HRESULT GXSessionModule::GetAppSessRoot(const char* application, GXPtr<IGXState2>* out) {
  GXPtr<IGXContext> context = Context();
  GXPtr<IGXModuleState2> states;
  if (!context ||
      GXContextGetObject(context.get(), GX_MODULESTATE2_NAME, IID_IGXModuleState2, states.put_void()) != GX_OK ||
      !states) {
    Log(GXE_SESSION_NOSTATE, GX_SEV_ERROR, nullptr);
    return GXE_NOTAVAILABLE;
  }
  IGXState2* found = nullptr;
  HRESULT hr = states->GetStateTree(GX_SESSION_ROOT, GXSTATE_DISTRIB, &found);
  GXPtr<IGXState2> tree = GXPtr<IGXState2>::Adopt(found);
  states.reset();
  if (hr != GX_OK || !tree) {
    Log(GXE_SESSION_NOROOT, GX_SEV_ERROR, nullptr);
    // Success without a tree is turned into a failure, so a GX_OK from this method means that a
    // node was found.
    return hr == GX_OK ? GXE_NOTAVAILABLE : hr;
  }
  found = nullptr;
  hr = tree->GetStateChild(application, &found);
  if (hr != GX_OK || !found) {
    if (found) found->Release();
    found = nullptr;
    hr = tree->CreateStateChild(application, 0, GXSTATE_DISTRIB, &found);
    if (hr != GX_OK || !found) {
      found = nullptr;
      // Another thread or engine may have made the node since the first look, which can make the
      // creation fail. One more look finds that node, and its result decides.
      hr = tree->GetStateChild(application, &found);
    }
  }
  *out = GXPtr<IGXState2>::Adopt(found);
  if (hr != GX_OK || !*out) {
    Log(GXE_SESSION_NOAPP, GX_SEV_WARNING, application);
    return hr == GX_OK ? GXE_NOTAVAILABLE : hr;
  }
  return GX_OK;
}

HRESULT GXSessionModule::Execute(IGXValList* list) {
  std::string event;
  if (!GXHiddenName(list, GX_SESSION_CB_AE_KEY, &event)) {
    Log(GXE_SESSION_NOEVENTKEY, GX_SEV_ERROR, nullptr);
    return GXE_SESSION_NOEVENTKEY;
  }
  // Removed before the event is triggered, so its handlers do not see this key; the name lives on
  // in event.
  list->RemoveVal(GX_SESSION_CB_AE_KEY);
  const char* text = nullptr;
  if (GXGetValListString(list, GX_CB_KEY_PATH, &text) == GX_OK && text) {
    // .../gxsessroot/<application>/<id>: the application lies between the
    // last two '/'. A shorter path names none.
    const std::string path = text;
    const size_t last = path.rfind('/');
    // In "/gxsessroot/shop/s1" last is 16 and before is 11, so the 4 characters from 12 give
    // "shop". For "/s1" last is 0, and testing for that keeps last - 1 from wrapping round to the
    // largest size_t.
    const size_t before = last == std::string::npos || last == 0 ? std::string::npos : path.rfind('/', last - 1);
    if (before != std::string::npos)
      GXSetValListString(list, GX_CB_KEY_APP, path.substr(before + 1, last - before - 1).c_str());
    list->RemoveVal(GX_CB_KEY_PATH);
  }
  int32_t options = 0;
  // The flags arrive as synchroniser options and are translated in place; a list without them gets
  // none.
  if (GXGetValListInt(list, GX_CB_KEY_FLAGS, &options) == GX_OK)
    GXSetValListInt(list, GX_CB_KEY_FLAGS,
                    static_cast<int32_t>(GXOptionsToSessionFlags(static_cast<uint32_t>(options))));
  GXPtr<IGXContext> context = Context();
  GXPtr<IGXAppEventMgr> events;
  HRESULT hr = context ? GXContextGetAppEventMgr(context.get(), events.put()) : GXE_NOTAVAILABLE;
  if (hr == GX_OK && !events) hr = GXE_NOTAVAILABLE;
  if (hr == GX_OK) hr = events->TriggerEvent(event.c_str(), list, 0);
  // A missing context, a missing event manager and a failed trigger all end here, logged under the
  // event's name.
  if (hr != GX_OK) Log(GXE_SESSION_NOTRIGGER, GX_SEV_ERROR, event.c_str());
  return hr;
}
