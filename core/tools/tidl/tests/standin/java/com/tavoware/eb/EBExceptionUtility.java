package com.tavoware.eb;

public class EBExceptionUtility {
  public static java.rmi.RemoteException substituteRemoteException(java.lang.Exception ex) { return null; }
}
