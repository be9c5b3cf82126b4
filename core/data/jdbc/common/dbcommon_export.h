// What libdbcommon exports: the library is built with hidden visibility, and
// only what is marked here (and listed in dbcommon.map) leaves it.
#pragma once

#define GX_DBCOMMON_API __attribute__((visibility("default")))
