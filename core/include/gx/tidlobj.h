// The interface compiler as a module (libtidlobj): its class id and every
// interface of its object model. A client creates GXParser by class id,
// initialises it with a server context, sets the switches, then runs the
// compile phases over a definition file or builds a model with the builder
// operations, and walks and edits the model through wrappers.
//
// Operations are called by slot: the order of each interface below is fixed.
// Every operation answers 0, or GXE_NOTAVAILABLE for a failure inside it, whose
// reason the same object's IGXError gives. Interface pointers handed out
// carry one reference for the caller; setters take none on what they get.
// Texts are copied in; text out-arguments are filled within the given size,
// always zero-terminated (size 0 or a null buffer: nothing written).
#pragma once

#include "gx/error.h"
#include "gx/iids.h"
#include "gx/module.h"
#include "gx/types.h"
#include "gx/unknown.h"

// {CE3416C0-3078-11D1-AB56-0060082DACBE}
inline constexpr GUID GXParserGUID =
    GX_GUID(0xCE3416C0, 0x3078, 0x11D1, 0xAB, 0x56, 0x00, 0x60, 0x08, 0x2D, 0xAC, 0xBE);

// The name the first Init registers the module under in the context.
inline constexpr const char* GX_PARSER_NAME = "IID_IGXParser";

// Forward declarations let the interfaces below name each other in circles, for instance a method
// leads to its parameter list and the list back to its method. Pointers to incomplete types are
// enough for that. A new interface that is named above its own definition needs a line here too.
struct IGXClass;
struct IGXClassList;
struct IGXDecorations;
struct IGXIDLAttribute;
struct IGXIDLAttributeList;
struct IGXIDLInterface;
struct IGXIDLInterfaceList;
struct IGXIDLInterfaceSpec;
struct IGXIDLInterfaceSpecList;
struct IGXMethod;
struct IGXMethodList;
struct IGXMethodSpec;
struct IGXMethodSpecList;
struct IGXMod;
struct IGXModList;
struct IGXNameSpace;
struct IGXParamList;
struct IGXParamSpecList;
struct IGXParameter;
struct IGXParameterList;
struct IGXParameterSpec;
struct IGXParameterSpecList;
struct IGXStringList;
struct IGXSwitches;
struct IGXSymbol;
struct IGXSymbolList;
struct IGXTranslationUnit;
struct IGXType;
struct IGXTypeDecl;
struct IGXTypeDeclList;
struct IGXTypeSpec;
struct IGXUnitList;

// The model object behind a wrapper. A COM proxy is held for a client;
// the module itself never sets one.
struct IGXProxy : IGXObject {
  virtual HRESULT GetCOMProxy(IUnknown** out) = 0;
  virtual HRESULT SetCOMProxy(IUnknown* proxy) = 0;
  // `out` is untyped, so the compiler cannot check it against `iid`. The caller must pass the
  // address of a pointer to exactly the interface that `iid` names, or later calls go through the
  // wrong table of operations.
  virtual HRESULT GetInterfaceProxy(const GUID& iid, void** out) = 0;
  // Gives the model object as a bare address. It is no interface pointer, so it carries no
  // reference and must not be released like the results of the two getters above.
  virtual HRESULT GetVoidProxy(void** out) = 0;
  // Any pointer converts to `void*` silently, so nothing here checks that `model` has the type
  // this wrapper expects. The caller has to guarantee it.
  virtual HRESULT SetVoidProxy(void* model) = 0;

 protected:
  // Protected, so a client cannot `delete` through an interface pointer and has to give back its
  // reference instead. The interfaces below do the same.
  ~IGXProxy() = default;
};

