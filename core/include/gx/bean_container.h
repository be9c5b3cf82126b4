// The engine's bean container as the transaction manager sees it: the ids
// of bean objects, the deployments that say how a bean's methods take part
// in transactions, the calls in flight that the interceptors see, and the
// interceptor manager that runs registered hooks around each call. The
// container itself is outside the system; these are the operations its
// interceptors rely on.
#pragma once

#include "gx/factory.h"
#include "gx/iids.h"
#include "gx/serializable.h"
#include "gx/types.h"
#include "gx/unknown.h"

// The slot of a call or reply that carries the transaction service context.
inline constexpr unsigned long GX_EB_TXN_SERVICE_CTX = 101;

// Call status.
enum : unsigned long { GX_EB_CALL_OK = 0, GX_EB_CALL_FAILED = 2 };

// Error codes of a failed call.
enum : unsigned long {
  GX_EB_ERR_INTERCEPTOR = 0,   // call data or deployment unreadable, context not attached
  GX_EB_ERR_TXN = 7,           // no transaction could be begun, or the kit refused the call's message
  GX_EB_ERR_ROLLED_BACK = 27,  // the transaction has been rolled back
  GX_EB_ERR_WRONG_TXN = 28,    // the bean object is bound to another transaction
  GX_EB_ERR_TXN_REQUIRED = 29, // the method requires a transaction and the call brought none
  GX_EB_ERR_DOOMED = 31,       // the bean method failed in a way that dooms the transaction
};

// Transaction attributes of a bean method.
enum : unsigned long {
  GX_EB_TX_NOT_SUPPORTED = 0,
  GX_EB_TX_BEAN_MANAGED = 1,
  GX_EB_TX_REQUIRED = 2,
  GX_EB_TX_SUPPORTS = 3,
  GX_EB_TX_REQUIRES_NEW = 4,
  GX_EB_TX_MANDATORY = 5,
};

// Bean types; only a stateful session bean keeps a transaction between calls.
enum : unsigned long { GX_EB_STATELESS_SESSION = 0, GX_EB_STATEFUL_SESSION = 1, GX_EB_ENTITY = 2 };

// Method-type bits, from the method-information tests.
enum : unsigned long {
  GX_EB_METHOD_OBJECT = 16,  // test 2
  GX_EB_METHOD_HOME = 8,     // test 1
  GX_EB_METHOD_FINDER = 4,   // test 3
  GX_EB_METHOD_REMOVE = 2,   // test 4
  GX_EB_METHOD_CREATE = 1,   // test 5
};

// The id of a bean object. Its hash, compare and text operations stand
// third, fifth and sixth after QueryInterface, AddRef and Release; the
// slots between them are the container's own.
struct IGXObjectId : IGXObject {
  virtual HRESULT GetKind(unsigned long* out) = 0;
  virtual HRESULT GetLength(unsigned long* out) = 0;
  // A hash of the id; 0 when none is set.
  virtual HRESULT Hash(unsigned long* out) = 0;
  virtual HRESULT GetBytes(unsigned char* buffer, unsigned long size) = 0;
  // Whether `other` names the same object.
  virtual HRESULT Compare(IGXObjectId* other, char* equal) = 0;
  // The id as text, cut to the buffer (256 bytes are enough).
  virtual HRESULT GetText(char* buffer, unsigned long size) = 0;

 protected:
  ~IGXObjectId() = default;
};

// The container's face of a bean object id: its object type (non-zero for
// an object bound to transactions through the association manager) and the
// key of its bean's deployment (the id's own text, valid while it lives).
struct IGXEBObjectId : IGXObjectId {
  virtual HRESULT GetObjectType(unsigned long* out) = 0;
  virtual HRESULT GetDeploymentKey(const char** out) = 0;

 protected:
  ~IGXEBObjectId() = default;
};

// A method's control record: its transaction attribute and isolation level.
struct IGXEBControlDescriptor : IGXObject {
  virtual HRESULT GetTransactionAttribute(unsigned long* out) = 0;
  virtual HRESULT GetIsolationLevel(unsigned long* out) = 0;

 protected:
  ~IGXEBControlDescriptor() = default;
};

// A bean's deployment. A null method name gives the bean's default record.
struct IGXEBMetaDeployment : IGXObject {
  virtual HRESULT GetControlDescriptor(const char* method, IGXEBControlDescriptor** out) = 0;

 protected:
  ~IGXEBMetaDeployment() = default;
};

struct IGXEBMetaSession : IGXEBMetaDeployment {
  virtual HRESULT GetIsStateless(char* out) = 0;

 protected:
  ~IGXEBMetaSession() = default;
};

struct IGXEBMetaEntity : IGXEBMetaDeployment {
 protected:
  ~IGXEBMetaEntity() = default;
};

