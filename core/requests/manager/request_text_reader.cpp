// The request text reader: the tokens of a request text into input values.
#include "request_text_reader.h"

#include "gx/control_values.h"
#include "gx/request_tokens.h"

namespace {

// A value name as the list will store it: up to its first NUL, so that a
// name with a NUL inside is checked under the name it would be stored as.
std::string_view StoredName(std::string_view name) { return name.substr(0, name.find('\0')); }

}  // namespace

size_t GXRequestTextReader::NameIndex::Find(std::string_view name) const {
  if (m_many.empty()) {
    // Many of a request's names share a length (SERVER_NAME, SERVER_PORT,
    // REMOTE_ADDR): their last characters tell most apart without a compare.
    if (name.empty()) {
      for (size_t i = 0; i < m_fewCount; ++i)
        if (m_few[i].first.empty()) return m_few[i].second;
      return npos;
    }
    for (size_t i = 0; i < m_fewCount; ++i) {
      const std::string_view few = m_few[i].first;
      if (few.size() == name.size() && few.back() == name.back() && few == name) return m_few[i].second;
    }
    return npos;
  }
  auto it = m_many.find(name);
  return it == m_many.end() ? npos : it->second;
}

void GXRequestTextReader::NameIndex::Add(std::string_view name, size_t position) {
  if (m_many.empty() && m_fewCount < kFewNames) {
    m_few[m_fewCount++] = {name, position};
    return;
  }
  if (m_many.empty()) {
    m_many.reserve(2 * kFewNames);
    for (size_t i = 0; i < m_fewCount; ++i) m_many.emplace(m_few[i].first, m_few[i].second);
    m_fewCount = 0;
  }
  m_many.emplace(name, position);
}

GXRequestTextReader::Joined& GXRequestTextReader::PendingList::Add(std::string_view name) {
  if (m_count < kFewNames) return m_few[m_count++] = Joined(name);
  ++m_count;
  return m_more.emplace_back(name);
}

void GXRequestTextReader::PendingList::clear() {
  m_count = 0;
  m_more.clear();
}

void GXRequestTextReader::Read(std::string_view text) {
  GXRequestTokens tokens(text);
  ReadTokens([&tokens](GXRequestToken* token) { return tokens.Next(token); });
}

void GXRequestTextReader::Read(const GXRequestToken* tokens, size_t count) {
  size_t at = 0;
  if (!tokens) count = 0;
  ReadTokens([&](GXRequestToken* token) {
    if (at == count) return false;
    *token = tokens[at++];
    return true;
  });
}

template <class Next>
void GXRequestTextReader::ReadTokens(Next next) {
  m_heldKnown = ReadHeldNames();
  GXRequestToken token;
  // An E token whose value is a lone newline (no header, cookie or request
  // line can hold one) announces the connector's B token of that name,
  // which comes right after it.
  std::string_view announced;
  bool announcedNow = false;
  while (next(&token)) {
    const std::string_view name = StoredName(token.name);
    const bool announcement = announcedNow && token.kind == 'B' && name == announced && !name.empty();
    announcedNow = token.kind == 'E' && token.value == "\n";
    announced = name;
    if (name.empty()) continue;
    // Every token a client can write (form fields, byte fields, numbers)
    // is refused a control value's name; those are the system's to set.
    // So are the names of the connector's environment, unless it is the
    // connector's own B token.
    const bool fromClient = (token.kind == 'F' || token.kind == 'B' || token.kind == 'V') && !announcement;
    if (fromClient && GXIsControlValueName(name)) continue;
    if (fromClient && GXIsConnectorValueName(name)) {
      ++m_dropped;
      continue;
    }
    if (fromClient) {
      const size_t known = m_pendingIndex.Find(name);
      if (known != NameIndex::npos && m_pending[known].fromConnector) {
        ++m_dropped;
        continue;
      }
    }
    bool added = false;
    const size_t at = Entry(name, &added);
    if (token.kind == 'E') m_pending[at].fromConnector = true;
    switch (token.kind) {
      case 'E':
      case 'F': StoreText(at, added, token.value); break;
      case 'V': StoreNumber(at, added, token.value); break;
      case 'B': StoreBytes(at, added, token.value); break;
    }
  }
  Flush();
}

