/*
 * The load runs inside a static's initialiser, so concurrent first callers share one database
 * pointer.
 */
#include "engine_messages.h"

namespace gx::engine {

IGXMsgDB* EngineMsgDB() {
  static IGXMsgDB* const database = [] {
    IGXMsgDB* db = nullptr;
    GXLoadMsgDB(nullptr, kEngineMsgDBName, 0, &db);
    GXUnloadMsgDB(nullptr, kEngineMsgDBName, 0);
    return db;
  }();
  return database;
}

}  // namespace gx::engine
