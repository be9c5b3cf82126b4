/*
 * Keeps a query as an array of clause texts, each in its own counted buffer or null when unset.
 * The setters end in Set and all getters but GetName in Get, so the rules for null and for failure
 * sit there. A query counts in the module's queriesAlive from constructor to destructor and holds
 * a reference to the module meanwhile.
 */
#include "query.h"

#include <cstring>
#include <new>

#include "data_module.h"
#include "gx/object.h"
#include "gx/value.h"

GXQuery* GXQuery::Make(GXDataModule* module) {
  auto* query = new (std::nothrow) GXQuery(module);
  // "*" needs a buffer of its own, so a query whose default fields cannot be stored is released
  // and Make returns null.
  if (query && query->SetFields("*") != GX_OK) {
    query->Release();
    return nullptr;
  }
  return query;
}

GXQuery::GXQuery(GXDataModule* module) : m_module(GXPtr<GXDataModule>::Share(module)) {
  if (m_module) m_module->Stats().queriesAlive++;
}

GXQuery::~GXQuery() {
  for (auto& clause : m_clauses) clause.reset();
  if (m_module) m_module->Stats().queriesAlive--;
}

HRESULT GXQuery::QueryInterface(const GUID& iid, void** out) {
  return GXQueryTable(iid, out,
                      {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXQuery, this}, {&IID_IGXCopy, &m_copy}});
}

unsigned long GXQuery::Release() {
  unsigned long n = m_ref.DecrRefCount();
  if (n == 0) delete this;
  return n;
}

HRESULT GXQuery::GetName(char* buffer, unsigned long size) {
  if (!buffer) return GXE_POINTER;
  const GXPtr<IGXBuffer>& name = m_clauses[kName];
  if (!name || size == 0) return GX_OK;
  const char* text = reinterpret_cast<const char*>(name->GetAddress());
  // Truncates to fit the terminator: with size 4, "orders" gives n = 3 and the caller reads "ord".
  size_t n = std::min<size_t>(std::strlen(text), size - 1);
  std::memcpy(buffer, text, n);
  buffer[n] = '\0';
  return GX_OK;
}

HRESULT GXQuery::SetName(const char* name) { return Set(kName, name); }

HRESULT GXQuery::Get(Clause clause, IGXBuffer** out) {
  if (!out) return GXE_POINTER;
  // The temporary GXPtr takes a reference that detach hands to the caller. An unset clause also
  // returns GX_OK and leaves *out as it was.
  if (m_clauses[clause]) *out = GXPtr<IGXBuffer>(m_clauses[clause]).detach();
  return GX_OK;
}

HRESULT GXQuery::Set(Clause clause, const char* text) {
  // The old text goes first, so a failed allocation leaves the clause unset, not at its former
  // value.
  m_clauses[clause].reset();
  if (!text) return GX_OK;
  const size_t length = std::strlen(text);
  auto buffer = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
  if (!buffer || length + 1 > GX_BUFFER_MAX || buffer->Alloc(static_cast<unsigned long>(length + 1)) != GX_OK)
    return GXE_OUTOFMEMORY;
  std::memcpy(buffer->GetAddress(), text, length + 1);
  m_clauses[clause] = std::move(buffer);
  return GX_OK;
}

HRESULT GXQuery::Copy(unsigned long, IGXObject** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  // Make is bypassed because the assignment below replaces every clause, the fields default
  // included.
  auto* copy = new (std::nothrow) GXQuery(m_module.get());
  if (!copy) return GXE_NOTAVAILABLE;
  copy->m_clauses = m_clauses;
  *out = static_cast<IGXQuery*>(copy);
  return GX_OK;
}

HRESULT GXQuery::CopyDeep(unsigned long, IGXObject** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  return GXE_NOTAVAILABLE;
}
