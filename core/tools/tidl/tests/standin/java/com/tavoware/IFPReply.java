package com.tavoware;

// A reply: its exception mode and payload, and the exception the
// skeleton's side reported into it.
public interface IFPReply {
  int getExceptionMode();
  java.lang.Object getPayloadObj();
  void setException(int exmode, java.lang.Throwable ex);
  java.lang.Throwable getException();
}
