// GXCondVal: one element of a criteria list. Either a criterion parsed from
// the policy text (an input name and its match expression), or a copy of the
// input value that a request gave under that name.
#pragma once

#include <string>
#include <utility>

#include "gx/value.h"
#include "match_expression.h"
#include "owned_val.h"

class GXCondVal {
 public:
  // A criterion; an empty expression has been made "*" by the parser.
  GXCondVal(std::string name, std::string expression)
      : m_criterion(true), m_name(std::move(name)), m_expression(std::move(expression)) {}
  // A matched input value, owning its copy.
  GXCondVal(std::string name, OwnedVal value)
      : m_criterion(false), m_name(std::move(name)), m_value(std::move(value)) {}

  bool IsCriterion() const { return m_criterion; }
  const std::string& Name() const { return m_name; }
  // The match expression of a criterion ("" for a copy).
  const std::string& Expression() const { return m_expression; }
  // The copied value (empty for a criterion).
  const tagGXVAL& Value() const { return m_value.get(); }

  // Whether this criterion accepts the input value.
  bool MatchVal(const tagGXVAL& input) const { return MatchExpression(m_expression, input); }

 private:
  bool m_criterion;
  std::string m_name;
  std::string m_expression;
  OwnedVal m_value;
};
