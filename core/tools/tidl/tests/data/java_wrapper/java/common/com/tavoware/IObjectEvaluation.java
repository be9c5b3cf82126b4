package com.tavoware;

public interface IObjectEvaluation extends com.tavoware.IObject {
}
