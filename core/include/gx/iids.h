// The interface-id table: every interface id of the system, defined once.
//
// An id is {4758nnnn-0000-1000-8000-004758494944}: the number n below in the
// low half of the first group, a fixed tail. Numbers are never reused or
// changed once given (peers and stored files may carry them); new interfaces
// take the next free number of their area's range.
#pragma once

#include "gx/types.h"

#define GX_IID_VALUE(n) GX_GUID(0x47580000u | (n), 0x0000, 0x1000, 0x80, 0x00, 0x00, 0x47, 0x58, 0x49, 0x49, 0x44)
#define GX_DEFINE_IID(name, n) inline constexpr GUID IID_##name = GX_IID_VALUE(n)

// 0x0001-0x00FF: object model and module framework.
GX_DEFINE_IID(IUnknown, 0x0001);
GX_DEFINE_IID(IGXObject, 0x0002);
GX_DEFINE_IID(IClassFactory, 0x0003);
GX_DEFINE_IID(IGXObjectFactory, 0x0004);
GX_DEFINE_IID(IGXModule, 0x0005);
GX_DEFINE_IID(IGXObjectClient, 0x0006);
GX_DEFINE_IID(IGXAdmin, 0x0007);
GX_DEFINE_IID(IGXOrder, 0x0008);
GX_DEFINE_IID(IGXEnumObject, 0x0009);
GX_DEFINE_IID(IGXError, 0x000A);
GX_DEFINE_IID(IGXCopy, 0x000B);
GX_DEFINE_IID(IGXNotify, 0x000C);
GX_DEFINE_IID(IGXNotifySource, 0x000D);
GX_DEFINE_IID(IGXQueueClient, 0x000E);
GX_DEFINE_IID(IGXConnMgrClient, 0x000F);
GX_DEFINE_IID(IGXBinderClient, 0x0010);
GX_DEFINE_IID(IGXConnCallback, 0x0011);
GX_DEFINE_IID(IGXRequestMgrClient, 0x0012);
GX_DEFINE_IID(IGXModuleStatus, 0x0013);
GX_DEFINE_IID(IGXContextGeneration, 0x0014);

// 0x0100-0x01FF: values, buffers, marshalling.
GX_DEFINE_IID(IGXValList, 0x0100);
GX_DEFINE_IID(IGXMarshal, 0x0101);
GX_DEFINE_IID(IGXBuffer, 0x0102);
// Objects that serialize themselves (gx/serializable.h).
GX_DEFINE_IID(IGXSerializable, 0x0103);
GX_DEFINE_IID(IGXOutputStream, 0x0104);
GX_DEFINE_IID(IGXInputStream, 0x0105);

// 0x0200-0x02FF: server context.
GX_DEFINE_IID(IGXContext, 0x0200);
// Services that the base library's context calls reach by their names.
GX_DEFINE_IID(IGXRequestMgr, 0x0201);
GX_DEFINE_IID(IGXModuleSession, 0x0202);
GX_DEFINE_IID(IGXSessionGroup, 0x0203);
GX_DEFINE_IID(IGXModulePrincipal, 0x0204);

// 0x0300-0x03FF: configuration directory and engine identity.
GX_DEFINE_IID(IGXGDSKey, 0x0300);
GX_DEFINE_IID(IGXModuleGDS, 0x0301);

// 0x0400-0x04FF: event log and message databases.
GX_DEFINE_IID(IGXEventLog, 0x0400);
GX_DEFINE_IID(IGXEventLogClient, 0x0401);
GX_DEFINE_IID(IGXMsgDB, 0x0402);

// 0x0500-0x05FF: thread service and event manager.
GX_DEFINE_IID(IGXModuleThread, 0x0500);
GX_DEFINE_IID(IGXModuleThreadClient, 0x0501);
GX_DEFINE_IID(IGXThread, 0x0502);
GX_DEFINE_IID(IGXEventMgr, 0x0503);
GX_DEFINE_IID(IGXEventMgrClient, 0x0504);
GX_DEFINE_IID(IGXEvent, 0x0505);
GX_DEFINE_IID(IGXEventTimerCallback, 0x0506);
GX_DEFINE_IID(IGXEventTimer, 0x0507);
GX_DEFINE_IID(IGXModuleEvent, 0x0508);

