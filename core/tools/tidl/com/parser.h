// GXParser: the module object of libtidlobj. Each one owns a compiler state
// of its own (switches, parser, model); its first Init makes the parser and
// checks that the directory and national-language services are there.
#pragma once

#include "com/model.h"
#include "com/wrapper.h"
#include "gx/module_base.h"

namespace tidlobj {

// Namespace-scope constexpr data has static storage, so kParserSurface below can hold a pointer to
// this array. Being inline, it is one object however many sources include the header.
inline constexpr GXModuleName kParserNames[] = {
    {GX_PARSER_NAME, &IID_IGXModule},
};
inline constexpr GXModuleSurface kParserSurface{
    .ownIid = nullptr,
    .names = kParserNames,
    .msgDB = nullptr,  // the compiler's messages are built in
    .codes = &kTidlObjCodes,
};

// IGXModule comes in through GXModuleBase and IGXParser stands beside it, so the object has two
// interface bases. GXErrorParts adds the error members that Run passes on.
class GXParser final : public GXModuleBase<IGXModule>, public IGXParser, public GXErrorParts {
 public:
  GXParser();

  // The versions in GXModuleBase do not override what comes in through IGXParser. One overrider
  // here serves both bases, so a client that holds either interface works on the same reference
  // count.
  HRESULT QueryInterface(const GUID& iid, void** out) override { return GXModuleBase::QueryInterface(iid, out); }
  unsigned long AddRef() override { return GXModuleBase::AddRef(); }
  unsigned long Release() override { return GXModuleBase::Release(); }

  // A first Init that cannot start (no context, no directory or
  // national-language service) answers GXE_NOTAVAILABLE and leaves the object
  // uninitialised, so the next Init tries again.
  HRESULT Init(IGXObject* argument) override;

  HRESULT LookupInterface(char* name, IGXIDLInterface** out) override;
  HRESULT LookupClass(char* name, IGXClass** out) override;
  HRESULT SetFile(char* fileName, char* ok) override;
  HRESULT GetFile(char* buffer, unsigned long size) override;
  // Handed out as a wrapper that writes straight into the switch object it is given. A SetSwitch
  // or SetClassPath through it needs no further call to bring the change back.
  HRESULT GetSwitches(IGXSwitches** out) override;
  HRESULT GetCurrentUnit(IGXTranslationUnit** out) override;
  HRESULT SetTheCurrentNameSpace(IGXNameSpace* item) override;
  HRESULT SetTheCurrentUnit(IGXTranslationUnit* item) override;
  HRESULT SetTheCurrentModule(IGXMod* item) override;
  HRESULT SetTheCurrentInterface(IGXIDLInterface* item) override;
  HRESULT SetTheCurrentCoclass(IGXClass* item) override;
  HRESULT SetTheCurrentInterfaceSpec(IGXIDLInterfaceSpec* item) override;
  HRESULT SetTheCurrentMethodSpec(IGXMethodSpec* item) override;
  HRESULT SetTheCurrentParameterSpecList(IGXParameterSpecList* item) override;
  HRESULT SetTheCurrentParameterSpec(IGXParameterSpec* item) override;
  HRESULT SetTheCurrentMethod(IGXMethod* item) override;
  HRESULT SetTheCurrentParameterList(IGXParameterList* item) override;
  HRESULT SetTheCurrentParameter(IGXParameter* item) override;
  HRESULT SetTheCurrentName(char* name) override;
  HRESULT SetTheCurrentDecorations(IGXDecorations* item) override;
  HRESULT SetTheCurrentAccessSpec(unsigned long access) override;
  HRESULT SetTheCurrentGUID(char* guid) override;
  HRESULT SetTheCurrentSymbol(IGXSymbol* item) override;
  HRESULT SetTheCurrentStringList(IGXStringList* item) override;
  HRESULT SyntaxPhase(char* ok) override;
  HRESULT SemanticPhase() override;
  // Nine buffers, each followed directly by its own size. The pairs are told apart by position
  // alone and all have the same types, so two swapped pairs still compile.
  HRESULT GenerationPhase(char* b1, unsigned long s1, char* b2, unsigned long s2, char* b3, unsigned long s3,
                          char* b4, unsigned long s4, char* b5, unsigned long s5, char* b6, unsigned long s6,
                          char* b7, unsigned long s7, char* b8, unsigned long s8, char* b9,
                          unsigned long s9) override;
  HRESULT PushNameSpace(IGXNameSpace* nameSpace) override;
  HRESULT PopNameSpace(IGXNameSpace** out) override;
  HRESULT PushUnit() override;
  HRESULT PushModule(char* name, IGXMod** out) override;
  HRESULT PushInterface(char* name, IGXStringList* supers) override;
  HRESULT PopInterface(IGXIDLInterface** out) override;
  HRESULT PopInterfaceDecl(char* name, IGXTypeDecl** out) override;
  HRESULT PushCoclass(char* name, char* baseName) override;
  HRESULT PopCoclass(IGXClass** out) override;
  HRESULT PushInterfaceSpec(char* name) override;
  HRESULT PopInterfaceSpec(IGXIDLInterfaceSpec** out) override;
  HRESULT PushMethodSpec(char* name) override;
  HRESULT PopMethodSpec(IGXMethodSpec** out) override;
  HRESULT PushParamSpecList() override;
  HRESULT PopParamSpecList(IGXParameterSpecList** out) override;
  HRESULT PopParameterSpec(char* name, IGXParameterSpec** out) override;
  HRESULT PushAttribute() override;
  HRESULT PopAttribute(unsigned long qualifier, IGXSymbol* symbol, IGXIDLAttribute** out) override;
  // A method is described in two halves: the return type and name go in here, the parameter list
  // and the raised exceptions at PopMethod, which hands out the result.
  HRESULT PushMethod(IGXTypeDecl* returnType, char* name) override;
  HRESULT PopMethod(IGXParameterList* parameters, IGXTypeDeclList* raises, IGXMethod** out) override;
  HRESULT PushParamList() override;
  HRESULT PopParamList(IGXParameterList** out) override;
  HRESULT PopParameter(IGXSymbol* symbol, IGXParameter** out) override;
  HRESULT PopExceptionList(IGXTypeDeclList** out) override;
  HRESULT PushName(char* name) override;
  HRESULT PopName() override;
  HRESULT PopPackage(unsigned char* separator, char* name, char* buffer, unsigned long size) override;
  HRESULT PopPackage2(char* name, char* buffer, unsigned long size) override;
  HRESULT PushDecorations(IGXDecorations** out) override;
  HRESULT PopDecorations(IGXDecorations** out) override;
  HRESULT PushAccessSpec(unsigned long access) override;
  HRESULT PopAccessSpec() override;
  HRESULT PopGUID(char* text, char* buffer, unsigned long size) override;
  HRESULT PopTypeDecl(IGXTypeDecl* base, unsigned long indirection, IGXTypeDecl** out) override;
  HRESULT PopSymbol(IGXTypeDecl* type, char* name, unsigned long indirection, IGXSymbol** out) override;
  HRESULT PushStringList(IGXStringList** out) override;
  HRESULT PopStringList(char* name, IGXStringList** out) override;
  HRESULT NewScalarTypeDecl(unsigned long scalarIndex, unsigned long indirection, IGXTypeDecl** out) override;
  HRESULT NewTypeDecl(char* name, unsigned long indirection, IGXTypeDecl** out) override;
  // The index is signed here but unsigned in NewScalarTypeDecl. Test for a negative value before
  // passing it on, as -1 would arrive there as the largest unsigned long.
  HRESULT GetScalarIndex(char* name, long* index) override;
  HRESULT ResetNameSpace() override;
  HRESULT Reset() override;
  HRESULT SetImportFileName(char* name) override;