// The module object's compiler interface: the compile phases, the builder
// (each Push/Pop is the grammar's step of the same name) and the lookups.
struct IGXParser : IGXObject {
  // Text arguments are plain `char*` even where they are only read, so a string literal does not
  // convert to them in standard C++. Callers pass a writable array or cast.
  virtual HRESULT LookupInterface(char* name, IGXIDLInterface** out) = 0;
  virtual HRESULT LookupClass(char* name, IGXClass** out) = 0;
  // Two answers come back: the result code tells whether the operation itself failed, `ok` is a
  // separate byte. A caller has to look at both. Switches must be set before this call, as it
  // already reads them.
  virtual HRESULT SetFile(char* fileName, char* ok) = 0;
  // The terminating zero counts within `size`: a buffer of 8 holds at most 7 characters, so
  // "abc.idl" just fits and "abcd.idl" is cut. The needed length is not reported, so a text that
  // fills the buffer to the last place may be complete or cut.
  virtual HRESULT GetFile(char* buffer, unsigned long size) = 0;
  virtual HRESULT GetSwitches(IGXSwitches** out) = 0;
  virtual HRESULT GetCurrentUnit(IGXTranslationUnit** out) = 0;
  // This and the setters that follow replace one piece of the builder's current state directly,
  // without a Push or Pop. They use up no reference, so the caller still releases the item it
  // passed.
  virtual HRESULT SetTheCurrentNameSpace(IGXNameSpace* item) = 0;
  virtual HRESULT SetTheCurrentUnit(IGXTranslationUnit* item) = 0;
  virtual HRESULT SetTheCurrentModule(IGXMod* item) = 0;
  virtual HRESULT SetTheCurrentInterface(IGXIDLInterface* item) = 0;
  virtual HRESULT SetTheCurrentCoclass(IGXClass* item) = 0;
  virtual HRESULT SetTheCurrentInterfaceSpec(IGXIDLInterfaceSpec* item) = 0;
  virtual HRESULT SetTheCurrentMethodSpec(IGXMethodSpec* item) = 0;
  virtual HRESULT SetTheCurrentParameterSpecList(IGXParameterSpecList* item) = 0;
  virtual HRESULT SetTheCurrentParameterSpec(IGXParameterSpec* item) = 0;
  virtual HRESULT SetTheCurrentMethod(IGXMethod* item) = 0;
  virtual HRESULT SetTheCurrentParameterList(IGXParameterList* item) = 0;
  virtual HRESULT SetTheCurrentParameter(IGXParameter* item) = 0;
  virtual HRESULT SetTheCurrentName(char* name) = 0;
  virtual HRESULT SetTheCurrentDecorations(IGXDecorations* item) = 0;
  virtual HRESULT SetTheCurrentAccessSpec(unsigned long access) = 0;
  virtual HRESULT SetTheCurrentGUID(char* guid) = 0;
  virtual HRESULT SetTheCurrentSymbol(IGXSymbol* item) = 0;
  virtual HRESULT SetTheCurrentStringList(IGXStringList* item) = 0;
  // The phases are separate calls, and the client runs them in the order they are declared:
  // syntax, semantic, generation. As with SetFile, `ok` is an answer beside the result code, and
  // both need checking.
  virtual HRESULT SyntaxPhase(char* ok) = 0;
  // Has no `ok` byte, unlike the syntax phase, so the result code and the object's IGXError are
  // the only report of this call.
  virtual HRESULT SemanticPhase() = 0;
  // Buffer i receives the i-th EJB Java file name written by this run.
  virtual HRESULT GenerationPhase(char* b1, unsigned long s1, char* b2, unsigned long s2, char* b3,
                                  unsigned long s3, char* b4, unsigned long s4, char* b5, unsigned long s5,
                                  char* b6, unsigned long s6, char* b7, unsigned long s7, char* b8,
                                  unsigned long s8, char* b9, unsigned long s9) = 0;
  // Takes a finished name space object, while most other Push operations take a name or nothing
  // and leave it to the builder to make the element.
  virtual HRESULT PushNameSpace(IGXNameSpace* nameSpace) = 0;
  virtual HRESULT PopNameSpace(IGXNameSpace** out) = 0;
  // Unit and module have a Push but no Pop in this interface. The current one is exchanged with
  // SetTheCurrentUnit or SetTheCurrentModule, and GetCurrentUnit fetches the unit.
  virtual HRESULT PushUnit() = 0;
  virtual HRESULT PushModule(char* name, IGXMod** out) = 0;
  // Hands nothing back; the interface reaches the caller only through PopInterface. The supers are
  // given as names here, not as interface pointers, so they need not be looked up first.
  virtual HRESULT PushInterface(char* name, IGXStringList* supers) = 0;
  virtual HRESULT PopInterface(IGXIDLInterface** out) = 0;
  // Takes a name and gives a type declaration, not an interface. It is therefore no replacement
  // for PopInterface, which closes what PushInterface opened and returns the interface itself.
  virtual HRESULT PopInterfaceDecl(char* name, IGXTypeDecl** out) = 0;
  virtual HRESULT PushCoclass(char* name, char* baseName) = 0;
  virtual HRESULT PopCoclass(IGXClass** out) = 0;
  virtual HRESULT PushInterfaceSpec(char* name) = 0;
  virtual HRESULT PopInterfaceSpec(IGXIDLInterfaceSpec** out) = 0;
  virtual HRESULT PushMethodSpec(char* name) = 0;
  virtual HRESULT PopMethodSpec(IGXMethodSpec** out) = 0;
  virtual HRESULT PushParamSpecList() = 0;
  virtual HRESULT PopParamSpecList(IGXParameterSpecList** out) = 0;
  // Has no Push of its own: the name comes with the Pop, and one call makes the whole parameter
  // spec. PushParamSpecList and PopParamSpecList bracket the list around it.
  virtual HRESULT PopParameterSpec(char* name, IGXParameterSpec** out) = 0;
  virtual HRESULT PushAttribute() = 0;
  virtual HRESULT PopAttribute(unsigned long qualifier, IGXSymbol* symbol, IGXIDLAttribute** out) = 0;
  // The signatures fix the order for a method. PushMethod takes return type and name;
  // PushParamList follows; for each parameter, the symbol from PopSymbol goes into PopParameter;
  // PopParamList gives the list and PopExceptionList the raised types. Those two results are the
  // arguments of PopMethod.
  virtual HRESULT PushMethod(IGXTypeDecl* returnType, char* name) = 0;
  // Both lists are passed in and stay the caller's to release, as does the method that comes back.
  // One finished method can thus leave three references to give back: `parameters`, `raises` and
  // `*out`.
  virtual HRESULT PopMethod(IGXParameterList* parameters, IGXTypeDeclList* raises, IGXMethod** out) = 0;
  virtual HRESULT PushParamList() = 0;
  virtual HRESULT PopParamList(IGXParameterList** out) = 0;
  virtual HRESULT PopParameter(IGXSymbol* symbol, IGXParameter** out) = 0;
  virtual HRESULT PopExceptionList(IGXTypeDeclList** out) = 0;
  virtual HRESULT PushName(char* name) = 0;
  virtual HRESULT PopName() = 0;
  // The result is a text in the caller's buffer, not an object, so there is nothing to release.
  // PopPackage2 is the same step without a separator argument.
  virtual HRESULT PopPackage(unsigned char* separator, char* name, char* buffer, unsigned long size) = 0;
  virtual HRESULT PopPackage2(char* name, char* buffer, unsigned long size) = 0;
  virtual HRESULT PushDecorations(IGXDecorations** out) = 0;
  virtual HRESULT PopDecorations(IGXDecorations** out) = 0;
  // Access is a plain number and PopAccessSpec gives nothing back. A client that needs the value
  // later has to keep it itself.
  virtual HRESULT PushAccessSpec(unsigned long access) = 0;
  virtual HRESULT PopAccessSpec() = 0;
  // A GUID written as 8-4-4-4-12 digits has 36 characters, so the buffer needs at least 37 bytes,
  // or 39 when the text carries braces. A smaller one gets a cut text.
  virtual HRESULT PopGUID(char* text, char* buffer, unsigned long size) = 0;
  virtual HRESULT PopTypeDecl(IGXTypeDecl* base, unsigned long indirection, IGXTypeDecl** out) = 0;
  virtual HRESULT PopSymbol(IGXTypeDecl* type, char* name, unsigned long indirection, IGXSymbol** out) = 0;
  // Gives the new list at once, so its reference is the caller's from here on. PopStringList hands
  // out a reference too, and both have to be released even if they lead to the same list.
  virtual HRESULT PushStringList(IGXStringList** out) = 0;
  virtual HRESULT PopStringList(char* name, IGXStringList** out) = 0;
  // Names a scalar type by its row number, where NewTypeDecl takes a type name. GetScalarIndex
  // turns a name into that number.
  virtual HRESULT NewScalarTypeDecl(unsigned long scalarIndex, unsigned long indirection, IGXTypeDecl** out) = 0;
  virtual HRESULT NewTypeDecl(char* name, unsigned long indirection, IGXTypeDecl** out) = 0;
  // The index is signed here but unsigned in NewScalarTypeDecl and the scalar tests. Test for a
  // negative value before passing it on: -1 would turn into the largest unsigned long, not into an
  // error.
  virtual HRESULT GetScalarIndex(char* name, long* index) = 0;
  virtual HRESULT ResetNameSpace() = 0;
  virtual HRESULT Reset() = 0;
  virtual HRESULT SetImportFileName(char* name) = 0;

