package com.tavoware;

public interface IModule {
  int m_ServiceId = 0;
  IContext m_Context = null;
}
