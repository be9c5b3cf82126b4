// The template data of an Orders page with every value written as text.
// Templates write their cells as they stand; the names, cities and items of
// the database reach the page HTML-escaped, however they are spelled.
#pragma once

#include "gx/context.h"
#include "gx/ptr.h"
#include "gx/template_data.h"

// `rows` with each value GetValue gives as the text a template would write
// for it (the context's evaluator formats the columns of a result set, as
// the template module does), escaped: & < > " ' as character references,
// control characters as U+FFFD. Groups and rows move as in `rows`. Null
// when `rows` is null or memory runs out.
GXPtr<IGXTemplateData> OrdersEscapedCells(IGXContext* context, IGXTemplateData* rows);
