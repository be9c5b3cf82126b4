// Scopes of the model: C_NameSpace (what a unit and a module both hold:
// the declarations of the scope by kind, its imports, package and
// decorations), C_TranslationUnit (a whole input with its modules and
// symbol table) and C_Module.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "model/decorations.h"
#include "model/list.h"
#include "model/symbol.h"
#include "model/symbol_table.h"
#include "model/type_decl.h"

namespace tidl {

class C_Class;
class C_Interface;
class C_Union;
class C_Enum;
class C_Struct;
class C_Sequence;
class C_TypeDef;
class C_TranslationUnit;

enum NameSpaceScope : int32_t { NS_Module = 0, NS_TranslationUnit = 1 };

// What the extension writers ask of a module's coclasses, gathered once
// (instead of a scan of every coclass per parameter or coclass): the names
// its interface entries give, per coclass name the first entry marked
// pooled_introspection, the first coclass that is a module object (IsA
// IGXModule) and whether some coclass takes the module lock (lock level 1).
// `classes` is the coclass count it was made from.
struct ExtensionIndex {
  std::unordered_set<std::string> entryNames;
  std::unordered_map<std::string, C_InterfaceSpec*> introspection;
  C_Class* moduleObject = nullptr;
  bool moduleLock = false;
  size_t classes = 0;
};

class C_NameSpace : public C_YaccToken {
 public:
  explicit C_NameSpace(NameSpaceScope scope);
  // Deep copy (name_space_clone.cpp): package, every list (owning lists
  // cloned, the forward list referring), decorations and imports.
  C_NameSpace(const C_NameSpace& other, DeepContext& context);
  ~C_NameSpace() override;
  // Units and modules copy themselves; a plain scope cannot.
  virtual std::unique_ptr<C_NameSpace> DeepClone(DeepContext& context);

  GXString* GetClassName() override;
  virtual GXString* GetPackage() { return m_package.get(); }
  void SetPackage(std::unique_ptr<GXString> package) { m_package = std::move(package); }
  virtual C_NameSpace* GetTranslationUnit() { return this; }
  NameSpaceScope GetScope() const { return m_scope; }

  C_Decorations* GetDecorations() { return m_decorations.get(); }
  void SetDecorations(std::unique_ptr<C_Decorations> decorations) { m_decorations = std::move(decorations); }
  // The decoration flag n; false without decorations.
  char IsSet(int n) { return m_decorations ? m_decorations->IsSet(n) : 0; }

  // Semantic phase (unit_semantics.cpp): the names, the interfaces' checks,
  // the coclasses' checks, then the forward list: coclasses, each interface
  // with the types its methods need, structs and unions with theirs.
  virtual void CheckSemantics();
  // A name defined twice among the scope's elements of one kind is an
  // error (a module opened again in its file is one scope).
  void CheckNames();
  void CheckInterfaces();
  void CheckClasses();
  void PopulateInterfaces();
  // The population steps of CheckSemantics without the checks.
  void Populate();
  void MapTypes() {}
  // The lock level of generated code: 3 (no lock) unless the scope says.
  virtual int UseLock() { return 3; }
  // The extension's name (the unit's extension_name); null when not given.
  virtual GXString* GetExtensionName() { return nullptr; }
  // The first coclass of the scope, in order, that IsA(name); null when
  // none does.
  C_Class* FindClassThatImplements(GXString* name);

  // Population of the forward list (population.cpp): coclasses, enums,
  // structs (each followed by the types it needs) and unions, each unless
  // marked no_gen, in list order.
  void PopulateClasses();
  void PopulateEnums();
  void PopulateStructs();
  void PopulateUnions();
  // Every enum's members also as static final constants; true when there
  // was an enum.
  char IDLToJava();
  // The static final int constants grouped into enums by the text before
  // their first '_' (consecutive runs of one prefix share an enum).
  void JavaToIDL();
  // A copy of `constant` as an enum member (modifier final).
  std::unique_ptr<C_Symbol> MakeEnumMember(C_Symbol* constant);
  // A new enum `name` whose only member is such a copy of `constant`.
  std::unique_ptr<C_Enum> AddNewMemberToNewEnum(C_Symbol* constant, const GXString& name);

