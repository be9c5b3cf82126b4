// GXTemplate::Generate: writing a template to a stream (and, for include
// tags, inside another template's generation).
#include <new>

#include "gx_template.h"
#include "stream_sink.h"
#include "template_messages.h"
#include "template_sect.h"

HRESULT GXTemplate::Generate(unsigned long, IGXStream* stream, IGXTemplateMap* map,
                             IGXTemplateData* data, IGXOrder** order) {
  if (order) *order = nullptr;
  if (!order || !stream) return GXE_POINTER;
  // The caller's objects stay alive for the whole generation, whatever they
  // do to their own references meanwhile.
  GXPtr<GXTemplate> self = GXPtr<GXTemplate>::Share(this);
  GXPtr<IGXTemplateMap> heldMap = GXPtr<IGXTemplateMap>::Share(map);
  GXPtr<IGXTemplateData> heldData = GXPtr<IGXTemplateData>::Share(data);
  GXTS_Stream sink(stream, m_owner ? m_owner->Limits() : GXTemplateLimits{});
  HRESULT r = GX_OK;
  try {
    r = Generate({&sink, &sink}, map, data, 0, 0);
  } catch (const std::bad_alloc&) {
    r = GXE_OUTOFMEMORY;
  }
  sink.PassOn();
  if (!GXFailed(r)) r = sink.Status();
  if (r == GXE_TMPL_TOOMUCHWORK && m_owner) 
    m_owner->LogTemplateMessage(GXMSG_TMPL_TOOMUCHWORK, m_path.empty() ? "memory template" : m_path.c_str());
  return r;
}

HRESULT GXTemplate::Generate(const GXTemplateOutput& output, IGXTemplateMap* map,
                             IGXTemplateData* data, unsigned long depth, unsigned long nesting) const {
  if (!output.sink) return GXE_POINTER;
  if (depth >= GX_TMPL_INCLUDE_DEPTH_MAX) return GXE_TMPL_TOODEEP;
  GXTemplateSect root(*this, output, map, data, nesting);
  unsigned long endIndex = GX_TMPL_NOPOS;
  return root.GenerateBODY(&endIndex, depth);
}
