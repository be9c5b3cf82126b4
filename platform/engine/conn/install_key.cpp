/*
 * Loads the installation's key, creating its file on first use, and computes and checks digests
 * under it. LoadInstallKey opens the file, calls CreateKey and opens again if there was none, and
 * lets ReadKey vet the open file and read it. A new key is not returned directly but read back
 * through the same checks, so processes that race to create it use the one that was linked first.
 */
#include "install_key.h"

#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "gx/connmgr.h"
#include "gx/ptr.h"
#include "gx/gds.h"

namespace gx::conn {
namespace {

std::string Reason(const char* what, const std::string& path) {
  return std::string(what) + " " + path + ": " + std::strerror(errno);
}

HRESULT ReadKey(int fd, const std::string& path, std::vector<uint8_t>* key, std::string* problem) {
  struct stat st {};
  // The checks use the open descriptor, not the path, so they hold for the very file that is read
  // even if the path is replaced meanwhile.
  if (fstat(fd, &st) != 0) {
    *problem = Reason("cannot inspect", path);
    return GXE_CONN_NOKEY;
  }
  if (!S_ISREG(st.st_mode)) {
    *problem = path + " is not a regular file";
    return GXE_CONN_NOKEY;
  }
  // One bit for group or others is enough to refuse: 0640 fails, 0600 and 0400 pass.
  if (st.st_mode & (S_IRWXG | S_IRWXO)) {
    *problem = path + " may be read or written by others than its owner (chmod 600 it)";
    return GXE_CONN_NOKEY;
  }
  if (st.st_size < static_cast<off_t>(kInstallKeyMinBytes) ||
      st.st_size > static_cast<off_t>(kInstallKeyMaxBytes)) {
    *problem = path + " must hold 16 to 4096 bytes";
    return GXE_CONN_NOKEY;
  }
  key->assign(static_cast<size_t>(st.st_size), 0);
  size_t done = 0;
  while (done < key->size()) {
    ssize_t n = ::read(fd, key->data() + done, key->size() - done);
    if (n < 0 && errno == EINTR) continue;
    // Zero means the file shrank after fstat. The key is cleared so that the caller never holds
    // part of one.
    if (n <= 0) {
      *problem = Reason("cannot read", path);
      key->clear();
      return GXE_CONN_NOKEY;
    }
    done += static_cast<size_t>(n);
  }
  return GX_OK;
}

// Writes a new key to a private temporary file and links it into place, so
// the key file never exists half written. EEXIST from link means another
// process was first; its key is then read.
HRESULT CreateKey(const std::string& path, std::string* problem) {
  uint8_t bytes[kInstallKeyBytes];
  if (RAND_bytes(bytes, sizeof bytes) != 1) {
    *problem = "no random bytes for a new key";
    return GXE_CONN_NOKEY;
  }
  // The temporary file sits beside the key file because link cannot cross file systems.
  std::string temp = path + ".new.XXXXXX";
  int fd = ::mkostemp(temp.data(), O_CLOEXEC);  // mode 0600, a name of its own
  if (fd < 0) {
    *problem = Reason("cannot create", temp);
    return GXE_CONN_NOKEY;
  }
  // The bytes are synced before the link gives them their final name.
  bool written = ::write(fd, bytes, sizeof bytes) == static_cast<ssize_t>(sizeof bytes) && fsync(fd) == 0;
  ::close(fd);
  std::memset(bytes, 0, sizeof bytes);
  // Unlike rename, link does not replace an existing name, so a key that is already in place
  // survives.
  HRESULT hr = GX_OK;
  if (!written) {
    *problem = Reason("cannot write", temp);
    hr = GXE_CONN_NOKEY;
  } else if (::link(temp.c_str(), path.c_str()) != 0 && errno != EEXIST) {
    *problem = Reason("cannot create", path);
    hr = GXE_CONN_NOKEY;
  }
  ::unlink(temp.c_str());
  return hr;
}

}  // namespace

HRESULT LoadInstallKey(const std::string& path, std::vector<uint8_t>* key, std::string* problem) {
  key->clear();
  problem->clear();
  // With O_NOFOLLOW a symbolic link at the path gives ELOOP, not ENOENT, so it is refused and no
  // key is created.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0 && errno == ENOENT) {
    if (HRESULT hr = CreateKey(path, problem); hr != GX_OK) return hr;
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  }
  if (fd < 0) {
    *problem = Reason("cannot open", path);
    return GXE_CONN_NOKEY;
  }
  HRESULT hr = ReadKey(fd, path, key, problem);
  ::close(fd);
  return hr;
}

std::string DefaultKeyFilePath() {
  char file[4096] = {};
  std::string conf = GXGDSGetConfigFile(file, sizeof file) == GX_OK ? file : "gx.conf";
  size_t slash = conf.rfind('/');
  // A configuration file /etc/gx/gx.conf gives /etc/gx/gx.key; a name without a slash gives gx.key
  // in the working directory.
  return slash == std::string::npos ? std::string("gx.key") : conf.substr(0, slash + 1) + "gx.key";
}

std::string ConfiguredKeyFilePath() {
  GXPtr<IGXGDSKey> key;
  if (GXGDSOpenKey(kKeyFileKey, key.put()) == GX_OK) {
    char text[4096] = {};
    if (GXGDSGetKeyValueString(key.get(), kKeyFileRow.name, text, sizeof text) == GX_OK && text[0]) return text;
  }
  return DefaultKeyFilePath();
}

void KeyedDigest(const std::vector<uint8_t>& key, std::string_view text, uint8_t* out) {
  unsigned int length = kKeyedDigestBytes;
  if (!HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const uint8_t*>(text.data()),
            text.size(), out, &length))
    std::memset(out, 0, kKeyedDigestBytes);
}

bool KeyedDigestMatches(const std::vector<uint8_t>& key, std::string_view text, const uint8_t* digest,
                        size_t size) {
  // Size 0 must fail here, since comparing no bytes would match; a size above 32 would read past
  // the expected digest.
  if (key.empty() || size == 0 || size > kKeyedDigestBytes) return false;
  uint8_t expected[kKeyedDigestBytes];
  KeyedDigest(key, text, expected);
  return CRYPTO_memcmp(expected, digest, size) == 0;
}

}  // namespace gx::conn
