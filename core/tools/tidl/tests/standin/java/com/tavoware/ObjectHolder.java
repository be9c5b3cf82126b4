package com.tavoware;

public class ObjectHolder {
  public Object m_Obj;
  public ObjectHolder(Object object) { m_Obj = object; }
}
