package com.tavoware;

public interface IFPReply {
  int getExceptionMode();
  java.lang.Object getPayloadObj();
}
