package com.tavoware;

public interface IJavaTETProxy {
  Object getProxy();
  void returnProxy();
  IObject getResource(String name);
}
