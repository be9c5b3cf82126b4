// The driver's administration object: commands 100 (set), 110 (get), 140
// (statistics) and the reload (10 with the specific flag).
//
//   setting ids   10 RMThreadMin  20 RMThreadMax  30 CacheMaxConn  40 CacheFreeSlots
//                 50 CacheInitSlots  60 CacheConnTimeOut  70 CacheCleanInterval
//                 80 CacheDebugMsgs  90 RSBufferInitRows  100 RSBufferMaxRows
//                 110 RSBufferMaxSize  120 RSBufferMaxBuffSize  130 ConnGiveUpTime
//                 140 SQLDebugMsgs  150 EnableSQLParser
//   statistics    10 queries run  20 prepared executions  30 connections made
//                 40 connections open
//
// A set writes the value below the key of every supported driver; with its
// flag 0 the module reloads at once, else at the next reload. The thread
// limits reach the module's request manager at once, and 130 the give-up
// time in use. A get reads the configuration below DAE\ODBC.
#pragma once

#include "gx/admin.h"

class GXDSODBCModule;

struct GXDSODBCAdminSetting {
  uint16_t id;
  const char* name;
};
inline constexpr GXDSODBCAdminSetting GX_ODBC_ADMIN_SETTINGS[] = {
    {10, "RMThreadMin"},       {20, "RMThreadMax"},       {30, "CacheMaxConn"},        {40, "CacheFreeSlots"},
    {50, "CacheInitSlots"},    {60, "CacheConnTimeOut"},  {70, "CacheCleanInterval"},  {80, "CacheDebugMsgs"},
    {90, "RSBufferInitRows"},  {100, "RSBufferMaxRows"},  {110, "RSBufferMaxSize"},    {120, "RSBufferMaxBuffSize"},
    {130, "ConnGiveUpTime"},   {140, "SQLDebugMsgs"},     {150, "EnableSQLParser"},
};

class GXDSODBCModuleAdmin final : public GXAdmin {
 public:
  GXDSODBCModuleAdmin(GXDSODBCModule* module, IGXObject* owner);
  HRESULT ExecuteCmd(unsigned long command, unsigned long flags, IGXValList* in, IGXValList* out,
                     IGXContext* context) override;

 private:
  HRESULT Set(unsigned long flags, IGXValList* in, IGXValList* out, IGXContext* context);
  HRESULT Get(unsigned long flags, IGXValList* in, IGXValList* out, IGXContext* context);
  HRESULT Stats(IGXValList* in);
  void Reload();
  GXDSODBCModule* m_module;
};
