/*
 * Governs how a type reference is created, copied, stripped of cached names and destroyed, and
 * supplies the default writers for its name and decorations. Construction reads the active
 * session's parser, so the moment a type is created decides which import file it is tied to. The
 * plain copy asks its source through virtual getters, while the deep copy takes the stored fields
 * and passes scope, typedef and shared decorations through the DeepContext. Both copies, the
 * setters and the destructor depend on one ownership rule: decorations are deleted only when
 * m_ownsDecorations is set or the element is marked as cloned.
 */
#include "model/type_spec.h"

#include "driver/session.h"
#include "model/deep_links.h"
#include "parse/oml_parser.h"

namespace tidl {

namespace {


// The import file the parser is reading, null for the main input file or
// without a parser.
C_TypeSpec::Text CurrentImportFile() {
  // The name is copied, so the type does not depend on the parser's string afterwards. IsImported
  // tests only whether this text is present.
  Session* session = Session::Active();
  if (!session || !session->parser) return nullptr;
  return CopyText(session->parser->GetImportFileName());
}

}  // namespace

GXString C_TypeSpec::m_className{"C_TypeSpec"};

C_TypeSpec::C_TypeSpec(TypeTag tag, Text name)
    : m_typeTag(tag), m_name(std::move(name)), m_importFileName(CurrentImportFile()) {}

C_TypeSpec::C_TypeSpec(const C_TypeSpec& other) : C_YaccToken(other) {
  auto& from = const_cast<C_TypeSpec&>(other);  // the getters are virtual, as subclasses answer them
  m_typeTag = from.GetTypeTag();
  if (from.m_decorations) {
    DeepContext none;
    // The copy gets decorations of its own even when the source merely shares them, which is why
    // the owner flag is set to 1 below.
    m_decorations = new C_Decorations(*from.m_decorations, none);
  }
  m_ownsDecorations = 1;
  m_nameSpace = from.GetNameSpace();
  m_typeDef = from.GetTypeDef();
  if (m_typeTag != TT_Scalar) m_name = CopyText(from.GetName());
  // The GetUnresolved getters hand over only what is already cached. The ordinary getters would
  // compute the names during the copy and could need a current unit.
  m_javaName = CopyText(from.GetUnresolvedJavaName());
  m_javaNameBase = CopyText(from.GetUnresolvedJavaNameBase());
  m_corbaName = CopyText(from.GetUnresolvedCorbaName());
  m_corbaCppName = CopyText(from.GetUnresolvedCorbaCppName());
  m_javaImpl = CopyText(from.GetUnresolvedJavaImpl());
  m_javaImplBase = CopyText(from.GetUnresolvedJavaImplBase());
  m_importFileName = CopyText(from.GetImportFileName());
}

C_TypeSpec::C_TypeSpec(const C_TypeSpec& other, DeepContext& context)
    : C_YaccToken(other),
      m_typeTag(other.m_typeTag),
      m_name(CopyText(other.m_name)),
      m_nameSpace(context.links ? other.m_nameSpace : context.nameSpace),
      m_javaName(CopyText(other.m_javaName)),
      m_javaNameBase(CopyText(other.m_javaNameBase)),
      m_javaImpl(CopyText(other.m_javaImpl)),
      m_javaImplBase(CopyText(other.m_javaImplBase)),
      m_corbaName(CopyText(other.m_corbaName)),
      m_corbaCppName(CopyText(other.m_corbaCppName)),
      m_typeDef(context.links ? other.m_typeDef : context.typeDef),
      m_importFileName(CopyText(other.m_importFileName)),
      m_qcpMangledName(CopyText(other.m_qcpMangledName)),
      m_qualifiedName(CopyText(other.m_qualifiedName)) {
  // The pair is recorded before the decorations are cloned, so the record is already there if
  // cloning them leads back to this type.
  DeepRecord(context, &other, this);
  DeepLink(context, m_nameSpace);
  DeepLink(context, m_typeDef);
  // Decorations the other deletes are cloned and owned; shared ones (a
  // typedef's, its type's) stay shared, with the copy of their owner when
  // the whole unit is copied.
  auto& from = const_cast<C_TypeSpec&>(other);
  bool owned = other.m_ownsDecorations || from.IsCloned();
  // Owned decorations are cloned in either mode. Shared ones are cloned too when a type is copied
  // without links, since no copied owner exists to share with; the flag then keeps its default of
  // 1 and this copy deletes them.
  if (other.m_decorations && (owned || !context.links)) {
    m_decorations = other.m_decorations->DeepClone(context).release();
  } else if (other.m_decorations) {
    m_decorations = other.m_decorations;
    m_ownsDecorations = 0;
    SetCloned(0);  // a clone would delete what it only shares
    DeepLink(context, m_decorations);
  }
}

C_TypeSpec::~C_TypeSpec() { DeleteDecorations(); }

void C_TypeSpec::DeleteDecorations() {
  // Decorations that are only shared are dropped without being deleted. Clearing the pointer makes
  // a second call harmless.
  if (m_decorations && (m_ownsDecorations || IsCloned())) delete m_decorations;
  m_decorations = nullptr;
}

// The Java base name is not among the caches dropped, so a base set through SetJavaNameBase
// survives and the next Java name is built on it.
void C_TypeSpec::ForgetNames() {
  for (Text* cache : {&m_javaName, &m_javaImpl, &m_javaImplBase, &m_corbaName, &m_corbaCppName, &m_qcpMangledName,
                      &m_qualifiedName})
    cache->reset();
}

C_Decorations* C_TypeSpec::ReleaseDecorations() {
  // Uses the same test as DeleteDecorations, so the caller receives exactly what this element
  // would have deleted and must delete it from then on.
  C_Decorations* owned = m_decorations && (m_ownsDecorations || IsCloned()) ? m_decorations : nullptr;
  m_decorations = nullptr;
  return owned;
}

void C_TypeSpec::SetDecorations(C_Decorations* decorations, char owns) {
  // The previous owner flag decides whether the old decorations are deleted, so this has to run
  // before the new flag is stored. Passing the same pointer again skips the deletion and changes
  // only the flag. On a cloned element the decorations count as owned even with `owns` at 0.
  if (decorations != m_decorations) DeleteDecorations();
  m_decorations = decorations;
  m_ownsDecorations = owns;
}

GXString* C_TypeSpec::GetClassName() { return &m_className; }
GXString* C_TypeSpec::GetName() { return m_name.get(); }
// Names already cached from the old name stay until ForgetNames is called.
void C_TypeSpec::SetName(Text name) { m_name = std::move(name); }
void C_TypeSpec::SetJavaNameBase(Text base) { m_javaNameBase = std::move(base); }

char C_TypeSpec::IsSet(int n) { return m_decorations ? m_decorations->IsSet(n) : 0; }

std::unique_ptr<C_TypeSpec> C_TypeSpec::DeepClone(DeepContext&) {
  TIDL_ASSERT(false, 0);
  return nullptr;
}

void C_TypeSpec::GenName(std::ostream& out) {
  TIDL_ASSERT(m_name.get(), 0);
  out << *m_name;
}

void C_TypeSpec::GenDecorations(std::ostream& out, DecorationBinding binding) {
  TIDL_ASSERT(m_decorations, 0);
  m_decorations->Generate(out, binding);
}

void C_TypeSpec::GenMSMod(std::ostream& out) {
  TIDL_ASSERT(m_decorations, 0);
  m_decorations->GenMSMod(out);
}

void C_TypeSpec::GenCorbaMod(std::ostream& out) {
  TIDL_ASSERT(m_decorations, 0);
  m_decorations->GenCorbaMod(out);
}

// A type "Foo" gives "sequence_Foo". GenName is virtual, and the version above needs a stored
// name.
void C_TypeSpec::GenCorbaSequence(std::ostream& out) {
  out << "sequence_";
  GenName(out);
}

void C_TypeSpec::GenJavaTypeDecl(std::ostream&) { TIDL_ASSERT(false, 0); }
void C_TypeSpec::GenCorbaForward(std::ostream&) { TIDL_ASSERT(false, 0); }

}  // namespace tidl
