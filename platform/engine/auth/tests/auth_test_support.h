// What the credentials tests share: a directory with gx.conf naming a
// password file in it, users set as gxpasswd sets them, and a context with
// the credentials module started in it.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "auth_module.h"
#include "engine_test_support.h"
#include "gx/context_functions.h"
#include "gx/eventlog.h"
#include "gx/gds.h"
#include "gx/ptr.h"
#include "password_file.h"
#include "password_update.h"

namespace gx::auth::test {

using gx::engine::test::ConfText;
using gx::engine::test::ReadFile;
using gx::engine::test::TempDir;

inline constexpr Rights kAdmin = kRights[0].bit;
inline constexpr Rights kDeploy = kRights[1].bit;

class AuthFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ConfText().Key(kAuthKey).Text(kPasswordFileValue, PasswordFile()).WriteTo(m_dir.File("gx.conf"));
    GXGDSSetConfigFile(m_dir.File("gx.conf").c_str());
    m_log = GXPtr<GXEventLogCapture>::Adopt(new GXEventLogCapture());
    GXSetDefaultEventLog(m_log.get());
  }
  void TearDown() override {
    if (m_module) m_module->Uninit(m_context.get());
    GXSetDefaultEventLog(nullptr);
  }

  std::string PasswordFile() const { return m_dir.File("tas.passwd"); }

  void SetUser(const std::string& user, const std::string& password, Rights rights) {
    std::string problem;
    ASSERT_TRUE(SetUserPassword(PasswordFile(), user, password, rights, &problem)) << problem;
  }

  // A context with the module started in it, which reads the file once.
  void Start() {
    m_context = GXPtr<IGXContext>::Adopt(GXCreateContext());
    m_module = GXPtr<GXAuthModule>::Adopt(new GXAuthModule());
    m_module->Init(m_context.get());
  }

  // The credential of a login, or empty.
  GXPtr<IGXCred> Login(const std::string& user, const std::string& password) {
    GXPtr<IGXCred> cred;
    HRESULT hr = GXContextAuthenticate(m_context.get(), 0, 0, GXAUTH_METHOD_PASSWORD, user.c_str(), password.c_str(),
                                       static_cast<unsigned long>(password.size() + 1), cred.put());
    EXPECT_EQ(hr == GX_OK, static_cast<bool>(cred));
    return cred;
  }

  // Whether the credential's principal has the right, as the administration
  // server asks: granted exactly when the call gives 0 and the answer 1.
  bool Granted(IGXCred* cred, const char* acl, const char* right, const char* domain = "tavo:acl,general") {
    GXPtr<IGXPrincipal> principal;
    if (cred->GetPrincipal(0, 0, principal.put()) != GX_OK || !principal) return false;
    unsigned long result = 0;
    return GXIsAuthorized(m_context.get(), domain, acl, right, 0, 0, principal.get(), 0, &result) == GX_OK &&
           result == 1;
  }
  bool Admin(IGXCred* cred) { return Granted(cred, "BAS Administration", "ADMIN"); }
  bool Deploy(IGXCred* cred) { return Granted(cred, "BAS Deployment", "DEPLOY"); }

  size_t Logged(unsigned long id) const {
    size_t n = 0;
    for (const GXLogRecord& r : m_log->Records()) n += r.id == id;
    return n;
  }

  TempDir m_dir;
  GXPtr<GXEventLogCapture> m_log;
  GXPtr<IGXContext> m_context;
  GXPtr<GXAuthModule> m_module;
};

}  // namespace gx::auth::test
