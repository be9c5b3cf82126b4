// The text form of a template data row: "name=value;name=value", with '\'
// taking the next character literally.
#pragma once

#include <vector>

#include "gx/results.h"
#include "gx/template_data.h"

namespace gx::templatedata {

using RowColumns = std::vector<GXTemplateColumn>;

// The columns of a row text in order, a later duplicate name replacing the
// earlier value. GXE_TD_INVALID (out untouched) for an entry without '=', an
// empty name or a '\' at the very end.
HRESULT ParseRowText(const char* text, RowColumns& out);

}  // namespace gx::templatedata
