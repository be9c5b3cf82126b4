// Parsing a criteria text into a GXCondValList.
#include <cstring>

#include "cond_val_list.h"

GXCondValList::GXCondValList(const char* criteria) {
  if (!criteria) return;
  if (std::strlen(criteria) > GX_CRITERIA_TEXT_MAX) {
    m_valid = false;
    return;
  }
  m_text = criteria;
  m_parsed = true;
  Parse(m_text);
}

void GXCondValList::Parse(const std::string& text) {
  std::vector<GXCondVal> inTextOrder;
  size_t p = 0;
  while (p < text.size()) {
    const size_t nameEnd = text.find_first_of(",=", p);
    if (nameEnd == p) {  // an empty name: skip the one separator
      ++p;
      continue;
    }
    std::string name = text.substr(p, nameEnd == std::string::npos ? std::string::npos : nameEnd - p);
    std::string expression;
    p = nameEnd;
    if (p != std::string::npos && text[p] == '=') {
      const size_t exprEnd = text.find(',', p + 1);
      expression = text.substr(p + 1, exprEnd == std::string::npos ? std::string::npos : exprEnd - p - 1);
      p = exprEnd;
    }
    if (expression.empty()) expression.push_back('*');  // no text: any value
    inTextOrder.emplace_back(std::move(name), std::move(expression));
    if (p == std::string::npos) break;
    ++p;  // the ","
  }
  // Each item goes to the head of the list: the list runs backwards.
  m_items.reserve(inTextOrder.size());
  for (auto it = inTextOrder.rbegin(); it != inTextOrder.rend(); ++it) m_items.push_back(std::move(*it));
}
