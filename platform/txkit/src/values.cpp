// The kit's byte-string values: addresses, application ids and messages adopt
// their caller's buffer and release it with the caller's function; property
// values hold a copy.
#include <cstdlib>
#include <cstring>
#include <new>

#include "txkit/tran.h"
#include "values.h"

namespace txkit {

// Returns null when the allocation fails and leaves `data` untouched, so the caller still has to
// dispose of the bytes; CopyValue does so by freeing its copy.
Value* NewValue(void* data, unsigned length, tran_release_t release, bool kitOwned) {
  Value* v = new (std::nothrow) Value;
  if (!v) return nullptr;
  v->data = data;
  v->length = length;
  v->release = release;
  v->kitOwned = kitOwned;
  return v;
}

Value* CopyValue(const void* data, unsigned length, bool kitOwned) {
  // A request for zero bytes may legally return null, which would look like a lack of memory, so
  // an empty value still gets one byte.
  void* copy = std::malloc(length ? length : 1);
  if (!copy) return nullptr;
  if (length) std::memcpy(copy, data, length);
  Value* v = NewValue(copy, length, std::free, kitOwned);
  if (!v) std::free(copy);
  return v;
}

// A null handle counts as already destroyed and gives 0. The kitOwned test comes before any
// release, so a refused call leaves both the bytes and the value intact.
encina_status_t Destroy(Value* v) {
  if (!v) return 0;
  if (v->kitOwned) return TRAN_VALUE_NOT_OWNED;
  if (v->release && v->data) v->release(v->data);
  delete v;
  return 0;
}

namespace {

encina_status_t Cons(void* data, unsigned length, tran_release_t release, Value** out) {
  // Null data is accepted only with length 0, which makes a valid empty value.
  if (!out || (!data && length)) return TRAN_BAD_ARGUMENT;
  *out = NewValue(data, length, release, false);
  return *out ? 0 : TRAN_BAD_ARGUMENT;
}

// Compares lengths first, then bytes. A null handle counts as length 0, so it equals an empty
// value, and the length test keeps memcmp away from null pointers.
int Equal(const Value* a, const Value* b) {
  unsigned la = a ? a->length : 0, lb = b ? b->length : 0;
  if (la != lb) return 0;
  return la == 0 || std::memcmp(a->data, b->data, la) == 0;
}

void* Data(const Value* v) { return v ? v->data : nullptr; }
unsigned Length(const Value* v) { return v ? v->length : 0; }

}  // namespace
}  // namespace txkit

using txkit::AsValue;

extern "C" {

encina_status_t tran_AddressCons(void* data, unsigned length, tran_release_t release, tran_address_t* out) {
  return txkit::Cons(data, length, release, reinterpret_cast<txkit::Value**>(out));
}
// Unlike tran_AddressCons this copies the bytes, so the caller may reuse or free its buffer as
// soon as the call returns, and no release function is needed.
encina_status_t tran_AddressCreate(const void* data, unsigned length, tran_address_t* out) {
  if (!out || (!data && length)) return TRAN_BAD_ARGUMENT;
  *out = reinterpret_cast<tran_address_t>(txkit::CopyValue(data, length, false));
  return *out ? 0 : TRAN_BAD_ARGUMENT;
}
void* tran_AddressData(tran_address_t v) { return txkit::Data(AsValue(v)); }
unsigned tran_AddressLength(tran_address_t v) { return txkit::Length(AsValue(v)); }
encina_status_t tran_AddressDestroy(tran_address_t v) { return txkit::Destroy(AsValue(v)); }
int tran_AddressEqual(tran_address_t a, tran_address_t b) { return txkit::Equal(AsValue(a), AsValue(b)); }

encina_status_t tran_ApplIdCons(void* data, unsigned length, tran_release_t release, tran_applId_t* out) {
  return txkit::Cons(data, length, release, reinterpret_cast<txkit::Value**>(out));
}
void* tran_ApplIdData(tran_applId_t v) { return txkit::Data(AsValue(v)); }
unsigned tran_ApplIdLength(tran_applId_t v) { return txkit::Length(AsValue(v)); }
encina_status_t tran_ApplIdDestroy(tran_applId_t v) { return txkit::Destroy(AsValue(v)); }
int tran_ApplIdEqual(tran_applId_t a, tran_applId_t b) { return txkit::Equal(AsValue(a), AsValue(b)); }

encina_status_t tran_MessageCons(void* data, unsigned length, tran_release_t release, tran_message_t* out) {
  return txkit::Cons(data, length, release, reinterpret_cast<txkit::Value**>(out));
}
void* tran_MessageData(tran_message_t v) { return txkit::Data(AsValue(v)); }
unsigned tran_MessageLength(tran_message_t v) { return txkit::Length(AsValue(v)); }
encina_status_t tran_MessageDestroy(tran_message_t v) { return txkit::Destroy(AsValue(v)); }
int tran_MessageIdentical(tran_message_t a, tran_message_t b) { return txkit::Equal(AsValue(a), AsValue(b)); }

// Here Cons means a copy: the bytes go through CopyValue and are later released with free, not
// with a function of the caller's.
encina_status_t tran_PropertyValueCons(const void* data, unsigned length, tran_propertyValue_t* out) {
  if (!out || (!data && length)) return TRAN_BAD_ARGUMENT;
  *out = reinterpret_cast<tran_propertyValue_t>(txkit::CopyValue(data, length, false));
  return *out ? 0 : TRAN_BAD_ARGUMENT;
}
const void* tran_PropertyValueData(tran_propertyValue_t v) { return txkit::Data(AsValue(v)); }
unsigned tran_PropertyValueLength(tran_propertyValue_t v) { return txkit::Length(AsValue(v)); }
// The status is dropped, so a kit-owned value stays alive without the caller being told.
void tran_PropertyValueDestroy(tran_propertyValue_t v) { txkit::Destroy(AsValue(v)); }
// Frees the array alone. The values its elements point to are untouched and need
// tran_PropertyValueDestroy, before the array goes if it holds the last handles.
void tran_PropertyValueArrayDestroy(tran_propertyValue_t* values) { std::free(values); }

}  // extern "C"
