/*
 * Holds the class name texts and the out-of-line destructors of interfaces and their members.
 */
#include "elements/interface.h"

namespace tidl {

GXString C_Parameter::m_className{"C_Parameter"};
C_Parameter::~C_Parameter() = default;
GXString* C_Parameter::GetClassName() { return &m_className; }

GXString C_ParameterList::m_className{"C_ParameterList"};
C_ParameterList::~C_ParameterList() = default;
GXString* C_ParameterList::GetClassName() { return &m_className; }
// Null until the list is attached to a method.
GXString* C_ParameterList::GetName() { return m_method ? m_method->GetName() : nullptr; }

GXString C_Attribute::m_className{"C_Attribute"};
C_Attribute::~C_Attribute() = default;
GXString* C_Attribute::GetClassName() { return &m_className; }

GXString C_Method::m_className{"C_Method"};
C_Method::~C_Method() = default;
GXString* C_Method::GetClassName() { return &m_className; }

GXString C_Interface::m_className{"C_Interface"};
// Both lists only refer to interfaces and types held elsewhere, so they are emptied without
// deleting the elements.
C_Interface::~C_Interface() {
  m_forwards.RemoveAll();
  m_supers.RemoveAll();
}
GXString* C_Interface::GetClassName() { return &m_className; }

}  // namespace tidl
