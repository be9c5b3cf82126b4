// C_Decorations: the bracket list written in front of a definition
// ([object, uuid(...), no_gen, ...]): one flag per DecorationEnum value and
// the values the valued keywords carry. The parser fills it, the checks and
// generators ask it, Generate writes it back in source form, and the C++
// generators take GUID initializers from it.
#pragma once

#include <bitset>
#include <cstdint>
#include <memory>
#include <ostream>

#include "base/gx_string.h"
#include "diag/ytoken.h"
#include "model/deep_context.h"
#include "model/text.h"

namespace tidl {

// The flag numbers; each name is DEC_ and the keyword. 58 is no flag; the
// spare flags carry no meaning but are kept, copied and merged like all.
enum DecorationEnum : int {
  DEC_java_type = 0, DEC_java_class = 1, DEC_cpp_class = 2, DEC_package = 3, DEC_local = 4,
  DEC___stdcall = 5, DEC_call_as = 6, DEC_object = 7, DEC_iid_is = 8, DEC_size_is = 9,
  DEC_length_is = 10, DEC_pointer_default = 11, DEC_pointer_type = 12, DEC_endpoint = 13,
  DEC_helpstring = 14, DEC_helpcontext = 15, DEC_version = 16, DEC_appobject = 17, DEC_uuid = 18,
  DEC_garbage_collect = 19, DEC_in = 20, DEC_out = 21, DEC_inout = 22, DEC_java_gen_only = 23,
  DEC_hide = 24, DEC_no_gen = 25, DEC_no_cpp_gen = 26, DEC_no_java_gen = 27,
  DEC_no_java_interface_gen = 28, DEC_no_java_wrapper_gen = 29, DEC_no_native_c_gen = 30,
  DEC_no_corba_gen = 31, DEC_no_corba_idl_gen = 32, DEC_no_corba_glue_gen = 33,
  DEC_no_corba_proxy_gen = 34, DEC_no_corba_proxy_java_gen = 35, DEC_no_interface_header_gen = 36,
  DEC_smart_proxy = 37, DEC_smart_cpp_proxy = 38, DEC_smart_java_proxy = 39, DEC_smart_proxy_data = 40,
  DEC_fixed_size = 41, DEC_default_value = 42, DEC_use_coclass_lock = 43, DEC_use_module_lock = 44,
  DEC_use_extension_lock = 45, DEC_spare_46 = 46, DEC_spare_47 = 47, DEC_abstract_module = 48,
  DEC_wrapper_uuid = 49, DEC_cpp_wrapper_class = 50, DEC_throws_exceptions = 51,
  DEC_extension_language = 52, DEC_synch_level = 53, DEC_gen_dir = 54, DEC_project_file = 55,
  DEC_extension_name = 56, DEC_import_file = 57,
  DEC_pooled_object = 59, DEC_pooled_object_name = 60, DEC_object_pool_name = 61,
  DEC_object_pool_config = 62, DEC_keep_pooled_object = 63, DEC_uses_pooled_object = 64,
  DEC_pooled_no_reuse = 65, DEC_pooled_inparam = 66, DEC_pooled_introspection = 67,
  DEC_no_ejb_stub_gen = 68, DEC_spare_69 = 69, DEC_no_ejb_ref_gen = 70, DEC_no_ejb_qcp_stub_gen = 71,
  DEC_spare_72 = 72, DEC_no_ejb_qcp_skel_gen = 73, DEC_spare_74 = 74, DEC_no_ejb_home_impl_gen = 75,
  DEC_no_ejb_home_fac_gen = 76, DEC_spare_77 = 77, DEC_spare_78 = 78, DEC_ejb_remote_interface = 79,
  DEC_ejb_home_interface = 80, DEC_implements_remote = 81, DEC_implements_serializable = 82,
  DEC_implements_externalizable = 83, DEC_ejb_bean = 84, DEC_ejb_stateful_session = 85,
  DEC_ejb_stateless_session = 86, DEC_ejb_entity = 87,
};
inline constexpr int DEC_count = 88;    // flags 0 to 87
inline constexpr int DEC_notAFlag = 58;

// What a source form is written for; only DB_InLine changes the output (no
// line end, and nothing at all for an empty list).
enum DecorationBinding : int { DB_Interface = 0, DB_Class = 1, DB_InLine = 3, DB_OwnLine = 4 };

// Pointer kinds of pointer_default and ptr/ref/unique.
enum : int32_t { PTR_ref = 0, PTR_ptr = 1, PTR_unique = 2 };
// Extension languages; anything else is unknown.
enum : int32_t { LANG_cpp_code = 0, LANG_java_code = 1, LANG_unknown = 2 };
// Lock levels of synch_level; -1 when none was given.
enum : int32_t {
  SYNCH_none = -1, SYNCH_use_extension_lock = 0, SYNCH_use_module_lock = 1,
  SYNCH_use_coclass_lock = 2, SYNCH_use_no_lock = 3,
};

class C_Decorations : public C_YaccToken {
 public:
  using Text = OwnedText;

