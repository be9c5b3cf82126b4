// CreateConn: the properties read, then the kit's connect cascade with the
// Oracle logon as its step that opens a connection. The logon gets user,
// password and database alias as three texts, never joined into one.
#include "orcl_connect.h"

#include <cstdio>
#include <cstring>

#include "gx/log_args.h"
#include "gx/value.h"
#include "orcl_module.h"

namespace {

constexpr HRESULT GXE_ORCL_LOGON = 0x80240011;

// Reads one text property. A missing value is GX_OK with an empty text, so only an overlong one
// fails.
HRESULT Property(IGXValList* properties, const char* name, std::string* out) {
  const char* text = nullptr;
  out->clear();
  if (GXGetValListString(properties, name, &text) != GX_OK || !text) return GX_OK;
  // Looks at no more than 512 characters: 511 are accepted whole, while a result of 512 means too
  // long, however long the text really is.
  const size_t n = strnlen(text, GX_ORCL_PROPERTY_MAX + 1);
  if (n > GX_ORCL_PROPERTY_MAX) return GXE_POINTER;
  out->assign(text, n);
  return GX_OK;
}

// The text of a refused logon: four fixed ones, else the code's own.
std::string LogonText(int code) {
  switch (code) {
    case 1017: return "ORA-01017: invalid username/password; logon denied";
    case 12154: return "ORA-12154: TNS:could not resolve service name";
    case 12545: return "ORA-12545: TNS:name lookup failure";
    case 12500: return "ORA-12500: TNS:listener failed to start a dedicated server process";
    default: return "ORA-" + std::to_string(code) + ": please use oerr to look up this error";
  }
}

}  // namespace

HRESULT ORCLConnectInfo(IGXValList* properties, std::string* dsn, std::string* db, std::string* user,
                        std::string* password) {
  if (!properties || !dsn || !db || !user || !password) return GXE_POINTER;
  // Stops at the first overlong property; the texts read before it stay filled, so callers must
  // not use them after a failure.
  for (auto [name, out] : {std::pair{"DSN", dsn}, {"DB", db}, {"USER", user}, {"PSWD", password}})
    if (HRESULT hr = Property(properties, name, out); hr != GX_OK) return hr;
  return GX_OK;
}

HRESULT ORCLSetConnectOptions(GXDSORCLModule* module, lda_def* lda, hda_def* hda) {
  // A null error object keeps this failure out of the module's error, since the connect goes on
  // and can still succeed.
  if (ocon(lda) != 0) DSORCLLogError(module, lda, hda, nullptr, "ORCLSetConnectOptions AutoCommit On", nullptr);
  return GX_OK;
}

HRESULT GXDSORCLModule::CreateConn(unsigned long flags, unsigned long, IGXValList* properties, IGXDataConn** out) {
  if (!out || !properties) return GXE_CF_POINTER;
  *out = nullptr;
  std::string dsn, db, user, password;
  if (ORCLConnectInfo(properties, &dsn, &db, &user, &password) != GX_OK) {
    GXLogMsg(EventLog().get(), MsgDB(), GXM_ORCL_BADPROPS, 2, 1);
    return GXE_POINTER;
  }
  // The key is built from DSN and alias only; user and password travel separately in the login.
  const GXCacheKey key(GXConnCacheKey(dsn, db));
  const GXCacheLogin login(user, password);
  GXDSORCLConn* conn = nullptr;
  // The cascade calls the first lambda when it needs a new logon, with two tries, and the second
  // to report a failed connect.
  const HRESULT hr = GXConnectCascade<GXDSORCLModule, GXDSORCLConn>(this, key, login, 0).Run(
      flags, [&](GXDSORCLConn** made) { return OpenConnection(db, login, 2, made); },
      [&](const char* label) { ConnectError(dsn, db, user, password, label); }, &conn);
  *out = conn;
  return hr;
}

// Tries the logon up to `retries` times and, on success, hands the data areas to a new connection.
// Only the busy codes lead to another try; other failures return at once.
HRESULT GXDSORCLModule::OpenConnection(const std::string& db, const GXCacheLogin& login, int retries,
                                       GXDSORCLConn** out) {
  *out = nullptr;
  auto lda = std::unique_ptr<lda_def>(new (std::nothrow) lda_def{});
  auto hda = std::unique_ptr<hda_def>(new (std::nothrow) hda_def{});
  if (!lda || !hda) {
    DSORCLLogError(this, nullptr, nullptr, nullptr, !lda ? "CreateConnInternal alloc lda" : "CreateConnInternal alloc hda",
                   Error());
    return GXE_OUTOFMEMORY;
  }
  HRESULT result = GXE_CONNECT_NOTHING;
  // With retries 2, code 20 followed by 0 gives a connection; code 20 followed by 568 leaves the
  // loop with GXE_CONNECT_NOTHING and nothing logged here.
  for (int attempt = 0; attempt < retries; ++attempt) {
    *lda = {};
    *hda = {};
    if (olog(lda.get(), hda.get(), login.user.c_str(), -1, login.password.c_str(), -1, db.c_str(), -1, 0) == 0) {
      result = GX_OK;
      break;
    }
    const int code = lda->rc;
    if (code == 20 || code == 568) continue;  // busy: try again, then let the cache serve
    // For code 1017 the record reads "CreateConnInternal olog(): ORA-01017: invalid
    // username/password; logon denied".
    DSORCLLogError2(this, code, LogonText(code), "CreateConnInternal olog()", Error());
    return GXE_ORCL_LOGON;
  }
  if (result != GX_OK) return result;
  ORCLSetConnectOptions(this, lda.get(), hda.get());
  // Kept as a raw pointer for the branch below: without a connection object nothing else would log
  // this logon off.
  lda_def* logon = lda.get();
  auto* conn = new (std::nothrow) GXDSORCLConn(this, std::move(lda), std::move(hda), login);
  if (!conn) {
    ologof(logon);
    return GXE_OUTOFMEMORY;
  }
  *out = conn;
  return GX_OK;
}

void GXDSORCLModule::ConnectError(const std::string& dsn, const std::string& db, const std::string& user,
                                  const std::string& password, const char* label) {
  // An 8-character password becomes 8 x's; a 50-character one becomes 32.
  const std::string masked(std::min<size_t>(password.size(), 32), 'x');
  std::string text =
      "connect failed: " + std::string(label) + ": DSN=" + dsn + ",DB=" + db + ",USER=" + user + ",PASS=" + masked;
  // 255 is the longest message the error object holds, so the log and the error carry the same
  // text.
  if (text.size() > 255) text.resize(255);
  GXLogMsg(EventLog().get(), MsgDB(), GXM_ORCL_CONNECT, 2, 1, text);
  if (GXDSORCLError* error = Error()) error->SetErrorMessage(27, text.c_str(), static_cast<unsigned long>(text.size()));
}
