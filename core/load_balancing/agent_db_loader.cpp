// The component table from the class definitions: for each ClassDef
// component, its enabled servers become entries; this server's own entry
// goes last, marked first.
#include <arpa/inet.h>

#include <string>
#include <vector>

#include "gx/class_servers.h"
#include "gx/class_table.h"
#include "gx/engine_identity.h"
#include "gx/gds.h"
#include "gx/ptr.h"
#include "gx/value.h"
#include "load_balancer.h"

namespace {

// Rebuilds the agent table from the registry's class definitions, one class at a time. LoadAgentDB
// sorts each enabled server value into one of these kinds, collects the remote ones as planned
// entries and folds every value that means this server into a single flag. Only when all values of
// the class have been read does it turn the plan into value lists and hand each to AddAgentReport,
// so a malformed value can still drop the whole class.
enum Kind : uint32_t { kLocal = 0, kListed = RAVOVEV_LISTED, kAny = RAVOVEV_ANY };

constexpr uint32_t kEnabledBit = 1u;
constexpr uint32_t kStickyBit = 1u << 31;
constexpr uint32_t kLoopback = 0x7F000001;

struct PlannedEntry {
  uint32_t host;
  uint16_t port;
  uint32_t kind;
  bool first;
};

// Gives 0 when the key or its type value can't be read; the class still gets its entries, with
// type 0.
uint32_t ImplementationType(const std::string& classText) {
  const std::string path = std::string(GX_GDS_CLASSIMP_ROOT "\\") + classText + "\\" GX_CLASSIMP_VERSION;
  GXPtr<IGXGDSKey> key;
  unsigned long type = 0;
  if (GXGDSOpenKey(path.c_str(), key.put()) != GX_OK || !key ||
      GXGDSGetKeyValueLong(key.get(), GX_CLASSIMP_TYPE, &type) != GX_OK)
    return 0;
  return static_cast<uint32_t>(type);
}

// A dotted quad only (names are not looked up); false when it does not parse.
bool ParseAddress(const std::string& text, uint32_t* host) {
  in_addr parsed{};
  // Host byte order lets the result be compared with kLoopback and the engine's own host.
  if (inet_pton(AF_INET, text.c_str(), &parsed) != 1) return false;
  *host = ntohl(parsed.s_addr);
  return true;
}

}  // namespace

HRESULT GXLoadB::LoadAgentDB() {
  {
    // The lock covers only this test and is released before the registry reads below.
    std::lock_guard<std::mutex> hold(m_contextMutex);
    if (!m_gds) return GXE_CF_FAIL;
  }
  std::vector<std::string> classes;
  GXPtr<IGXGDSKey> imp;
  if (GXListClassDefs(&classes) != GX_OK || GXGDSOpenKey(GX_GDS_CLASSIMP_ROOT, imp.put()) != GX_OK || !imp)
    return GXE_CF_FAIL;
  // Cleared only once the class list and the implementation root could be read; an earlier failure
  // keeps the previous table.
  m_agents.Clear();

  const uint32_t ownHost = m_own ? m_own->host : GXGetMainEngineHost();
  const uint16_t ownPort = m_own ? m_own->port : static_cast<uint16_t>(GXGetMainEnginePort());
  std::vector<GXClassServer> values;
  for (const std::string& classText : classes) {
    GUID id{};
    if (GXStringToGUID(classText.c_str(), &id) != GX_OK) continue;
    if (GXReadClassServers(classText.c_str(), &values) != GX_OK) continue;
    const uint32_t implType = ImplementationType(classText);
    bool sticky = false, runsHere = false, broken = false;
    bool seenLocal = false, seenListed = false, seenAny = false;
    uint32_t lastKind = kLocal;
    std::vector<PlannedEntry> planned;
    for (const GXClassServer& value : values) {
      std::string hostText;
      uint16_t port = 0;
      if (!GXSplitClassServer(value.name, &hostText, &port)) {
        m_log.Write(GXMSG_LOADB_NOCOLON, GX_SEV_WARNING, value.name, classText);
        broken = true;
        break;
      }
      // Skipped before the sticky test, so a disabled value can't make the class sticky.
      if (!(value.flags & kEnabledBit)) continue;
      if (value.flags & kStickyBit) sticky = true;
      uint32_t host = 0;
      const bool parsed = ParseAddress(hostText, &host);
      const uint32_t kind = !parsed ? kAny : (host == kLoopback && port == ownPort) ? kLocal : kListed;
      // Mixed kinds are only warned about, at most once per value; the value is still processed.
      if ((kind == kLocal && (seenListed || seenAny)) || (kind != kLocal && seenLocal))
        m_log.Write(GXMSG_LOADB_LOCALORDER, GX_SEV_WARNING, value.name, classText);
      else if ((kind == kListed && seenAny) || (kind == kAny && seenListed))
        m_log.Write(GXMSG_LOADB_KINDORDER, GX_SEV_WARNING, value.name, classText);
      seenLocal |= kind == kLocal;
      seenListed |= kind == kListed;
      seenAny |= kind == kAny;
      lastKind = kind;
      // An any-kind value on our port, or our real address, also means this server.
      const bool namesHere = kind == kLocal || (port == ownPort && (!parsed || host == ownHost));
      if (namesHere) {
        // A flag rather than an entry, so several values naming this server yield one entry.
        runsHere = true;
        continue;
      }
      // An any-server entry of another port names no address to send to.
      if (!parsed) {
        m_log.Write(GXMSG_LOADB_BADADDRESS, GX_SEV_WARNING, value.name, classText);
        continue;
      }
      planned.push_back({host, port, kind, false});
    }
    if (broken) continue;
    if (runsHere) planned.push_back({ownHost, ownPort, lastKind, true});
    for (PlannedEntry& entry : planned) {
      GXPtr<IGXValList> report = GXPtr<IGXValList>::Adopt(GXCreateValList());
      if (!report) return GXE_CF_FAIL;
      GXVALUE v{};
      v.ulVal = entry.host;
      GXSetValList(report.get(), GX_LOADB_HOST, GXVT_UI4, v);
      // Emptied because the next write fills only two of the union's eight bytes.
      v = {};
      v.uiVal = entry.port;
      GXSetValList(report.get(), GX_LOADB_PORT, GXVT_UI2, v);
      v = {};
      v.ulVal = entry.first ? lastKind : entry.kind;
      GXSetValList(report.get(), GX_LOADB_GLOBAL, GXVT_UI4, v);
      v.ulVal = implType;
      GXSetValList(report.get(), GX_LOADB_IMPLTYPE, GXVT_UI4, v);
      if (sticky) {
        v.ulVal = 1;
        GXSetValList(report.get(), GX_LOADB_STICKY, GXVT_UI4, v);
      }
      if (entry.first) {
        v.ulVal = 1;
        GXSetValList(report.get(), GX_LOADB_FIRST, GXVT_UI4, v);
      }
      AddAgentReport(id, report.get());
    }
  }
  return GX_OK;
}
