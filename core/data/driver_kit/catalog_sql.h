// The statements the drivers' catalogue operations compose from a
// caller's names and patterns. A caller's text enters such a statement only
// as the content of a string literal with each quote doubled, never as SQL;
// a statement longer than GX_CATALOG_SQL_MAX bytes is refused by the
// operation before anything is sent.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "driver_kit/sql_values.h"

constexpr size_t GX_CATALOG_SQL_MAX = 65535;

// 'text' with each single quote doubled; a null text is the empty literal.
inline std::string GXCatalogLiteral(std::string_view text) { return "'" + EscapeQuotes(text, '\'') + "'"; }
inline std::string GXCatalogLiteral(const char* text) { return GXCatalogLiteral(std::string_view(text ? text : "")); }

// "<column> like '%<text>%'": the column contains the text (null: anything).
inline std::string GXCatalogContains(std::string_view column, const char* text) {
  return std::string(column) + " like " + GXCatalogLiteral("%" + std::string(text ? text : "") + "%");
}

// An argument of a catalogue procedure: NULL for a null or empty text,
// else its literal (so "%" is passed as the one-character text).
inline std::string GXCatalogArgument(const char* text) {
  return text && *text ? GXCatalogLiteral(text) : std::string("NULL");
}

// A catalogue operation without arguments whose statement is fixed, for a
// metadata class whose Catalog(operation, sql, out) runs the statement.
#define GX_CATALOG_FIXED(cls, operation, sql) \
  HRESULT cls::operation(IGXDBResultSet** out) { return Catalog(#operation, sql, out); }
