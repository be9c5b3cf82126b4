package com.tavoware;

public interface IFPRequest {
  java.lang.Object getPayloadObj();
  IFPReply invoke();
}
