// The javah-style header of the shapes fixture's composite result.
#pragma once
struct Horg_shapes_IItem : HObject {};
struct Classcom_tavoware_types_PairIShapes {
  long count;
  Horg_shapes_IItem* item;
};
struct Hcom_tavoware_types_PairIShapes : GXJavaHandle<Classcom_tavoware_types_PairIShapes> {};
