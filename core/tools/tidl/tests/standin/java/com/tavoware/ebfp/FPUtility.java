package com.tavoware.ebfp;

import com.tavoware.types.GX_EB_EXMODE;

// The reply's exception by kind: a system or user exception comes back as
// itself, an internal one (or anything that is no exception) as a remote
// exception.
public class FPUtility {
  public static java.lang.Exception replyToException(int exmode, com.tavoware.IFPReply reply) {
    java.lang.Throwable ex = reply.getException();
    if (exmode != GX_EB_EXMODE.GX_EB_EXMODE_INTERNAL && ex instanceof java.lang.Exception)
      return (java.lang.Exception)ex;
    return new java.rmi.RemoteException("internal exception", ex);
  }
  public static void marshalSystemException(com.tavoware.IFPReply reply, java.lang.Throwable ex) {
    reply.setException(GX_EB_EXMODE.GX_EB_EXMODE_SYSTEM, ex);
  }
  public static void marshalInternalException(com.tavoware.IFPReply reply, java.lang.Throwable ex) {
    reply.setException(GX_EB_EXMODE.GX_EB_EXMODE_INTERNAL, ex);
  }
  public static void marshalUserException(com.tavoware.IFPReply reply, java.lang.Throwable ex) {
    reply.setException(GX_EB_EXMODE.GX_EB_EXMODE_USER, ex);
  }
}
