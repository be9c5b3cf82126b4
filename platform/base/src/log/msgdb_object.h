// The loaded form of one message database.
#pragma once

#include <atomic>
#include <map>
#include <string>
#include <unordered_map>

#include "gx/msgdb.h"

namespace gx {

class MsgDBObject final : public IGXMsgDB {
 public:
  // `cached`: the process cache lists this object and must hear of its end.
  MsgDBObject(std::string name, std::map<uint32_t, std::string> messages, bool cached);

  HRESULT QueryInterface(const GUID& iid, void** out) override;
  unsigned long AddRef() override;
  unsigned long Release() override;
  HRESULT GetMessageText(unsigned long id, const char** text) override;
  HRESULT GetPrefix(const char** prefix) override;

  // Adds a reference unless the count has already reached 0 (the object is
  // being destroyed): the cache holds it without a reference of its own.
  bool TryAddRef();
  const std::string& Name() const { return m_name; }

 private:
  ~MsgDBObject() = default;

  // Own count rather than GXBasic: TryAddRef needs a compare-and-swap.
  std::atomic<unsigned long> m_refs{1};
  bool m_cached;
  std::string m_name;
  std::string m_prefix;
  std::unordered_map<uint32_t, std::string> m_messages;
  std::unordered_map<uint16_t, uint32_t> m_byNumber;  // 16-bit number -> first id holding it
};

// Called by a cached database just before it is destroyed.
void MsgDBCacheForget(MsgDBObject* database);

}  // namespace gx
