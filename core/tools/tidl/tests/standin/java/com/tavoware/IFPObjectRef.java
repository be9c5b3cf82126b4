package com.tavoware;

public interface IFPObjectRef {
  IFPRequest createRequest(String name);
}