 protected:
  ~IGXParser() = default;
};

// The ids of IGXSwitches::SetSwitch.
enum GXSwitchId : unsigned long {
  // The ids are consecutive numbers, not bits, so they cannot be combined: 1 | 2 is 3, which names
  // GX_SWITCH_EJB_HOME. Each switch takes a SetSwitch call of its own.
  GX_SWITCH_EJB_STUB = 0,
  GX_SWITCH_EJB_QCP_STUB = 1,
  GX_SWITCH_EJB_SKELETON = 2,
  GX_SWITCH_EJB_HOME = 3,
  GX_SWITCH_EJB_HOME_FACTORY = 4,
  GX_SWITCH_EJB_QCP_SKELETON = 5,
  GX_SWITCH_KEEP_SOURCES = 6,
  GX_SWITCH_COMPILE_JAVA = 7,
  GX_SWITCH_QUIET = 8,
  GX_SWITCH_WARNINGS = 9,
  // The values are part of the calling contract, like the slot order. A new switch goes after this
  // one with the next number; renumbering would make existing clients set a different switch.
  GX_SWITCH_RMI_CORBA_BRIDGE = 10,
};

// The compiler's switches, as the next SetFile and phases read them.
struct IGXSwitches : IGXObject {
  virtual HRESULT GetSwitch(unsigned long id, char* value) = 0;
  // `id` is a plain unsigned long, so the compiler accepts numbers outside GXSwitchId. Pass the
  // enumerators, which convert without a cast.
  virtual HRESULT SetSwitch(unsigned long id, char value) = 0;
  virtual HRESULT ResetSwitchFlags() = 0;
  // Gives a number, not the option text. Since SetPreprocessorSwitches adds to what was set
  // before, a client that wants to know the full text has to keep its own copy.
  virtual HRESULT GetPreprocessorSwitches(unsigned long* size) = 0;
  // Blank-separated -D and -I options, added to those set before; an empty
  // text clears them; any other option is refused.
  virtual HRESULT SetPreprocessorSwitches(char* switches) = 0;
  // SetClassPath, SetCP and SetDir have the same signature but are three separate slots.
  // Exchanging two of them still compiles and then passes the text to the wrong setting.
  virtual HRESULT SetClassPath(char* path) = 0;
  virtual HRESULT SetCP(char* path) = 0;
  virtual HRESULT SetDir(char* dir) = 0;

 protected:
  ~IGXSwitches() = default;
};

