/*
 * Carries out event actions: starting a request and sending a file as mail. For a request,
 * RequestText::Split takes the text apart, AddQueryPairs puts a query into an input list and
 * RunRequest starts the target, waiting for it or not. For mail, SendMail opens the file through
 * OpenBeneath, which looks for it below the mail directory, and passes its text to a mailbox. Two
 * helpers check names and make them printable for the log.
 */
#include "ae_actions.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "gx/appevents.h"
#include "gx/class_table.h"
#include "gx/engine_identity.h"
#include "gx/iids.h"
#include "gx/log_args.h"
#include "gx/ptr.h"
#include "gx/reqremote.h"

namespace gx::ae {
namespace {

constexpr size_t kMaxRecipients = 1024;
// 16 << 20 is 16,777,216 bytes; SendMail reports a larger file as one it could not read.
constexpr off_t kMaxMailBytes = 16 << 20;

}  // namespace

bool GXAEValidName(const char* name) {
  if (!name) return false;
  // Looking one byte past the limit tells a name of exactly GXAE_NAME_STORED bytes, which is
  // accepted, from a longer one, without reading on to the end.
  const size_t n = strnlen(name, GXAE_NAME_STORED + 1);
  if (n == 0 || n > GXAE_NAME_STORED) return false;
  for (size_t i = 0; i < n; ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    if (c < 0x20 || c == 0x7F || c == '\\' || c == '/') return false;
  }
  return true;
}

std::string GXAEShownName(const char* name) {
  if (!name) return "<NULL>";
  std::string shown(name, strnlen(name, 200));
  for (char& c : shown)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  return shown;
}

void RequestText::Split(const std::string& newReq) {
  // sizeof counts the closing NUL, hence the - 1. The prefix is skipped by length and not
  // compared, so the caller has to have matched it. After it, "shop?a=1&b=2" gives the target shop
  // and the query a=1&b=2, and "shop?" gives hasQuery with an empty query.
  const size_t prefix = sizeof GXAE_NEWREQ_PREFIX - 1;
  target = newReq.size() > prefix ? newReq.substr(prefix) : std::string();
  const size_t mark = target.find('?');
  hasQuery = mark != std::string::npos;
  query.clear();
  if (hasQuery) {
    query = target.substr(mark + 1);
    target.resize(mark);
  }
  byId = !target.empty() && target[0] == '{' && GXStringToGUID(target.c_str(), &id) == GX_OK;
}

// False means that some pair had no name; the others are added all the same. With an empty input
// list, "a=1&=x&b" sets a to 1, skips =x, sets b to empty text and returns false.
bool AddQueryPairs(const std::string& query, IGXValList* input) {
  bool named = true;
  size_t start = 0;
  while (start <= query.size()) {
    size_t end = query.find('&', start);
    if (end == std::string::npos) end = query.size();
    const std::string pair = query.substr(start, end - start);
    start = end + 1;
    // Lets an empty query and one closing & pass without counting as a nameless pair; an empty
    // pair in the middle, as in a=1&&b, does count.
    if (pair.empty() && end == query.size()) break;
    const size_t eq = pair.find('=');
    const std::string name = pair.substr(0, eq);
    if (name.empty()) {
      named = false;
      continue;
    }
    uint16_t type = 0;
    GXVALUE value{};
    // This also makes the first of two equal names win, since it is in the list by the time the
    // second comes.
    if (GXGetValList(input, name.c_str(), &type, &value) == GX_OK) continue;  // the trigger's value wins
    GXSetValListString(input, name.c_str(), eq == std::string::npos ? "" : pair.c_str() + eq + 1);
  }
  return named;
}

HRESULT RunRequest(IGXContext* context, const char* classIdOrName, IGXValList* input, bool wait, IGXOrder** slot) {
  GXPtr<IGXValList> output = GXPtr<IGXValList>::Adopt(GXCreateValList());
  if (!output) return GXE_OUTOFMEMORY;
  const unsigned long host = GXGetMainEngineHost(), port = GXGetMainEnginePort();
  if (wait) return GXContextNewRequest(context, classIdOrName, input, output.get(), host, port, 0);
  GXPtr<IGXOrder> order;
  const HRESULT r = GXContextNewRequestAsync(context, classIdOrName, input, output.get(), host, port, 0, order.put());
  // The caller gets the order's reference only on success; in the other cases the local pointer
  // drops it on return.
  if (r == GX_OK && slot) *slot = order.detach();
  return r;
}

HRESULT RunRequest(IGXContext* context, const RequestText& request, IGXValList* input, bool wait, IGXOrder** slot) {
  // A class id runs only when the class table lists it: by the name it
  // gives (the id was read once, when the text was taken apart).
  char name[1024];
  const char* run = request.target.c_str();
  if (request.byId) {
    if (HRESULT r = GXGetAppLogicName(nullptr, &request.id, name, sizeof name); r != GX_OK) return r;
    if (!name[0]) return GXE_GDS_NOTFOUND;
    run = name;
  }
  return RunRequest(context, run, input, wait, slot);
}

int OpenBeneath(const std::string& dir, const std::string& file) {
  if (dir.empty() || file.empty()) return -1;
  std::string relative = file;
  if (file[0] == '/') {
    std::string base = dir;
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    char real[PATH_MAX];
    // The directory may be reached through a symbolic link, so an absolute file name may begin
    // with either spelling. The slash is compared too: with /mail as the directory, /mail/a/b
    // becomes a/b, while /mailbox/b is refused.
    const std::string resolved = realpath(dir.c_str(), real) ? std::string(real) : base;
    if (file.compare(0, base.size() + 1, base + "/") == 0) relative = file.substr(base.size() + 1);
    else if (file.compare(0, resolved.size() + 1, resolved + "/") == 0) relative = file.substr(resolved.size() + 1);
    else return -1;
    while (!relative.empty() && relative[0] == '/') relative.erase(0, 1);
    if (relative.empty()) return -1;
  }
  const int root = open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (root < 0) return -1;
  open_how how{};
  how.flags = O_RDONLY | O_NOFOLLOW | O_CLOEXEC;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
  int fd = static_cast<int>(syscall(SYS_openat2, root, relative.c_str(), &how, sizeof how));
  if (fd < 0 && errno == ENOSYS) {
    // No openat2: the resolved path must still lie below the resolved directory.
    char realDir[PATH_MAX], realFile[PATH_MAX];
    const std::string path = dir + "/" + relative;
    if (realpath(dir.c_str(), realDir) && realpath(path.c_str(), realFile) &&
        std::strncmp(realFile, realDir, std::strlen(realDir)) == 0 && realFile[std::strlen(realDir)] == '/')
      fd = openat(root, relative.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  }
  close(root);
  if (fd < 0) return -1;
  struct stat st;
  // Opening a directory for reading succeeds as well, so the type is checked, on the descriptor
  // that will be read.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return -1;
  }
  return fd;
}

HRESULT SendMail(const MailJob& job, const std::string& mailPath, IGXModuleMailbox* mailboxes,
                 const MailCodes& codes, IGXEventLog* log, IGXMsgDB* msgDB) {
  const std::string& file = job.file;
  const int fd = OpenBeneath(mailPath, file);
  if (fd < 0) {
    GXLogMsg(log, msgDB, codes.file, GX_SEV_WARNING, 0, GXAEShownName(file.c_str()), std::string(job.event));
    return codes.file;
  }
  std::string text;
  {
    struct stat st;
    bool ok = fstat(fd, &st) == 0 && st.st_size <= kMaxMailBytes;
    try {
      if (ok) text.resize(static_cast<size_t>(st.st_size));
    } catch (const std::bad_alloc&) {
      close(fd);
      return GXE_OUTOFMEMORY;
    }
    size_t got = 0;
    while (ok && got < text.size()) {
      const ssize_t n = read(fd, text.data() + got, text.size() - got);
      if (n < 0 && errno == EINTR) continue;
      // A read of 0 means that the file became shorter than fstat said, and counts as a failure;
      // anything added since is not read.
      if (n <= 0) ok = false;
      else got += static_cast<size_t>(n);
    }
    close(fd);
    if (!ok) {
      GXLogMsg(log, msgDB, codes.read, GX_SEV_WARNING, 0, GXAEShownName(file.c_str()), std::string(job.event));
      return codes.read;
    }
  }

  std::vector<std::string> recipients;
  const std::string& list = job.recipients;
  for (size_t start = 0; start < list.size();) {
    size_t end = list.find(',', start);
    if (end == std::string::npos) end = list.size();
    size_t a = start, b = end;
    while (a < b && (list[a] == ' ' || list[a] == '\t')) ++a;
    while (b > a && (list[b - 1] == ' ' || list[b - 1] == '\t')) --b;
    start = end + 1;
    if (a == b) continue;
    // Reaching the limit does not stop the mail: it still goes to the recipients collected so far,
    // and the rest are left out.
    if (recipients.size() == kMaxRecipients) {
      GXLogMsg(log, msgDB, codes.recipients, GX_SEV_WARNING, 0, std::string(job.event),
               static_cast<long>(kMaxRecipients));
      break;
    }
    recipients.emplace_back(list, a, b - a);
  }
  std::vector<char*> to;
  // The pointers are taken once recipients is complete, as a growing vector would move its
  // strings.
  for (std::string& r : recipients) to.push_back(r.data());
  to.push_back(nullptr);

  GXPtr<IGXObject> object;
  GXPtr<IGXMailbox> mailbox;
  if (!mailboxes ||
      mailboxes->CreateMailbox(job.host.c_str(), nullptr, nullptr, job.sender.c_str(), object.put()) != GX_OK ||
      !(mailbox = object.as<IGXMailbox>(IID_IGXMailbox))) {
    GXLogMsg(log, msgDB, codes.mailbox, GX_SEV_WARNING, 0, std::string(job.event));
    return codes.mailbox;
  }
  if (mailbox->Open(GXMAILBOX_SMTP) != GX_OK) {
    GXLogMsg(log, msgDB, codes.open, GX_SEV_WARNING, 0, std::string(job.event));
    return codes.open;
  }
  const HRESULT sent = mailbox->Send(to.data(), text.c_str());
  // Closed before the result is tested, so a failed send also ends the open mailbox.
  mailbox->Close();
  if (sent != GX_OK) {
    GXLogMsg(log, msgDB, codes.send, GX_SEV_WARNING, 0, std::string(job.event));
    return codes.send;
  }
  return GX_OK;
}

}  // namespace gx::ae
