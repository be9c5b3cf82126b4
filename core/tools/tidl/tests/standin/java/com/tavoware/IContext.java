package com.tavoware;

public interface IContext {
}
