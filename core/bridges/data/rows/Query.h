// The rows of com.tavoware.data.Query (IGXQuery), over the Java class C.
#pragma once

// The rows come in pairs, a getter and a setter for one part of the query, and a new part needs
// both. Setters take a Java string and hand back the operation's code. Getters return the text as
// a wrapped Buffer object, so a long clause or SQL text is not bound to a fixed size; the name is
// the exception, read through a 256-byte buffer straight into a Java string.
#define GX_JBDATA_ROWS_Query(C) \
  GX_NATIVE(C, getNamenative, &IGXQuery::GetName, (Buf, Size), String<256>) \
  GX_NATIVE(C, setNamenative, &IGXQuery::SetName, (Str), Code) \
  GX_NATIVE(C, getTablesnative, &IGXQuery::GetTables, (Out), Wrap<"com/tavoware/util/Buffer">) \
  GX_NATIVE(C, setTablesnative, &IGXQuery::SetTables, (Str), Code) \
  GX_NATIVE(C, getFieldsnative, &IGXQuery::GetFields, (Out), Wrap<"com/tavoware/util/Buffer">) \
  GX_NATIVE(C, setFieldsnative, &IGXQuery::SetFields, (Str), Code) \
  GX_NATIVE(C, getWherenative, &IGXQuery::GetWhere, (Out), Wrap<"com/tavoware/util/Buffer">) \
  GX_NATIVE(C, setWherenative, &IGXQuery::SetWhere, (Str), Code) \
  GX_NATIVE(C, getOrderBynative, &IGXQuery::GetOrderBy, (Out), Wrap<"com/tavoware/util/Buffer">) \
  GX_NATIVE(C, setOrderBynative, &IGXQuery::SetOrderBy, (Str), Code) \
  GX_NATIVE(C, getGroupBynative, &IGXQuery::GetGroupBy, (Out), Wrap<"com/tavoware/util/Buffer">) \
  GX_NATIVE(C, setGroupBynative, &IGXQuery::SetGroupBy, (Str), Code) \
  GX_NATIVE(C, getHavingnative, &IGXQuery::GetHaving, (Out), Wrap<"com/tavoware/util/Buffer">) \
  GX_NATIVE(C, setHavingnative, &IGXQuery::SetHaving, (Str), Code) \
  GX_NATIVE(C, getSQLnative, &IGXQuery::GetSQL, (Out), Wrap<"com/tavoware/util/Buffer">) \
  GX_NATIVE(C, setSQLnative, &IGXQuery::SetSQL, (Str), Code) \
  GX_NATIVE(C, getJoinnative, &IGXQuery::GetJoin, (Out), Wrap<"com/tavoware/util/Buffer">) \
  GX_NATIVE(C, setJoinnative, &IGXQuery::SetJoin, (Str), Code)
