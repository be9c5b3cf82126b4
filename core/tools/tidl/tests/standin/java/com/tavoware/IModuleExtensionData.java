package com.tavoware;

public interface IModuleExtensionData {
    int saveSessionInfo(String sessionID, int flags, int timeout, Object info);
    String getSessionID(Object reserved);
    int getSessionFlags(Object reserved);
    int getSessionTimeout(Object reserved);
}
