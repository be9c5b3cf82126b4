// The start of the cluster part: the group messaging module loaded into
// this server's context, the heartbeat interval, the join of the group.
#include "gx/context_functions.h"
#include "gx/context_host.h"
#include "gx/engine_identity.h"
#include "gx/iids.h"
#include "tas_cluster.h"
#include "tas_messages.h"
#include "tas_state.h"

namespace gx::tas {

bool InitGlobal(int, char**) {
  GXContextLoadModule(g_tas.context.get(), CLSID_GXModuleGMS_Basic, 0, 0, 0);
  GXPtr<IGXModuleGMS> module;
  if (GXContextGetObject(g_tas.context.get(), GX_MODULEGMS_NAME, IID_IGXModuleGMS, module.put_void()) != GX_OK ||
      !module) {
    TasLog(MSG_TAS_CLUSTER_NO_MODULE, GX_SEV_ERROR);
    return false;
  }
  module.reset();
  // Read with the local settings too; here first, as the cluster starts before.
  GXPtr<IGXGDSKey> admin = g_tas.keyAdmin;
  uint32_t minutes = 10;
  unsigned long type = 0, size = sizeof minutes;
  if (!admin || admin->GetValue("HeartbeatInterval", &type, &minutes, &size) != GX_OK || type != GX_GDS_TYPE_NUMBER) {
    minutes = 10;
    if (admin) admin->SetValue("HeartbeatInterval", GX_GDS_TYPE_NUMBER, &minutes, sizeof minutes);
  }
  WriteSetting(g_tas.settings.heartbeatInterval, minutes);
  // The group's own settings (its multicast address and port, its echo
  // port, the servers it learnt) are kept below this server's Admin key,
  // ...\4.0\Admin\GMS\TAS: under an instance's key they would make an
  // instance of a name no configuration gave.
  GXSetEngineIdentity("Admin", 0);
  GXPtr<IGXGMSGroup> group;
  const uint32_t port = ReadSetting(g_tas.settings.port);
  const HRESULT hr = GXJoinGMSGroup(g_tas.context.get(), kClusterGroup, 0, g_tas.adminHost, port,
                                    kClusterMulticastAddress, kClusterMulticastPort, 0, 1, group.put());
  if (hr != GX_OK || !group) {
    TasLog(MSG_TAS_CLUSTER_JOIN, GX_SEV_ERROR, kClusterGroup, static_cast<unsigned long>(hr));
    return false;
  }
  return JoinCluster(group.get(), minutes);
}

}  // namespace gx::tas