// The bracket decorations of one model element; flags by decoration number
// (0 to 87, 58 has none).
struct IGXDecorations : IGXObject {
  virtual HRESULT SetUUID(char* value) = 0;
  virtual HRESULT GetUUID(char* buffer, unsigned long size) = 0;
  virtual HRESULT SetWrapperUUID(char* value) = 0;
  virtual HRESULT GetWrapperUUID(char* buffer, unsigned long size) = 0;
  // There is no SetGUID beside it, while UUID and wrapper UUID each have a setter and a getter.
  virtual HRESULT GetGUID(char* buffer, unsigned long size) = 0;
  virtual HRESULT SetPackage(char* value) = 0;
  virtual HRESULT GetPackage(char* buffer, unsigned long size) = 0;
  virtual HRESULT SetSmartProxyData(char* value) = 0;
  virtual HRESULT GetSmartProxyData(char* buffer, unsigned long size) = 0;
  virtual HRESULT SetJavaImpl(char* value) = 0;
  virtual HRESULT GetJavaImpl(char* buffer, unsigned long size) = 0;
  // A getter only: it has no setter of its own, unlike the JavaImpl pair above.
  virtual HRESULT GetJavaDotImpl(char* buffer, unsigned long size) = 0;
  virtual HRESULT SetCoClassImpl(char* value) = 0;
  virtual HRESULT GetCoClassImpl(char* buffer, unsigned long size) = 0;
  virtual HRESULT SetWrapperClassImpl(char* value) = 0;
  virtual HRESULT GetWrapperClassImpl(char* buffer, unsigned long size) = 0;
  // `cached` has no size beside it, so by this file's rule for texts it is not a buffer to be
  // filled with one.
  virtual HRESULT CacheGUID(char* guid, char* cached) = 0;
  virtual HRESULT SetHelpString(char* value) = 0;
  virtual HRESULT GetHelpString(char* buffer, unsigned long size) = 0;
  virtual HRESULT SetHelpContext(unsigned long value) = 0;
  virtual HRESULT GetHelpContext(unsigned long* value) = 0;
  virtual HRESULT SetVersion(char* value) = 0;
  virtual HRESULT GetVersion(char* buffer, unsigned long size) = 0;
  virtual HRESULT SetCallAs(char* value) = 0;
  virtual HRESULT GetCallAs(char* buffer, unsigned long size) = 0;
  virtual HRESULT SetIID_Is(char* value) = 0;
  virtual HRESULT GetIID_Is(char* buffer, unsigned long size) = 0;
  virtual HRESULT SetSize_Is(char* value) = 0;
  virtual HRESULT GetSize_Is(char* buffer, unsigned long size) = 0;
  virtual HRESULT SetLength_Is(char* value) = 0;
  virtual HRESULT GetLength_Is(char* buffer, unsigned long size) = 0;
  // Pointer default and pointer type are two independent numbers with equal signatures, so mixing
  // up the pairs gives no compile error.
  virtual HRESULT SetPointerDefault(unsigned long value) = 0;
  virtual HRESULT GetPointerDefault(unsigned long* value) = 0;
  virtual HRESULT SetPointerType(unsigned long value) = 0;
  virtual HRESULT GetPointerType(unsigned long* value) = 0;
  virtual HRESULT SetEndpoint(char* value) = 0;
  virtual HRESULT GetEndpoint(char* buffer, unsigned long size) = 0;
  virtual HRESULT SetDefaultValue(char* value) = 0;
  virtual HRESULT GetDefaultValue(char* buffer, unsigned long size) = 0;
  // The numbers 0 to 87 are 88 values, and without 58 there are 87 usable flags. A loop over all
  // decorations has to skip 58. The answer is a single byte.
  virtual HRESULT IsSet(unsigned long number, char* set) = 0;
  // Takes the new value as well, so it can also clear a flag. SetDecoration on a type can only
  // name the flag.
  virtual HRESULT SetFlag(unsigned long number, char value) = 0;
  // From here the slots no longer alternate: four setters come first, then their four getters in
  // the same order. Sorting them into pairs would move slots and make existing callers reach the
  // wrong operation.
  virtual HRESULT SetJavaClass(char* value) = 0;
  virtual HRESULT SetLanguage(unsigned long value) = 0;
  virtual HRESULT SetNameAttr(char* value) = 0;
  virtual HRESULT SetSynchLevel(unsigned long value) = 0;
  virtual HRESULT GetJavaClass(char* buffer, unsigned long size) = 0;
  virtual HRESULT GetLanguage(unsigned long* value) = 0;
  virtual HRESULT GetNameAttr(char* buffer, unsigned long size) = 0;
  virtual HRESULT GetSynchLevel(unsigned long* value) = 0;
  virtual HRESULT SetGenerationDir(char* value) = 0;
  virtual HRESULT GetGenerationDir(char* buffer, unsigned long size) = 0;
  virtual HRESULT SetProjectFile(char* value) = 0;
  virtual HRESULT GetProjectFile(char* buffer, unsigned long size) = 0;
  virtual HRESULT SetImportFile(char* value) = 0;
  virtual HRESULT GetImportFile(char* buffer, unsigned long size) = 0;
  // The pooling texts follow the same block order, five setters and then five getters. All setters
  // share one signature and all getters another, so a slot moved by mistake shows up only as
  // values under the wrong name.
  virtual HRESULT SetPooledObjectName(char* value) = 0;
  virtual HRESULT SetObjectPoolName(char* value) = 0;
  virtual HRESULT SetObjectPoolConfig(char* value) = 0;
  virtual HRESULT SetUsesPooledObject(char* value) = 0;
  virtual HRESULT SetPooledInparam(char* value) = 0;
  virtual HRESULT GetPooledObjectName(char* buffer, unsigned long size) = 0;
  virtual HRESULT GetObjectPoolName(char* buffer, unsigned long size) = 0;
  virtual HRESULT GetObjectPoolConfig(char* buffer, unsigned long size) = 0;
  virtual HRESULT GetUsesPooledObject(char* buffer, unsigned long size) = 0;
  virtual HRESULT GetPooledInparam(char* buffer, unsigned long size) = 0;

 protected:
  ~IGXDecorations() = default;
};

// --- Lists ------------------------------------------------------------------
// Every element list has one shape: Append, Remove (removed: 1 when found),
// ElementAt (positions from 0), GetSize.
#define GX_TIDL_ELEMENT_LIST(List, Element)                              \
  struct List : IGXObject {                                             \
    virtual HRESULT Append(Element* element) = 0;                       \
    virtual HRESULT Remove(Element* element, char* removed) = 0;        \
    virtual HRESULT ElementAt(unsigned long index, Element** out) = 0;  \
    virtual HRESULT GetSize(unsigned long* count) = 0;                  \
                                                                        \
   protected:                                                           \
    ~List() = default;                                                  \
  }

