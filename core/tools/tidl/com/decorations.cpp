// GXDecorations: one element's bracket decorations. Each operation is one
// row: the field it reaches and the kind of access (the rules below).
#include <memory>
#include <string>

#include "com/parser.h"
#include "model/decorations.h"

namespace tidlobj {
namespace {

using tidl::C_Decorations;
using Text = C_Decorations::Text;

// Decides what SetText does with "". With Clears the field becomes absent, with Kept it holds a
// present text of length 0. A null argument makes the field absent under both. GetText returns ""
// in either case, so the difference shows only to code that looks at the model's pointer.
enum class Empty { Clears, Kept };

// Each row hands a pointer to a member of C_Decorations to one of four private helpers, so the
// null checks, copying and conversions are written once. A new plain field needs only its rows
// here. An operation that must do more than store or read a field gets a body of its own further
// down.
class GXDecorations final : public GXWrapper<C_Decorations, IGXDecorations, IID_IGXDecorations> {
 public:
  using GXWrapper::GXWrapper;

  // operation                                            field                            kind
  HRESULT SetUUID(char* v) override {                     return SetText(&C_Decorations::uuid, v, Empty::Clears); }
  HRESULT GetUUID(char* b, unsigned long n) override {    return GetText(&C_Decorations::uuid, b, n); }
  // Kept, unlike SetUUID above: passing "" here leaves a present, empty wrapper UUID, and null is
  // the way to remove it.
  HRESULT SetWrapperUUID(char* v) override {              return SetText(&C_Decorations::wrapperUuid, v, Empty::Kept); }
  HRESULT GetWrapperUUID(char* b, unsigned long n) override { return GetText(&C_Decorations::wrapperUuid, b, n); }
  // This class has no row that sets guid. A GUID comes in through CacheGUID, which leaves the
  // decision to the model.
  HRESULT GetGUID(char* b, unsigned long n) override {    return GetText(&C_Decorations::guid, b, n); }
  HRESULT SetPackage(char* v) override {                  return SetText(&C_Decorations::package, v, Empty::Clears); }
  HRESULT GetPackage(char* b, unsigned long n) override { return GetText(&C_Decorations::package, b, n); }
  HRESULT SetSmartProxyData(char* v) override {           return SetText(&C_Decorations::smartProxyData, v, Empty::Clears); }
  HRESULT GetSmartProxyData(char* b, unsigned long n) override { return GetText(&C_Decorations::smartProxyData, b, n); }
  // Reads the field directly, while SetJavaImpl goes through the model's own method. Do not turn
  // that setter into a SetText row, since this would skip the model's check.
  HRESULT GetJavaImpl(char* b, unsigned long n) override { return GetText(&C_Decorations::javaImpl, b, n); }
  HRESULT GetJavaDotImpl(char* b, unsigned long n) override { return GetText(&C_Decorations::javaDotImpl, b, n); }
  HRESULT SetCoClassImpl(char* v) override {              return SetText(&C_Decorations::coClassImpl, v, Empty::Clears); }
  HRESULT GetCoClassImpl(char* b, unsigned long n) override { return GetText(&C_Decorations::coClassImpl, b, n); }
  HRESULT SetWrapperClassImpl(char* v) override {         return SetText(&C_Decorations::wrapperClassImpl, v, Empty::Clears); }
  HRESULT GetWrapperClassImpl(char* b, unsigned long n) override { return GetText(&C_Decorations::wrapperClassImpl, b, n); }
  HRESULT SetHelpString(char* v) override {               return SetText(&C_Decorations::helpString, v, Empty::Kept); }
  HRESULT GetHelpString(char* b, unsigned long n) override { return GetText(&C_Decorations::helpString, b, n); }
  // The number rows take every value. 4294967295 is held as -1 in the signed field and
  // GetHelpContext returns 4294967295 again.
  HRESULT SetHelpContext(unsigned long v) override {      return SetNumber(&C_Decorations::helpContext, v); }
  HRESULT GetHelpContext(unsigned long* v) override {     return GetNumber(&C_Decorations::helpContext, v); }
  HRESULT SetVersion(char* v) override {                  return SetText(&C_Decorations::version, v, Empty::Kept); }
  HRESULT GetVersion(char* b, unsigned long n) override { return GetText(&C_Decorations::version, b, n); }
  HRESULT SetCallAs(char* v) override {                   return SetText(&C_Decorations::callAs, v, Empty::Clears); }
  HRESULT GetCallAs(char* b, unsigned long n) override {  return GetText(&C_Decorations::callAs, b, n); }
  HRESULT SetIID_Is(char* v) override {                   return SetText(&C_Decorations::iidIs, v, Empty::Clears); }
  HRESULT GetIID_Is(char* b, unsigned long n) override {  return GetText(&C_Decorations::iidIs, b, n); }
  HRESULT SetSize_Is(char* v) override {                  return SetText(&C_Decorations::sizeIs, v, Empty::Clears); }
  HRESULT GetSize_Is(char* b, unsigned long n) override { return GetText(&C_Decorations::sizeIs, b, n); }
  HRESULT SetLength_Is(char* v) override {                return SetText(&C_Decorations::lengthIs, v, Empty::Clears); }
  HRESULT GetLength_Is(char* b, unsigned long n) override { return GetText(&C_Decorations::lengthIs, b, n); }
  HRESULT SetPointerDefault(unsigned long v) override {   return SetNumber(&C_Decorations::pointerDefault, v); }
  HRESULT GetPointerDefault(unsigned long* v) override {  return GetNumber(&C_Decorations::pointerDefault, v); }
  HRESULT SetPointerType(unsigned long v) override {      return SetNumber(&C_Decorations::pointerType, v); }
  HRESULT GetPointerType(unsigned long* v) override {     return GetNumber(&C_Decorations::pointerType, v); }
  HRESULT SetEndpoint(char* v) override {                 return SetText(&C_Decorations::endpoint, v, Empty::Kept); }
  HRESULT GetEndpoint(char* b, unsigned long n) override { return GetText(&C_Decorations::endpoint, b, n); }
  // Kept lets an empty default value be told apart in the model from no default value.
  HRESULT SetDefaultValue(char* v) override {             return SetText(&C_Decorations::defaultValue, v, Empty::Kept); }
  HRESULT GetDefaultValue(char* b, unsigned long n) override { return GetText(&C_Decorations::defaultValue, b, n); }
  HRESULT SetJavaClass(char* v) override {                return SetText(&C_Decorations::javaClass, v, Empty::Kept); }
  HRESULT SetLanguage(unsigned long v) override {         return SetNumber(&C_Decorations::language, v); }
  HRESULT SetNameAttr(char* v) override {                 return SetText(&C_Decorations::nameAttr, v, Empty::Kept); }
  HRESULT SetSynchLevel(unsigned long v) override {       return SetNumber(&C_Decorations::synchLevel, v); }
  HRESULT GetJavaClass(char* b, unsigned long n) override { return GetText(&C_Decorations::javaClass, b, n); }
  HRESULT GetLanguage(unsigned long* v) override {        return GetNumber(&C_Decorations::language, v); }
  HRESULT GetNameAttr(char* b, unsigned long n) override { return GetText(&C_Decorations::nameAttr, b, n); }
  HRESULT GetSynchLevel(unsigned long* v) override {      return GetNumber(&C_Decorations::synchLevel, v); }
  // The text read here can differ from the one passed in, because SetGenerationDir may have added
  // a slash: "out" reads back as "out/", and the buffer needs room for it.
  HRESULT GetGenerationDir(char* b, unsigned long n) override { return GetText(&C_Decorations::generationDir, b, n); }
  HRESULT SetProjectFile(char* v) override {              return SetText(&C_Decorations::projectFile, v, Empty::Clears); }
  HRESULT GetProjectFile(char* b, unsigned long n) override { return GetText(&C_Decorations::projectFile, b, n); }
  HRESULT SetImportFile(char* v) override {               return SetText(&C_Decorations::importFile, v, Empty::Clears); }
  HRESULT GetImportFile(char* b, unsigned long n) override { return GetText(&C_Decorations::importFile, b, n); }
  HRESULT SetPooledObjectName(char* v) override {         return SetText(&C_Decorations::pooledObjectName, v, Empty::Clears); }
  HRESULT SetObjectPoolName(char* v) override {           return SetText(&C_Decorations::objectPoolName, v, Empty::Clears); }
  HRESULT SetObjectPoolConfig(char* v) override {         return SetText(&C_Decorations::objectPoolConfig, v, Empty::Clears); }
  HRESULT SetUsesPooledObject(char* v) override {         return SetText(&C_Decorations::usesPooledObject, v, Empty::Clears); }
  HRESULT SetPooledInparam(char* v) override {            return SetText(&C_Decorations::pooledInparam, v, Empty::Clears); }
  HRESULT GetPooledObjectName(char* b, unsigned long n) override { return GetText(&C_Decorations::pooledObjectName, b, n); }
  HRESULT GetObjectPoolName(char* b, unsigned long n) override { return GetText(&C_Decorations::objectPoolName, b, n); }
  HRESULT GetObjectPoolConfig(char* b, unsigned long n) override { return GetText(&C_Decorations::objectPoolConfig, b, n); }
  HRESULT GetUsesPooledObject(char* b, unsigned long n) override { return GetText(&C_Decorations::usesPooledObject, b, n); }
  HRESULT GetPooledInparam(char* b, unsigned long n) override { return GetText(&C_Decorations::pooledInparam, b, n); }

