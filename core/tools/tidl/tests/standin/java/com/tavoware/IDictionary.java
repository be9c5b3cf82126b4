package com.tavoware;

public interface IDictionary {
    Object get(String key);
}
