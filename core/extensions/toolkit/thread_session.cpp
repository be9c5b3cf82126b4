// GXContextGetThreadSession: the session the calling thread works for, as
// its extension data record names it.
#include "gx/context.h"
#include "gx/context_functions.h"
#include "gx/extensions.h"
#include "gx/iids.h"
#include "gx/module_glue.h"
#include "gx/ptr.h"

extern "C" GX_EXPORT HRESULT GXContextGetThreadSession(IGXContext* context, unsigned long flags, char* application,
                                                       IGXSession2** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  if (!context || !application) return GXE_POINTER;
  GXPtr<IGXModuleExtensionData> data;
  if (HRESULT r = GXContextGetObject(context, GX_EXTENSIONDATA_NAME, IID_IGXModuleExtensionData, data.put_void()))
    return r;
  if (!data) return GXE_NOTAVAILABLE;
  GXPtr<IGXModuleThread> threads;
  GXPtr<IGXThread> thread;
  if (HRESULT r = GXContextGetObject(context, "IID_IGXModuleThread", IID_IGXModuleThread, threads.put_void())) return r;
  if (!threads || threads->GetCurrentThread(thread.put()) != GX_OK || !thread) return GXE_NOTAVAILABLE;
  char id[GX_EXT_SESSIONID_MAX + 1];
  if (HRESULT r = data->GetSessionID(id, sizeof id, thread.get())) return r;
  GXPtr<IGXObject> session;
  if (GXContextGetSession(context, flags, application, id, static_cast<IGXSessionIDGen*>(nullptr), session.put()) ==
          GX_OK &&
      session && session->QueryInterface(IID_IGXSession, reinterpret_cast<void**>(out)) == GX_OK && *out)
    return GX_OK;
  // Gone (expired or ended): it is not made again under its old id, and the
  // thread's record, which names it, goes too.
  data->RemoveSessionInfo(thread.get());
  return GXE_NOTAVAILABLE;
}
