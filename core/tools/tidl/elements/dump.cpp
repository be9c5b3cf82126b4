/*
 * Writes a translation unit as indented text into one string stream, which DumpModel reads out
 * after the walk. The unit and its modules go through the same scope routine, which hands
 * interfaces, coclasses, members and type uses to smaller writers. Depth is passed down as a
 * parameter and grows by one for each level of nesting, so the stream is the only state. Absent
 * names, symbols and type uses come out as placeholders in angle brackets.
 */
#include "elements/dump.h"

#include <cstdio>
#include <sstream>

#include "elements/coclass.h"
#include "elements/name_space.h"

namespace tidl {
namespace {

class Dumper {
 public:
  std::string Text() { return m_out.str(); }

  // The unit is itself walked as a scope, at depth 1, so global declarations stand level with the
  // module headers and a module's own content sits one step deeper. Only the keys of the symbol
  // table are written, after all elements.
  void Unit(C_TranslationUnit& unit) {
    Line(0, "unit");
    Scope(1, unit);
    for (C_Module* module : unit.m_modules) {
      Line(1, "module " + Name(module) + (module->m_noGenerate ? " (not generated)" : ""));
      Scope(2, *module);
    }
    for (const C_SymbolTable::Entry& entry : unit.m_symbolTable) Line(1, "table " + entry.key);
  }

 private:
  // A null element and an element without a name give the same text, so callers need no test of
  // their own.
  static std::string Name(C_YaccToken* element) {
    return element && element->GetName() ? element->GetName()->str() : "<anonymous>";
  }
  // The source form of decorations puts each item on a line of its own.
  static std::string OneLine(std::string text) {
    // The replacement holds no line break, so each pass removes one match and the loop ends.
    // "a,\nb" becomes "a, b"; a line break without a comma before it stays.
    for (size_t at; (at = text.find(",\n")) != std::string::npos;) text.replace(at, 2, ", ");
    return text;
  }
  // The source form, then the numbers of the flags set and the values the
  // source form leaves out.
  static std::string Decorations(C_Decorations& decorations) {
    std::ostringstream source;
    decorations.Generate(source, DB_InLine);
    // The word " flags" is written even when no flag is set. With flags 3 and 7 set, the text ends
    // in " flags 3 7".
    std::string text = OneLine(source.str()) + " flags";
    // Counting upward makes the numbers come out in ascending order, whatever order the flags were
    // set in.
    for (int flag = 0; flag < DEC_count; ++flag)
      if (flag != DEC_notAFlag && decorations.IsSet(flag)) text += " " + std::to_string(flag);
    if (decorations.generationDir) text += " gen_dir=" + decorations.generationDir->str();
    if (decorations.projectFile) text += " project_file=" + decorations.projectFile->str();
    // The pointer type is a plain number with no null state, so its flag decides whether it is
    // shown; the string fields around it are tested by their pointers.
    if (decorations.IsSet(DEC_pointer_type)) text += " pointer=" + std::to_string(decorations.pointerType);
    if (decorations.javaImpl) text += " java_impl=" + decorations.javaImpl->str();
    if (decorations.javaImplBase) text += " java_impl_base=" + decorations.javaImplBase->str();
    return text;
  }
  static std::string Hex(uint32_t code) {
    // Two characters of prefix, eight digits and the terminator take 11 of the 16 bytes. 42 gives
    // 0x0000002A.
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", code);
    return text;
  }

  // Two spaces per level: depth 2 indents by four. The depth must not be negative, because the
  // cast would turn it into a huge length; callers start at 0 and only add.
  void Line(int depth, const std::string& text) { m_out << std::string(static_cast<size_t>(depth) * 2, ' ') << text << '\n'; }

