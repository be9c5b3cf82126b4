// GXSQLParser: the SQL parser module (libsqlparser), where the data source
// drivers find it. A conversion keeps all its state on the caller's stack:
// callers on any number of threads convert at once, without a lock.
#pragma once

#include "gx/module_base.h"
#include "gx/sqlparser.h"

// Registered at the first Init: the module itself. No messages, no settings,
// no administration commands.
inline constexpr GXModuleName kSQLParserNames[] = {
    {GX_SQLPARSER_NAME, &IID_IGXSQLParser},
};
inline constexpr GXModuleSurface kSQLParserSurface{
    .ownIid = &IID_IGXSQLParser,
    .names = kSQLParserNames,
};

class GXSQLParser final : public GXModuleBase<IGXSQLParser> {
 public:
  GXSQLParser() : GXModuleBase(kSQLParserSurface) {}

  HRESULT TavoSQLToNativeSQL(char* dbName, char* dbVersion, char* in, char* out, unsigned long size) override;
  HRESULT NativeSQLToTavoSQL(char* dbName, char* dbVersion, char* in, char* out, unsigned long size) override;

 private:
  ~GXSQLParser() override = default;
  static HRESULT Convert(const char* dbName, const char* in, char* out, unsigned long size);
};
