package com.tavoware;

public interface IJavaContextUser {
  int setContext(IContext context);
  IContext getContext();
}
