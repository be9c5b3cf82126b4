// GXAdminCliModule (libadminclient): the engine's end of the administration
// protocol. Its first Init registers the module as "IID_IGXModuleAdminCli",
// its protocol object as "IID_IGXProt_AdminCli" (handed the default request
// manager through its holder) and adds the protocol for kind 4 to
// "IID_IGXProtMgr". Uninit only counts: the protocol stays in place until the
// engine ends. Administration failures are answered to the sender, not
// logged; only the stop and the re-initialisation of modules are logged.
#pragma once

#include "gx/admincli.h"
#include "gx/module_base.h"

inline constexpr GXModuleName kAdminCliNames[] = {
    {GX_MODULEADMINCLI_NAME, &IID_IGXModuleProt},
};
inline constexpr GXModuleSurface kAdminCliSurface{
    .ownIid = &IID_IGXModuleProt,
    .names = kAdminCliNames,
    .msgDB = "gxadmincli",
    .eventLog = true,
};

// Message ids of the module (facility 0x27, "gxadmincli").
enum : unsigned long {
  GXM_ADMINCLI_STOPPED = 0x80270001,      // text of the stop command's reply
  GXM_ADMINCLI_AUTH = 0x80270002,
  GXM_ADMINCLI_UNHANDLED = 0x80270003,
  GXM_ADMINCLI_REINIT_START = 0x80270004,
  GXM_ADMINCLI_REINIT_END = 0x80270005,
  GXM_ADMINCLI_SHORT = 0x80270006,
  GXM_ADMINCLI_NOMEMORY = 0x80270007,
  GXM_ADMINCLI_REQFAILED = 0x80270008,
  GXM_ADMINCLI_TARGET = 0x80270009,
  GXM_ADMINCLI_NOTTHISENGINE = 0x8027000A,
  GXM_ADMINCLI_NOTQUEUED = 0x8027000E,
  GXM_ADMINCLI_NOTIFY = 0x8027000F,
  GXM_ADMINCLI_NOREQUEST = 0x80270010,
  GXM_ADMINCLI_NOTCREATED = 0x80270011,
  GXM_ADMINCLI_NOSTEPLIST = 0x80270012,
  GXM_ADMINCLI_NOTSTARTED = 0x80270013,
  GXM_ADMINCLI_OUTNOTLIST = 0x80270016,
  GXM_ADMINCLI_NOREPLYFORM = 0x80270017,
  GXM_ADMINCLI_ADDNOTIFY = 0x80270018,
  GXM_ADMINCLI_STOPPING = 0x80270019,
  GXM_ADMINCLI_NOREPLY = 0x8027001A,
};

class GXAdminCliModule final : public GXModuleBase<IGXModuleProt> {
 public:
  GXAdminCliModule() : GXModuleBase(kAdminCliSurface) {}
  HRESULT CreateProt(IGXObject** out) override;
  // The three logged messages: severity 1, flag 1, no arguments.
  void Log(unsigned long id);

 private:
  ~GXAdminCliModule() override = default;
  HRESULT Start(IGXContext* context) override;
};
