// Logins against an LDAP directory (a real slapd): the user is found by a
// search that its name cannot widen, its password proved by a bind as its
// entry, its rights read from its groups; an empty password is refused
// before any bind, and a directory that is gone or silent fails the login
// within the time-out. No password reaches the log.
#include <chrono>
#include <cstdlib>

#include "auth_test_support.h"
#include "gx/ldap_backends.h"
#include "install_key.h"
#include "ldap_directory.h"
#include "plain_listener.h"
#include "slapd_directory.h"
#include "stored_secret.h"

namespace gx::auth::test {
namespace {

class LdapLoginTest : public AuthFixture {
 protected:
  void SetUp() override {
    AuthFixture::SetUp();
    std::string problem;
    ASSERT_TRUE(m_slapd.Start(&problem, m_tls)) << problem;
    WriteConf(m_slapd.port, 2);
  }

  // gx.conf with the directory at `port` as the only backend instance, its
  // reader's password stored enciphered under the installation key.
  void WriteConf(uint16_t port, unsigned long timeoutSeconds) {
    const std::string keyFile = m_dir.File("gx.key");
    std::vector<uint8_t> key;
    std::string problem;
    ASSERT_EQ(gx::conn::LoadInstallKey(keyFile, &key, &problem), GX_OK) << problem;
    char stored[gx::conn::kStoredSecretArea] = {};
    ASSERT_EQ(gx::conn::EncipherSecret(key, m_slapd.readerPassword.c_str(), stored, sizeof stored), GX_OK);
    m_stored = stored;
    ConfText conf;
    conf.Key(kAuthKey).Text(kAuthBackendValue, "ldap").Number(kAuthLdapTimeoutValue, timeoutSeconds);
    for (const auto& [name, value] : m_authTexts) conf.Text(name, value);
    conf.Key(gx::conn::kKeyFileKey)
        .Text("KeyFile", keyFile);
    gx::test::SlapdDirectory::Backend(conf, port, m_stored).WriteTo(m_dir.File("gx.conf"));
    GXGDSSetConfigFile(m_dir.File("gx.conf").c_str());
    GXGDSRefresh();
  }

  // No record holds a password of the run.
  void NoSecretLogged() {
    for (const GXLogRecord& r : m_log->Records())
      for (const std::string* secret : {&m_slapd.alicePassword, &m_slapd.bobPassword, &m_slapd.readerPassword})
        EXPECT_EQ(r.text.find(*secret), std::string::npos) << r.text;
  }

  gx::test::SlapdDirectory m_slapd;
  std::string m_stored;
  bool m_tls = false;                                             // slapd with its certificate
  std::vector<std::pair<std::string, std::string>> m_authTexts;  // more texts of the AUTH key
};

class LdapTlsTest : public LdapLoginTest {
 protected:
  LdapTlsTest() { m_tls = true; }
};

TEST_F(LdapLoginTest, UsersPasswordsAndTheRightsOfTheirGroups) {
  Start();
  GXPtr<IGXCred> alice = Login("alice", m_slapd.alicePassword);
  ASSERT_TRUE(alice);
  EXPECT_TRUE(Admin(alice.get()));
  EXPECT_TRUE(Deploy(alice.get()));
  GXPtr<IGXCred> bob = Login("bob", m_slapd.bobPassword);
  ASSERT_TRUE(bob) << "the directory proves bob; the administration server wants both rights";
  EXPECT_TRUE(Admin(bob.get()));
  EXPECT_FALSE(Deploy(bob.get()));
  // The reader exists but is in no group: a login without rights.
  GXPtr<IGXCred> reader = Login("reader", m_slapd.readerPassword);
  ASSERT_TRUE(reader);
  EXPECT_FALSE(Admin(reader.get()));

  const size_t refusedBefore = Logged(MSG_AUTH_LDAP_REFUSED);
  struct Case {
    std::string user, password;
  } refused[] = {
      {"alice", m_slapd.bobPassword},        // another's password
      {"alice", m_slapd.alicePassword + "x"},
      {"carol", m_slapd.alicePassword},      // nobody of that name
      {"*", m_slapd.alicePassword},          // a name that would match everyone
      {"a*", m_slapd.alicePassword},
      {"a)(uid=*", m_slapd.alicePassword},   // one that would widen the filter
      {"alice)(|(uid=*", m_slapd.alicePassword},
  };
  for (const Case& c : refused) EXPECT_FALSE(Login(c.user, c.password)) << c.user;
  EXPECT_EQ(Logged(MSG_AUTH_LDAP_REFUSED), refusedBefore + std::size(refused)) << "one record per refusal";

  // An empty password would be an anonymous bind, which succeeds: refused
  // before anything is sent.
  const size_t binds = m_slapd.Binds(gx::test::SlapdDirectory::Dn("alice"));
  const size_t readerBinds = m_slapd.Binds(gx::test::SlapdDirectory::kReaderDn);
  EXPECT_FALSE(Login("alice", ""));
  EXPECT_FALSE(Login("", m_slapd.alicePassword));
  EXPECT_EQ(m_slapd.Binds(gx::test::SlapdDirectory::Dn("alice")), binds);
  EXPECT_EQ(m_slapd.Binds(gx::test::SlapdDirectory::kReaderDn), readerBinds);
  NoSecretLogged();
}

TEST_F(LdapLoginTest, StoredPasswordOfAnotherKeyOrDamagedFails) {
  // The stored form under another installation key.
  std::vector<uint8_t> other(32, 0x11);
  char stored[gx::conn::kStoredSecretArea] = {};
  ASSERT_EQ(gx::conn::EncipherSecret(other, m_slapd.readerPassword.c_str(), stored, sizeof stored), GX_OK);
  std::string conf = ReadFile(m_dir.File("gx.conf"));
  conf.replace(conf.find(m_stored), m_stored.size(), stored);
  FILE* f = fopen(m_dir.File("gx.conf").c_str(), "w");
  ASSERT_TRUE(f);
  fputs(conf.c_str(), f);
  fclose(f);
  GXGDSRefresh();
  Start();
  EXPECT_FALSE(Login("alice", m_slapd.alicePassword));
  EXPECT_EQ(m_slapd.Binds(gx::test::SlapdDirectory::kReaderDn), 0u);
  EXPECT_EQ(Logged(MSG_AUTH_LDAP_REFUSED), 1u);
  NoSecretLogged();
}

TEST_F(LdapLoginTest, AStoppedOrSilentDirectoryFailsWithinTheTimeOut) {
  Start();
  ASSERT_TRUE(Login("alice", m_slapd.alicePassword));
  m_slapd.Stop();
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(Login("alice", m_slapd.alicePassword));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));

