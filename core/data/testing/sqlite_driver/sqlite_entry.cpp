// The test driver library's entry glue: one class id per kind of Init.
#include "gx/module_glue.h"
#include "sqlite_module.h"

using namespace gx::testdriver;

GX_MODULE_ENTRY_INLINE_MULTI(
    gx::glue::ClassEntry{&CLSID_GXTestSqliteDriver,
                         &gx::glue::CreateFactory<GXInlineFactory<GXTestSqliteModuleOf<InitKind::Plain>>>},
    gx::glue::ClassEntry{&CLSID_GXTestSqliteDriver_FailInit,
                         &gx::glue::CreateFactory<GXInlineFactory<GXTestSqliteModuleOf<InitKind::Fails>>>},
    gx::glue::ClassEntry{&CLSID_GXTestSqliteDriver_SlowInit,
                         &gx::glue::CreateFactory<GXInlineFactory<GXTestSqliteModuleOf<InitKind::Slow>>>})
