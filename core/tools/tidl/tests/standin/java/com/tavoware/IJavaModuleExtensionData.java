package com.tavoware;

public interface IJavaModuleExtensionData {
    int createJavaCleaner(com.tavoware.applogic.AppLogic cleaner, Object info);
}
