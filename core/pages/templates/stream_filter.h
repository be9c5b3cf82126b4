// GXTS_Filter: a stream in front of another that passes everything on;
// filters derive from it and change what they pass.
#pragma once

#include "template_stream.h"

class GXTS_Filter : public GXTemplateStream {
 public:
  explicit GXTS_Filter(GXTemplateStream* inner) : m_inner(inner) {}

  void Write(const char* text, size_t length) override {
    if (m_inner && text && length) m_inner->Write(text, length);
  }
  void Write(IGXBuffer* buffer) override {
    if (m_inner && buffer) m_inner->Write(buffer);
  }

 protected:
  GXTemplateStream* Inner() const { return m_inner; }

 private:
  GXTemplateStream* m_inner;  // not owned; outlives the filter
};