  // The compiler state, for tests of the object library.
  CompilerState* State() const { return m_state.get(); }
  // The reference is to the member itself and ends with this object. Copy the pointer to hold the
  // state for longer.
  const StatePtr& SharedState() const { return m_state; }

 private:
  // Private, so outside code can neither place a GXParser on the stack nor delete one. Its life is
  // governed by AddRef and Release.
  ~GXParser() override;
  HRESULT Start(IGXContext* context) override;
  // With more than one interface base the object has more than one address. The pointer for an iid
  // therefore has to be converted through the matching base, not just reinterpreted.
  IUnknown* Face(const GUID& iid) override;
  // The body of an operation is passed in as a callable, and its HRESULT comes back through
  // RunOperation together with this object's error parts and state. Work left outside the callable
  // runs without them.
  template <class Op>
  HRESULT Run(Op&& op) {
    return RunOperation(m_error, m_state.get(), m_voidProxy, std::forward<Op>(op));
  }
  // A new wrapper from `make` through `out` (null first; a null out is
  // refused).
  template <class Out, class Make>
  HRESULT Hand(Out** out, Make make) {
    // The test of out sits inside Run so that the refusal takes the same path as other errors.
    // Clearing the pointer before make runs means that a make that breaks off leaves null behind,
    // not an old pointer the caller might release.
    return Run([&]() -> HRESULT {
      if (!out) return m_error.Refuse();
      *out = nullptr;
      *out = make();
      // A null from make still answers GX_OK, so callers test the pointer as well as the code.
      return GX_OK;
    });
  }
  tidl::OMLParser& Parser();
  // Whether `element` is null or one the parser still holds.
  template <class T>
  bool HeldOrNull(T* element);

  // Wrappers are given this pointer too, as Get_IGXSwitches shows, because the models they point
  // to live in the state. It must therefore not be treated as private to the parser object.
  StatePtr m_state;
};

// Hands out a new switches wrapper over `switches`.
IGXSwitches* Get_IGXSwitches(tidl::GlobalSwitches* switches, StatePtr state, IGXModule* module);

}  // namespace tidlobj