  // The operations with a rule of their own.
  HRESULT SetJavaImpl(char* value) override {
    // The pointer is tested before its first character is read. Null and "" both reach the model
    // as a null name.
    return Run([&]() -> HRESULT {
      // An empty name fails the model's check before anything changes.
      model()->SetJavaImpl(value && *value ? std::make_unique<tidl::GXString>(value) : nullptr);
      return GX_OK;
    });
  }
  HRESULT CacheGUID(char* guid, char* cached) override {
    return Run([&]() -> HRESULT {
      // Checked before the model is called, so a call that has no place for its answer caches
      // nothing.
      if (!cached) return m_error.Refuse();
      // The model receives the address of this local, which ends with the call, so anything it is
      // to keep must be copied out of it.
      tidl::GXString text(guid);
      *cached = model()->CacheGUID(&text) ? 1 : 0;
      return GX_OK;
    });
  }
  HRESULT IsSet(unsigned long number, char* set) override {
    return Run([&]() -> HRESULT {
      // The answer is written as exactly 1 or 0. A number past the flags is not refused here but
      // reaches the model as DEC_count.
      if (!set) return m_error.Refuse();
      *set = model()->IsSet(FlagNumber(number)) ? 1 : 0;
      return GX_OK;
    });
  }
  HRESULT SetFlag(unsigned long number, char value) override {
    return Run([&]() -> HRESULT {
      // The value is passed on as it came, not reduced to 0 or 1, and the caller gets GX_OK
      // whatever the number was.
      model()->SetFlag(FlagNumber(number), value);
      return GX_OK;
    });
  }
  // As any text setter (empty clears); a present value ends in '/'.
  HRESULT SetGenerationDir(char* value) override {
    // The text is stored first, so the slash is added to the model's own copy and the caller's
    // buffer is left alone. If the store fails, the result goes back unchanged and the slash step
    // is skipped.
    HRESULT hr = SetText(&C_Decorations::generationDir, value, Empty::Clears);
    if (hr == GX_OK) {
      // SetText's Run has ended by now, so the edit below sets up an ActiveState of its own.
      ActiveState active(state().get());
      // A reference to the field itself, so concat changes the stored text. "gen" becomes "gen/",
      // "gen/" stays as it is, and null or "" left the field absent, which the test for dir skips.
      Text& dir = model()->generationDir;
      if (dir && !dir->str().ends_with('/')) dir->concat("/");
    }
    return hr;
  }

