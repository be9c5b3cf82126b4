// The natives of com.tavoware.data.Query: a query (IGXQuery).
#include "com_tavoware_data_Query.h"
#include "jbdata.h"

GX_NATIVE(Query, getNamenative, &IGXQuery::GetName, (Buf, Size), String<256>)
GX_NATIVE(Query, setNamenative, &IGXQuery::SetName, (Str), Code)
GX_NATIVE(Query, getTablesnative, &IGXQuery::GetTables, (Out), Wrap<"com/tavoware/util/Buffer">)
GX_NATIVE(Query, setTablesnative, &IGXQuery::SetTables, (Str), Code)
GX_NATIVE(Query, getFieldsnative, &IGXQuery::GetFields, (Out), Wrap<"com/tavoware/util/Buffer">)
GX_NATIVE(Query, setFieldsnative, &IGXQuery::SetFields, (Str), Code)
GX_NATIVE(Query, getWherenative, &IGXQuery::GetWhere, (Out), Wrap<"com/tavoware/util/Buffer">)
GX_NATIVE(Query, setWherenative, &IGXQuery::SetWhere, (Str), Code)
GX_NATIVE(Query, getOrderBynative, &IGXQuery::GetOrderBy, (Out), Wrap<"com/tavoware/util/Buffer">)
GX_NATIVE(Query, setOrderBynative, &IGXQuery::SetOrderBy, (Str), Code)
GX_NATIVE(Query, getGroupBynative, &IGXQuery::GetGroupBy, (Out), Wrap<"com/tavoware/util/Buffer">)
GX_NATIVE(Query, setGroupBynative, &IGXQuery::SetGroupBy, (Str), Code)
GX_NATIVE(Query, getHavingnative, &IGXQuery::GetHaving, (Out), Wrap<"com/tavoware/util/Buffer">)
GX_NATIVE(Query, setHavingnative, &IGXQuery::SetHaving, (Str), Code)
GX_NATIVE(Query, getSQLnative, &IGXQuery::GetSQL, (Out), Wrap<"com/tavoware/util/Buffer">)
GX_NATIVE(Query, setSQLnative, &IGXQuery::SetSQL, (Str), Code)
GX_NATIVE(Query, getJoinnative, &IGXQuery::GetJoin, (Out), Wrap<"com/tavoware/util/Buffer">)
GX_NATIVE(Query, setJoinnative, &IGXQuery::SetJoin, (Str), Code)
