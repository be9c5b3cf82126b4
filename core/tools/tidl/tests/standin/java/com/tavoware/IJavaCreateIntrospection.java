package com.tavoware;

public interface IJavaCreateIntrospection {
  Object createIntrospectObject(String methodName, Object parameters);
}
