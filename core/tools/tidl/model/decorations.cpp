#include "model/decorations.h"

#include <sstream>

#include "base/file_helpers.h"
#include "driver/session.h"
#include "model/deep_links.h"

namespace tidl {

namespace {

using Text = C_Decorations::Text;
using TextField = Text C_Decorations::*;

// Every text value, for copying and merging.
constexpr TextField kTexts[] = {
    &C_Decorations::javaImplBase,     &C_Decorations::javaType,         &C_Decorations::javaDotImpl,
    &C_Decorations::javaImpl,         &C_Decorations::coClassImpl,      &C_Decorations::wrapperClassImpl,
    &C_Decorations::package,          &C_Decorations::uuid,             &C_Decorations::guid,
    &C_Decorations::wrapperUuid,      &C_Decorations::wrapperGuid,      &C_Decorations::smartProxyData,
    &C_Decorations::helpString,       &C_Decorations::version,          &C_Decorations::endpoint,
    &C_Decorations::callAs,           &C_Decorations::iidIs,            &C_Decorations::sizeIs,
    &C_Decorations::lengthIs,         &C_Decorations::defaultValue,     &C_Decorations::throwsExceptions,
    &C_Decorations::javaClass,        &C_Decorations::nameAttr,         &C_Decorations::generationDir,
    &C_Decorations::projectFile,      &C_Decorations::importFile,       &C_Decorations::pooledObjectName,
    &C_Decorations::objectPoolName,   &C_Decorations::objectPoolConfig, &C_Decorations::usesPooledObject,
    &C_Decorations::pooledInparam,
};


// How an item of the source form is written.
enum class Form {
  Word,            // the keyword alone
  Value,           // keyword(value)
  Required,        // keyword(value), the value asserted present
  Quoted,          // keyword("value")
  FileName,        // keyword("value"), a value read with its quotes as it stands
  QuotedRequired,  // keyword("value"), the value asserted present
  HelpContext,     // helpcontext(decimal)
  PointerDefault,  // pointer_default(kind)
  PointerType,     // the kind alone
  Throws,          // throws_exceptions, (value) when there is one
  Language,        // extension_language(word)
  Synch,           // synch_level(word), empty for none
};

struct SourceItem {
  DecorationEnum flag;
  Form form;
  const char* keyword;
  TextField value;
};

// The items in the order Generate writes them. Flags not listed are never
// written back (gen_dir, project_file, the EJB and spare flags ...).
constexpr SourceItem kSourceOrder[] = {
    {DEC_local, Form::Word, "local", nullptr},
    {DEC___stdcall, Form::Word, "__stdcall", nullptr},
    {DEC_call_as, Form::Required, "call_as", &C_Decorations::callAs},
    {DEC_iid_is, Form::Required, "iid_is", &C_Decorations::iidIs},
    {DEC_object, Form::Word, "object", nullptr},
    {DEC_pointer_default, Form::PointerDefault, "pointer_default", nullptr},
    {DEC_pointer_type, Form::PointerType, nullptr, nullptr},
    {DEC_helpstring, Form::QuotedRequired, "helpstring", &C_Decorations::helpString},
    {DEC_helpcontext, Form::HelpContext, "helpcontext", nullptr},
    {DEC_version, Form::QuotedRequired, "version", &C_Decorations::version},
    {DEC_endpoint, Form::Quoted, "endpoint", &C_Decorations::endpoint},
    {DEC_appobject, Form::Word, "appobject", nullptr},
    {DEC_uuid, Form::Required, "uuid", &C_Decorations::uuid},
    {DEC_package, Form::Value, "package", &C_Decorations::package},
    {DEC_java_gen_only, Form::Word, "java_gen_only", nullptr},
    {DEC_java_class, Form::Value, "java_class", &C_Decorations::javaDotImpl},
    {DEC_java_type, Form::Value, "java_type", &C_Decorations::javaType},
    {DEC_cpp_class, Form::Value, "cpp_class", &C_Decorations::coClassImpl},
    {DEC_no_gen, Form::Word, "no_gen", nullptr},
    {DEC_no_cpp_gen, Form::Word, "no_cpp_gen", nullptr},
    {DEC_no_java_gen, Form::Word, "no_java_gen", nullptr},
    {DEC_no_java_wrapper_gen, Form::Word, "no_java_wrapper_gen", nullptr},
    {DEC_no_native_c_gen, Form::Word, "no_native_c_gen", nullptr},
    {DEC_no_corba_gen, Form::Word, "no_corba_gen", nullptr},
    {DEC_no_corba_idl_gen, Form::Word, "no_corba_idl_gen", nullptr},
    {DEC_no_corba_glue_gen, Form::Word, "no_corba_glue_gen", nullptr},
    {DEC_no_corba_proxy_gen, Form::Word, "no_corba_proxy_gen", nullptr},
    {DEC_no_interface_header_gen, Form::Word, "no_interface_header_gen", nullptr},
    {DEC_smart_proxy, Form::Word, "smart_proxy", nullptr},
    {DEC_smart_cpp_proxy, Form::Word, "smart_cpp_proxy", nullptr},
    {DEC_smart_java_proxy, Form::Word, "smart_java_proxy", nullptr},
    {DEC_smart_proxy_data, Form::Value, "smart_proxy_data", &C_Decorations::smartProxyData},
    {DEC_fixed_size, Form::Word, "fixed_size", nullptr},
    {DEC_default_value, Form::Value, "default_value", &C_Decorations::defaultValue},
    {DEC_hide, Form::Word, "hide", nullptr},
    {DEC_wrapper_uuid, Form::Value, "wrapper_uuid", &C_Decorations::wrapperUuid},
    {DEC_cpp_wrapper_class, Form::Value, "cpp_wrapper_class", &C_Decorations::wrapperClassImpl},
    {DEC_throws_exceptions, Form::Throws, "throws_exceptions", &C_Decorations::throwsExceptions},
    {DEC_import_file, Form::FileName, "import_file", &C_Decorations::importFile},
    {DEC_extension_language, Form::Language, "extension_language", nullptr},
    {DEC_synch_level, Form::Synch, "synch_level", nullptr},
    {DEC_size_is, Form::Value, "size_is", &C_Decorations::sizeIs},
    {DEC_length_is, Form::Value, "length_is", &C_Decorations::lengthIs},
    {DEC_garbage_collect, Form::Word, "garbage_collect", nullptr},
    {DEC_in, Form::Word, "in", nullptr},
    {DEC_inout, Form::Word, "inout", nullptr},
    {DEC_out, Form::Word, "out", nullptr},
    {DEC_no_java_interface_gen, Form::Word, "no_java_interface_gen", nullptr},
    {DEC_extension_name, Form::Value, "extension_name", &C_Decorations::nameAttr},
    {DEC_use_coclass_lock, Form::Word, "use_coclass_lock", nullptr},
    {DEC_use_module_lock, Form::Word, "use_module_lock", nullptr},
    {DEC_use_extension_lock, Form::Word, "use_extension_lock", nullptr},
    {DEC_pooled_object_name, Form::Value, "pooled_object_name", &C_Decorations::pooledObjectName},
    {DEC_object_pool_name, Form::Value, "object_pool_name", &C_Decorations::objectPoolName},
    {DEC_object_pool_config, Form::Value, "object_pool_config", &C_Decorations::objectPoolConfig},
    {DEC_uses_pooled_object, Form::Value, "uses_pooled_object", &C_Decorations::usesPooledObject},
    {DEC_pooled_inparam, Form::Value, "pooled_inparam", &C_Decorations::pooledInparam},
    {DEC_pooled_object, Form::Word, "pooled_object", nullptr},
    {DEC_keep_pooled_object, Form::Word, "keep_pooled_object", nullptr},
    {DEC_pooled_no_reuse, Form::Word, "pooled_no_reuse", nullptr},
    {DEC_pooled_introspection, Form::Word, "pooled_introspection", nullptr},
};

const char* const kPointerKinds[] = {"ref", "ptr", "unique"};
const char* const kSynchLevels[] = {"use_extension_lock", "use_module_lock", "use_coclass_lock", "use_no_lock"};

// The text of a value as written; an absent value (which the parser never
// leaves behind a set flag) is written empty.
const char* TextOf(const Text& text) { return text ? text->c_str() : ""; }

}  // namespace

GXString C_Decorations::m_className{"C_Decorations"};

C_Decorations::C_Decorations() = default;

C_Decorations::C_Decorations(const C_Decorations& other, DeepContext& context)
    : C_YaccToken(other),
      helpContext(other.helpContext),
      pointerDefault(other.pointerDefault),
      pointerType(other.pointerType),
      language(other.language),
      synchLevel(other.synchLevel),
      m_flags(other.m_flags) {
  for (TextField field : kTexts) this->*field = CopyText(other.*field);
  DeepRecord(context, &other, this);
}

C_Decorations::~C_Decorations() = default;

GXString* C_Decorations::GetClassName() { return &m_className; }
GXString* C_Decorations::GetName() { return nullptr; }

std::unique_ptr<C_Decorations> C_Decorations::DeepClone(DeepContext& context) {
  return std::make_unique<C_Decorations>(*this, context);
}

void C_Decorations::CheckFlag(int n) { TIDL_ASSERT(n >= 0 && n < DEC_count && n != DEC_notAFlag, 0); }

char C_Decorations::IsSet(int n) {
  CheckFlag(n);
  return m_flags.test(static_cast<size_t>(n)) ? 1 : 0;
}

void C_Decorations::SetFlag(int n, char value) {
  CheckFlag(n);
  m_flags.set(static_cast<size_t>(n), (value & 1) != 0);
}

void C_Decorations::Merge(const C_Decorations* other) {
  if (!other) return;
  for (TextField field : kTexts)
    if (!(this->*field) && other->*field) this->*field = CopyText(other->*field);
  if (helpContext == -1 && other->helpContext != -1) helpContext = other->helpContext;
  if (language == LANG_unknown && other->language != LANG_unknown) language = other->language;
  if (synchLevel == SYNCH_none && other->synchLevel != SYNCH_none) synchLevel = other->synchLevel;
  m_flags |= other->m_flags;
}

void C_Decorations::SetJavaImpl(Text name) {
  TIDL_ASSERT(name.get(), 0);
  javaImpl = std::make_unique<GXString>(*name);
  Replace('.', '/', *javaImpl);
  int dot = name->lastIndexOf('.');
  javaImplBase = std::make_unique<GXString>(dot < 0 ? name->str() : name->substring(static_cast<unsigned>(dot) + 1));
  javaDotImpl = std::move(name);
}

void C_Decorations::Generate(std::ostream& out, DecorationBinding binding) {
  std::ostringstream text;
  bool first = true;
  for (const SourceItem& item : kSourceOrder) {
    if (!m_flags.test(static_cast<size_t>(item.flag))) continue;
    if (!first) text << ",\n" << indent().Text();
    first = false;
    switch (item.form) {
      case Form::Word:
        text << item.keyword;
        break;
      case Form::Required:
        TIDL_ASSERT((this->*item.value).get(), 0);
        [[fallthrough]];
      case Form::Value:
        text << item.keyword << '(' << TextOf(this->*item.value) << ')';
        break;
      case Form::QuotedRequired:
        TIDL_ASSERT((this->*item.value).get(), 0);
        [[fallthrough]];
      case Form::Quoted:
        text << item.keyword << "(\"" << TextOf(this->*item.value) << "\")";
        break;
      case Form::FileName: {
        // The parser keeps a name from an import without quotes and one
        // written in the decoration with them; the grammar reads only the
        // quoted form (a bare name stops at its dot).
        const char* value = TextOf(this->*item.value);
        if (*value == '"')
          text << item.keyword << '(' << value << ')';
        else
          text << item.keyword << "(\"" << value << "\")";
        break;
      }
      case Form::HelpContext:
        text << item.keyword << '(' << helpContext << ')';
        break;
      case Form::PointerDefault:
        TIDL_ASSERT(pointerDefault >= PTR_ref && pointerDefault <= PTR_unique, 0);
        text << item.keyword << '(' << kPointerKinds[pointerDefault] << ')';
        break;
      case Form::PointerType:
        TIDL_ASSERT(pointerType >= PTR_ref && pointerType <= PTR_unique, 0);
        text << kPointerKinds[pointerType];
        break;
      case Form::Throws:
        text << item.keyword;
        if (throwsExceptions) text << '(' << *throwsExceptions << ')';
        break;
      case Form::Language:
        text << item.keyword << '('
             << (language == LANG_cpp_code ? "cpp_code" : language == LANG_java_code ? "java_code" : "unknown")
             << ')';
        break;
      case Form::Synch:
        text << item.keyword << '(';
        if (synchLevel >= SYNCH_use_extension_lock && synchLevel <= SYNCH_use_no_lock)
          text << kSynchLevels[synchLevel];
        text << ')';
        break;
    }
  }
  if (first) {
    if (binding != DB_InLine) out << std::endl;
    return;
  }
  out << '[' << text.str() << ']';
  if (binding != DB_InLine) out << '\n';
}

void C_Decorations::GenCorbaMod(std::ostream& out) {
  if (IsSet(DEC_in)) {
    out << "in";
  } else if (IsSet(DEC_out)) {
    out << "out";
  } else if (IsSet(DEC_inout)) {
    out << "inout";
  } else {
    out << "in";
  }
}

const char* C_Decorations::MSMod() {
  if (IsSet(DEC_in)) return "[in]";
  if (IsSet(DEC_out)) return "[out]";
  if (IsSet(DEC_inout)) return "[in/out]";
  return "[in]";
}

void C_Decorations::GenMSMod(std::ostream& out) { out << MSMod(); }

void C_Decorations::GenCorbaCppMod(std::ostream&) {}

// The GUID text is 8-4-4-4-12 hexadecimal digits; the initializer body is
// "0x<8>,0x<4>,0x<4>,{0x<2>,...,0x<2>}" with the letters' case kept.
void C_Decorations::FormatGUID(int flag, const Text& source, Text& target) {
  TIDL_ASSERT(IsSet(flag) != 0, 0);
  TIDL_ASSERT(source.get(), 0);
  if (target) return;
  TIDL_ASSERT(source->length() == 36, 0);
  struct Piece {
    unsigned offset, length;
    const char* prefix;
    char suffix;
  };
  static constexpr Piece kPieces[] = {
      {0, 8, "0x", ','},   {9, 4, "0x", ','},   {14, 4, "0x", ','},  {19, 2, "{0x", ','},
      {21, 2, "0x", ','},  {24, 2, "0x", ','},  {26, 2, "0x", ','},  {28, 2, "0x", ','},
      {30, 2, "0x", ','},  {32, 2, "0x", ','},  {34, 2, "0x", '}'},
  };
  auto body = std::make_unique<GXString>();
  for (const Piece& piece : kPieces)
    body->concat(piece.prefix).concat(std::string_view(source->substring(piece.offset, piece.offset + piece.length))).concat(piece.suffix);
  target = std::move(body);
}

void C_Decorations::FormatGUID() { FormatGUID(DEC_uuid, uuid, guid); }
void C_Decorations::FormatWrapperGUID() { FormatGUID(DEC_wrapper_uuid, wrapperUuid, wrapperGuid); }

void C_Decorations::GenGUID(std::ostream& out) {
  FormatGUID();
  out << *guid;
}

void C_Decorations::GenWrapperGUID(std::ostream& out) {
  FormatWrapperGUID();
  out << *wrapperGuid;
}

}  // namespace tidl
