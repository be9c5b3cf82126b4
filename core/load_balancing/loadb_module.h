// GXLoadBModule (libloadbalance): makes the engine's load balancer and
// registers it as "IID_IGXLoadB".
#pragma once

#include "gx/loadb.h"
#include "gx/module_base.h"
#include "loadb_settings.h"

// The balancer's administration object ("LoadB Basic").
inline constexpr GXCommandRow kLoadBCommands[] = {
    {GXADMIN_CMD_RELOAD, true, "initialise", "read the settings again and start the daemon"},
    {510, true, "update load", "measure this server's load now"},
    {520, true, "send server figures", "send this server's figures to the group now"},
    {530, true, "send component figures", "send the components' figures now"},
    {GXADMIN_CMD_SET, false, "set", "set the settings by id, in use at once; then initialise unless the request keeps"},
    {GXADMIN_CMD_GET, false, "get", "the configured settings by id (a missing one answers 0)"},
    {GXADMIN_CMD_STATS, false, "statistics",
     "this server's 10 processor use (%), 20 disk operations, 30 memory paging, 40 running requests"},
};

class GXLoadB;

inline constexpr GXModuleName kLoadBNames[] = {
    {GX_MODULELOADB_NAME, &IID_IGXModuleLoadB},
};
inline constexpr GXModuleSurface kLoadBSurface{
    .ownIid = &IID_IGXModuleLoadB,
    .names = kLoadBNames,
    .msgDB = "gxloadb",
    .adminName = "Module LoadB Basic",  // every command goes to the administration base
    .adminDescription = "provides load balancer services",
    .codes = &GX_CFDLL_CODES,
    .settings = kLoadBSettings,
    .commands = kLoadBCommands,
};

class GXLoadBModule final : public GXModuleBase<IGXModuleLoadB> {
 public:
  GXLoadBModule();

  HRESULT CreateLoadB(IGXObject** out) override;

  // The balancer made by the first Init, counted (empty before).
  GXPtr<GXLoadB> Balancer() const;

 private:
  ~GXLoadBModule() override;
  HRESULT Start(IGXContext* context) override;
  void Stop() override;

  mutable std::mutex m_mutex;
  GXPtr<GXLoadB> m_balancer;
};
