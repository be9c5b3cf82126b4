// The names the generators write again and again (runtime packages and
// classes, CORBA and native-bridge type names, component-model base
// interfaces, the preprocessor command), one constant each. Each is its own
// object, also where two hold the same text.
#pragma once

#include "base/gx_string.h"

namespace tidl {

// The text ends in a space, so whatever is appended next starts a new argument. Like the constants
// below it is set up by a constructor, so a static object that reads one while being initialised
// needs this header included ahead of its own definition.
inline const GXString Preprocess{"CC -c -E "};
inline const GXString IUnknown_Name{"IUnknown"};
inline const GXString GUID_Name{"_GUID"};
inline const GXString GUID_Typedef_Name{"GUID"};
inline const GXString TAVO_Package{"com.tavoware"};
inline const GXString TAVO_TypesPackage{"com.tavoware.types"};
inline const GXString OrbixPackage_Name{"com.tavoware.orb.orbix"};
inline const GXString GXBinderBase_Name{"GXBinderBase"};
inline const GXString GXBinderBase_JavaName{"BinderBase"};
inline const GXString GXCOM_Name{"GXCOM"};
// The old native-interface handle name: "H", then the qualified Java class with underscores for
// dots. It spells out TAVO_TypesPackage plus GXCOM_JavaName, so a change to either must be
// repeated here.
inline const GXString GXCOM_NativeCName{"Hcom_tavoware_types_COM"};
inline const GXString GXCOM_JavaName{"COM"};
// Lower case and without braces; a comparison with text that may be in upper case has to ignore
// case.
inline const GXString GXCOM_UUID{"2cb7f1a0-d852-11d0-a64f-006097056c40"};
inline const GXString IGXObject_Name{"IGXObject"};
inline const GXString IGXModule_Name{"IGXModule"};
inline const GXString IGXOCLProxy_Name{"IGXOCLProxy"};
inline const GXString IGXOCLProxyData_Name{"IGXOCLProxyData"};
inline const GXString CorbaString{"string"};
inline const GXString CorbaBoolean{"boolean"};
inline const GXString CorbaPrefix{"corba_"};
inline const GXString CorbaCppConst{"const"};
// A CORBA long has 32 bits, so its Java counterpart is int, with IntHolder, and not Java's long.
inline const GXString CorbaCppLong{"CORBA::Long"};
inline const GXString CorbaCppULong{"CORBA::ULong"};
inline const GXString CorbaCppBoolean{"CORBA::Boolean"};
inline const GXString CorbaCppString{"char *"};
// Java passes arguments by value, so a CORBA out or inout parameter travels in a holder object
// whose field receives the result.
inline const GXString JavaShortHolder{"IE.Iona.Orbix2.CORBA.ShortHolder"};
inline const GXString JavaIntHolder{"IE.Iona.Orbix2.CORBA.IntHolder"};
inline const GXString JavaFloatHolder{"IE.Iona.Orbix2.CORBA.FloatHolder"};
inline const GXString JavaDoubleHolder{"IE.Iona.Orbix2.CORBA.DoubleHolder"};
inline const GXString JavaBooleanHolder{"IE.Iona.Orbix2.CORBA.BooleanHolder"};
inline const GXString JavaCharHolder{"IE.Iona.Orbix2.CORBA.CharHolder"};
inline const GXString JavaByteHolder{"IE.Iona.Orbix2.CORBA.ByteHolder"};
inline const GXString JavaStringHolder{"IE.Iona.Orbix2.CORBA.StringHolder"};
// The same text as OrbixPackage_Name, and the beginning of Orbix_SequenceOctet; neither is derived
// from the other, so a renamed package means editing all three.
inline const GXString Orbix_Package{"com.tavoware.orb.orbix"};
inline const GXString EJBHome_Name{"javax.ejb.EJBHome"};
inline const GXString EJBObject_Name{"javax.ejb.EJBObject"};
inline const GXString EJB_Package{"com.tavoware.eb"};
// EJB_Package is a prefix of this text, so a plain prefix test for "com.tavoware.eb" matches names
// in this package too; test for this one first or include the following dot.
inline const GXString EJBFP_Package{"com.tavoware.ebfp"};
inline const GXString Orbix_SequenceOctet{"com.tavoware.orb.orbix.sequence_octet"};
inline const GXString JavaObject{"java.lang.Object"};
inline const GXString JavaString{"java.lang.String"};
inline const GXString JavaDate{"java.util.Date"};
inline const GXString JavaValList{"gx.val.ValList"};
inline const GXString JavaBoolean{"boolean"};
inline const GXString JavaByte{"byte"};
inline const GXString NativeCUnicode{"unicode"};
inline const GXString NativeCInt64{"int64_t"};
inline const GXString NativeCString{"struct Hjava_lang_String*"};
inline const GXString NativeCByteArray{"HArrayOfByte*"};
inline const GXString NativeCStringArray{"HArrayOfString*"};
// The capital matters: put after "read" or "write", these texts form java.io stream method names,
// as "read" + "Int" gives readInt.
inline const GXString StreamBoolean{"Boolean"};
inline const GXString StreamByte{"Byte"};
inline const GXString StreamShort{"Short"};
inline const GXString StreamChar{"Char"};
inline const GXString StreamInt{"Int"};
inline const GXString StreamLong{"Long"};
inline const GXString StreamFloat{"Float"};
inline const GXString StreamDouble{"Double"};
// In java.io, Bytes and Chars complete only writeBytes and writeChars; the data input interface
// has no reading twin.
inline const GXString StreamBytes{"Bytes"};
inline const GXString StreamChars{"Chars"};
inline const GXString StreamUTF{"UTF"};
inline const GXString StreamObject{"Object"};
inline const GXString NullString{""};
inline const GXString RMIRemote_Name{"java.rmi.Remote"};
inline const GXString IOSerializable_Name{"java.io.Serializable"};
inline const GXString IOExternalizable_Name{"java.io.Externalizable"};
// Java rejects a catch clause that follows one for its superclass, so generated handlers must name
// the specific exceptions below first, then Exception, then Throwable.
inline const GXString ThrowableException_Name{"java.lang.Throwable"};
inline const GXString LangException_Name{"java.lang.Exception"};
inline const GXString RemoteException_Name{"java.rmi.RemoteException"};
inline const GXString CreateException_Name{"javax.ejb.CreateException"};
inline const GXString FinderException_Name{"javax.ejb.FinderException"};
inline const GXString SessionBean_Name{"javax.ejb.SessionBean"};
inline const GXString SessionSync_Name{"javax.ejb.SessionSynchronization"};
inline const GXString EntityBean_Name{"javax.ejb.EntityBean"};
inline const GXString UtilEnumeration_Name{"java.util.Enumeration"};

}  // namespace tidl
