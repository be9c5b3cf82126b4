package com.tavoware;

public interface IJavaObjectPool {
}
