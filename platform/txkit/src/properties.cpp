// Listing transactions and reading their properties: the originating
// application id (00 01), the branch qualifiers (00 08) and the global
// transaction identifier (00 09).
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kit.h"
#include "test_control.h"
#include "transaction.h"
#include "values.h"

extern "C" {
const tran_propertyKey_t TRAN_PROPERTY_KEY_ORIGINATOR = {{0x00, 0x01}};
const tran_propertyKey_t TRAN_PROPERTY_KEY_BRANCH_QUALIFIERS = {{0x00, 0x08}};
const tran_propertyKey_t TRAN_PROPERTY_KEY_GLOBAL_IDENTIFIER = {{0x00, 0x09}};
}

namespace txkit {
namespace {

bool Same(const tran_propertyKey_t* a, const tran_propertyKey_t& b) {
  return a->bytes[0] == b.bytes[0] && a->bytes[1] == b.bytes[1];
}

// The keys accepted here must stay in step with Values: tran_PropertySearch relies on this check
// alone and ignores what Values returns.
bool KnownKey(const tran_propertyKey_t* key) {
  return Same(key, TRAN_PROPERTY_KEY_ORIGINATOR) || Same(key, TRAN_PROPERTY_KEY_GLOBAL_IDENTIFIER) ||
         Same(key, TRAN_PROPERTY_KEY_BRANCH_QUALIFIERS);
}

// The property's values as byte strings; false for a key the kit does not keep.
bool Values(Transaction& t, const tran_propertyKey_t* key, std::vector<std::string>* out) {
  // tran_PropertySearch passes the same vector for each transaction, so values left from the
  // previous one would give false matches.
  out->clear();
  if (Same(key, TRAN_PROPERTY_KEY_ORIGINATOR)) {
    // The originator is the leading part of the global id. The explicit length keeps zero bytes
    // that a C string would stop at.
    out->emplace_back(reinterpret_cast<const char*>(t.gtrid), kApplIdBytes);
  } else if (Same(key, TRAN_PROPERTY_KEY_GLOBAL_IDENTIFIER)) {
    out->emplace_back(reinterpret_cast<const char*>(t.gtrid), kGtridBytes);
  } else if (Same(key, TRAN_PROPERTY_KEY_BRANCH_QUALIFIERS)) {
    std::lock_guard lock(t.mutex);
    for (unsigned i = 0; i < t.branches.size(); ++i) {
      // A branch that has not started contributes no value, so the list can be empty: with
      // branches 0 and 2 of three started, two values come out.
      if (!t.branches[i].started) continue;
      XID xid;
      MakeXid(t, i, &xid);
      // An XID holds the global id first and the qualifier right after it; with a 16-byte global
      // id and a 4-byte qualifier this copies bytes 16 to 19.
      out->emplace_back(xid.data + xid.gtrid_length, static_cast<size_t>(xid.bqual_length));
    }
  } else {
    return false;
  }
  return true;
}

// Copies the ids into a malloc block that the caller owns and releases with tran_TidArrayDestroy.
// An empty list still allocates one element, so success gives a non-null pointer with count 0.
encina_status_t TidArray(const std::vector<tran_tid_t>& tids, tran_tid_t** out, unsigned* count) {
  *out = static_cast<tran_tid_t*>(std::malloc((tids.empty() ? 1 : tids.size()) * sizeof(tran_tid_t)));
  if (!*out) return TRAN_TOO_MANY_TRANSACTIONS;
  if (!tids.empty()) std::memcpy(*out, tids.data(), tids.size() * sizeof(tran_tid_t));
  *count = static_cast<unsigned>(tids.size());
  return 0;
}

}  // namespace
}  // namespace txkit

using namespace txkit;

extern "C" encina_status_t tran_ListTransactions(tran_tid_t** tids, unsigned* count) {
  if (encina_status_t s = TakeInjected("tran_ListTransactions")) return s;
  if (!tids || !count) return TRAN_BAD_ARGUMENT;
  std::vector<tran_tid_t> all;
  for (const TxnPtr& t : LiveTransactions()) all.push_back(t->tid);
  return TidArray(all, tids, count);
}

extern "C" void tran_TidArrayDestroy(tran_tid_t* tids) { std::free(tids); }

extern "C" encina_status_t tran_PropertyRetrieve(tran_tid_t tid, const tran_propertyKey_t* key,
                                                 tran_propertyValue_t** values, unsigned* count) {
  if (encina_status_t s = TakeInjected("tran_PropertyRetrieve")) return s;
  if (!key || !values || !count) return TRAN_BAD_ARGUMENT;
  // The shared pointer keeps the transaction alive while its values are read.
  TxnPtr t = FindTransaction(tid);
  if (!t) return TRAN_UNKNOWN_TID;
  std::vector<std::string> found;
  if (!Values(*t, key, &found)) return TRAN_BAD_PROPERTY_KEY;
  auto* array = static_cast<tran_propertyValue_t*>(std::calloc(found.empty() ? 1 : found.size(), sizeof(void*)));
  if (!array) return TRAN_TOO_MANY_TRANSACTIONS;
  // The outputs are assigned only after this loop, so a failed copy leaves the caller's variables
  // untouched.
  for (size_t i = 0; i < found.size(); ++i) {
    array[i] = reinterpret_cast<tran_propertyValue_t>(
        CopyValue(found[i].data(), static_cast<unsigned>(found[i].size()), false));
    if (!array[i]) {
      // Undoes the copies already made: if the third fails (i = 2), values 0 and 1 are destroyed
      // before the array.
      for (size_t j = 0; j < i; ++j) tran_PropertyValueDestroy(array[j]);
      std::free(array);
      return TRAN_TOO_MANY_TRANSACTIONS;
    }
  }
  *values = array;
  *count = static_cast<unsigned>(found.size());
  return 0;
}

extern "C" encina_status_t tran_PropertySearch(const tran_propertyKey_t* key, tran_propertyValue_t value,
                                               tran_tid_t** tids, unsigned* count) {
  if (encina_status_t s = TakeInjected("tran_PropertySearch")) return s;
  if (!key || !tids || !count) return TRAN_BAD_ARGUMENT;
  // Checked before the loop so that an unknown key is an error even when no transaction is live.
  if (!KnownKey(key)) return TRAN_BAD_PROPERTY_KEY;
  // A std::string must not be built from a null pointer, hence the empty fallback.
  const std::string wanted(static_cast<const char*>(tran_PropertyValueData(value)) ?: "",
                           tran_PropertyValueLength(value));
  std::vector<tran_tid_t> matches;
  std::vector<std::string> found;
  for (const TxnPtr& t : LiveTransactions()) {
    Values(*t, key, &found);
    for (const std::string& v : found)
      if (v == wanted) {
        matches.push_back(t->tid);
        // One match is enough; going on could list the same tid twice.
        break;
      }
  }
  return TidArray(matches, tids, count);
}