  // The decorations come as a separate argument because their place differs: a symbol's hang on
  // its type use, a method's on the method itself.
  void Common(int depth, C_YaccToken& element, C_Decorations* decorations) {
    if (decorations) Line(depth, "decorations " + Decorations(*decorations));
    if (GXString* document = element.GetDocument()) {
      std::string text = document->str();
      // Line feeds become a backslash and an n, which keeps the document on one output line.
      // Quotes inside the text are left as they are.
      for (size_t at; (at = text.find('\n')) != std::string::npos;) text.replace(at, 1, "\\n");
      Line(depth, "document \"" + text + "\"");
    }
  }

  std::string Use(C_TypeDecl* decl) {
    if (!decl) return "<none>";
    std::string text = Name(decl);
    if (decl->IsConst()) text = "const " + text;
    if (decl->GetIndirection()) text += " " + Hex(decl->GetIndirection());
    TypeTag tag = decl->GetTypeTag();
    // The tag is tested first, so GetDS() is not called for unresolved or scalar types.
    if (tag != TT_Unresolved && tag != TT_Scalar && decl->GetDS()) text += std::string(" (") + decl->GetDS() + ")";
    return text;
  }

  void Symbol(int depth, const char* kind, C_Symbol* symbol) {
    if (!symbol) {
      Line(depth, std::string(kind) + " <null>");
      return;
    }
    std::string text = std::string(kind) + " " + Use(symbol->GetTypeDecl()) + " " +
                       (symbol->GetIdentifier() ? symbol->GetIdentifier()->str() : "<unnamed>");
    // A line without a modifier number means MOD_final.
    if (symbol->GetModifier() != MOD_final) text += " modifier " + std::to_string(symbol->GetModifier());
    if (symbol->GetValue()) text += " = " + symbol->GetValue()->str();
    Line(depth, text);
    Common(depth + 1, *symbol, symbol->GetTypeDecl()->GetDecorations());
  }

  void Members(int depth, const char* kind, C_List<C_Symbol>& members) {
    for (C_Symbol* member : members) Symbol(depth, kind, member);
  }

  // Two sets of decorations can follow: the method's own, then those of the return type on a
  // "returns" line. A missing parameter or raises list prints the same as an empty one, namely
  // nothing.
  void Method(int depth, C_Method& method) {
    std::string text = "method " + Use(method.m_returnType) + " " + Name(&method);
    if (method.FlagIsSet(MF_Skipped)) text += " (skipped)";
    Line(depth, text);
    Common(depth + 1, method, method.m_decorations.get());
    if (method.m_returnType && method.m_returnType->GetDecorations()) {
      Line(depth + 1, "returns " + Decorations(*method.m_returnType->GetDecorations()));
    }
    if (method.m_parameters)
      for (C_Parameter* parameter : method.m_parameters->m_parameters) Symbol(depth + 1, "parameter", parameter);
    if (method.m_raises)
      for (C_TypeDecl* raised : *method.m_raises) Line(depth + 1, "raises " + Use(raised));
  }

  void Interface(int depth, C_Interface& type) {
    std::string text = "interface " + Name(&type);
    if (type.m_superNames) {
      std::string bases;
      // The separator is put before every base but the first, so A and B give "A, B".
      for (GXString* base : *type.m_superNames) bases += (bases.empty() ? "" : ", ") + base->str();
      text += " : " + bases;
    }
    if (type.m_access) text += " access " + std::to_string(type.m_access);
    if (type.IsImported()) text += " imported from " + type.GetImportFileName()->str();
    Line(depth, text);
    Common(depth + 1, type, type.GetDecorations());
    // The temporary string lives until the call to Symbol ends, so its c_str() stays valid there.
    for (C_Attribute* attribute : type.m_attributes)
      Symbol(depth + 1, ("attribute q" + std::to_string(attribute->m_qualifier)).c_str(), attribute->m_symbol.get());
    for (C_Method* method : type.m_methods) Method(depth + 1, *method);
    for (C_Exception* exception : type.m_exceptions) {
      Line(depth + 1, "exception " + Name(exception));
      Common(depth + 2, *exception, exception->GetDecorations());
      Members(depth + 2, "member", exception->m_members);
    }
    for (C_Enum* e : type.m_enums) Line(depth + 1, "enum " + Name(e));
    for (C_TypeDef* t : type.m_typeDefs) Line(depth + 1, "typedef " + Name(t));
    Members(depth + 1, "variable", type.m_variables);
  }

