package com.tavoware;

public interface IModule extends com.tavoware.IObject {
}
