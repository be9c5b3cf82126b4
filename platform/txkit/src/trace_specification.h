// The parser of trace specifications (txkit/trace.h): "module[:component]=
// class,..." items separated by blanks or ';'. Bounded: at most
// TRACE_MAX_SPECIFICATION bytes, names of at most TRACE_MAX_NAME bytes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "txkit/status.h"

namespace txkit {

struct TraceItem {
  std::string module;
  std::string component;  // empty: the item is for the whole module
  unsigned classes = 0;   // TRACE_MASK_* bits
};

// The items of `specification` in order, or TRACE_BAD_SPECIFICATION (and no
// items) when any part of it does not parse.
encina_status_t ParseTraceSpecification(std::string_view specification, std::vector<TraceItem>* items);

}  // namespace txkit
