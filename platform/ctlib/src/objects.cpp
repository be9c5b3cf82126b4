// The process's global context (cs_ctx_global), its thread functions
// (cs_config CS_THREAD_RESOURCE) and the named objects of cs_objects, which
// an XA library uses to hand each thread its connection.
#include <pthread.h>

#include <cstring>
#include <mutex>

#include "command.h"
#include "gxct_ext.h"

using namespace gxct;

namespace {

// ObjectKey refuses longer thread ids.
constexpr size_t kMaxThreadBytes = 64;
constexpr size_t kMaxObjects = 100000;

// Held while g_global is read, created or forgotten.
std::mutex g_global_mu;
CS_CONTEXT* g_global = nullptr;

// Copies the calling thread's id as 8 raw bytes, the form ObjectKey takes as thread bytes. A
// buffer under 8 bytes fails and leaves outlen untouched.
CS_RETCODE ThreadId(CS_VOID* buffer, CS_INT buflen, CS_INT* outlen) {
  const uint64_t id = static_cast<uint64_t>(pthread_self());
  if (!buffer || buflen < static_cast<CS_INT>(sizeof id)) return CS_FAIL;
  std::memcpy(buffer, &id, sizeof id);
  if (outlen) *outlen = sizeof id;
  return CS_SUCCEED;
}

// The key of an object: its type, last name and thread bytes.
bool ObjectKey(const CS_OBJNAME* name, std::string& key) {
  if (!name || name->object_type != CS_CONNECTNAME) return false;
  // A name with no terminator within CS_MAX_NAME bytes gives n = CS_MAX_NAME, and a bad explicit
  // length gives CS_MAX_NAME + 1, so the single check below refuses both.
  size_t n = name->lnlen == CS_NULLTERM ? strnlen(name->last_name, CS_MAX_NAME)
             : name->lnlen < 0 || name->lnlen > CS_MAX_NAME ? CS_MAX_NAME + 1
                                                              : static_cast<size_t>(name->lnlen);
  if (n > CS_MAX_NAME - 1) return false;
  size_t t = 0;
  if (name->thread) {
    if (name->threadlen < 0 || static_cast<size_t>(name->threadlen) > kMaxThreadBytes) return false;
    t = static_cast<size_t>(name->threadlen);
  }
  // The length before the name keeps keys apart when a name contains a colon: "a:b" is stored as
  // 3:a:b: and its thread bytes start only after that.
  key = std::to_string(name->object_type) + ":" + std::to_string(n) + ":" + std::string(name->last_name, n) + ":";
  if (t) key.append(static_cast<const char*>(name->thread), t);
  return true;
}

}  // namespace

namespace gxct {

// Forgets the objects that name a connection being dropped.
void ForgetObjectsOf(CS_CONNECTION* con) {
  CS_CONTEXT* ctx = con->ctx;
  std::lock_guard lock(ctx->mu);
  // erase returns the next element, so the iterator advances by hand only when nothing was
  // removed.
  for (auto it = ctx->objects.begin(); it != ctx->objects.end();) {
    if (it->second.connection == con) it = ctx->objects.erase(it);
    else ++it;
  }
}

// Compares first, so dropping an ordinary context leaves the global one in place.
void ForgetGlobalContext(CS_CONTEXT* ctx) {
  std::lock_guard lock(g_global_mu);
  if (g_global == ctx) g_global = nullptr;
}

}  // namespace gxct

// The lock spans the check and the allocation, so two threads cannot each create a global context.
// The version counts only for the call that creates it.
extern "C" CS_RETCODE cs_ctx_global(CS_INT version, CS_CONTEXT** ctx) {
  if (!ctx) return CS_FAIL;
  std::lock_guard lock(g_global_mu);
  if (!g_global || !IsLive(g_global, HandleKind::kContext)) {
    if (cs_ctx_alloc(version, &g_global) != CS_SUCCEED) {
      *ctx = nullptr;
      return CS_FAIL;
    }
  }
  *ctx = g_global;
  return CS_SUCCEED;
}

extern "C" CS_RETCODE cs_objects(CS_CONTEXT* ctx, CS_INT action, CS_OBJNAME* objname, CS_OBJDATA* objdata) {
  if (!IsLive(ctx, HandleKind::kContext)) return CS_FAIL;
  std::string key;
  if (!ObjectKey(objname, key)) return CS_FAIL;
  std::lock_guard lock(ctx->mu);
  switch (action) {
    case CS_SET: {
      if (!objdata) return CS_FAIL;
      // At the limit a new key is refused, but an existing one can still be replaced.
      if (ctx->objects.size() >= kMaxObjects && !ctx->objects.count(key)) return CS_FAIL;
      // Copies the structure, not the bytes behind its buffer pointer. That memory must stay valid
      // until the entry is replaced or removed, because CS_GET reads from it.
      CS_OBJDATA kept = *objdata;
      kept.actuallyexists = CS_TRUE;
      ctx->objects[key] = kept;
      return CS_SUCCEED;
    }
    case CS_GET: {
      if (!objdata) return CS_FAIL;
      auto it = ctx->objects.find(key);
      if (it == ctx->objects.end()) {
        objdata->actuallyexists = CS_FALSE;  // no such object: not a failure
        return CS_SUCCEED;
      }
      // The assignment below overwrites the whole structure, so the caller's buffer and length are
      // saved first.
      CS_VOID* buffer = objdata->buffer;
      CS_INT buflen = objdata->buflen;
      *objdata = it->second;
      objdata->buffer = buffer;  // the caller's buffer receives the kept one's bytes
      objdata->buflen = 0;
      if (buffer && it->second.buffer && buflen > 0) {
        // With 20 bytes kept and room for 8, 8 are copied and buflen becomes 8.
        objdata->buflen = std::min(buflen, it->second.buflen);
        std::memcpy(buffer, it->second.buffer, static_cast<size_t>(std::max(objdata->buflen, 0)));
      }
      return CS_SUCCEED;
    }
    // Clearing a key that is not there also succeeds.
    case CS_CLEAR:
      ctx->objects.erase(key);
      return CS_SUCCEED;
    default:
      return CS_FAIL;
  }
}

namespace gxct {

// cs_config CS_GET of CS_THREAD_RESOURCE: the thread functions.
bool ThreadResource(CS_INT action, CS_VOID* buffer, CS_INT* outlen) {
  // Fills in thread_id alone; the other members of the caller's structure keep their values.
  if (action != CS_GET || !buffer) return false;
  static_cast<CS_THREAD*>(buffer)->thread_id = ThreadId;
  if (outlen) *outlen = sizeof(CS_THREAD);
  return true;
}

}  // namespace gxct
