package com.brevanta.server.eb;

// What a bean's unchecked failure becomes on its way to the caller: the
// home implementation holds it as a java.rmi.RemoteException.
public class UncheckedException extends java.rmi.RemoteException {
  public UncheckedException(String message, Throwable cause) { super(message, cause); }
}
