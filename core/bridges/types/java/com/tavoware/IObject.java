package com.tavoware;

/** What a Java method that stands for a native one receives where the native one takes an object it does not pass on. */
public interface IObject {}