// Each use makes a distinct interface with the same four slots and no shared list type above it,
// so code for one list does not accept another. To walk a list of 3, ask for positions 0, 1 and 2,
// and release each element and finally the list.
GX_TIDL_ELEMENT_LIST(IGXIDLAttributeList, IGXIDLAttribute);
GX_TIDL_ELEMENT_LIST(IGXClassList, IGXClass);
GX_TIDL_ELEMENT_LIST(IGXIDLInterfaceList, IGXIDLInterface);
GX_TIDL_ELEMENT_LIST(IGXIDLInterfaceSpecList, IGXIDLInterfaceSpec);
GX_TIDL_ELEMENT_LIST(IGXMethodList, IGXMethod);
GX_TIDL_ELEMENT_LIST(IGXMethodSpecList, IGXMethodSpec);
GX_TIDL_ELEMENT_LIST(IGXModList, IGXMod);
// This is the bare sequence of parameters. IGXParameterList is a different interface that wraps
// it, adds the link to the method and gives this one through GetParamList. IGXParamSpecList and
// IGXParameterSpecList are related in the same way.
GX_TIDL_ELEMENT_LIST(IGXParamList, IGXParameter);
GX_TIDL_ELEMENT_LIST(IGXParamSpecList, IGXParameterSpec);
GX_TIDL_ELEMENT_LIST(IGXSymbolList, IGXSymbol);
GX_TIDL_ELEMENT_LIST(IGXTypeDeclList, IGXTypeDecl);
GX_TIDL_ELEMENT_LIST(IGXTypeList, IGXType);
GX_TIDL_ELEMENT_LIST(IGXTypeSpecList, IGXTypeSpec);
// The macro is undefined right after this line so that it does not leak into files that include
// this header. Another element list has to be added above.
GX_TIDL_ELEMENT_LIST(IGXUnitList, IGXTranslationUnit);
#undef GX_TIDL_ELEMENT_LIST

// A list of names (super-interface names, imports).
struct IGXStringList : IGXObject {
  virtual HRESULT Append(char* text) = 0;
  virtual HRESULT Remove(char* text, char* removed) = 0;
  // Fills a buffer instead of handing out an interface, so there is no reference to release. A
  // long name is cut to `size` like any other text.
  virtual HRESULT ElementAt(unsigned long index, char* buffer, unsigned long size) = 0;
  virtual HRESULT GetSize(unsigned long* count) = 0;

 protected:
  ~IGXStringList() = default;
};

// A method's parameters and its back pointer.
struct IGXParameterList : IGXObject {
  virtual HRESULT GetMethod(IGXMethod** out) = 0;
  virtual HRESULT GetParamList(IGXParamList** out) = 0;
  // Sets the back pointer only from this side. IGXMethod::SetParameterList is the operation for
  // the other direction.
  virtual HRESULT SetMethod(IGXMethod* method) = 0;
  virtual HRESULT Add(IGXParameter* parameter) = 0;

 protected:
  ~IGXParameterList() = default;
};

// A method entry's parameter specs and its back pointer.
struct IGXParameterSpecList : IGXObject {
  virtual HRESULT GetParameterList(IGXParamSpecList** out) = 0;
  // Also hands out a parameter spec list, which IGXParameterList::Add does not. That pointer
  // carries a reference the caller has to release.
  virtual HRESULT Add(IGXParameterSpec* spec, IGXParameterSpecList** out) = 0;
  virtual HRESULT GetMethod(IGXMethodSpec** out) = 0;
  virtual HRESULT SetMethod(IGXMethodSpec* method) = 0;

 protected:
  ~IGXParameterSpecList() = default;
};

// --- Scopes -----------------------------------------------------------------

struct IGXNameSpace : IGXObject {
  virtual HRESULT GetName(char* buffer, unsigned long size) = 0;
  virtual HRESULT GetDocument(char* buffer, unsigned long size) = 0;
  virtual HRESULT SetDocument(char* text) = 0;
  virtual HRESULT GetCoClasses(IGXClassList** out) = 0;
  virtual HRESULT GetInterfaces(IGXIDLInterfaceList** out) = 0;
  virtual HRESULT GetTypeDecls(IGXTypeDeclList** out) = 0;
  virtual HRESULT GetImports(IGXStringList** out) = 0;
  virtual HRESULT GetImportedUnits(IGXUnitList** out) = 0;
  virtual HRESULT GetVariables(IGXSymbolList** out) = 0;
  // The unit comes as an IGXNameSpace, not as an IGXTranslationUnit, so the variable receiving it
  // must have that type. IGXTypeSpec::GetTranslationUnit does the same.
  virtual HRESULT GetTranslationUnit(IGXNameSpace** out) = 0;
  virtual HRESULT GetPackage(char* buffer, unsigned long size) = 0;
  virtual HRESULT SetPackage(char* text) = 0;
  // Each kind of element has its own adder, and the getters above give a separate list for each
  // kind. The last one, Add, takes a bare text where the other five take an interface.
  virtual HRESULT AddClass(IGXClass* coclass) = 0;
  virtual HRESULT AddInterface(IGXIDLInterface* item) = 0;
  virtual HRESULT AddTypeDecl(IGXTypeDecl* item) = 0;
  virtual HRESULT AddUnit(IGXTranslationUnit* unit) = 0;
  virtual HRESULT AddSymbol(IGXSymbol* item) = 0;
  virtual HRESULT Add(char* text) = 0;

 protected:
  ~IGXNameSpace() = default;
};

struct IGXMod : IGXObject {
  virtual HRESULT GetName(char* buffer, unsigned long size) = 0;
  virtual HRESULT SetName(char* text) = 0;
  virtual HRESULT GetDecorations(IGXDecorations** out) = 0;
  virtual HRESULT SetDecorations(IGXDecorations* item) = 0;
  virtual HRESULT GetOuterScope(IGXNameSpace** out) = 0;
  virtual HRESULT SetOuterScope(IGXNameSpace* item) = 0;
  virtual HRESULT GetPackage(char* buffer, unsigned long size) = 0;
  virtual HRESULT SetPackage(char* text) = 0;
  // The flag goes in by value as one byte and comes back from IsModuleAbstract through a pointer
  // to one byte.
  virtual HRESULT SetModuleAbstract(char abstract) = 0;
  virtual HRESULT IsModuleAbstract(char* abstract) = 0;

