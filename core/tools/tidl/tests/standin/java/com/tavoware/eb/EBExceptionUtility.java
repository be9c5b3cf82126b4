package com.tavoware.eb;

public class EBExceptionUtility {
  public static java.rmi.RemoteException substituteRemoteException(java.lang.Exception ex) {
    if (ex instanceof java.rmi.RemoteException) return (java.rmi.RemoteException)ex;
    return new java.rmi.RemoteException(ex.toString(), ex);
  }
}
