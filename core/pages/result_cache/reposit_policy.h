// RepositPolicy: the caching policy an AppLogic leaves in its output list.
//
//   key                          read                          type
//   "RAVovevPersistSkip"         always                        boolean (type 11) only
//   "RAVovevPersist"             always                        text: the criteria
//   "RAVovevPersistTimeout"      when the criteria are there   any integer: the time-out word
//   "RAVovevPersistCacheSize"    when the time-out is there    any integer: the size limit
//
// The policy is complete when the last three are all present.
#pragma once

#include <cstdint>
#include <string>

#include "gx/value.h"

struct RepositPolicy {
  bool skip = false;
  bool complete = false;
  std::string criteria;
  uint32_t timeoutWord = 0;
  uint32_t sizeLimit = 0;
};

RepositPolicy ReadRepositPolicy(IGXValList* output);