  // Every flag clear, every text absent, the numbers at their defaults.
  C_Decorations();
  // Deep copy: flags, numbers and a new copy of every text.
  C_Decorations(const C_Decorations& other, DeepContext& context);
  ~C_Decorations() override;

  GXString* GetClassName() override;
  GXString* GetName() override;  // null
  virtual std::unique_ptr<C_Decorations> DeepClone(DeepContext& context);

  // Flag n; 58, negative numbers and numbers above 87 are internal errors.
  char IsSet(int n);
  // Sets flag n to the lowest bit of `value`.
  void SetFlag(int n, char value);

  // Takes every text this object lacks and `other` has, helpcontext,
  // extension_language and synch_level where this one has none, and every
  // flag of `other`. The pointer kinds stay. A null `other` changes nothing.
  void Merge(const C_Decorations* other);

  // The three java_class values from one dotted class name: javaDotImpl as
  // given, javaImpl with '/' for every '.', javaImplBase after the last '.'.
  void SetJavaImpl(Text name);

  // The list in source form: "[", the items of the set flags (", \n" and the
  // indentation between them), "]", then a line end unless DB_InLine. Empty:
  // one line end, or nothing with DB_InLine.
  void Generate(std::ostream& out, DecorationBinding binding);
  // The direction of a parameter: in, out, inout (in when none is set).
  void GenCorbaMod(std::ostream& out);
  void GenMSMod(std::ostream& out);
  // The text GenMSMod writes.
  const char* MSMod();
  void GenCorbaCppMod(std::ostream& out);  // writes nothing

  // The body of the C initializer of uuid (wrapperUuid), built once into
  // guid (wrapperGuid) and written by the Gen forms.
  void FormatGUID();
  void FormatWrapperGUID();
  void GenGUID(std::ostream& out);
  void GenWrapperGUID(std::ostream& out);
  bool CacheGUID(GXString*) { return true; }

  // The values, owned by this object; a text is null when absent.
  Text javaImplBase;
  Text javaType;
  Text javaDotImpl;
  Text javaImpl;
  Text coClassImpl;
  Text wrapperClassImpl;
  Text package;
  Text uuid;
  Text guid;
  Text wrapperUuid;
  Text wrapperGuid;
  Text smartProxyData;
  Text helpString;
  int32_t helpContext = -1;
  Text version;
  Text endpoint;
  Text callAs;
  Text iidIs;
  Text sizeIs;
  Text lengthIs;
  int32_t pointerDefault = PTR_ptr;
  int32_t pointerType = PTR_ptr;
  Text defaultValue;
  Text throwsExceptions;  // absent also when the keyword had no value
  Text javaClass;
  Text nameAttr;
  int32_t language = LANG_unknown;
  int32_t synchLevel = SYNCH_none;
  Text generationDir;
  Text projectFile;
  Text importFile;
  Text pooledObjectName;
  Text objectPoolName;
  Text objectPoolConfig;
  Text usesPooledObject;
  Text pooledInparam;

  static GXString m_className;

 private:
  void CheckFlag(int n);
  void FormatGUID(int flag, const Text& source, Text& target);

  std::bitset<DEC_count> m_flags;
};

}  // namespace tidl