 protected:
  ~IGXMod() = default;
};

struct IGXTranslationUnit : IGXObject {
  virtual HRESULT GetName(char* buffer, unsigned long size) = 0;
  virtual HRESULT SetName(char* text) = 0;
  virtual HRESULT GetModules(IGXModList** out) = 0;
  virtual HRESULT Add(IGXMod* module) = 0;
  virtual HRESULT GetDecorations(IGXDecorations** out) = 0;
  virtual HRESULT SetDecorations(IGXDecorations* item) = 0;
  // The result carries its own reference. PurgeTree works on this object and returns nothing; it
  // does not replace releasing the wrapper.
  virtual HRESULT CloneTree(IGXTranslationUnit** out) = 0;
  virtual HRESULT PurgeTree() = 0;

 protected:
  ~IGXTranslationUnit() = default;
};

// --- Interfaces, coclasses, methods -----------------------------------------
// An interface and a coclass are types too: their names, decorations and
// tests come through their IGXTypeSpec view.

struct IGXIDLInterface : IGXObject {
  virtual HRESULT GetAccess(unsigned long* access) = 0;
  virtual HRESULT SetAccess(unsigned long access) = 0;
  // Supers appear in two forms: as names here and as interfaces in GetSupers, each with its own
  // way in (SetSuperNames, AddSuper). ResolveSupers takes no argument and works on what the
  // interface already has.
  virtual HRESULT GetSuperNames(IGXStringList** out) = 0;
  virtual HRESULT SetSuperNames(IGXStringList* names) = 0;
  virtual HRESULT SetEJB(IGXClass* coclass) = 0;
  virtual HRESULT GetNumberOfInheritedMethods(unsigned long* count) = 0;
  virtual HRESULT SetSiblingEJB(IGXIDLInterface* sibling) = 0;
  virtual HRESULT GetSupers(IGXIDLInterfaceList** out) = 0;
  virtual HRESULT AddSuper(IGXIDLInterface* super) = 0;
  virtual HRESULT GetMethods(IGXMethodList** out) = 0;
  virtual HRESULT AddMethod(IGXMethod* method) = 0;
  // Same signature as AddMethod but a separate slot, while there is only one GetMethods. Choose
  // the adder deliberately, as the compiler cannot tell them apart.
  virtual HRESULT AddFlatMethod(IGXMethod* method) = 0;
  // There is no SetDecorations in this interface. Change the object returned here, or replace it
  // through the IGXTypeSpec view, which has the setter.
  virtual HRESULT GetDecorations(IGXDecorations** out) = 0;
  virtual HRESULT ResolveSupers() = 0;

 protected:
  ~IGXIDLInterface() = default;
};

// An entry of a coclass for one interface, with a name, decorations and method specs of its own.
// It points both to the coclass and to the interface it stands for, so changing the entry's
// decorations is not the same call as changing the interface's.
struct IGXIDLInterfaceSpec : IGXObject {
  virtual HRESULT GetName(char* buffer, unsigned long size) = 0;
  virtual HRESULT SetName(char* name) = 0;
  virtual HRESULT GetDecorations(IGXDecorations** out) = 0;
  virtual HRESULT SetDecorations(IGXDecorations* item) = 0;
  virtual HRESULT GetMethods(IGXMethodSpecList** out) = 0;
  virtual HRESULT AddMethod(IGXMethodSpec* method) = 0;
  virtual HRESULT GetSupers(IGXIDLInterfaceSpecList** out) = 0;
  virtual HRESULT AddSuper(IGXIDLInterfaceSpec* super) = 0;
  virtual HRESULT GetCoClass(IGXClass** out) = 0;
  virtual HRESULT SetCoClass(IGXClass* coclass) = 0;
  virtual HRESULT GetInterface(IGXIDLInterface** out) = 0;
  virtual HRESULT SetInterface(IGXIDLInterface* item) = 0;
  virtual HRESULT GetDocument(char* buffer, unsigned long size) = 0;
  virtual HRESULT SetDocument(char* text) = 0;

 protected:
  ~IGXIDLInterfaceSpec() = default;
};

struct IGXClass : IGXObject {
  virtual HRESULT GetSuperName(char* buffer, unsigned long size) = 0;
  // A coclass has at most one super here, where an interface has a list. Only its name can be set,
  // through SetSuperName; the super itself can only be read.
  virtual HRESULT GetSuper(IGXClass** out) = 0;
  virtual HRESULT SetSuperName(char* name) = 0;
  // Gives entries, not the interfaces themselves. The way to an interface is GetInterfaces,
  // ElementAt, then GetInterface on the entry, which leaves three references to release: list,
  // entry and interface.
  virtual HRESULT GetInterfaces(IGXIDLInterfaceSpecList** out) = 0;
  virtual HRESULT Add(IGXIDLInterfaceSpec* spec) = 0;
  virtual HRESULT GetMethods(IGXMethodList** out) = 0;
  virtual HRESULT AddMethod(IGXMethod* method) = 0;
  virtual HRESULT AddFlatMethod(IGXMethod* method) = 0;
  virtual HRESULT GetDecorations(IGXDecorations** out) = 0;
  // Both arguments have the same type, so swapping them compiles. Their order is part of the
  // contract.
  virtual HRESULT SetEJBInterfaces(IGXIDLInterface* first, IGXIDLInterface* second) = 0;

