// The class table built from the ClassImp keys, and its cache.
#pragma once

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gx/types.h"

namespace gx::gds {

struct AppLogicClass {
  GUID id{};
  std::string name;
  std::string library;
  std::string application;
  std::string javaClass;
  uint32_t type = 3000;
};

struct GuidLess {
  bool operator()(const GUID& a, const GUID& b) const { return std::memcmp(&a, &b, sizeof a) < 0; }
};

class ClassTable {
 public:
  void Add(AppLogicClass entry);
  const AppLogicClass* ByName(const std::string& name) const;
  const AppLogicClass* ById(const GUID& id) const;

 private:
  std::vector<AppLogicClass> m_classes;
  std::map<std::string, size_t> m_byName;
  std::map<GUID, size_t, GuidLess> m_byId;
};

// The table for the file as it is now (rebuilt when it changed).
std::shared_ptr<const ClassTable> CurrentClassTable();

}  // namespace gx::gds
