// The one table from a facility to the name of its message database. A
// facility not listed here has no database; add a row when a module with its
// own facility gets one.
#include "gx/msgdb.h"

namespace {

struct FacilityDB {
  unsigned long facility;
  const char* name;
};

constexpr FacilityDB kFacilityDBs[] = {
    {0x04, "gxbinderu"},   // unit binder
    {0x0A, "gxgms"},       // group messaging
    {0x0B, "gxreq"},       // request manager
    {0x0C, "gxreqstep"},   // request steps
    {0x0E, "gxconn"},      // connection manager
    {0x0F, "gxprot"},      // protocol manager
    {0x11, "gxreposit"},   // result cache
    {0x12, "gxloadb"},     // load balancer
    {0x14, "gxeval"},      // expression evaluator
    {0x15, "gxtemplate"},  // templates
    {0x16, "gxdata"},      // data-access front ends (classic and JDBC-style)
    {0x17, "gxdatap"},     // hierarchical queries
    {0x1B, "gxodbc"},      // ODBC driver
    {0x1F, "gxadmin"},     // administration server
    {0x25, "gxstate"},     // state service
    {0x26, "gxsession"},   // sessions
    {0x27, "gxadmincli"},  // engine-side administration
    {0x29, "gxorcl"},      // Oracle driver
    {0x2A, "gxdsync"},     // state synchronisation
    {0x31, "gxsyb"},       // Sybase driver
    {0x33, "gxmailbox"},   // mail
    {0x34, "gxloadq"},     // query loader
    {0x35, "gxappevent"},  // application events
    {0x36, "gxextmgr"},    // extension manager
    {0x39, "tidlobj"},     // interface compiler
    {0x40, "gxengine"},    // engine host
    {0x41, "objpoolmgr"},  // object pools
    {0x42, "gxauth"},      // credentials
    {0x67, "gxappevent2"}, // application events, second generation
};

}  // namespace

const char* GXMsgDBNameOfFacility(unsigned long facility) {
  for (const FacilityDB& row : kFacilityDBs)
    if (row.facility == facility) return row.name;
  return nullptr;
}