 protected:
  ~IGXClass() = default;
};

struct IGXMethod : IGXObject {
  virtual HRESULT GetName(char* buffer, unsigned long size) = 0;
  virtual HRESULT SetName(char* name) = 0;
  // The Java forms of name, return type and parameter list can only be read. The plain setters are
  // the only ones for these three, so edits go through SetName, SetReturnType and
  // SetParameterList.
  virtual HRESULT GetJavaName(char* buffer, unsigned long size) = 0;
  virtual HRESULT GetReturnType(IGXTypeDecl** out) = 0;
  virtual HRESULT GetJavaReturnType(IGXTypeDecl** out) = 0;
  virtual HRESULT SetReturnType(IGXTypeDecl* type) = 0;
  virtual HRESULT GetParameterList(IGXParameterList** out) = 0;
  virtual HRESULT SetParameterList(IGXParameterList* list) = 0;
  virtual HRESULT GetJavaParameterList(IGXParameterList** out) = 0;
  virtual HRESULT GetExceptionList(IGXTypeDeclList** out) = 0;
  // Exceptions are type declarations, the same list type that PopExceptionList returns and
  // PopMethod accepts.
  virtual HRESULT SetExceptionList(IGXTypeDeclList* list) = 0;
  virtual HRESULT GetInterface(IGXIDLInterface** out) = 0;
  virtual HRESULT SetInterface(IGXIDLInterface* item) = 0;
  virtual HRESULT SetClass(IGXClass* coclass) = 0;
  virtual HRESULT GetDecorations(IGXDecorations** out) = 0;
  virtual HRESULT SetDecorations(IGXDecorations* item) = 0;
  virtual HRESULT GetDocument(char* buffer, unsigned long size) = 0;
  virtual HRESULT SetDocument(char* text) = 0;

 protected:
  ~IGXMethod() = default;
};

// The method as an entry inside an interface spec. It keeps its own name, decorations and
// parameter specs and links to the declared method through GetMethod.
struct IGXMethodSpec : IGXObject {
  virtual HRESULT GetParameters(IGXParameterSpecList** out) = 0;
  virtual HRESULT SetParameters(IGXParameterSpecList* list) = 0;
  virtual HRESULT GetName(char* buffer, unsigned long size) = 0;
  virtual HRESULT SetName(char* name) = 0;
  virtual HRESULT GetDecorations(IGXDecorations** out) = 0;
  virtual HRESULT SetDecorations(IGXDecorations* item) = 0;
  virtual HRESULT GetCoClass(IGXClass** out) = 0;
  virtual HRESULT SetCoClass(IGXClass* coclass) = 0;
  // Gives the interface spec, not the IGXIDLInterface. For the declared interface call
  // GetInterface again on the result, or go through GetMethod and ask that method.
  virtual HRESULT GetInterface(IGXIDLInterfaceSpec** out) = 0;
  virtual HRESULT SetInterface(IGXIDLInterfaceSpec* item) = 0;
  virtual HRESULT GetMethod(IGXMethod** out) = 0;
  virtual HRESULT SetMethod(IGXMethod* method) = 0;
  virtual HRESULT GetDocument(char* buffer, unsigned long size) = 0;
  virtual HRESULT SetDocument(char* text) = 0;

 protected:
  ~IGXMethodSpec() = default;
};

// An attribute is passed around only; its data stay in the model.
struct IGXIDLAttribute : IGXObject {
 protected:
  // Adds no operations of its own. A client can only receive an attribute from PopAttribute, keep
  // it in a list and release it.
  ~IGXIDLAttribute() = default;
};

// --- Types ------------------------------------------------------------------

// Marks a wrapper whose model object is a defined type.
struct IGXType : IGXObject {
 protected:
  // Also without operations: whether a wrapper offers this interface is itself the answer.
  ~IGXType() = default;
};

// Yes/no out-arguments receive one byte, 0 for no.
struct IGXTypeSpec : IGXObject {
  virtual HRESULT GetName(char* buffer, unsigned long size) = 0;
  virtual HRESULT SetName(char* name) = 0;
  virtual HRESULT GetTypeTag(unsigned long* tag) = 0;
  virtual HRESULT SetTypeTag(unsigned long tag) = 0;
  virtual HRESULT GetNameSpace(IGXNameSpace** out) = 0;
  virtual HRESULT GetTranslationUnit(IGXNameSpace** out) = 0;
  virtual HRESULT SetNameSpace(IGXNameSpace* space) = 0;
  virtual HRESULT GetDecorations(IGXDecorations** out) = 0;
  virtual HRESULT SetDecorations(IGXDecorations* decorations) = 0;
  // Sets a flag but has no value argument, so it cannot clear one. For that, take the object from
  // GetDecorations and call SetFlag with the value.
  virtual HRESULT SetDecoration(unsigned long flag) = 0;
  virtual HRESULT IsSet(unsigned long flag, char* yes) = 0;
  // Compares by type tag, the number GetTypeTag gives. The scalar tests below use a row number
  // instead, so the two kinds of number must not be mixed.
  virtual HRESULT IsType(unsigned long tag, char* yes) = 0;
  // Whether this is the scalar type of that row.
  virtual HRESULT IsScalar(unsigned long scalarIndex, char* yes) = 0;
  virtual HRESULT IsGUID(char* yes) = 0;
  virtual HRESULT IsString(char* yes) = 0;
  // Whether this is a scalar type at all.
  virtual HRESULT IsScalar2(char* yes) = 0;
  virtual HRESULT IsUnsigned(char* yes) = 0;
  virtual HRESULT IsArrayOfByte(char* yes) = 0;
  virtual HRESULT IsInParameter(char* yes) = 0;
  virtual HRESULT IsOutParameter(char* yes) = 0;
  virtual HRESULT IsIn_OutParameter(char* yes) = 0;
  virtual HRESULT GetDocument(char* buffer, unsigned long size) = 0;
  virtual HRESULT SetDocument(char* text) = 0;
  virtual HRESULT GetImportFileName(char* buffer, unsigned long size) = 0;
  virtual HRESULT IsImported(char* yes) = 0;

