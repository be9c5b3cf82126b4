// GXRepositAdmin: the cache's administration object ("Reposit Basic"). The
// cache's own commands (statistics, purges, refresh, removing one result)
// and the receiving end of purges passed on by other servers come with
// engine administration; until then every command goes to GXAdmin.
#pragma once

#include "gx/admin.h"

class GXReposit;

class GXRepositAdmin final : public GXAdmin {
 public:
  explicit GXRepositAdmin(GXReposit* cache);

  // The cache, or null once it has gone.
  GXReposit* Cache() const;

 private:
  ~GXRepositAdmin() override = default;
};