  // A directory that takes the connection and never answers.
  engine::test::PlainListener silent;
  WriteConf(silent.Port(), 1);
  start = std::chrono::steady_clock::now();
  EXPECT_FALSE(Login("alice", m_slapd.alicePassword));
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_GE(took, std::chrono::milliseconds(900));
  EXPECT_LT(took, std::chrono::seconds(4)) << "one operation waits for its time-out, then the login ends";
  NoSecretLogged();
}

TEST_F(LdapTlsTest, StartTlsAndLdapsCheckTheDirectorysCertificate) {
  const std::string stranger = m_dir.File("stranger.pem");
  ASSERT_EQ(std::system(("openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=other -addext "
                         "subjectAltName=IP:127.0.0.1 -keyout " + m_dir.File("stranger.key") + " -out " + stranger +
                         " >/dev/null 2>&1")
                            .c_str()),
            0);
  struct Case {
    const char* what;
    std::string tls, caFile;
    bool ldapsPort, granted;
  } cases[] = {
      {"StartTLS, its certificate known", "starttls", m_slapd.CaFile(), false, true},
      {"TLS from the start, its certificate known", "ldaps", m_slapd.CaFile(), true, true},
      {"StartTLS, another certificate known", "starttls", stranger, false, false},
      {"TLS from the start, the system's CAs only", "ldaps", "", true, false},
      {"StartTLS asked of the TLS port", "starttls", m_slapd.CaFile(), true, false},
  };
  Start();
  for (const Case& c : cases) {
    m_authTexts = {{kAuthLdapTlsValue, c.tls}};
    if (!c.caFile.empty()) m_authTexts.push_back({kAuthLdapCaFileValue, c.caFile});
    WriteConf(c.ldapsPort ? m_slapd.tlsPort : m_slapd.port, 2);
    GXPtr<IGXCred> alice = Login("alice", m_slapd.alicePassword);
    EXPECT_EQ(static_cast<bool>(alice), c.granted) << c.what;
    if (alice) {
      EXPECT_TRUE(Admin(alice.get())) << c.what;
    }
  }
  EXPECT_NE(m_slapd.Log().find("oid=1.3.6.1.4.1.1466.20037"), std::string::npos) << "StartTLS was asked";
  NoSecretLogged();
}

TEST(LdapPlainTest, PlainLdapToAnotherHostNeedsItsSetting) {
  // 0.0.0.0 is no loopback name, yet a connect to it stays on this
  // machine, on a port nothing listens on; no name is looked up.
  LdapSettings settings;
  settings.host = "0.0.0.0";
  settings.port = engine::test::FreePort();
  settings.userPath = "ou=people";
  settings.timeoutSeconds = 1;
  struct Case {
    LdapSettings::Tls tls;
    bool allowPlain;
    const char* reason;
  } cases[] = {
      {LdapSettings::Tls::kNone, false, "needs AUTH LdapAllowPlain 1"},
      {LdapSettings::Tls::kAuto, false, "StartTLS"},  // another host: StartTLS first
      {LdapSettings::Tls::kNone, true, "the bind as the backend's user"},
  };
  settings.user = "uid=reader";
  settings.password = "not sent";
  for (const Case& c : cases) {
    settings.tls = c.tls;
    settings.allowPlain = c.allowPlain;
    Rights rights = 0;
    std::string reason;
    EXPECT_FALSE(LdapCheck(settings, "alice", "secret", &rights, &reason));
    EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
  }
}

}  // namespace
}  // namespace gx::auth::test
