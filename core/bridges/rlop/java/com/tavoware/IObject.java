package com.tavoware;

/** A Java object handed to native code: a pool's key or a pooled object. */
public interface IObject {}
