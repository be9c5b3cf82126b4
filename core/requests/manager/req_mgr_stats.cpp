// The statistics of command 140, one table of id → value.
#include <cstdint>

#include "req_mgr.h"
#include "req_mgr_admin.h"

namespace {

int32_t Word(uint64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }

int32_t QueuedRequests(const GXReqMgr& manager) {
  GXPtr<IGXQueue> queue = manager.Queue();
  unsigned long count = 0;
  if (queue) queue->Count(&count);
  return Word(count);
}

struct Statistic {
  uint16_t id;
  int32_t (*read)(const GXReqMgr& manager);
};

const Statistic kStatistics[] = {
    {20, [](const GXReqMgr& m) { return Word(m.Counters().Created()); }},        // requests created
    {30, [](const GXReqMgr& m) { return Word(m.Counters().Alive()); }},          // requests alive
    {40, [](const GXReqMgr& m) { return Word(m.Counters().suspended.load()); }},  // requests suspended
    {50, QueuedRequests},                                                          // waiting in the queue
    {60, [](const GXReqMgr& m) { return ComputeAvgReqTime(&m); }},                 // average request time, ms
    {70, [](const GXReqMgr& m) { return Word(m.ThreadCount()); }},                 // handler threads
    {80, [](const GXReqMgr& m) { return Word(m.WaitingThreadCount()); }},          // threads waiting in the queue
    {200, [](const GXReqMgr& m) { return Word(m.Counters().clientValuesDropped.load()); }},  // client values
                                                                                   // dropped over the connector's
};

}  // namespace

int32_t ComputeAvgReqTime(const GXReqMgr* manager) {
  if (!manager) return 0;
  const GXReqMgrCounters& c = manager->Counters();
  const uint64_t pair = c.createdAlive.load();
  const uint32_t created = static_cast<uint32_t>(pair >> 32);
  const uint32_t alive = static_cast<uint32_t>(pair);
  const uint64_t ended = created > alive ? created - alive : 1;
  return Word(c.totalRequestMs.load() / ended);
}

HRESULT GXReqMgrStatistic(GXReqMgr& manager, uint16_t id, int32_t* value) {
  for (const Statistic& s : kStatistics) {
    if (s.id != id) continue;
    *value = s.read(manager);
    return GX_OK;
  }
  return GXE_NOTAVAILABLE;
}
