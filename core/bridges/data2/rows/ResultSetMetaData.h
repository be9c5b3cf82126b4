// The natives of the operations of IGXDBResultSetMetaData, over the Java class C.
#pragma once

// Expands to the rows that describe the columns of a result set. Every row but getColumnCount
// takes a column number as its first argument, and none of them changes anything through a setter.
// Yes or no questions answer a Flag, but isNullable answers a Value, because JDBC has three
// answers there: no nulls, nullable and unknown. The text rows, from label to type name, take the
// column, then Buf and Size, and share the size 2000. Argument kinds must stay in the order of the
// member's parameters, so a changed signature needs its row changed too.
#define GX_JBDATA2_ROWS_ResultSetMetaData(C) \
  GX_NATIVE(C, getColumnCountnative, &IGXDBResultSetMetaData::GetColumnCount, (Out), Value) \
  GX_NATIVE(C, isAutoIncrementnative, &IGXDBResultSetMetaData::IsAutoIncrement, (Int, Out), Flag) \
  GX_NATIVE(C, isCaseSensitivenative, &IGXDBResultSetMetaData::IsCaseSensitive, (Int, Out), Flag) \
  GX_NATIVE(C, isSearchablenative, &IGXDBResultSetMetaData::IsSearchable, (Int, Out), Flag) \
  GX_NATIVE(C, isCurrencynative, &IGXDBResultSetMetaData::IsCurrency, (Int, Out), Flag) \
  GX_NATIVE(C, isNullablenative, &IGXDBResultSetMetaData::IsNullable, (Int, Out), Value) \
  GX_NATIVE(C, isSignednative, &IGXDBResultSetMetaData::IsSigned, (Int, Out), Flag) \
  GX_NATIVE(C, getColumnDisplaySizenative, &IGXDBResultSetMetaData::GetColumnDisplaySize, (Int, Out), Value) \
  GX_NATIVE(C, getColumnLabelnative, &IGXDBResultSetMetaData::GetColumnLabel, (Int, Buf, Size), String<2000>) \
  GX_NATIVE(C, getColumnNamenative, &IGXDBResultSetMetaData::GetColumnName, (Int, Buf, Size), String<2000>) \
  GX_NATIVE(C, getSchemaNamenative, &IGXDBResultSetMetaData::GetSchemaName, (Int, Buf, Size), String<2000>) \
  GX_NATIVE(C, getPrecisionnative, &IGXDBResultSetMetaData::GetPrecision, (Int, Out), Value) \
  GX_NATIVE(C, getScalenative, &IGXDBResultSetMetaData::GetScale, (Int, Out), Value) \
  GX_NATIVE(C, getTableNamenative, &IGXDBResultSetMetaData::GetTableName, (Int, Buf, Size), String<2000>) \
  GX_NATIVE(C, getCatalogNamenative, &IGXDBResultSetMetaData::GetCatalogName, (Int, Buf, Size), String<2000>) \
  GX_NATIVE(C, getColumnTypenative, &IGXDBResultSetMetaData::GetColumnType, (Int, Out), Value) \
  GX_NATIVE(C, getColumnTypeNamenative, &IGXDBResultSetMetaData::GetColumnTypeName, (Int, Buf, Size), String<2000>) \
  GX_NATIVE(C, isReadOnlynative, &IGXDBResultSetMetaData::IsReadOnly, (Int, Out), Flag) \
  GX_NATIVE(C, isWritablenative, &IGXDBResultSetMetaData::IsWritable, (Int, Out), Flag) \
  GX_NATIVE(C, isDefinitelyWritablenative, &IGXDBResultSetMetaData::IsDefinitelyWritable, (Int, Out), Flag)
