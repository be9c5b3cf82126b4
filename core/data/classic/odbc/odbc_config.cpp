/*
 * Fills one driver's settings block from values read through the context below "DAE\" and the
 * driver's name. A table pairs each key with the member it fills, so one loop reads nearly all of
 * them by the same rule for defaults. LogicalNull and the users per data source are set apart from
 * that loop.
 */
#include "odbc_config.h"

#include <string>

#include "gx/gds.h"

namespace {

// The member pointer lets the loop store a value without naming the field; a new setting of this
// kind needs just a new row.
struct KeyField {
  GXDSODBCConfigKey key;
  uint32_t GXDSODBCConfigBlock::*field;
};

// Read order; ConnGiveUpTime (atomic) is read first, apart.
constexpr KeyField kBlockKeys[] = {
    {{"CacheInitSlots", 16, true}, &GXDSODBCConfigBlock::cacheInitSlots},
    {{"CacheFreeSlots", 16, false}, &GXDSODBCConfigBlock::cacheFreeSlots},
    {{"CacheConnTimeOut", 120, true}, &GXDSODBCConfigBlock::cacheConnTimeOut},
    {{"CacheCleanInterval", 120, true}, &GXDSODBCConfigBlock::cacheCleanInterval},
    {{"CacheMaxConn", 0, true}, &GXDSODBCConfigBlock::cacheMaxConn},
    {{"RSBufferMaxRows", 100, true}, &GXDSODBCConfigBlock::rsBufferMaxRows},
    {{"RSBufferMaxSize", 32768, true}, &GXDSODBCConfigBlock::rsBufferMaxSize},
    {{"RSBufferInitRows", 25, true}, &GXDSODBCConfigBlock::rsBufferInitRows},
    {{"RSBufferMaxBuffSize", 0, true}, &GXDSODBCConfigBlock::rsBufferMaxBuffSize},
    {{"CacheDebugMsgs", 0, false}, &GXDSODBCConfigBlock::cacheDebugMsgs},
    {{"SQLDebugMsgs", 0, false}, &GXDSODBCConfigBlock::sqlDebugMsgs},
    {{"EnableSQLParser", 1, false}, &GXDSODBCConfigBlock::enableSQLParser},
};

}  // namespace

// Without a context, or when the read fails, the default is used. A stored 0 gives 16 for
// CacheInitSlots but stays 0 for CacheFreeSlots.
uint32_t GXDSODBCReadConfigValue(IGXContext* context, const char* path, const GXDSODBCConfigKey& key) {
  unsigned long value = 0;
  if (!context || GXGDSCurrentGetLong(context, path, key.name, &value, key.defaultValue) != GX_OK)
    return key.defaultValue;
  if (key.zeroMeansDefault && value == 0) return key.defaultValue;
  return static_cast<uint32_t>(value);
}

void GXDSODBCReadConfigBlock(IGXContext* context, const char* driverName, GXDSODBCConfigBlock* block) {
  const std::string path = std::string("DAE\\") + driverName;
  block->giveUpTime = GXDSODBCReadConfigValue(context, path.c_str(), GX_ODBC_KEY_GIVEUP_TIME);
  for (const KeyField& row : kBlockKeys) block->*row.field = GXDSODBCReadConfigValue(context, path.c_str(), row.key);
  block->usersPerDataSource = 1;
  // Read from "DAE" itself, so every driver shares it.
  unsigned long logicalNull = 0;
  block->logicalNull =
      context && GXGDSCurrentHierGetLong(context, "DAE", "LogicalNull", &logicalNull, 0, 0, 0x201) == GX_OK
          ? static_cast<uint32_t>(logicalNull)
          : 0;
}