 private:
  // Numbers past the flags stay past them (never wrap into a valid one).
  static int FlagNumber(unsigned long number) {
    // The comparison is made before the narrowing. Where unsigned long has 64 bits, 4294967296
    // cast straight to int would give 0, the first flag number. Here it is not below DEC_count, so
    // DEC_count is returned.
    return number < static_cast<unsigned long>(tidl::DEC_count) ? static_cast<int>(number) : tidl::DEC_count;
  }

  // Text setter: the old text goes; null (and, unless kept, empty) makes
  // the value absent, any other text a new copy.
  HRESULT SetText(Text C_Decorations::*field, const char* value, Empty empty) {
    return Run([&]() -> HRESULT {
      // The null test must come first, as the second half reads the first character. For "",
      // Clears gives absent and Kept gives a present empty text.
      bool absent = !value || (empty == Empty::Clears && !*value);
      // The new string is built before the old one is released, so a value that points into the
      // field's current text is still readable while it is copied. If building it throws, the
      // field keeps its old text.
      model()->*field = absent ? nullptr : std::make_unique<tidl::GXString>(value);
      return GX_OK;
    });
  }
  // Text getter: the value, or "" when absent.
  HRESULT GetText(Text C_Decorations::*field, char* buffer, unsigned long size) {
    return Run([&]() -> HRESULT {
      // Only a missing buffer is refused. The size goes to GXStr2Lpstr as given.
      if (!buffer) return m_error.Refuse();
      const Text& text = model()->*field;
      // The text is copied into the caller's buffer, so no pointer into the model leaves this
      // class and a later setter cannot invalidate what the caller holds.
      GXStr2Lpstr(text ? text->c_str() : "", buffer, size);
      return GX_OK;
    });
  }
  // Number setter and getter: stored unchecked, read as 32 bits.
  HRESULT SetNumber(int32_t C_Decorations::*field, unsigned long value) {
    return Run([&]() -> HRESULT {
      // The inner cast keeps the low 32 bits where unsigned long is wider, so 4294967301 is stored
      // as 5. The outer cast gives those bits to the signed field.
      model()->*field = static_cast<int32_t>(static_cast<uint32_t>(value));
      return GX_OK;
    });
  }
  // The value passes through uint32_t on its way out. Widening the signed field directly would
  // extend its sign, and a stored -1 would read as a 64-bit number with every bit set instead of
  // 4294967295.
  HRESULT GetNumber(int32_t C_Decorations::*field, unsigned long* value) {
    return Run([&]() -> HRESULT {
      if (!value) return m_error.Refuse();
      *value = static_cast<uint32_t>(model()->*field);
      return GX_OK;
    });
  }
};

}  // namespace

// With nothrow, running out of memory gives a null result instead of an exception, so callers must
// test for it. The state arrives by value and is moved into the wrapper, which thereby holds its
// own share of it.
IGXDecorations* Get_IGXDecorations(C_Decorations* decorations, StatePtr state, IGXModule* module) {
  return new (std::nothrow) GXDecorations(decorations, std::move(state), module);
}

}  // namespace tidlobj
