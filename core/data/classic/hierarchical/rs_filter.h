// Result-set adapters: GXRSFilter forwards every operation to an inner
// result set; GXRSBuffer is a filter that stands for a buffered result; and
// GXRSBufferCur is a cursor with its own row over a shared GXRSBuffer, so
// that several readers walk one result independently. A cursor moves the
// buffer to its row before each read, under the buffer's lock.
//
// Out-pointers are checked (GXE_POINTER) and cleared before the call; without
// an inner result set every operation answers GXE_NOTAVAILABLE.
#pragma once

#include <mutex>

#include "driver_kit/result_set_forward.h"
#include "gx/basic.h"
#include "gx/dataaccess.h"
#include "gx/module_glue.h"
#include "gx/ptr.h"

class GXRSFilter : public GXResultSetForward<GXRSFilter> {
 public:
  explicit GXRSFilter(IGXResultSet* inner) : m_inner(GXPtr<IGXResultSet>::Share(inner)) {}

  HRESULT QueryInterface(const GUID& iid, void** out) override;
  unsigned long AddRef() override { return m_ref.IncrRefCount(); }
  unsigned long Release() override;

  HRESULT GetOrder(IGXOrder** out) override;
  HRESULT CancelOrder(IGXOrder* order) override;
  HRESULT GetStatus(unsigned long* out) override;
  HRESULT Flush() override;

  // The forwarding of every row and value operation (result_set_forward.h).
  template <class Op>
  HRESULT Forward(Op op) {
    return m_inner ? op(m_inner.get()) : GXE_NOTAVAILABLE;
  }
  template <class T, class Op>
  HRESULT ForwardOut(T* out, Op op) {
    if (!out) return GXE_POINTER;
    *out = T{};
    return Forward(op);
  }

 protected:
  virtual ~GXRSFilter() = default;
  IGXResultSet* Inner() const { return m_inner.get(); }

 private:
  GXBasic m_ref;
  GXDllLock m_lock;
  GXPtr<IGXResultSet> m_inner;
};

class GXRSBuffer : public GXRSFilter {
 public:
  // The number is not read; a null inner result set is taken.
  GXRSBuffer(IGXResultSet* inner, unsigned long) : GXRSFilter(inner) {}
  // Held by a cursor from its move to the end of its read.
  std::mutex& Lock() { return m_cursorMutex; }

 protected:
  ~GXRSBuffer() override = default;

 private:
  std::mutex m_cursorMutex;
};

class GXRSBufferCur final : public GXRSFilter {
 public:
  explicit GXRSBufferCur(GXRSBuffer* buffer) : GXRSFilter(buffer), m_buffer(buffer) {}

  HRESULT GetRowNumber(unsigned long* out) override;
  HRESULT FetchNext() override;
  HRESULT MoveTo(unsigned long row) override;
  HRESULT GetValue(const char* column, char* buffer, unsigned long size) override;
  HRESULT GetValueBuff(const char* column, IGXBuffer** out) override;
  HRESULT GetValueByOrd(unsigned long ordinal, char* buffer, unsigned long size) override;
  HRESULT GetValueBuffByOrd(unsigned long ordinal, IGXBuffer** out) override;
  HRESULT GetValueInt(unsigned long ordinal, unsigned long* out) override;
  HRESULT GetValueDouble(unsigned long ordinal, double* out) override;
  HRESULT GetValueString(unsigned long ordinal, char* buffer, unsigned long size) override;
  HRESULT WasNull(unsigned long ordinal, char* out) override;

 private:
  ~GXRSBufferCur() override = default;
  // Moves the buffer to the cursor's row and reads, under the buffer's lock.
  template <class Read>
  HRESULT AtRow(Read read);

  GXRSBuffer* m_buffer;  // the inner result set, held through the filter
  unsigned long m_row = 1;
};
