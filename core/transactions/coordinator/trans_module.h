// GXTransModule: the basic transaction coordinator module. Its first Init
// registers it as "IID_IGXModuleTrans"; CreateTrans makes numbered
// one-resource transactions (trans_coord.h). Its administration object
// "Module Trans Basic" reports four counters (statistics command 140):
// 10 transactions created, 20 alive, 30 committed, 40 rolled back.
#pragma once

#include <atomic>
#include <mutex>

#include "gx/module_base.h"
#include "gx/trans.h"

inline constexpr GXModuleName kTransNames[] = {
    {GX_MODULE_TRANS_NAME, &IID_IGXModuleTrans},
};
inline constexpr GXCommandRow kTransCommands[] = {
    {140, false, "statistics", "10 transactions made, 20 alive, 30 committed, 40 rolled back"},
};
inline constexpr GXModuleSurface kTransSurface{
    .ownIid = &IID_IGXModuleTrans,
    .names = kTransNames,
    .commands = kTransCommands,
};

class GXTransModule final : public GXModuleBase<IGXModuleTrans> {
 public:
  GXTransModule();

  HRESULT CreateTrans(IGXTrans** out) override;

  // The counters, by statistic id; false for an unknown id.
  bool Statistic(uint16_t id, uint32_t* value) const;
  void Created() { ++m_created, ++m_alive; }
  void Gone() { --m_alive; }
  void Committed() { ++m_committed; }
  void RolledBack() { ++m_rolledBack; }

 private:
  ~GXTransModule() override = default;

  std::mutex m_numberMutex;
  unsigned long m_nextNumber = 1;
  std::atomic<uint32_t> m_created{0}, m_alive{0}, m_committed{0}, m_rolledBack{0};
};
