// GXSessionModule: the session groups of applications (one a name, made on
// first demand and kept for the module's life), session ids, the expiry
// callback of sessions made with an application event, and administration
// command 510 (the session count of one application). Sessions are state
// nodes named by their ids under the state tree gxsessroot/<application>.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "gx/admin_settings.h"
#include "gx/dsync.h"
#include "gx/log_limit.h"
#include "gx/module_base.h"
#include "gx/security.h"
#include "gx/state.h"
#include "session_ids.h"

inline constexpr GXModuleName kSessionNames[] = {
    {GX_SESSION_MODULE_NAME, &IID_IGXModuleSession},
};

// The state tree that holds every application's sessions.
inline constexpr char GX_SESSION_ROOT[] = "gxsessroot";
// Settings below the instance key.
inline constexpr char GX_SESSION_KEY[] = "SESSION";

inline constexpr GXSettingRow kSessionSettings[] = {
    {.path = GX_SESSION_KEY, .name = "IssuedIdLifeSeconds", .defaultValue = 600, .min = 10, .max = 86400,
     .effect = GXSettingEffect::Set,
     .description = "seconds an issued session id may be handed back to CreateSession", .adminId = 1},
};

inline constexpr unsigned long GXSESSION_CMD_COUNT = 510;
inline constexpr GXCommandRow kSessionCommands[] = {
    {GXSESSION_CMD_COUNT, true, "session count",
     "inbuf: an application name with its zero, then u32 flags; outbuf: u16 4, u32 the sessions it has"},
};
inline constexpr GXModuleSurface kSessionSurface{
    .ownIid = &IID_IGXModuleSession,
    .names = kSessionNames,
    .msgDB = "gxsession",
    .eventLog = true,
    .settings = kSessionSettings,
    .commands = kSessionCommands,
};

// Session flags to state flags, state flags to session flags, and the
// synchroniser options of a node to session flags.
constexpr unsigned long GXSessionToStateFlags(unsigned long flags) {
  unsigned long state = (flags & GXSESSION_LOCAL)     ? GXSTATE_LOCAL
                        : (flags & GXSESSION_CLUSTER) ? GXSTATE_CLUSTER
                                                      : GXSTATE_DISTRIB;
  if (flags & GXSESSION_PERSISTENT) state |= GXSTATE_PERSISTENT;
  if (flags & GXSESSION_TIMEOUT_ABSOLUTE) state |= GXSTATE_TIMEOUT_ABSOLUTE;
  if (flags & GXSESSION_TIMEOUT_CREATE) state |= GXSTATE_TIMEOUT_CREATE;
  return state;
}
constexpr unsigned long GXStateToSessionFlags(unsigned long state) {
  unsigned long flags = (state & GXSTATE_LOCAL)     ? GXSESSION_LOCAL
                        : (state & GXSTATE_CLUSTER) ? GXSESSION_CLUSTER
                                                    : GXSESSION_DISTRIB;
  if (state & GXSTATE_PERSISTENT) flags |= GXSESSION_PERSISTENT;
  if (state & GXSTATE_TIMEOUT_ABSOLUTE) flags |= GXSESSION_TIMEOUT_ABSOLUTE;
  if (state & GXSTATE_TIMEOUT_CREATE) flags |= GXSESSION_TIMEOUT_CREATE;
  return flags;
}
constexpr unsigned long GXOptionsToSessionFlags(unsigned long options) {
  return GXStateToSessionFlags(GXStateOptionsToFlags(options));
}

class GXSessionModule final : public GXModuleBase<IGXModuleSession>, public IGXSessionIDGen, public IGXDSyncCallback {
 public:
  GXSessionModule();

  HRESULT QueryInterface(const GUID& iid, void** out) override { return GXModuleBase::QueryInterface(iid, out); }
  unsigned long AddRef() override { return GXModuleBase::AddRef(); }
  unsigned long Release() override { return GXModuleBase::Release(); }
  HRESULT Init(IGXObject* argument) override { return GXModuleBase::Init(argument); }
  HRESULT Uninit(IGXObject* argument) override { return GXModuleBase::Uninit(argument); }

  HRESULT GetSessionGroup(const char* application, IGXSessionGroup** out) override;
  HRESULT EnumSessionGroups(IGXEnumObject** out) override;
  HRESULT OperateSessionGroups(unsigned long) override { return GXE_NOTAVAILABLE; }

  // The ids this returns are the only ones a caller may hand back to
  // CreateSession (each once, within SESSION\IssuedIdLifeSeconds).
  HRESULT GenerateSessID(unsigned long, unsigned long length, char* out) override;
  HRESULT GenerateVariantID(const char* baseId, unsigned long, unsigned long length, char* out) override;
  HRESULT MapToBaseID(const char* id, unsigned long, unsigned long length, char* out) override;

  HRESULT Execute(IGXValList* list) override;

  // The node gxsessroot/<application>, found or made.
  HRESULT GetAppSessRoot(const char* application, GXPtr<IGXState2>* out);
  // The id a new session gets: `id` when this module issued it (taken out of
  // the issued set), else the generator's or this module's own new one.
  HRESULT NewSessionId(IGXSessionIDGen* generator, const char* id, char* out);
  void Log(unsigned long id, unsigned long severity, const char* text);

  void SetClock(std::shared_ptr<GXClock> clock) { m_issued.SetClock(std::move(clock)); }
  size_t IssuedIds() { return m_issued.Size(); }

 private:
  ~GXSessionModule() override = default;
  HRESULT Start(IGXContext* context) override;
  // Lets the groups go: each holds the module, so kept past the last Uninit
  // they and the module would keep each other (and the state nodes under
  // them) for good. A group a caller still holds keeps working.
  void Stop() override;
  IUnknown* Face(const GUID& iid) override;

  std::atomic<int32_t> m_issuedLife{600};
  GXAdminSettings m_settings{kSessionSettings, {&m_issuedLife}};
  GXIssuedIds m_issued;
  GXLogLimit m_refusedLog{std::chrono::minutes(1), 1};
  std::mutex m_groupsMutex;
  std::unordered_map<std::string, GXPtr<IGXSessionGroup>> m_groups;
};
