package com.tavoware;

public interface ISession2 {
    String getSessionID();
    int getSessionTimeout();
    int getSessionFlags();
}
