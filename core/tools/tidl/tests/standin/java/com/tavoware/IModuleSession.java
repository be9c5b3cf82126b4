package com.tavoware;

public interface IModuleSession {
  ISessionGroup getSessionGroup(String appName);
}
