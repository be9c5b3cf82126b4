// The three kinds of action: a request to an AppLogic (NewReq), a servlet
// request (ServletReq) and a mail file sent through the mailbox module.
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
#include <string>
#include <vector>

#include "appevent_mgr.h"
#include "gx/class_table.h"
#include "gx/engine_identity.h"
#include "gx/eventlog.h"
#include "gx/iids.h"
#include "gx/log_args.h"
#include "gx/order.h"
#include "gx/reqremote.h"

namespace gx::ae2 {
namespace {

constexpr size_t kMaxRecipients = 1024;
constexpr off_t kMaxMailBytes = 16 << 20;

// Adds the name=value pairs after '?' to the input, skipping names it holds
// already; false when a pair has no name (the others are still added).
bool AddQueryPairs(const std::string& query, IGXValList* input) {
  bool named = true;
  size_t start = 0;
  while (start <= query.size()) {
    size_t end = query.find('&', start);
    if (end == std::string::npos) end = query.size();
    const std::string pair = query.substr(start, end - start);
    start = end + 1;
    if (pair.empty() && end == query.size()) break;
    const size_t eq = pair.find('=');
    const std::string name = pair.substr(0, eq);
    if (name.empty()) {
      named = false;
      continue;
    }
    uint16_t type = 0;
    GXVALUE value{};
    if (GXGetValList(input, name.c_str(), &type, &value) == GX_OK) continue;  // the trigger's value wins
    GXSetValListString(input, name.c_str(), eq == std::string::npos ? "" : pair.c_str() + eq + 1);
  }
  return named;
}

GXPtr<IGXValList> InputOf(IGXValList* values) {
  return values ? GXPtr<IGXValList>::Share(values) : GXPtr<IGXValList>::Adopt(GXCreateValList());
}

// Opens `file` for reading below the directory `dir` only: a relative name
// beneath it (no "..", no link leading out), or an absolute one inside it;
// a regular file, the last part not a link. -1 when refused.
int OpenBeneath(const std::string& dir, const std::string& file) {
  if (dir.empty() || file.empty()) return -1;
  std::string relative = file;
  if (file[0] == '/') {
    std::string base = dir;
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    char real[PATH_MAX];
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
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

HRESULT GXAppEventMgr::DoAction(EventEl& event, const ActionDef& action, IGXValList* values, bool wait,
                                IGXOrder** slot) {
  if (action.newReq.set) return NewRequest(event, action, values, wait, slot);
  if (action.servletReq.set) return ServletRequest(event, action.servletReq.text, values, wait, slot);
  if (action.mailFile.set) {
    const struct {
      bool set;
      HRESULT id;
    } needed[] = {{action.mailTo.set, GXE_AE2_NOMAILTO},
                  {action.mailHost.set, GXE_AE2_NOMAILHOST},
                  {action.sender.set, GXE_AE2_NOSENDER}};
    for (const auto& n : needed)
      if (!n.set) {
        Log(n.id, GX_SEV_WARNING, event.name);
        return n.id;
      }
    return SendEMail(event, action);
  }
  return GX_OK;
}

HRESULT GXAppEventMgr::RunRequest(const char* classId, IGXValList* input, bool wait, IGXOrder** slot) {
  GXPtr<IGXValList> output = GXPtr<IGXValList>::Adopt(GXCreateValList());
  if (!output) return GXE_OUTOFMEMORY;
  IGXContext* context = m_services.context.get();
  const unsigned long host = GXGetMainEngineHost(), port = GXGetMainEnginePort();
  if (wait) return GXContextNewRequest(context, classId, input, output.get(), host, port, 0);
  GXPtr<IGXOrder> order;
  const HRESULT r = GXContextNewRequestAsync(context, classId, input, output.get(), host, port, 0, order.put());
  if (r == GX_OK && slot) *slot = order.detach();
  return r;
}

HRESULT GXAppEventMgr::NewRequest(EventEl& event, const ActionDef& action, IGXValList* values, bool wait,
                                  IGXOrder** slot) {
  GXPtr<IGXValList> input = InputOf(values);
  if (!input) return GXE_OUTOFMEMORY;
  try {
    if (action.hasQuery && !AddQueryPairs(action.query, input.get())) {
      Log(GXE_AE2_PARAMNAME, GX_SEV_WARNING, event.name);
      return GXE_AE2_PARAMNAME;
    }
  } catch (const std::bad_alloc&) {
    return GXE_OUTOFMEMORY;
  }
  // A class id runs only when the class table lists it: by the name it
  // gives (the id was read once, at registration).
  char name[1024];
  const char* run = action.target.c_str();
  if (action.byId) {
    if (HRESULT r = GXGetAppLogicName(nullptr, &action.id, name, sizeof name); r != GX_OK) return r;
    if (!name[0]) return GXE_GDS_NOTFOUND;
    run = name;
  }
  return RunRequest(run, input.get(), wait, slot);
}

HRESULT GXAppEventMgr::ServletRequest(EventEl& event, const std::string& text, IGXValList* values, bool wait,
                                      IGXOrder** slot) {
  if (text.empty()) return GXE_NOTAVAILABLE;
  GXPtr<IGXValList> input = InputOf(values);
  if (!input) return GXE_OUTOFMEMORY;
  try {
    std::string path = text;
    const size_t mark = path.find('?');
    if (mark != std::string::npos) {
      if (!AddQueryPairs(path.substr(mark + 1), input.get())) Log(GXE_AE2_SERVLETPARAM, GX_SEV_WARNING, event.name);
      path.resize(mark);
    }
    const size_t slash = path.find('/');
    const std::string application = slash == std::string::npos ? std::string() : path.substr(0, slash);
    const std::string servlet = slash == std::string::npos ? path : path.substr(slash + 1);
    char classId[GX_GUID_STRING_SIZE] = "";
    HRESULT r = GXE_GDS_NOTFOUND;
    // At most one '/', and both parts named: anything else names no servlet.
    if (!servlet.empty() && servlet.find('/') == std::string::npos && (slash == std::string::npos || !application.empty())) {
      const std::string component = application.empty() ? "AppLogic Servlet " + servlet
                                                         : "AppLogic Servlet " + application + "_" + servlet;
      r = TXNameToGUIDString(component.c_str(), classId, sizeof classId);
    }
    if (r != GX_OK) {
      Log(GXE_AE2_NOSERVLET, GX_SEV_WARNING, GXAEShownName(servlet.c_str()));
      return r;
    }
    GXSetValListString(input.get(), "servletName", servlet.c_str());
    if (!application.empty()) GXSetValListString(input.get(), "appName", application.c_str());
    return RunRequest(classId, input.get(), wait, slot);
  } catch (const std::bad_alloc&) {
    return GXE_OUTOFMEMORY;
  }
}

HRESULT GXAppEventMgr::SendEMail(EventEl& event, const ActionDef& action) {
  const std::string& file = action.mailFile.text;
  const int fd = OpenBeneath(m_mailPath, file);
  if (fd < 0) {
    Log(GXE_AE2_MAILFILE, GX_SEV_WARNING, GXAEShownName(file.c_str()), event.name);
    return GXE_AE2_MAILFILE;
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
      if (n <= 0) ok = false;
      else got += static_cast<size_t>(n);
    }
    close(fd);
    if (!ok) {
      Log(GXE_AE2_MAILREAD, GX_SEV_WARNING, GXAEShownName(file.c_str()), event.name);
      return GXE_AE2_MAILREAD;
    }
  }

  // Recipients: split at commas, blanks around each dropped, empty ones skipped.
  std::vector<std::string> recipients;
  const std::string& list = action.mailTo.text;
  for (size_t start = 0; start < list.size();) {
    size_t end = list.find(',', start);
    if (end == std::string::npos) end = list.size();
    size_t a = start, b = end;
    while (a < b && (list[a] == ' ' || list[a] == '\t')) ++a;
    while (b > a && (list[b - 1] == ' ' || list[b - 1] == '\t')) --b;
    start = end + 1;
    if (a == b) continue;
    if (recipients.size() == kMaxRecipients) {
      GXLogMsg(m_services.log.get(), m_services.msgDB.get(), GXE_AE2_RECIPIENTS, GX_SEV_WARNING, 0, event.name,
               static_cast<long>(kMaxRecipients));
      break;
    }
    recipients.emplace_back(list, a, b - a);
  }
  std::vector<char*> to;
  for (std::string& r : recipients) to.push_back(r.data());
  to.push_back(nullptr);

  GXPtr<IGXModuleMailbox> module;
  {
    std::lock_guard<std::mutex> hold(m_serviceMutex);
    if (!m_mailbox && m_services.context) GXContextGetMailboxModule(m_services.context.get(), m_mailbox.put());
    module = m_mailbox;
  }
  GXPtr<IGXObject> object;
  GXPtr<IGXMailbox> mailbox;
  if (!module || module->CreateMailbox(action.mailHost.text.c_str(), nullptr, nullptr, action.sender.text.c_str(),
                                       object.put()) != GX_OK ||
      !(mailbox = object.as<IGXMailbox>(IID_IGXMailbox))) {
    Log(GXE_AE2_MAILBOX, GX_SEV_WARNING, event.name);
    return GXE_AE2_MAILBOX;
  }
  if (mailbox->Open(GXMAILBOX_SMTP) != GX_OK) {
    Log(GXE_AE2_MAILOPEN, GX_SEV_WARNING, event.name);
    return GXE_AE2_MAILOPEN;
  }
  const HRESULT sent = mailbox->Send(to.data(), text.c_str());
  mailbox->Close();
  if (sent != GX_OK) {
    Log(GXE_AE2_MAILSEND, GX_SEV_WARNING, event.name);
    return GXE_AE2_MAILSEND;
  }
  return GX_OK;
}

}  // namespace gx::ae2