// The deployments by key; the three numbers are 1, 0, 0 for a lookup.
struct IGXEBMetaMgr : IGXObject {
  virtual HRESULT FindDeployment(const char* key, unsigned long kind, unsigned long flags, unsigned long reserved,
                                 IGXEBMetaDeployment** out) = 0;

 protected:
  ~IGXEBMetaMgr() = default;
};

// The five method tests; each answers yes (1) or no (0) in `out`.
struct IGXEBMetaMethodInfo : IGXObject {
  virtual HRESULT IsHomeMethod(IGXObjectId* target, const char* method, char* out) = 0;
  virtual HRESULT IsObjectMethod(IGXObjectId* target, const char* method, char* out) = 0;
  virtual HRESULT IsFinderMethod(IGXObjectId* target, const char* method, char* out) = 0;
  virtual HRESULT IsRemoveMethod(IGXObjectId* target, const char* method, char* out) = 0;
  virtual HRESULT IsCreateMethod(IGXObjectId* target, const char* method, char* out) = 0;

 protected:
  ~IGXEBMetaMethodInfo() = default;
};

// A bean call in flight, as the interceptors see it. GetServiceContext
// gives the context of `id` with a new reference, made through `factory`
// and read from the call's bytes when it has not been read yet; null with
// 0 when the call carries none, a failure when its bytes do not read.
struct IGXEBInterceptorRequest : IGXObject {
  virtual HRESULT GetMethodName(const char** out) = 0;
  virtual HRESULT GetTarget(IGXObjectId** out) = 0;
  virtual HRESULT GetServiceContext(unsigned long id, IGXObjectFactory* factory, IGXSerializable** out) = 0;
  // Null removes the context of `id`.
  virtual HRESULT SetServiceContext(unsigned long id, IGXSerializable* context) = 0;
  virtual HRESULT GetCallStatus(unsigned long* out) = 0;
  virtual HRESULT SetCallStatus(unsigned long status) = 0;
  virtual HRESULT GetErrorCode(unsigned long* out) = 0;
  virtual HRESULT SetErrorCode(unsigned long error) = 0;

 protected:
  ~IGXEBInterceptorRequest() = default;
};

struct IGXEBClosure;  // gx/bean_mgr.h

// The calling side's hooks: before the call is marshalled, after, when its
// reply has arrived, and when it could not be sent.
struct IGXEBClientInterceptor : IGXObject {
  virtual HRESULT SendRequestPreMarshal(IGXEBInterceptorRequest* call, char isLocal, IGXEBClosure* closure) = 0;
  virtual HRESULT SendRequestPostMarshal(IGXEBInterceptorRequest* call, char isLocal, IGXEBClosure* closure) = 0;
  virtual HRESULT ReceiveReply(IGXEBInterceptorRequest* call, char isLocal, IGXEBClosure* closure) = 0;
  virtual HRESULT RequestFailure(IGXEBInterceptorRequest* call, char isLocal, IGXEBClosure* closure) = 0;

 protected:
  ~IGXEBClientInterceptor() = default;
};

// The serving side's hooks: before the reply is marshalled, after, when
// the call has arrived, and when the reply could not be sent.
struct IGXEBServerInterceptor : IGXObject {
  virtual HRESULT SendReplyPreMarshal(IGXEBInterceptorRequest* call, char isLocal, IGXEBClosure* closure) = 0;
  virtual HRESULT SendReplyPostMarshal(IGXEBInterceptorRequest* call, char isLocal, IGXEBClosure* closure) = 0;
  virtual HRESULT ReceiveRequest(IGXEBInterceptorRequest* call, char isLocal, IGXEBClosure* closure) = 0;
  virtual HRESULT ReplyFailure(IGXEBInterceptorRequest* call, char isLocal, IGXEBClosure* closure) = 0;

 protected:
  ~IGXEBServerInterceptor() = default;
};

// Registers named interceptors (context name "IID_IGXEBInterceptorMgr").
struct IGXEBInterceptorMgr : IGXObject {
  virtual HRESULT RegisterClientInterceptor(const char* name, IGXEBClientInterceptor* hooks, char onLocal,
                                            char onRemote, char enabled) = 0;
  virtual HRESULT RegisterServerInterceptor(const char* name, IGXEBServerInterceptor* hooks, char onLocal,
                                            char onRemote, char enabled) = 0;

 protected:
  ~IGXEBInterceptorMgr() = default;
};

// Context names.
inline constexpr char GX_EB_INTERCEPTOR_MGR_NAME[] = "IID_IGXEBInterceptorMgr";
inline constexpr char GX_EB_META_MGR_NAME[] = "IID_IGXEBMetaMgr";
inline constexpr char GX_EB_METHOD_INFO_NAME[] = "IID_IGXEBMetaMethodInfo";
