// GXExtensionManager (libextmanager): loads the extension services meant for
// this engine, pass by pass in load-priority order, through the service
// loader, and answers two administration commands: 10 packs the extension
// tree into "outbuf", 510 runs the load pass again.
//
// The tree is <instance>\EXTENSIONS of the current instance, CCS0's when the
// instance has none (gx/extensions.h describes its keys). The module keeps no
// record of what it loaded: a service is present when one of its
// CONTEXT_NAMES is registered, so a service without CONTEXT_NAMES is loaded
// again by every pass.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "gx/admin_commands.h"
#include "gx/extensions.h"
#include "gx/gds.h"
#include "gx/module_base.h"

inline constexpr GXModuleName kExtensionManagerNames[] = {
    {GX_EXTENSIONMANAGER_NAME, &IID_IGXModuleExtensionManager},
};
// Passes when the root has no NUM_LOAD_PRIORITIES.
inline constexpr unsigned long kDefaultLoadPriorities = 5;

// Read by each load pass (the module's start and command 510).
inline constexpr GXSettingRow kExtensionSettings[] = {
    {.path = "EXTENSIONS",
     .name = "NUM_LOAD_PRIORITIES",
     .defaultValue = kDefaultLoadPriorities,
     .min = 0,
     .max = 0xFFFFFFFFll,
     .zeroMeans = "no service is loaded",
     .effect = GXSettingEffect::EachUse,
     .description = "load passes: a service whose LOADPRIORITY is not below it is never loaded"},
    {.path = "EXTENSIONS\\<extension>\\<service>",
     .name = "ENABLED",
     .type = GXSettingType::Flag,
     .min = 0,
     .max = 0xFFFFFFFFll,
     .effect = GXSettingEffect::EachUse,
     .description = "nonzero: the service is loaded on the engines its ENGINES key names (else logged 0x80360003)"},
    {.path = "EXTENSIONS\\<extension>\\<service>",
     .name = "LOADPRIORITY",
     .min = 0,
     .max = 0xFFFFFFFFll,
     .effect = GXSettingEffect::EachUse,
     .description = "the pass the service is loaded in, the lowest first"},
};
inline constexpr const GXSettingRow& kExtLoadPrioritiesRow = kExtensionSettings[0];
inline constexpr const GXSettingRow& kExtEnabledRow = kExtensionSettings[1];
inline constexpr const GXSettingRow& kExtLoadPriorityRow = kExtensionSettings[2];

inline constexpr GXCommandRow kExtensionCommands[] = {
    {GX_EXTCMD_PACK, true, "tree",
     "the extension tree packed into outbuf: extensions, their services with ENABLED, LOADPRIORITY and engines"},
    {GX_EXTCMD_RELOAD, true, "load", "the load pass again"},
};

inline constexpr GXModuleSurface kExtensionManagerSurface{
    .ownIid = &IID_IGXModuleExtensionManager,
    .names = kExtensionManagerNames,
    .msgDB = "gxextmgr",
    .codes = &GX_CFDLL_CODES,
    .eventLog = true,
    .settings = kExtensionSettings,
    .commands = kExtensionCommands,
};
// At most this many sub-keys of one key are read (extensions, services,
// engines, context names); the rest are left out.
inline constexpr unsigned long kMaxExtSubKeys = 10000;

// The sub-key names of a key, in enumeration order; names over
// GX_EXT_NAME_MAX characters are kept apart (cut, for the log).
struct GXExtSubKeys {
  std::vector<std::string> names;
  std::vector<std::string> tooLong;
};
GXExtSubKeys GXExtListSubKeys(IGXGDSKey* key);
// A sub-key name read as an engine number: decimal digits only, 32 bits.
bool GXExtEngineNumber(const std::string& name, uint32_t* out);
// The extension root: the current instance's EXTENSIONS, else CCS0's; null
// when neither exists.
GXPtr<IGXGDSKey> GXExtOpenTree(IGXContext* context);
// The packed tree (see ext_pack.cpp); GXE_NOTAVAILABLE when it would not fit the
// 16-bit length.
HRESULT GXExtPackTree(IGXGDSKey* root, std::vector<uint8_t>* out);

class GXExtensionManager final : public GXModuleBase<IGXModuleExtensionManager> {
 public:
  GXExtensionManager();

  // Counts, starts on the first call, and runs the load pass on every call;
  // always 0.
  HRESULT Init(IGXObject* argument) override;

  // One load pass; at most one runs at a time. The result of the last
  // service loaded (0 when none), or why the tree could not be read.
  HRESULT LoadExtensions();

 private:
  ~GXExtensionManager() override = default;

  struct Service {
    std::string name;
    GXPtr<IGXGDSKey> key;
    unsigned long priority;
  };
  HRESULT LoadService(IGXContext* context, const Service& service);
  template <class... Args>
  void Log(unsigned long id, const Args&... args);

  // Recursive: a service whose Init asks for another pass (command 510 on
  // the same thread) runs it inside the current one instead of deadlocking.
  std::recursive_mutex m_pass;
};