// A list holds a few values when a request's text is read (the request's
// start time, the system's own settings): their names are read once, so that
// each name of the text needs no look into the list. The list's enumeration
// is left at its start.
bool GXRequestTextReader::ReadHeldNames() {
  m_heldCount = 0;
  const unsigned long count = m_input->GetCount();
  if (count == 0) return true;
  if (count > kFewHeld) return false;
  char name[64];
  bool complete = true;
  m_input->ResetPosition();
  for (;;) {
    const HRESULT r = m_input->GetNextKey(name, sizeof name);
    if (r == GXE_VAL_NOTFOUND) break;
    if (r != GX_OK || m_heldCount == kFewHeld) {
      complete = false;  // a long name, or values added meanwhile: ask the list per name
      break;
    }
    m_held[m_heldCount++].assign(name);
  }
  m_input->ResetPosition();
  return complete;
}

bool GXRequestTextReader::HeldBefore(std::string_view name) const {
  for (size_t i = 0; i < m_heldCount; ++i)
    if (m_held[i] == name) return true;
  return false;
}

const char* GXRequestTextReader::CName(std::string_view name) {
  m_name.assign(name);
  return m_name.c_str();
}

size_t GXRequestTextReader::Entry(std::string_view name, bool* added) {
  const size_t at = m_pendingIndex.Find(name);
  *added = at == NameIndex::npos;
  if (!*added) return at;
  const size_t position = m_pending.size();
  m_pendingIndex.Add(name, position);
  m_pending.Add(name);
  return position;
}

bool GXRequestTextReader::AskList(Joined& joined) {
  const bool fromConnector = joined.fromConnector;
  joined = Joined(joined.name);
  joined.fromConnector = fromConnector;
  uint16_t type = 0;
  GXVALUE present{};
  if (GXGetValList(m_input, CName(joined.name), &type, &present) != GX_OK) return true;
  if ((type & GXVT_TYPEMASK) != GXVT_STR) {
    joined.stays = true;
  } else if (present.pstrVal) {
    joined.joined = present.pstrVal;
    joined.many = true;
  }
  return false;
}

void GXRequestTextReader::StoreText(size_t at, bool added, std::string_view value) {
  const std::string_view text = value.substr(0, value.find('\0'));
  Joined& joined = m_pending[at];
  // A name met first in a list that held values, or again after a number or
  // bytes took it over: what the list holds under it decides.
  bool fresh = false;
  if (added)
    fresh = (m_heldKnown && !HeldBefore(joined.name)) || AskList(joined);
  else if (joined.gone)
    fresh = AskList(joined);
  if (joined.stays) return;
  if (fresh) {
    joined.first = text;
    return;
  }
  if (!joined.many) {
    if (!m_keepDuplicates && text == joined.first) return;
    joined.joined.reserve(joined.first.size() + 1 + text.size());
    joined.joined.assign(joined.first);
    joined.many = true;
  } else if (!m_keepDuplicates && text == joined.joined) {
    return;
  }
  joined.joined += ';';
  joined.joined += text;
}

// The texts go to the list in batches, each taken by the list at once.
void GXRequestTextReader::Flush() {
  GXNamedText batch[kFewNames];
  size_t n = 0;
  for (size_t i = 0; i < m_pending.size(); ++i) {
    const Joined& joined = m_pending[i];
    if (joined.stays || joined.gone) continue;
    const std::string_view text = joined.many ? std::string_view(joined.joined) : joined.first;
    batch[n++] = {joined.name.data(), joined.name.size(), text.data(), text.size()};
    if (n == kFewNames) {
      GXSetValListStrings(m_input, batch, n);
      n = 0;
    }
  }
  if (n) GXSetValListStrings(m_input, batch, n);
  m_pending.clear();
}

// A number or bytes replace whatever text was being joined under the name,
// and a text that comes later finds them in the list.
void GXRequestTextReader::Taken(size_t at, bool added) {
  Joined& joined = m_pending[at];
  if (!added) {
    const bool fromConnector = joined.fromConnector;
    joined = Joined(joined.name);
    joined.fromConnector = fromConnector;
  }
  joined.gone = true;
}

void GXRequestTextReader::StoreNumber(size_t at, bool added, std::string_view number) {
  Taken(at, added);
  GXVALUE value{};
  value.ulVal = static_cast<uint32_t>(GXRequestTokenNumber(number));
  GXSetValList(m_input, CName(m_pending[at].name), GXVT_UI4, value);
}

void GXRequestTextReader::StoreBytes(size_t at, bool added, std::string_view bytes) {
  Taken(at, added);
  GXSetValListBLOB(m_input, CName(m_pending[at].name), bytes.data(), bytes.size());
}
