// Turns the tokens of a raw request text into a request's input values.
#pragma once

#include <string_view>

#include "gx/value.h"

class GXRequestTextReader {
 public:
  // keepDuplicates: a repeated text value equal to the one present is joined
  // ("red;red") instead of dropped.
  GXRequestTextReader(IGXValList* input, bool keepDuplicates)
      : m_input(input), m_keepDuplicates(keepDuplicates) {}

  // Stores every token up to the first malformed one; what was stored before
  // it stays.
  void Read(std::string_view text);

 private:
  void StoreText(const std::string& name, std::string_view value);
  void StoreNumber(const std::string& name, std::string_view number);
  void StoreBytes(const std::string& name, std::string_view bytes);

  IGXValList* m_input;
  bool m_keepDuplicates;
};
