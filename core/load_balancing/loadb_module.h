// GXLoadBModule (libloadbalance): makes the engine's load balancer and
// registers it as "IID_IGXLoadB".
#pragma once

#include "gx/loadb.h"
#include "gx/module_base.h"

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
