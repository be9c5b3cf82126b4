// Turns the tokens of a raw request text into a request's input values.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "gx/request_tokens.h"
#include "gx/value.h"

class GXRequestTextReader {
 public:
  // keepDuplicates: a repeated text value equal to the one present is joined
  // ("red;red") instead of dropped.
  GXRequestTextReader(IGXValList* input, bool keepDuplicates)
      : m_input(input), m_keepDuplicates(keepDuplicates) {}

  // Stores every token up to the first malformed one; what was stored before
  // it stays. A client's token (F, B, V) is dropped when it names a control
  // value, a name of the connector's environment (GXIsConnectorValueName:
  // whether or not the text holds it), or a name an environment token (E)
  // of the text set: the connector's values are never set, joined or
  // replaced by the client's. The connector writes its own byte values (a
  // header or body holding anything) as an E token of the name whose value
  // is a lone newline, and the B token right after it; such a B token is
  // the connector's.
  void Read(std::string_view text);
  // The same over the text's tokens, where its writer handed them over.
  void Read(const GXRequestToken* tokens, size_t count);
  // The client tokens dropped so.
  unsigned long Dropped() const { return m_dropped; }

 private:
  // A text value being joined: repeated fields append to `joined` and the
  // list gets the whole text once, so that n repeats cost their bytes, not
  // n copies. Names and single values are views into the text being read.
  struct Joined {
    Joined() = default;
    explicit Joined(std::string_view n) : name(n) {}
    std::string_view name;
    std::string_view first;  // the value while there is one
    std::string joined;      // from the second value on: all of them
    bool many = false;
    bool stays = false;      // the list holds a value of another type, which stays
    bool gone = false;       // a number or bytes took the name over
    bool fromConnector = false;  // an E token set it: no client token joins it
  };

  // A request of the front door carries about a dozen names, a form a few
  // more: that many are kept in the reader itself, without an allocation.
  static constexpr size_t kFewNames = 24;

  // Names looked up by a scan while they are few, by a hash index beyond:
  // a text with many names costs no more per name than one with a few.
  class NameIndex {
   public:
    // The position stored under the name, or npos.
    size_t Find(std::string_view name) const;
    void Add(std::string_view name, size_t position);
    static constexpr size_t npos = static_cast<size_t>(-1);

   private:
    std::pair<std::string_view, size_t> m_few[kFewNames];
    size_t m_fewCount = 0;
    std::unordered_map<std::string_view, size_t> m_many;
  };

  // The names in the order they came: the first few in place, the rest behind.
  class PendingList {
   public:
    size_t size() const { return m_count; }
    Joined& operator[](size_t i) { return i < kFewNames ? m_few[i] : m_more[i - kFewNames]; }
    Joined& Add(std::string_view name);
    void clear();

   private:
    Joined m_few[kFewNames];
    size_t m_count = 0;
    std::vector<Joined> m_more;
  };

  // `next` fills in the next token, false at the end.
  template <class Next>
  void ReadTokens(Next next);
  // The position of the name's entry, added (and *added set) when new.
  size_t Entry(std::string_view name, bool* added);
  void StoreText(size_t at, bool added, std::string_view value);
  void StoreNumber(size_t at, bool added, std::string_view number);
  void StoreBytes(size_t at, bool added, std::string_view bytes);
  // The entry starts again from what the list holds under its name; true
  // when the list holds nothing there.
  bool AskList(Joined& joined);
  // A name that a number or bytes took: no text joins it from now on.
  void Taken(size_t at, bool added);
  void Flush();
  // `name` as a C string, in a buffer the reader keeps.
  const char* CName(std::string_view name);

  IGXValList* m_input;
  bool m_keepDuplicates;
  PendingList m_pending;
  NameIndex m_pendingIndex;
  // The names the list held when the reading began, when they were few and
  // short: a name not among them, nor stored by the reader as a number or
  // bytes, is absent without asking the list.
  bool HeldBefore(std::string_view name) const;
  bool ReadHeldNames();
  static constexpr size_t kFewHeld = 8;
  std::string m_held[kFewHeld];
  size_t m_heldCount = 0;
  bool m_heldKnown = false;
  std::string m_name;
  unsigned long m_dropped = 0;
};
