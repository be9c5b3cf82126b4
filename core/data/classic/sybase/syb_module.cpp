/*
 * Ties the Client-Library context to the module's lifetime: allocated in the constructor,
 * initialised by StartClient, exited and dropped in the destructor. If the allocation fails the
 * module still exists with a null context, which OpenConnection answers with an error.
 */
#include "syb_module.h"

extern "C" {
GX_EXPORT CS_CONTEXT* GlobalContext = nullptr;
GX_EXPORT GXDSSYBModule* GlobalMod = nullptr;
}

GXDSSYBModule::GXDSSYBModule() : GXDriverModule(kSybModuleSurface, kSybModuleSpec) {
  if (cs_ctx_alloc(CS_VERSION_100, &m_context) != CS_SUCCEED) {
    m_context = nullptr;
    Log(GXM_SYB_CTX_ALLOC, 4);
  }
}

// The connections end before the client library does.
GXDSSYBModule::~GXDSSYBModule() {
  // Another module may have registered itself since; its pointers must stay.
  if (GlobalMod == this) {
    GlobalMod = nullptr;
    GlobalContext = nullptr;
  }
  Shutdown();
  if (m_context) {
    if (m_clientInit && ct_exit(m_context, CS_FORCE_EXIT) != CS_SUCCEED) Log(GXM_SYB_CT_EXIT, 4);
    if (cs_ctx_drop(m_context) != CS_SUCCEED) Log(GXM_SYB_CTX_DROP, 4);
  }
}

// A failed ct_init leaves m_clientInit false, so a later call tries again.
void GXDSSYBModule::StartClient() {
  if (m_context && !m_clientInit) {
    if (ct_init(m_context, CS_VERSION_100) != CS_SUCCEED) Log(GXM_SYB_CT_INIT, 4);
    else m_clientInit = true;
    CS_INT maxConnect = static_cast<CS_INT>(Config().cacheMaxConn);
    CS_INT netio = CS_SYNC_IO;
    ct_config(m_context, CS_SET, CS_MAX_CONNECT, &maxConnect, CS_UNUSED, nullptr);
    ct_config(m_context, CS_SET, CS_NETIO, &netio, CS_UNUSED, nullptr);
  }
  GlobalContext = m_context;
  GlobalMod = this;
}
