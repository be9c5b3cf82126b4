// GXRepositAdmin: the cache's administration object ("Reposit Basic"): the
// command rows kRepositCommands (cluster_flush.h) bound to their handlers.
//
// 530, 531 and 540 are what other servers send when they purge (the cluster
// flush, cluster_flush.h): they are carried out without being passed on
// again. Everything else goes to GXAdmin.
#pragma once

#include "gx/admin_commands.h"

class GXReposit;

class GXRepositAdmin final : public GXCommandAdmin<GXReposit> {
 public:
  explicit GXRepositAdmin(GXReposit* cache);

 private:
  ~GXRepositAdmin() override = default;
};
