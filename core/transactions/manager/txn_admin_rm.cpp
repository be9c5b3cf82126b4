// Resource manager definitions under "RESOURCEMGR" of the instance key,
// one subkey each with "OpenString", "DatabaseType", "ThreadMode" (texts)
// and "IsEnabled" (a number): commands 555, 585, 785 and 695 (txn_admin.h).
// A name becomes a key path: one holding '\' or '/', empty, or longer than
// 255 bytes is refused. Listed open strings never show a password.
#include <cctype>

#include "gx/gds.h"
#include "txn_admin.h"

namespace {

constexpr char kRoot[] = "RESOURCEMGR";
constexpr size_t kMaxListed = 256;
constexpr size_t kValueSize = 4096;
constexpr size_t kMaxReply = 0xFFFF - 2 - 4;  // after the count and the number

bool NameUsable(GXTxnCmd& cmd, const std::string& name) {
  if (!name.empty() && name.size() <= 255 && name.find_first_of("\\/") == std::string::npos) return true;
  GXTxnAdminOutErr(cmd.out, "Invalid resource manager name");
  return false;
}

GXPtr<IGXGDSKey> SubKey(IGXGDSKey* key, const std::string& path) {
  GXPtr<IGXGDSKey> sub;
  if (key->GetSubKey(path.c_str(), sub.put()) != GX_OK) sub.reset();
  return sub;
}

void SetText(IGXGDSKey* key, const char* name, const std::string& value) {
  key->SetValue(name, 1, value.c_str(), static_cast<unsigned long>(value.size() + 1));
}

void SetNumber(IGXGDSKey* key, const char* name, uint32_t value) { key->SetValue(name, 4, &value, sizeof value); }

// A text value; false when it cannot be read (missing: empty, true).
bool GetText(IGXGDSKey* key, const char* name, std::string* out) {
  char buffer[kValueSize] = {};
  unsigned long type = 0, size = sizeof buffer;
  const HRESULT hr = key->GetValue(name, &type, buffer, &size);
  if (hr == GXE_GDS_NOTFOUND) return out->clear(), true;
  if (hr != GX_OK || type != 1) return false;
  *out = buffer;
  return true;
}

bool GetNumber(IGXGDSKey* key, const char* name, uint32_t* out) {
  unsigned long type = 0, size = sizeof *out;
  const HRESULT hr = key->GetValue(name, &type, out, &size);
  if (hr == GXE_GDS_NOTFOUND) return *out = 0, true;
  return hr == GX_OK && type == 4;
}

}  // namespace

std::string GXTxnMaskOpenString(const std::string& open) {
  std::string masked;
  size_t at = 0;
  while (at < open.size()) {
    // One "name=value" item; items are separated by ';' or blanks.
    const size_t equals = open.find('=', at);
    if (equals == std::string::npos) {
      masked += open.substr(at);
      break;
    }
    std::string name = open.substr(at, equals - at);
    size_t start = name.find_last_of("; \t");
    const std::string key = start == std::string::npos ? name : name.substr(start + 1);
    std::string lower;
    for (char c : key) lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    size_t end = equals + 1;
    if (end < open.size() && (open[end] == '{' || open[end] == '\'')) {
      const char close = open[end] == '{' ? '}' : '\'';
      const size_t closing = open.find(close, end + 1);
      end = closing == std::string::npos ? open.size() : closing + 1;
    } else {
      end = open.find_first_of("; \t", end);
      if (end == std::string::npos) end = open.size();
    }
    masked += open.substr(at, equals + 1 - at);
    masked += lower == "pwd" || lower == "password" ? "****" : open.substr(equals + 1, end - equals - 1);
    at = end;
  }
  return masked;
}

HRESULT GXTxnCreateRM(GXTxnCmd& cmd) {
  const std::string& name = cmd.T(0);
  if (!NameUsable(cmd, name)) return GX_OK;
  GXPtr<IGXGDSKey> current = GXPtr<IGXGDSKey>::Adopt(GXGDSCurrent(cmd.context));
  if (!current) return kTxnAdminFail;
  GXPtr<IGXGDSKey> root;
  if (current->CreateSubKey(kRoot, "", 0, root.put()) != GX_OK || !root) {
    GXTxnAdminOutErr(cmd.out, "Could not create subkey in the registry");
    return GX_OK;
  }
  if (SubKey(root.get(), name)) {
    GXTxnAdminOutErr(cmd.out, "Resource manager definition exists");
    return GX_OK;
  }
  GXPtr<IGXGDSKey> rm;
  if (root->CreateSubKey(name.c_str(), "", 0, rm.put()) != GX_OK || !rm) {
    GXTxnAdminOutErr(cmd.out, "Could not create subkey in the registry");
    return GX_OK;
  }
  SetText(rm.get(), "OpenString", cmd.T(1));
  SetText(rm.get(), "DatabaseType", cmd.T(2));
  SetText(rm.get(), "ThreadMode", cmd.T(3));
  SetNumber(rm.get(), "IsEnabled", cmd.N(4));
  return GX_OK;
}