// 0x0600-0x06FF: national language support.
GX_DEFINE_IID(IGXNLSEnvironment, 0x0600);
GX_DEFINE_IID(IGXModuleNLS, 0x0601);
GX_DEFINE_IID(IGXNLSConversionContext, 0x0602);
GX_DEFINE_IID(IGXNLSLocaleTable, 0x0603);

// 0x0700-0x07FF: streams, requests as the base library sees them, template
// data, connections, security and sessions.
GX_DEFINE_IID(IGXStream, 0x0700);
GX_DEFINE_IID(IGXRequest, 0x0701);
GX_DEFINE_IID(IGXRequestAdmin, 0x0702);
GX_DEFINE_IID(IGXTemplateData, 0x0703);
GX_DEFINE_IID(IGXTemplateMap, 0x0704);
GX_DEFINE_IID(IGXConn, 0x0705);
GX_DEFINE_IID(IGXAuthorizor, 0x0706);
GX_DEFINE_IID(IGXPrincipal, 0x0707);
GX_DEFINE_IID(IGXSession, 0x0708);
GX_DEFINE_IID(IGXConnMgr, 0x0709);
GX_DEFINE_IID(IGXConnAccept, 0x070A);
GX_DEFINE_IID(IGXConnPeer, 0x070B);
GX_DEFINE_IID(IGXCred, 0x070C);
GX_DEFINE_IID(IGXAuthenticator, 0x070D);
GX_DEFINE_IID(IGXModuleConn, 0x070E);
GX_DEFINE_IID(IGXAppLogic, 0x070F);
GX_DEFINE_IID(IGXSessionIDGen, 0x0710);
// Streams of the base library beyond IGXStream: a stream that keeps what is
// written to it, and a chaining stream that hands out its captured copy.
GX_DEFINE_IID(IGXStreamBuffer, 0x0780);
GX_DEFINE_IID(IGXStreamChain, 0x0781);

