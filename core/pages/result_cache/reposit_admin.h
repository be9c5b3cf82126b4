// GXRepositAdmin: the cache's administration object ("Reposit Basic"):
//
//   command  flags      does                                     "inbuf"
//   140      general    statistics (id 10: results held)         u16 n, n u16 ids
//   510      specific   Purge: every result of every AppLogic
//   520      specific   Refresh: drop expired results now
//   530      specific   PurgeEntry: every result of one AppLogic  class id (16, network order)
//   531      specific   RemoveACacheEntry for given inputs        class id, u32 L, L bytes of a value list
//   540      specific   DeleteEntry: one AppLogic's entry         class id
//
// 530, 531 and 540 are what other servers send when they purge (the cluster
// flush, cluster_flush.h): they are carried out without being passed on
// again. Everything else goes to GXAdmin.
#pragma once

#include "gx/admin.h"

class GXReposit;

class GXRepositAdmin final : public GXAdmin {
 public:
  explicit GXRepositAdmin(GXReposit* cache);

  // The cache, or null once it has gone.
  GXReposit* Cache() const;

  HRESULT ExecuteCmd(unsigned long command, unsigned long flags, IGXValList* in, IGXValList* out,
                     IGXContext* context) override;

 private:
  ~GXRepositAdmin() override = default;
  HRESULT Statistics(GXReposit& cache, IGXValList* in);
  HRESULT EntryCommand(GXReposit& cache, unsigned long command, IGXValList* in);
};