  std::unique_ptr<GXString> m_package;
  C_List<C_Class> m_classes{1};
  C_List<C_Interface> m_interfaces{1};
  C_List<C_Union> m_unions{1};
  C_List<C_Enum> m_enums{1};
  C_List<C_Struct> m_structs{1};
  C_List<C_Sequence> m_sequences{1};
  C_List<C_TypeDecl> m_typeDecls{1};
  C_List<C_TypeDef> m_typeDefs{1};
  C_List<C_Symbol> m_variables{1};
  GXStringList m_imports{1};
  C_List<C_NameSpace> m_importedUnits{1};
  C_List<C_TypeSpec> m_forwards{0};
  std::unique_ptr<C_Decorations> m_decorations;
  NameSpaceScope m_scope;
  GXStringList m_topLevelImports{1};
  // The extension writers' index of the coclasses (gen/extension_rules.cpp),
  // made on first use; a copy makes its own.
  std::unique_ptr<ExtensionIndex> m_extensionIndex;
};

class C_Module : public C_NameSpace {
 public:
  C_Module();
  C_Module(const C_Module& other, DeepContext& context);
  ~C_Module() override;
  std::unique_ptr<C_NameSpace> DeepClone(DeepContext& context) override;

  GXString* GetClassName() override;
  GXString* GetName() override { return m_name.get(); }
  void SetName(std::unique_ptr<GXString> name) { m_name = std::move(name); }
  // The module's own package decoration, else its unit's package.
  GXString* GetPackage() override;
  // 1 with use_module_lock, else the unit's, else 3.
  int UseLock() override;
  // The unit's extension name.
  GXString* GetExtensionName() override;

  std::unique_ptr<GXString> m_name;
  C_NameSpace* m_outerScope = nullptr;  // the unit that holds the module
  char m_noGenerate = 0;                // a module the compiler added itself

  static GXString m_className;
};

class C_TranslationUnit : public C_NameSpace {
 public:
  C_TranslationUnit();
  // Deep copy: the scope, every module, and a symbol table whose entries
  // name the copies. The context must carry links (CopyOf makes them).
  C_TranslationUnit(const C_TranslationUnit& other, DeepContext& context);
  ~C_TranslationUnit() override;
  // An independent copy of the whole unit: its symbol table, scopes,
  // typedef links and entries name copies only. A copy that fails part of
  // the way leaves nothing behind. Within a copy already under way (links
  // in the context) the unit is copied as part of it.
  std::unique_ptr<C_NameSpace> DeepClone(DeepContext& context) override;
  static std::unique_ptr<C_TranslationUnit> CopyOf(C_TranslationUnit& unit, DeepLinks& links);

  GXString* GetClassName() override;
  GXString* GetName() override { return nullptr; }

  // The generated types, then the unit's own elements, then each module.
  void CheckSemantics() override;
  // Only the modules' checks, in order.
  void CheckModulesSemantics();
  // A typedef that comes back to itself through the typedefs it names is
  // an error (0x80390035), in the unit and every module.
  void CheckTypeDefs();
  // Adds GXCOM (where IGXObject is defined), GXBinderBase (where IGXModule
  // is) and _GUID when the unit lacks them, each in a module of its own
  // that is not generated.
  void PopulateGeneratedTypes();
  // 0 with use_extension_lock, else 3.
  int UseLock() override;
  // The value of extension_name, null without it.
  GXString* GetExtensionName() override;

  C_List<C_Module> m_modules{1};
  C_SymbolTable m_symbolTable;

  static GXString m_className;
};

}  // namespace tidl