  void Coclass(int depth, C_Class& type) {
    Line(depth, "coclass " + Name(&type) + (type.m_superName ? " : " + type.m_superName->str() : ""));
    Common(depth + 1, type, type.GetDecorations());
    if (!type.m_interfaceSpecs) return;
    for (C_InterfaceSpec* spec : *type.m_interfaceSpecs) {
      Line(depth + 1, "interface entry " + Name(spec));
      Common(depth + 2, *spec, spec->GetDecorations());
      // A missing list ends only this branch; the walk goes on with the next entry.
      if (!spec->m_methodSpecs) continue;
      for (C_MethodSpec* method : *spec->m_methodSpecs) {
        Line(depth + 2, "method entry " + Name(method));
        Common(depth + 3, *method, method->GetDecorations());
        if (!method->m_parameterSpecs) continue;
        for (C_ParameterSpec* parameter : *method->m_parameterSpecs) {
          Line(depth + 3, "parameter entry " + Name(parameter));
          Common(depth + 4, *parameter, parameter->GetDecorations());
        }
      }
    }
  }

  // Elements are grouped by kind, so the output doesn't show how declarations of different kinds
  // were interleaved in the source.
  void Scope(int depth, C_NameSpace& scope) {
    if (scope.m_package) Line(depth, "package " + scope.m_package->str());
    Common(depth, scope, scope.GetDecorations());
    for (GXString* import : scope.m_imports) Line(depth, "import " + import->str());
    for (GXString* import : scope.m_topLevelImports) Line(depth, "top-level import " + import->str());
    for (C_Interface* type : scope.m_interfaces) Interface(depth, *type);
    for (C_Class* type : scope.m_classes) Coclass(depth, *type);
    for (C_Struct* type : scope.m_structs) {
      Line(depth, "struct " + Name(type));
      Common(depth + 1, *type, type->GetDecorations());
      for (C_Union* inner : type->m_unions) Line(depth + 1, "union " + Name(inner));
      Members(depth + 1, "member", type->m_members);
    }
    for (C_Union* type : scope.m_unions) {
      Line(depth, "union " + Name(type));
      Common(depth + 1, *type, type->GetDecorations());
      Members(depth + 1, "member", type->m_members);
    }
    for (C_Enum* type : scope.m_enums) {
      Line(depth, "enum " + Name(type));
      Common(depth + 1, *type, type->GetDecorations());
      Members(depth + 1, "member", type->m_members);
    }
    for (C_Sequence* type : scope.m_sequences)
      Line(depth, "sequence " + Name(type) + " bound " + std::to_string(type->GetBound()));
    for (C_TypeDef* type : scope.m_typeDefs) {
      // A declaration that isn't a type use is shown by name only. A null one fails the cast as
      // well and prints as "<anonymous>".
      auto* declaration = dynamic_cast<C_TypeDecl*>(type->GetDeclaration());
      Line(depth, "typedef " + Name(type) + " = " +
                      (declaration ? Use(declaration) : Name(type->GetDeclaration())));
      Common(depth + 1, *type, type->GetDecorations());
    }
    for (C_TypeDecl* decl : scope.m_typeDecls) Line(depth, "use " + Use(decl));
    Members(depth, "variable", scope.m_variables);
  }

  std::ostringstream m_out;
};

}  // namespace

std::string DumpModel(C_TranslationUnit* unit) {
  if (!unit) return "no unit\n";
  Dumper dumper;
  dumper.Unit(*unit);
  return dumper.Text();
}

}  // namespace tidl
