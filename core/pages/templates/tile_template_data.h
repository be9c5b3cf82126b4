// GXTileTemplateData: the data of a tile evaluation. It passes the tile
// questions to the wrapped data and writes the tile marks straight to the
// stream: the opening mark when a tile asks whether its group is empty, a
// record mark before every row after the first, and the closing mark when
// the group is empty, has no further row, or the generator reports that the
// tile stopped (at its max, or failed) through IGXNotify.
#pragma once

#include "gx/basic.h"
#include "gx/module_glue.h"
#include "gx/notify.h"
#include "gx/ptr.h"
#include "gx/stream.h"
#include "gx/template_data.h"

class GXTileTemplateData final : public IGXTemplateData, public IGXNotify {
 public:
  // Both may be null; each is held counted.
  GXTileTemplateData(IGXStream* stream, IGXTemplateData* data);

  // IGXHierResultSet, IGXResultSet and IGXTemplateData: the wrapped data's
  // answer when it has one (so that expressions read the caller's data);
  // IGXNotify: the tile-end sink.
  HRESULT QueryInterface(const GUID& iid, void** out) override;
  unsigned long AddRef() override { return m_ref.IncrRefCount(); }
  unsigned long Release() override;
  HRESULT IsEmpty(const char* group, char* isEmpty) override;
  HRESULT MoveNext(const char* group) override;
  // Values reach the evaluation through the map only; the hint stays here.
  HRESULT GetValue(const char* name, IGXBuffer** value) override;
  HRESULT SetHint(const char* group, unsigned long flags, unsigned long maxRows, IGXValList* values) override;
  HRESULT OnNotify(IGXObject* source, unsigned long kind, unsigned long name, unsigned long b,
                   unsigned long value) override;

 private:
  ~GXTileTemplateData() = default;

  GXBasic m_ref;
  GXDllLock m_lock;
  GXPtr<IGXStream> m_stream;
  GXPtr<IGXTemplateData> m_data;
  GXPtr<GXTemplateDataBasic> m_basic;  // holds no rows
};
