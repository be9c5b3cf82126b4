// How the bean rules print: one message in pieces through the console
// printer, the first piece opening it; type names by their qualified name,
// methods by their signature.
#pragma once

#include <string>
#include <vector>

#include "base/gx_string.h"
#include "diag/pretty_print.h"
#include "diag/semantic_report.h"
#include "driver/session.h"
#include "elements/interface.h"

namespace tidl {

class RuleMessage {
 public:
  explicit RuleMessage(const char* first) { prettyPrint(1, first); }
  RuleMessage& operator<<(const char* text) {
    prettyPrint(0, text);
    return *this;
  }
  RuleMessage& operator<<(const GXString& text) { return *this << text.c_str(); }
  RuleMessage& operator<<(const GXString* text) { return *this << (text ? text->c_str() : ""); }
  RuleMessage& operator<<(int number) { return *this << std::to_string(number).c_str(); }
  // The qualified name of a type.
  RuleMessage& Name(C_TypeSpec* type) { return *this << (type ? type->GetQualifiedName() : nullptr); }
  // The method's signature, under `name` when given.
  RuleMessage& Signature(C_Method* method, const char* name = nullptr) {
    method->StreamSignature(name, 0);
    return *this;
  }
};

// The graded findings: "Warning: " at levels 1 to 3, "Error: " above;
// level 0 reports nothing.
inline uint32_t RuleLevel() { return theSwitches() ? theSwitches()->level : 3; }
inline const char* RulePrefix() { return RuleLevel() > 3 ? "Error: " : "Warning: "; }

inline bool SameText(const GXString* text, const GXString& other) { return text && text->equals(other, 1); }
inline bool SameText(const GXString* text, const char* other) { return text && text->equals(other, 1); }
inline bool SameQualifiedName(C_TypeSpec* type, const GXString& name) {
  return type && SameText(type->GetQualifiedName(), name);
}

// Sets `flag` on the type's decorations, made when it has none.
inline void MarkType(C_TypeSpec& type, int flag) {
  if (!type.GetDecorations()) type.SetDecorations(std::make_unique<C_Decorations>());
  type.GetDecorations()->SetFlag(flag, 1);
}

// The mandatory base interface of that qualified name in the current
// unit; a missing one fails ("Error: <name> not defined").
C_Interface& MandatoryBase(const GXString& name);
// The interface's flattened methods past the first ones, as many as `base`
// declares itself: those are taken to be the base's.
std::vector<C_Method*> OwnFlatMethods(C_Interface& interface, C_Interface& base);

}  // namespace tidl
