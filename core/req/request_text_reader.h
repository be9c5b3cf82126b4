// Turns the tokens of a raw request text into a request's input values.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "gx/value.h"

class GXRequestTextReader {
 public:
  // keepDuplicates: a repeated text value equal to the one present is joined
  // ("red;red") instead of dropped.
  GXRequestTextReader(IGXValList* input, bool keepDuplicates)
      : m_input(input), m_keepDuplicates(keepDuplicates) {}

  // Stores every token up to the first malformed one; what was stored before
  // it stays. A client's token (F, B, V) for a name that an environment
  // token (E) of the text set is dropped: the connector's values are never
  // joined or replaced by the client's.
  void Read(std::string_view text);
  // The client tokens dropped so.
  unsigned long Dropped() const { return m_dropped; }

 private:
  // A text value being joined: repeated fields append here and the list gets
  // the whole text once, so that n repeats cost their bytes, not n copies.
  struct Joined {
    std::string text;
    bool stays = false;  // the list holds a value of another type, which stays
  };

  void StoreText(const std::string& name, std::string_view value);
  void StoreNumber(const std::string& name, std::string_view number);
  void StoreBytes(const std::string& name, std::string_view bytes);
  Joined& Pending(const std::string& name, bool* fresh);
  void Flush();

  IGXValList* m_input;
  bool m_keepDuplicates;
  std::unordered_map<std::string, Joined> m_pending;
  std::unordered_set<std::string> m_fromConnector;  // names E tokens set
  unsigned long m_dropped = 0;
};
