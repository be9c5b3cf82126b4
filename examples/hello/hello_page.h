// What Hello needs around the template: reading its input, escaping text for
// HTML and evaluating the page into the request's stream.
#pragma once

#include <optional>
#include <string>

#include "gx/context.h"
#include "gx/stream.h"
#include "gx/value.h"

inline constexpr char kHelloTemplate[] = "hello.html";
inline constexpr unsigned kHelloMaxRows = 100;

struct HelloInput {
  std::string name;   // the greeting's name, already HTML-escaped
  unsigned rows = 0;  // how many rows the tile shows
};

// The input's "name" (default "world") and "rows" (default 3, 0-100). A
// malformed or out-of-range "rows" gives no value and the reason in *error.
std::optional<HelloInput> ReadHelloInput(IGXValList* input, std::string* error);

// Evaluates templates/hello.html into the stream through the template
// module registered in the context.
HRESULT RenderHelloPage(IGXContext* context, const HelloInput& input, uint32_t run, IGXStream* stream);