// 0x0800-0x0FFF: request pipeline (request manager, steps, binders, protocols).
// 0x0800-0x08FF: request manager (libreqmanager).
GX_DEFINE_IID(IGXModuleReq, 0x0800);
GX_DEFINE_IID(IGXQueue, 0x0801);
GX_DEFINE_IID(IGXReqMgrCB, 0x0802);
GX_DEFINE_IID(IGXRequestStep, 0x0803);
GX_DEFINE_IID(IGXRequestRunHere, 0x0804);
GX_DEFINE_IID(IGXRequestStepWaits, 0x0805);
GX_DEFINE_IID(IGXRequestTokenList, 0x0806);
// 0x08E0-0x08EF: protocol manager (libprotocols).
GX_DEFINE_IID(IGXProt, 0x08E0);
GX_DEFINE_IID(IGXProtMgr, 0x08E1);
GX_DEFINE_IID(IGXModuleProtMgr, 0x08E2);
GX_DEFINE_IID(IGXModuleProt, 0x08E3);
GX_DEFINE_IID(IGXProtHandOff, 0x08E4);
// 0x08C0-0x08CF: remote requests (libreqremote).
GX_DEFINE_IID(IGXModuleReqRemote, 0x08C0);
GX_DEFINE_IID(IGXNewRequest, 0x08C1);
GX_DEFINE_IID(IGXModuleReqRemoteClient, 0x08C2);
GX_DEFINE_IID(IGXRequestWait, 0x08C3);
// The load balancer as the request pipeline calls it (gx/loadb.h).
GX_DEFINE_IID(IGXLoadB, 0x08F0);
// 0x0900-0x09FF: binding a class id to an executor, and executing it.
GX_DEFINE_IID(IGXBinder, 0x0900);
GX_DEFINE_IID(IGXExec, 0x0901);
GX_DEFINE_IID(IGXMallocClient, 0x0902);
// 0x0A00-0x0AFF: request steps (libreqsteps) and the bean managers they call.
GX_DEFINE_IID(IGXFPSkelMgr, 0x0A00);
GX_DEFINE_IID(IGXFPXAMgr, 0x0A01);
GX_DEFINE_IID(IGXEBClosure, 0x0A02);
GX_DEFINE_IID(IGXObjectId, 0x0A03);  // gx/bean_container.h
// The bean container's interceptor and deployment interfaces (gx/bean_container.h).
GX_DEFINE_IID(IGXEBInterceptorMgr, 0x0A04);
GX_DEFINE_IID(IGXEBClientInterceptor, 0x0A05);
GX_DEFINE_IID(IGXEBServerInterceptor, 0x0A06);
GX_DEFINE_IID(IGXEBInterceptorRequest, 0x0A07);
GX_DEFINE_IID(IGXEBObjectId, 0x0A08);
GX_DEFINE_IID(IGXEBMetaMgr, 0x0A09);
GX_DEFINE_IID(IGXEBMetaDeployment, 0x0A0A);
GX_DEFINE_IID(IGXEBMetaSession, 0x0A0B);
GX_DEFINE_IID(IGXEBMetaEntity, 0x0A0C);
GX_DEFINE_IID(IGXEBControlDescriptor, 0x0A0D);
GX_DEFINE_IID(IGXEBMetaMethodInfo, 0x0A0E);
// The transaction interceptors' per-call records (libtxnmanager).
GX_DEFINE_IID(IGXClientReqCtx, 0x0A0F);
GX_DEFINE_IID(IGXServerReqCtx, 0x0A10);
// 0x1000-0x17FF: templates, evaluation, result cache.
// 0x1100-0x11FF: templates (libtemplates).
GX_DEFINE_IID(IGXTemplate, 0x1100);
GX_DEFINE_IID(IGXTemplateTag, 0x1101);
// 0x1180-0x11FF: the template module.
GX_DEFINE_IID(IGXModuleTemplate, 0x1180);
GX_DEFINE_IID(IGXEvalTemplate, 0x1181);
GX_DEFINE_IID(IGXEvalTemplateTile, 0x1182);
GX_DEFINE_IID(IGXTile, 0x1183);
// 0x1000-0x10FF: expression evaluator (libexpreval), and the data objects it
// reads (declared in gx/dataaccess.h; their numbers stay as first given).
GX_DEFINE_IID(IGXEvalMgr, 0x1000);
GX_DEFINE_IID(IGXModuleEval, 0x1001);
GX_DEFINE_IID(IGXEvalMgrClient, 0x1002);
GX_DEFINE_IID(IGXEvalPlainNames, 0x1003);  // a mark, see gx/eval.h
GX_DEFINE_IID(IGXHierResultSet, 0x1010);
GX_DEFINE_IID(IGXResultSet, 0x1011);
GX_DEFINE_IID(IGXColumn, 0x1012);
// 0x1200-0x12FF: result cache (librepository).
GX_DEFINE_IID(IGXReposit, 0x1200);
GX_DEFINE_IID(IGXModuleReposit, 0x1201);
// 0x1800-0x1FFF: classic data access and its drivers.
// 0x1800-0x183F: the interfaces of the family (gx/dataaccess.h).
GX_DEFINE_IID(IGXModuleData, 0x1800);
GX_DEFINE_IID(IGXDataConn, 0x1801);
GX_DEFINE_IID(IGXQuery, 0x1802);
GX_DEFINE_IID(IGXTable, 0x1803);
GX_DEFINE_IID(IGXTableOps, 0x1804);
GX_DEFINE_IID(IGXPreparedQuery, 0x1805);
GX_DEFINE_IID(IGXCallableStmt, 0x1806);
GX_DEFINE_IID(IGXSequenceMgr, 0x1807);
GX_DEFINE_IID(IGXSequence, 0x1808);
GX_DEFINE_IID(IGXAsyncDAEOp, 0x1809);
GX_DEFINE_IID(IGXTrans, 0x180A);
// 0x1840-0x184F: hierarchical queries (libhierdata, gx/hierdata.h).
GX_DEFINE_IID(IGXModuleDataProcess, 0x1840);
GX_DEFINE_IID(IGXHierQuery, 0x1841);
GX_DEFINE_IID(IGXHierPreparedQuery, 0x1842);
// 0x1850-0x185F: query files and connection sets (libqueryloader, gx/queryloader.h).
GX_DEFINE_IID(IGXModuleLoadQuery, 0x1850);
GX_DEFINE_IID(IGXDataConnSetFactory, 0x1851);
GX_DEFINE_IID(IGXDataConnSet, 0x1852);
// 0x1880-0x188F: the SQL parser (libsqlparser).
GX_DEFINE_IID(IGXSQLParser, 0x1880);
GX_DEFINE_IID(IGXSQLParserClient, 0x1881);
// 0x2000-0x27FF: JDBC-style data access and its drivers.
// 0x2000-0x203F: the interfaces of the family (gx/data2.h).
GX_DEFINE_IID(IGXData2Module, 0x2000);
GX_DEFINE_IID(IGXDBDriver, 0x2001);
GX_DEFINE_IID(IGXDBConnection, 0x2002);
GX_DEFINE_IID(IGXDBStatement, 0x2003);
GX_DEFINE_IID(IGXDBPreparedStatement, 0x2004);
GX_DEFINE_IID(IGXDBCallableStatement, 0x2005);
GX_DEFINE_IID(IGXDBResultSet, 0x2006);
GX_DEFINE_IID(IGXDBResultSetMetaData, 0x2007);
GX_DEFINE_IID(IGXDBDatabaseMetaData, 0x2008);
GX_DEFINE_IID(IGXDBError, 0x2009);
GX_DEFINE_IID(IGXDBStream, 0x200A);
// libdbcommon's error chain itself (its reason codes are not on IGXDBError).
GX_DEFINE_IID(GXJDBCDataError, 0x200B);
// 0x2800-0x2FFF: transactions, state synchronisation, state, sessions, locks, pools.
// 0x2800-0x281F: transactions (gx/trans.h): the coordinator and its resources,
GX_DEFINE_IID(IGXTransCoord, 0x2800);
GX_DEFINE_IID(IGXTransResource, 0x2801);
// then the transaction manager and its completion listeners.
GX_DEFINE_IID(IGXTxnMgrModule, 0x2802);
GX_DEFINE_IID(IGXTxnMgr, 0x2803);
GX_DEFINE_IID(IGXTxnResource, 0x2804);
GX_DEFINE_IID(IGXTxnListener, 0x2805);
GX_DEFINE_IID(IGXTxnAssocMgr, 0x2806);
GX_DEFINE_IID(IGXTxnAssocListener, 0x2807);
GX_DEFINE_IID(IGXTxnServiceCtx, 0x2809);
// The basic one-resource coordinator module (libtranscoord).
GX_DEFINE_IID(IGXModuleTrans, 0x2808);
// 0x2840-0x284F: the synchroniser (libdistsync, gx/dsync.h).
GX_DEFINE_IID(IGXLock, 0x2840);
GX_DEFINE_IID(IGXDSyncNode, 0x2841);
GX_DEFINE_IID(IGXModuleDSync, 0x2842);
GX_DEFINE_IID(IGXDSyncCallback, 0x2843);
// 0x2860-0x286F: the state tree (gx/state.h).
GX_DEFINE_IID(IGXModuleState2, 0x2860);
GX_DEFINE_IID(IGXState2, 0x2861);
// 0x2870-0x287F: object pools (libobjpoolmgr, gx/objpool.h).
GX_DEFINE_IID(IGXObjectPoolManager, 0x2870);
GX_DEFINE_IID(IGXObjectPool, 0x2871);
GX_DEFINE_IID(IGXPoolHash, 0x2872);
GX_DEFINE_IID(IGXPoolElement, 0x2873);
GX_DEFINE_IID(IGXPoolAlgo, 0x2874);
GX_DEFINE_IID(IGXPoolAgent, 0x2875);
GX_DEFINE_IID(IGXPoolQueue, 0x2876);
GX_DEFINE_IID(IGXObjectEvaluation, 0x2877);
GX_DEFINE_IID(IGXPoolObject, 0x2878);
// 0x3000-0x37FF: events, mail, load balancing, group messaging.
// 0x3000-0x303F: application events (gx/appevents.h).
GX_DEFINE_IID(IGXAppEventMgr, 0x3000);
GX_DEFINE_IID(IGXAppEventObj, 0x3001);
GX_DEFINE_IID(IGXModuleAppEvent2, 0x3002);
GX_DEFINE_IID(IGXModuleAppEvent, 0x3003);
GX_DEFINE_IID(IGXAppEvent, 0x3004);
// 0x3040-0x304F: the mailbox (gx/mailbox.h).
GX_DEFINE_IID(IGXModuleMailbox, 0x3040);
GX_DEFINE_IID(IGXMailbox, 0x3041);
// 0x3060-0x306F: the load balancer's module (gx/loadb.h).
GX_DEFINE_IID(IGXModuleLoadB, 0x3060);
// 0x3080-0x308F: group messaging (gx/gms.h).
GX_DEFINE_IID(IGXModuleGMS, 0x3080);
GX_DEFINE_IID(IGXGMSGroup, 0x3081);
// 0x3800-0x3FFF: interface compiler object model, Java bridges.
// 0x3800-0x380F: native objects with a Java twin (gx/java_wrapper.h).
GX_DEFINE_IID(IGXJavaWrapper, 0x3800);
GX_DEFINE_IID(IGXJavaFinalizer, 0x3801);
// 0x3820-0x384F: the interface compiler's object model (libtidlobj, gx/tidlobj.h).
GX_DEFINE_IID(IGXParser, 0x3820);
GX_DEFINE_IID(IGXProxy, 0x3821);
GX_DEFINE_IID(IGXSwitches, 0x3822);
GX_DEFINE_IID(IGXDecorations, 0x3823);
GX_DEFINE_IID(IGXNameSpace, 0x3824);
GX_DEFINE_IID(IGXMod, 0x3825);
GX_DEFINE_IID(IGXTranslationUnit, 0x3826);
GX_DEFINE_IID(IGXIDLInterface, 0x3827);
GX_DEFINE_IID(IGXIDLInterfaceSpec, 0x3828);
GX_DEFINE_IID(IGXClass, 0x3829);
GX_DEFINE_IID(IGXMethod, 0x382A);
GX_DEFINE_IID(IGXMethodSpec, 0x382B);
GX_DEFINE_IID(IGXIDLAttribute, 0x382C);
GX_DEFINE_IID(IGXType, 0x382D);
GX_DEFINE_IID(IGXTypeSpec, 0x382E);
GX_DEFINE_IID(IGXTypeDecl, 0x382F);
GX_DEFINE_IID(IGXParameter, 0x3830);
GX_DEFINE_IID(IGXParameterSpec, 0x3831);
GX_DEFINE_IID(IGXSymbol, 0x3832);
GX_DEFINE_IID(IGXStringList, 0x3833);
GX_DEFINE_IID(IGXParameterList, 0x3834);
GX_DEFINE_IID(IGXParameterSpecList, 0x3835);
GX_DEFINE_IID(IGXIDLAttributeList, 0x3836);
GX_DEFINE_IID(IGXClassList, 0x3837);
GX_DEFINE_IID(IGXIDLInterfaceList, 0x3838);
GX_DEFINE_IID(IGXIDLInterfaceSpecList, 0x3839);
GX_DEFINE_IID(IGXMethodList, 0x383A);
GX_DEFINE_IID(IGXMethodSpecList, 0x383B);
GX_DEFINE_IID(IGXModList, 0x383C);
GX_DEFINE_IID(IGXParamList, 0x383D);
GX_DEFINE_IID(IGXParamSpecList, 0x383E);
GX_DEFINE_IID(IGXSymbolList, 0x383F);
GX_DEFINE_IID(IGXTypeDeclList, 0x3840);
GX_DEFINE_IID(IGXTypeList, 0x3841);
GX_DEFINE_IID(IGXTypeSpecList, 0x3842);
GX_DEFINE_IID(IGXUnitList, 0x3843);
