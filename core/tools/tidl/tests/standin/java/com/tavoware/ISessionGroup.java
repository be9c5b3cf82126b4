package com.tavoware;

public interface ISessionGroup {
  ISession2 getSession(String sessionID, Object reserved, int flags);
  ISession2 createSession(int flags, int timeout, Object reserved, String sessionID);
}