 protected:
  ~IGXTypeSpec() = default;
};

// Shares many operation names with IGXTypeSpec, but not the slots: GetTypeTag is the third
// operation there and the fourth here, after GetJavaName. A pointer to one must never be cast to
// the other; ask the object for the view that is needed.
struct IGXTypeDecl : IGXObject {
  virtual HRESULT GetName(char* buffer, unsigned long size) = 0;
  virtual HRESULT SetName(char* name) = 0;
  virtual HRESULT GetJavaName(char* buffer, unsigned long size) = 0;
  virtual HRESULT GetTypeTag(unsigned long* tag) = 0;
  virtual HRESULT SetTypeTag(unsigned long tag) = 0;
  virtual HRESULT GetNameSpace(IGXNameSpace** out) = 0;
  virtual HRESULT SetNameSpace(IGXNameSpace* space) = 0;
  // Level and indirection code are two different numbers. SetIndirection takes the code, so a
  // level read here must not be passed to it; the level itself has no setter, only the decrement.
  virtual HRESULT GetIndirectionLevel(unsigned long* level) = 0;
  virtual HRESULT GetIndirection(unsigned long* code) = 0;
  virtual HRESULT SetIndirection(unsigned long code) = 0;
  // Has no out-argument: it changes this declaration itself instead of making a new one. Whoever
  // else refers to the same declaration sees the lower level too.
  virtual HRESULT DecrementIndirectionLevel() = 0;
  virtual HRESULT GetDecorations(IGXDecorations** out) = 0;
  virtual HRESULT SetDecorations(IGXDecorations* decorations) = 0;
  virtual HRESULT SetDecoration(unsigned long flag) = 0;
  virtual HRESULT IsSet(unsigned long flag, char* yes) = 0;
  virtual HRESULT IsType(unsigned long tag, char* yes) = 0;
  // Whether this is a scalar type at all (the other way round from IGXTypeSpec).
  virtual HRESULT IsScalar(char* yes) = 0;
  // Whether this is the scalar type of that row.
  virtual HRESULT IsScalar2(unsigned long scalarIndex, char* yes) = 0;
  virtual HRESULT IsString(char* yes) = 0;
  virtual HRESULT IsArrayOfByte(char* yes) = 0;
  virtual HRESULT IsUnsigned(char* yes) = 0;
  virtual HRESULT IsGUID(char* yes) = 0;

 protected:
  ~IGXTypeDecl() = default;
};

// --- Parameters and symbols -------------------------------------------------

struct IGXSymbol : IGXObject {
  virtual HRESULT GetTypeDecl(IGXTypeDecl** out) = 0;
  virtual HRESULT SetTypeDecl(IGXTypeDecl* type) = 0;
  virtual HRESULT GetIdentifier(char* buffer, unsigned long size) = 0;
  virtual HRESULT SetIdentifier(char* name) = 0;
  // The value is kept as text, so a client that needs a number has to convert it.
  virtual HRESULT GetValue(char* buffer, unsigned long size) = 0;
  virtual HRESULT SetValue(char* value) = 0;
  virtual HRESULT GetModifier(unsigned long* modifier) = 0;
  virtual HRESULT SetModifier(unsigned long modifier) = 0;
  // Gives the type as text in a buffer. Use GetTypeDecl to inspect or change it, which hands out
  // an object to release.
  virtual HRESULT GetTypeDeclString(char* buffer, unsigned long size) = 0;
  virtual HRESULT IsInParameter(char* yes) = 0;
  virtual HRESULT IsOutParameter(char* yes) = 0;
  virtual HRESULT IsIn_OutParameter(char* yes) = 0;

 protected:
  ~IGXSymbol() = default;
};

// A parameter is a symbol too (its IGXSymbol view).
struct IGXParameter : IGXObject {
  // Only the link to the list is added here. Name and type come through the IGXSymbol view, and
  // the owning method is two steps away: GetParameterList, then GetMethod on that list.
  virtual HRESULT GetParameterList(IGXParameterList** out) = 0;
  virtual HRESULT SetParameterList(IGXParameterList* list) = 0;

 protected:
  ~IGXParameter() = default;
};

// The parameter as an entry inside a method spec, with its own identifier and decorations. It has
// no type operation: go through GetParameter, take the IGXSymbol view of the result and call
// GetTypeDecl.
struct IGXParameterSpec : IGXObject {
  virtual HRESULT GetParameters(IGXParameterSpecList** out) = 0;
  virtual HRESULT SetParameters(IGXParameterSpecList* list) = 0;
  virtual HRESULT GetDecorations(IGXDecorations** out) = 0;
  virtual HRESULT SetDecorations(IGXDecorations* decorations) = 0;
  // Leads straight to the method spec, a shortcut IGXParameter does not have. The list from
  // GetParameters has a method link of its own, set by a separate call.
  virtual HRESULT GetMethod(IGXMethodSpec** out) = 0;
  virtual HRESULT SetMethod(IGXMethodSpec* method) = 0;
  virtual HRESULT GetIdentifier(char* buffer, unsigned long size) = 0;
  virtual HRESULT SetIdentifier(char* name) = 0;
  virtual HRESULT GetParameter(IGXParameter** out) = 0;
  virtual HRESULT SetParameter(IGXParameter* parameter) = 0;

 protected:
  ~IGXParameterSpec() = default;
};
