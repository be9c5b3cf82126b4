// GXTileTemplateMap: the map of a tile evaluation. Every value the wrapped
// map gives for a name not beginning with '$' comes back wrapped in its cell
// mark; '$' names (internal values) pass unchanged.
#pragma once

#include "gx/basic.h"
#include "gx/module_glue.h"
#include "gx/ptr.h"
#include "gx/stream.h"
#include "gx/template_data.h"

class GXTileTemplateMap final : public IGXTemplateMap {
 public:
  // Both may be null; each is held counted. The stream is not written to.
  GXTileTemplateMap(IGXStream* stream, IGXTemplateMap* map);

  HRESULT QueryInterface(const GUID& iid, void** out) override;
  unsigned long AddRef() override { return m_ref.IncrRefCount(); }
  unsigned long Release() override;
  HRESULT Get(const char* name, IGXObject* data, IGXObject* reserved, IGXBuffer** value) override;

 private:
  ~GXTileTemplateMap() = default;

  GXBasic m_ref;
  GXDllLock m_lock;
  GXPtr<IGXStream> m_stream;
  GXPtr<IGXTemplateMap> m_map;
};
