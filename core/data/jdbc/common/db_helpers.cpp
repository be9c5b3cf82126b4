// Qualified names and the calling thread's transaction id.
#include "jdbc/common/db_helpers.h"

#include <cstdint>
#include <cstdio>

#include "gx/ptr.h"
#include "gx/results.h"
#include "gx/trans.h"

namespace {

// Splits a dotted name into two caller buffers, and prints a thread's transaction id by walking
// from the context to the registered object, its module interface, the manager and finally the id.
// Both entry points check their arguments before writing, and what they write is cut to the
// caller's size and terminated. The cut relies on those checks: with a size of 0, size - 1 would
// wrap round to a huge limit.
void CopyCut(const char* text, size_t length, char* out, unsigned long size) {
  if (length > size - 1) length = size - 1;
  std::memcpy(out, text, length);
  out[length] = '\0';
}

}  // namespace

HRESULT GXParseSchemaName(const char* name, char* first, unsigned long firstSize, char* second,
                          unsigned long secondSize) {
  if (!name || !*name || !first || firstSize == 0 || !second || secondSize == 0) return GXE_POINTER;
  const char* dot = std::strchr(name, '.');
  if (!dot) {
    CopyCut(name, std::strlen(name), first, firstSize);
    second[0] = '\0';
    return GX_OK;
  }
  // "HR.EMP.ID" gives "HR" and "EMP.ID"; a leading dot gives an empty first part.
  CopyCut(name, static_cast<size_t>(dot - name), first, firstSize);
  CopyCut(dot + 1, std::strlen(dot + 1), second, secondSize);
  return GX_OK;
}

HRESULT GXGetCurrentTxnTid(IGXContext* context, char* buffer, unsigned long size) {
  if (!context || !buffer || size == 0) return GXE_POINTER;
  GXPtr<IGXObject> object;
  HRESULT hr = context->GetObject(GX_TXNMGR_MODULE_NAME, 0, 0, 0, object.put(), 0);
  // The context answers a name it does not hold with GXE_NOTAVAILABLE: no
  // transaction manager is no failure.
  if (hr == GXE_NOTAVAILABLE && !object) return GX_OK;
  if (hr != GX_OK) return hr;
  if (!object) return GX_OK;
  GXPtr<IGXTxnMgrModule> module;
  hr = object->QueryInterface(IID_IGXTxnMgrModule, module.put_void());
  if (hr != GX_OK) return hr;
  if (!module) return GX_OK;
  GXPtr<IGXTxnMgr> manager;
  hr = module->GetTxnMgr(manager.put());
  if (hr != GX_OK || !manager) return hr;
  unsigned long tid = 0;
  // The result is held back until the text is written, so a failure here still changes the buffer.
  hr = manager->GetTid(&tid);
  // The id is a 32-bit number printed signed.
  std::snprintf(buffer, size, "%ld", static_cast<long>(static_cast<int32_t>(static_cast<uint32_t>(tid))));
  return hr;
}