HRESULT GXTxnDeleteRM(GXTxnCmd& cmd) {
  const std::string& name = cmd.T(0);
  GXPtr<IGXGDSKey> current = GXPtr<IGXGDSKey>::Adopt(GXGDSCurrent(cmd.context));
  GXPtr<IGXGDSKey> root = current ? SubKey(current.get(), kRoot) : GXPtr<IGXGDSKey>();
  if (!root) {
    GXTxnAdminOutErr(cmd.out, "Registry read unsuccessful");
    return kTxnAdminFail;
  }
  if (!NameUsable(cmd, name)) return GX_OK;
  if (!SubKey(root.get(), name)) {
    GXTxnAdminOutErr(cmd.out, "No such resource manager");
    return GX_OK;
  }
  root->DeleteKey(name.c_str());
  return GX_OK;
}

HRESULT GXTxnSetRM(GXTxnCmd& cmd) {
  const std::string& name = cmd.T(0);
  GXPtr<IGXGDSKey> current = GXPtr<IGXGDSKey>::Adopt(GXGDSCurrent(cmd.context));
  if (!current) return kTxnAdminFail;
  GXPtr<IGXGDSKey> root = SubKey(current.get(), kRoot);
  if (!root) {
    GXTxnAdminOutErr(cmd.out, "Registry read unsuccessful");
    return GX_OK;
  }
  if (!NameUsable(cmd, name)) return GX_OK;
  GXPtr<IGXGDSKey> rm = SubKey(root.get(), name);
  if (!rm) {
    GXTxnAdminOutErr(cmd.out, "No such resource manager");
    return GX_OK;
  }
  if (!cmd.T(1).empty()) SetText(rm.get(), "OpenString", cmd.T(1));
  if (!cmd.T(2).empty()) SetText(rm.get(), "ThreadMode", cmd.T(2));
  if (cmd.N(3) != 0xFFFF) SetNumber(rm.get(), "IsEnabled", cmd.N(3));
  return GX_OK;
}

HRESULT GXTxnListRM(GXTxnCmd& cmd) {
  GXTxnAdminItems entries;
  uint32_t listed = 0, left = 0;
  GXPtr<IGXGDSKey> current = GXPtr<IGXGDSKey>::Adopt(GXGDSCurrent(cmd.context));
  GXPtr<IGXGDSKey> root = current ? SubKey(current.get(), kRoot) : GXPtr<IGXGDSKey>();
  for (unsigned long index = 0; root; ++index) {
    char name[kValueSize] = {};
    unsigned long size = sizeof name;
    if (root->EnumSubKeys(index, name, &size) != GX_OK) break;
    if (!name[0]) continue;
    if (listed == kMaxListed) {
      ++left;
      continue;
    }
    GXPtr<IGXGDSKey> rm = SubKey(root.get(), name);
    std::string open, type, mode;
    uint32_t enabled = 0;
    if (!rm || !GetText(rm.get(), "OpenString", &open) || !GetText(rm.get(), "DatabaseType", &type) ||
        !GetText(rm.get(), "ThreadMode", &mode) || !GetNumber(rm.get(), "IsEnabled", &enabled))
      break;
    GXTxnAdminItems entry;
    entry.Text(name);
    entry.Text(GXTxnMaskOpenString(open));
    entry.Text(type);
    entry.Text(mode);
    entry.U16(static_cast<uint16_t>(enabled));
    // The reply's 16-bit count bounds it: what does not fit is left out.
    if (entries.Size() + entry.Size() > kMaxReply) {
      ++left;
      continue;
    }
    entries.Append(entry);
    ++listed;
  }
  GXTxnAdminItems items;
  items.U32(listed);
  items.Append(entries);
  if (left) GXTxnAdminOutNote(cmd.out, std::to_string(left) + " more resource managers not listed");
  return GXTxnAdminListReply(cmd.out, items);
}
