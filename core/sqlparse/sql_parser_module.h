// GXSQLParser: the SQL parser module (libsqlparser). Its first Init registers
// the module in the context as "IID_IGXSQLParser", where the data source
// drivers find it. A conversion keeps all its state on the caller's stack:
// callers on any number of threads convert at once, without a lock.
#pragma once

#include <cstdint>
#include <mutex>

#include "gx/basic.h"
#include "gx/context.h"
#include "gx/module_glue.h"
#include "gx/ptr.h"
#include "gx/sqlparser.h"

class GXSQLParser final : public IGXSQLParser {
 public:
  GXSQLParser() = default;

  // Answers IUnknown, IGXObject, IGXModule and IGXSQLParser.
  HRESULT QueryInterface(const GUID& iid, void** out) override;
  unsigned long AddRef() override { return m_ref.IncrRefCount(); }
  unsigned long Release() override;
  HRESULT Init(IGXObject* context) override;
  HRESULT Uninit(IGXObject* context) override;
  HRESULT TavoSQLToNativeSQL(char* dbName, char* dbVersion, char* in, char* out, unsigned long size) override;
  HRESULT NativeSQLToTavoSQL(char* dbName, char* dbVersion, char* in, char* out, unsigned long size) override;

  uint32_t InitCount() const;

 private:
  ~GXSQLParser() = default;
  static HRESULT Convert(const char* dbName, const char* in, char* out, unsigned long size);

  GXBasic m_ref;
  GXDllLock m_lock;
  mutable std::mutex m_mutex;  // the Init count and the context
  uint32_t m_initCount = 0;
  GXPtr<IGXContext> m_context;
};
