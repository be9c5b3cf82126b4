package com.tavoware;

public interface IModuleExtensionData {
    int saveSessionInfo(String sessionID, int flags, int timeout, Object info);
}
