// GXQuerySet: one parsed query file, shared read-only by the requests that
// load from it. It turns a section into a classic query, or all sections
// into a hierarchical query whose sections run on the connections of a
// connection set.
#pragma once

#include <string>
#include <vector>

#include "gx/basic.h"
#include "gx/module_glue.h"
#include "gx/nls.h"
#include "gx/ptr.h"
#include "gx/queryloader.h"
#include "query_file_reader.h"

class GXLoadQueryModule;
struct IGXContext;

class GXQuerySet {
 public:
  explicit GXQuerySet(GXLoadQueryModule* module);
  GXQuerySet(const GXQuerySet&) = delete;
  GXQuerySet& operator=(const GXQuerySet&) = delete;

  unsigned long AddRef() { return m_ref.IncrRefCount(); }
  unsigned long Release();

  // Reads, converts, strips and parses the file; the first failure is
  // returned (and logged).
  HRESULT LoadQuery(const char* path, const char* fileCharset, IGXNLSEnvironment* environment);
  // Parses a text already read and converted (also for the fuzz target).
  HRESULT LoadText(std::string_view text);

  HRESULT BuildQuery(IGXContext* context, const char* name, unsigned long flags, IGXValList* values,
                     IGXQuery** out) const;
  HRESULT BuildHierQuery(IGXContext* context, IGXDataConnSet* connections, unsigned long flags,
                         IGXValList* values, IGXHierQuery** out) const;

  const std::vector<GXQueryInfo>& Sections() const { return m_sections; }

 private:
  ~GXQuerySet() = default;
  HRESULT ReadFile(const char* path, const char* fileCharset, IGXNLSEnvironment* environment,
                   std::string& text) const;
  static HRESULT SetupQuery(IGXQuery* query, const std::string& sql, IGXValList* values);

  GXBasic m_ref;
  GXDllLock m_lock;
  GXPtr<GXLoadQueryModule> m_module;
  std::vector<GXQueryInfo> m_sections;
};
