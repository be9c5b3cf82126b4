package com.tavoware.ebfp;

public class FPUtility {
  public static java.lang.Exception replyToException(int exmode, com.tavoware.IFPReply reply) { return null; }
  public static void marshalSystemException(com.tavoware.IFPReply reply, java.lang.Throwable ex) {}
  public static void marshalInternalException(com.tavoware.IFPReply reply, java.lang.Throwable ex) {}
  public static void marshalUserException(com.tavoware.IFPReply reply, java.lang.Throwable ex) {}
}
