// The natives of the operations of IGXDBDatabaseMetaData, over the Java class C:
// flags, numbers, texts (2048 bytes, 4096 for the keywords), the catalog
// queries as result sets and the connection.
#pragma once

#define GX_JBDATA2_ROWS_DatabaseMetaData(C) \
  GX_NATIVE(C, allProceduresAreCallablenative, &IGXDBDatabaseMetaData::AllProceduresAreCallable, (Out), Flag) \
  GX_NATIVE(C, allTablesAreSelectablenative, &IGXDBDatabaseMetaData::AllTablesAreSelectable, (Out), Flag) \
  GX_NATIVE(C, getURLnative, &IGXDBDatabaseMetaData::GetURL, (Buf, Size), String<2048>) \
  GX_NATIVE(C, getUserNamenative, &IGXDBDatabaseMetaData::GetUserName, (Buf, Size), String<2048>) \
  GX_NATIVE(C, isReadOnlynative, &IGXDBDatabaseMetaData::IsReadOnly, (Out), Flag) \
  GX_NATIVE(C, nullsAreSortedHighnative, &IGXDBDatabaseMetaData::NullsAreSortedHigh, (Out), Flag) \
  GX_NATIVE(C, nullsAreSortedLownative, &IGXDBDatabaseMetaData::NullsAreSortedLow, (Out), Flag) \
  GX_NATIVE(C, nullsAreSortedAtStartnative, &IGXDBDatabaseMetaData::NullsAreSortedAtStart, (Out), Flag) \
  GX_NATIVE(C, nullsAreSortedAtEndnative, &IGXDBDatabaseMetaData::NullsAreSortedAtEnd, (Out), Flag) \
  GX_NATIVE(C, getDatabaseProductNamenative, &IGXDBDatabaseMetaData::GetDatabaseProductName, (Buf, Size), String<2048>) \
  GX_NATIVE(C, getDatabaseProductVersionnative, &IGXDBDatabaseMetaData::GetDatabaseProductVersion, (Buf, Size), String<2048>) \
  GX_NATIVE(C, getDriverNamenative, &IGXDBDatabaseMetaData::GetDriverName, (Buf, Size), String<2048>) \
  GX_NATIVE(C, getDriverVersionnative, &IGXDBDatabaseMetaData::GetDriverVersion, (Buf, Size), String<2048>) \
  GX_NATIVE(C, getDriverMajorVersionnative, &IGXDBDatabaseMetaData::GetDriverMajorVersion, (Out), Value) \
  GX_NATIVE(C, getDriverMinorVersionnative, &IGXDBDatabaseMetaData::GetDriverMinorVersion, (Out), Value) \
  GX_NATIVE(C, usesLocalFilesnative, &IGXDBDatabaseMetaData::UsesLocalFiles, (Out), Flag) \
  GX_NATIVE(C, usesLocalFilePerTablenative, &IGXDBDatabaseMetaData::UsesLocalFilePerTable, (Out), Flag) \
  GX_NATIVE(C, supportsMixedCaseIdentifiersnative, &IGXDBDatabaseMetaData::SupportsMixedCaseIdentifiers, (Out), Flag) \
  GX_NATIVE(C, storesUpperCaseIdentifiersnative, &IGXDBDatabaseMetaData::StoresUpperCaseIdentifiers, (Out), Flag) \
  GX_NATIVE(C, storesLowerCaseIdentifiersnative, &IGXDBDatabaseMetaData::StoresLowerCaseIdentifiers, (Out), Flag) \
  GX_NATIVE(C, storesMixedCaseIdentifiersnative, &IGXDBDatabaseMetaData::StoresMixedCaseIdentifiers, (Out), Flag) \
  GX_NATIVE(C, supportsMixedCaseQuotedIdentifiersnative, &IGXDBDatabaseMetaData::SupportsMixedCaseQuotedIdentifiers, (Out), Flag) \
  GX_NATIVE(C, storesUpperCaseQuotedIdentifiersnative, &IGXDBDatabaseMetaData::StoresUpperCaseQuotedIdentifiers, (Out), Flag) \
  GX_NATIVE(C, storesLowerCaseQuotedIdentifiersnative, &IGXDBDatabaseMetaData::StoresLowerCaseQuotedIdentifiers, (Out), Flag) \
  GX_NATIVE(C, storesMixedCaseQuotedIdentifiersnative, &IGXDBDatabaseMetaData::StoresMixedCaseQuotedIdentifiers, (Out), Flag) \
  GX_NATIVE(C, getIdentifierQuoteStringnative, &IGXDBDatabaseMetaData::GetIdentifierQuoteString, (Buf, Size), String<2048>) \
  GX_NATIVE(C, getSQLKeywordsnative, &IGXDBDatabaseMetaData::GetSQLKeywords, (Buf, Size), String<4096>) \
  GX_NATIVE(C, getNumericFunctionsnative, &IGXDBDatabaseMetaData::GetNumericFunctions, (Buf, Size), String<2048>) \
  GX_NATIVE(C, getStringFunctionsnative, &IGXDBDatabaseMetaData::GetStringFunctions, (Buf, Size), String<2048>) \
  GX_NATIVE(C, getSystemFunctionsnative, &IGXDBDatabaseMetaData::GetSystemFunctions, (Buf, Size), String<2048>) \
  GX_NATIVE(C, getTimeDateFunctionsnative, &IGXDBDatabaseMetaData::GetTimeDateFunctions, (Buf, Size), String<2048>) \
  GX_NATIVE(C, getSearchStringEscapenative, &IGXDBDatabaseMetaData::GetSearchStringEscape, (Buf, Size), String<2048>) \
  GX_NATIVE(C, getExtraNameCharactersnative, &IGXDBDatabaseMetaData::GetExtraNameCharacters, (Buf, Size), String<2048>) \
  GX_NATIVE(C, supportsAlterTableWithAddColumnnative, &IGXDBDatabaseMetaData::SupportsAlterTableWithAddColumn, (Out), Flag) \
  GX_NATIVE(C, supportsAlterTableWithDropColumnnative, &IGXDBDatabaseMetaData::SupportsAlterTableWithDropColumn, (Out), Flag) \
  GX_NATIVE(C, supportsColumnAliasingnative, &IGXDBDatabaseMetaData::SupportsColumnAliasing, (Out), Flag) \
  GX_NATIVE(C, nullPlusNonNullIsNullnative, &IGXDBDatabaseMetaData::NullPlusNonNullIsNull, (Out), Flag) \
  GX_NATIVE(C, supportsConvertnative, &IGXDBDatabaseMetaData::SupportsConvert, (Int, Int, Out), Flag) \
  GX_NATIVE(C, supportsTableCorrelationNamesnative, &IGXDBDatabaseMetaData::SupportsTableCorrelationNames, (Out), Flag) \
  GX_NATIVE(C, supportsDifferentTableCorrelationNamesnative, &IGXDBDatabaseMetaData::SupportsDifferentTableCorrelationNames, (Out), Flag) \
  GX_NATIVE(C, supportsExpressionsInOrderBynative, &IGXDBDatabaseMetaData::SupportsExpressionsInOrderBy, (Out), Flag) \
  GX_NATIVE(C, supportsOrderByUnrelatednative, &IGXDBDatabaseMetaData::SupportsOrderByUnrelated, (Out), Flag) \
  GX_NATIVE(C, supportsGroupBynative, &IGXDBDatabaseMetaData::SupportsGroupBy, (Out), Flag) \
  GX_NATIVE(C, supportsGroupByUnrelatednative, &IGXDBDatabaseMetaData::SupportsGroupByUnrelated, (Out), Flag) \
  GX_NATIVE(C, supportsGroupByBeyondSelectnative, &IGXDBDatabaseMetaData::SupportsGroupByBeyondSelect, (Out), Flag) \
  GX_NATIVE(C, supportsLikeEscapeClausenative, &IGXDBDatabaseMetaData::SupportsLikeEscapeClause, (Out), Flag) \
  GX_NATIVE(C, supportsMultipleResultSetsnative, &IGXDBDatabaseMetaData::SupportsMultipleResultSets, (Out), Flag) \
  GX_NATIVE(C, supportsMultipleTransactionsnative, &IGXDBDatabaseMetaData::SupportsMultipleTransactions, (Out), Flag) \
  GX_NATIVE(C, supportsNonNullableColumnsnative, &IGXDBDatabaseMetaData::SupportsNonNullableColumns, (Out), Flag) \
  GX_NATIVE(C, supportsMinimumSQLGrammarnative, &IGXDBDatabaseMetaData::SupportsMinimumSQLGrammar, (Out), Flag) \
  GX_NATIVE(C, supportsCoreSQLGrammarnative, &IGXDBDatabaseMetaData::SupportsCoreSQLGrammar, (Out), Flag) \
  GX_NATIVE(C, supportsExtendedSQLGrammarnative, &IGXDBDatabaseMetaData::SupportsExtendedSQLGrammar, (Out), Flag) \
  GX_NATIVE(C, supportsANSI92EntryLevelSQLnative, &IGXDBDatabaseMetaData::SupportsANSI92EntryLevelSQL, (Out), Flag) \
  GX_NATIVE(C, supportsANSI92IntermediateSQLnative, &IGXDBDatabaseMetaData::SupportsANSI92IntermediateSQL, (Out), Flag) \
  GX_NATIVE(C, supportsANSI92FullSQLnative, &IGXDBDatabaseMetaData::SupportsANSI92FullSQL, (Out), Flag) \
  GX_NATIVE(C, supportsIntegrityEnhancementFacilitynative, &IGXDBDatabaseMetaData::SupportsIntegrityEnhancementFacility, (Out), Flag) \
  GX_NATIVE(C, supportsOuterJoinsnative, &IGXDBDatabaseMetaData::SupportsOuterJoins, (Out), Flag) \
  GX_NATIVE(C, supportsFullOuterJoinsnative, &IGXDBDatabaseMetaData::SupportsFullOuterJoins, (Out), Flag) \
  GX_NATIVE(C, supportsLimitedOuterJoinsnative, &IGXDBDatabaseMetaData::SupportsLimitedOuterJoins, (Out), Flag) \
  GX_NATIVE(C, getSchemaTermnative, &IGXDBDatabaseMetaData::GetSchemaTerm, (Buf, Size), String<2048>) \
  GX_NATIVE(C, getProcedureTermnative, &IGXDBDatabaseMetaData::GetProcedureTerm, (Buf, Size), String<2048>) \
  GX_NATIVE(C, getCatalogTermnative, &IGXDBDatabaseMetaData::GetCatalogTerm, (Buf, Size), String<2048>) \
  GX_NATIVE(C, isCatalogAtStartnative, &IGXDBDatabaseMetaData::IsCatalogAtStart, (Out), Flag) \
  GX_NATIVE(C, getCatalogSeparatornative, &IGXDBDatabaseMetaData::GetCatalogSeparator, (Buf, Size), String<2048>) \
  GX_NATIVE(C, supportsSchemasInDataManipulationnative, &IGXDBDatabaseMetaData::SupportsSchemasInDataManipulation, (Out), Flag) \
  GX_NATIVE(C, supportsSchemasInProcedureCallsnative, &IGXDBDatabaseMetaData::SupportsSchemasInProcedureCalls, (Out), Flag) \
  GX_NATIVE(C, supportsSchemasInTableDefinitionsnative, &IGXDBDatabaseMetaData::SupportsSchemasInTableDefinitions, (Out), Flag) \
  GX_NATIVE(C, supportsSchemasInIndexDefinitionsnative, &IGXDBDatabaseMetaData::SupportsSchemasInIndexDefinitions, (Out), Flag) \
  GX_NATIVE(C, supportsSchemasInPrivilegeDefinitionsnative, &IGXDBDatabaseMetaData::SupportsSchemasInPrivilegeDefinitions, (Out), Flag) \
  GX_NATIVE(C, supportsCatalogsInDataManipulationnative, &IGXDBDatabaseMetaData::SupportsCatalogsInDataManipulation, (Out), Flag) \
  GX_NATIVE(C, supportsCatalogsInProcedureCallsnative, &IGXDBDatabaseMetaData::SupportsCatalogsInProcedureCalls, (Out), Flag) \
  GX_NATIVE(C, supportsCatalogsInTableDefinitionsnative, &IGXDBDatabaseMetaData::SupportsCatalogsInTableDefinitions, (Out), Flag) \
  GX_NATIVE(C, supportsCatalogsInIndexDefinitionsnative, &IGXDBDatabaseMetaData::SupportsCatalogsInIndexDefinitions, (Out), Flag) \
  GX_NATIVE(C, supportsCatalogsInPrivilegeDefinitionsnative, &IGXDBDatabaseMetaData::SupportsCatalogsInPrivilegeDefinitions, (Out), Flag) \
  GX_NATIVE(C, supportsPositionedDeletenative, &IGXDBDatabaseMetaData::SupportsPositionedDelete, (Out), Flag) \
  GX_NATIVE(C, supportsPositionedUpdatenative, &IGXDBDatabaseMetaData::SupportsPositionedUpdate, (Out), Flag) \
  GX_NATIVE(C, supportsSelectForUpdatenative, &IGXDBDatabaseMetaData::SupportsSelectForUpdate, (Out), Flag) \
  GX_NATIVE(C, supportsStoredProceduresnative, &IGXDBDatabaseMetaData::SupportsStoredProcedures, (Out), Flag) \
  GX_NATIVE(C, supportsSubqueriesInComparisonsnative, &IGXDBDatabaseMetaData::SupportsSubqueriesInComparisons, (Out), Flag) \
  GX_NATIVE(C, supportsSubqueriesInExistsnative, &IGXDBDatabaseMetaData::SupportsSubqueriesInExists, (Out), Flag) \
  GX_NATIVE(C, supportsSubqueriesInInsnative, &IGXDBDatabaseMetaData::SupportsSubqueriesInIns, (Out), Flag) \
  GX_NATIVE(C, supportsSubqueriesInQuantifiedsnative, &IGXDBDatabaseMetaData::SupportsSubqueriesInQuantifieds, (Out), Flag) \
  GX_NATIVE(C, supportsCorrelatedSubqueriesnative, &IGXDBDatabaseMetaData::SupportsCorrelatedSubqueries, (Out), Flag) \
  GX_NATIVE(C, supportsUnionnative, &IGXDBDatabaseMetaData::SupportsUnion, (Out), Flag) \
  GX_NATIVE(C, supportsUnionAllnative, &IGXDBDatabaseMetaData::SupportsUnionAll, (Out), Flag) \
  GX_NATIVE(C, supportsOpenCursorsAcrossCommitnative, &IGXDBDatabaseMetaData::SupportsOpenCursorsAcrossCommit, (Out), Flag) \
  GX_NATIVE(C, supportsOpenCursorsAcrossRollbacknative, &IGXDBDatabaseMetaData::SupportsOpenCursorsAcrossRollback, (Out), Flag) \
  GX_NATIVE(C, supportsOpenStatementsAcrossCommitnative, &IGXDBDatabaseMetaData::SupportsOpenStatementsAcrossCommit, (Out), Flag) \
  GX_NATIVE(C, supportsOpenStatementsAcrossRollbacknative, &IGXDBDatabaseMetaData::SupportsOpenStatementsAcrossRollback, (Out), Flag) \
  GX_NATIVE(C, getMaxBinaryLiteralLengthnative, &IGXDBDatabaseMetaData::GetMaxBinaryLiteralLength, (Out), Value) \
  GX_NATIVE(C, getMaxCharLiteralLengthnative, &IGXDBDatabaseMetaData::GetMaxCharLiteralLength, (Out), Value) \
  GX_NATIVE(C, getMaxColumnNameLengthnative, &IGXDBDatabaseMetaData::GetMaxColumnNameLength, (Out), Value) \
  GX_NATIVE(C, getMaxColumnsInGroupBynative, &IGXDBDatabaseMetaData::GetMaxColumnsInGroupBy, (Out), Value) \
  GX_NATIVE(C, getMaxColumnsInIndexnative, &IGXDBDatabaseMetaData::GetMaxColumnsInIndex, (Out), Value) \
  GX_NATIVE(C, getMaxColumnsInOrderBynative, &IGXDBDatabaseMetaData::GetMaxColumnsInOrderBy, (Out), Value) \
  GX_NATIVE(C, getMaxColumnsInSelectnative, &IGXDBDatabaseMetaData::GetMaxColumnsInSelect, (Out), Value) \
  GX_NATIVE(C, getMaxColumnsInTablenative, &IGXDBDatabaseMetaData::GetMaxColumnsInTable, (Out), Value) \
  GX_NATIVE(C, getMaxConnectionsnative, &IGXDBDatabaseMetaData::GetMaxConnections, (Out), Value) \
  GX_NATIVE(C, getMaxCursorNameLengthnative, &IGXDBDatabaseMetaData::GetMaxCursorNameLength, (Out), Value) \
  GX_NATIVE(C, getMaxIndexLengthnative, &IGXDBDatabaseMetaData::GetMaxIndexLength, (Out), Value) \
  GX_NATIVE(C, getMaxSchemaNameLengthnative, &IGXDBDatabaseMetaData::GetMaxSchemaNameLength, (Out), Value) \
  GX_NATIVE(C, getMaxProcedureNameLengthnative, &IGXDBDatabaseMetaData::GetMaxProcedureNameLength, (Out), Value) \
  GX_NATIVE(C, getMaxCatalogNameLengthnative, &IGXDBDatabaseMetaData::GetMaxCatalogNameLength, (Out), Value) \
  GX_NATIVE(C, getMaxRowSizenative, &IGXDBDatabaseMetaData::GetMaxRowSize, (Out), Value) \
  GX_NATIVE(C, doesMaxRowSizeIncludeBlobsnative, &IGXDBDatabaseMetaData::DoesMaxRowSizeIncludeBlobs, (Out), Flag) \
  GX_NATIVE(C, getMaxStatementLengthnative, &IGXDBDatabaseMetaData::GetMaxStatementLength, (Out), Value) \
  GX_NATIVE(C, getMaxStatementsnative, &IGXDBDatabaseMetaData::GetMaxStatements, (Out), Value) \
  GX_NATIVE(C, getMaxTableNameLengthnative, &IGXDBDatabaseMetaData::GetMaxTableNameLength, (Out), Value) \
  GX_NATIVE(C, getMaxTablesInSelectnative, &IGXDBDatabaseMetaData::GetMaxTablesInSelect, (Out), Value) \
  GX_NATIVE(C, getMaxUserNameLengthnative, &IGXDBDatabaseMetaData::GetMaxUserNameLength, (Out), Value) \
  GX_NATIVE(C, getDefaultTransactionIsolationnative, &IGXDBDatabaseMetaData::GetDefaultTransactionIsolation, (Out), Value) \
  GX_NATIVE(C, supportsTransactionsnative, &IGXDBDatabaseMetaData::SupportsTransactions, (Out), Flag) \
  GX_NATIVE(C, supportsTransactionIsolationLevelnative, &IGXDBDatabaseMetaData::SupportsTransactionIsolationLevel, (Int, Out), Flag) \
  GX_NATIVE(C, supportsDataDefinitionAndDataManipulationTransactionsnative, &IGXDBDatabaseMetaData::SupportsDataDefinitionAndDataManipulationTransactions, (Out), Flag) \
  GX_NATIVE(C, supportsDataManipulationTransactionsOnlynative, &IGXDBDatabaseMetaData::SupportsDataManipulationTransactionsOnly, (Out), Flag) \
  GX_NATIVE(C, dataDefinitionCausesTransactionCommitnative, &IGXDBDatabaseMetaData::DataDefinitionCausesTransactionCommit, (Out), Flag) \
  GX_NATIVE(C, dataDefinitionIgnoredInTransactionsnative, &IGXDBDatabaseMetaData::DataDefinitionIgnoredInTransactions, (Out), Flag) \
  GX_NATIVE(C, getProceduresnative, &IGXDBDatabaseMetaData::GetProcedures, (Str, Str, Str, Out), Wrap<"com/tavoware/data2/JDBCResultSet">) \
  GX_NATIVE(C, getProcedureColumnsnative, &IGXDBDatabaseMetaData::GetProcedureColumns, (Str, Str, Str, Str, Out), Wrap<"com/tavoware/data2/JDBCResultSet">) \
  GX_NATIVE_CHECKED(C, getTablesnative, &IGXDBDatabaseMetaData::GetTables, (Str, Str, Str, Strs, Int, Out), (CountWithin<3, 4>), Wrap<"com/tavoware/data2/JDBCResultSet">) \
  GX_NATIVE(C, getSchemasnative, &IGXDBDatabaseMetaData::GetSchemas, (Out), Wrap<"com/tavoware/data2/JDBCResultSet">) \
  GX_NATIVE(C, getCatalogsnative, &IGXDBDatabaseMetaData::GetCatalogs, (Out), Wrap<"com/tavoware/data2/JDBCResultSet">) \
  GX_NATIVE(C, getTableTypesnative, &IGXDBDatabaseMetaData::GetTableTypes, (Out), Wrap<"com/tavoware/data2/JDBCResultSet">) \
  GX_NATIVE(C, getColumnsnative, &IGXDBDatabaseMetaData::GetColumns, (Str, Str, Str, Str, Out), Wrap<"com/tavoware/data2/JDBCResultSet">) \
  GX_NATIVE(C, getColumnPrivilegesnative, &IGXDBDatabaseMetaData::GetColumnPrivileges, (Str, Str, Str, Str, Out), Wrap<"com/tavoware/data2/JDBCResultSet">) \
  GX_NATIVE(C, getTablePrivilegesnative, &IGXDBDatabaseMetaData::GetTablePrivileges, (Str, Str, Str, Out), Wrap<"com/tavoware/data2/JDBCResultSet">) \
  GX_NATIVE(C, getBestRowIdentifiernative, &IGXDBDatabaseMetaData::GetBestRowIdentifier, (Str, Str, Str, Int, Bool, Out), Wrap<"com/tavoware/data2/JDBCResultSet">) \
  GX_NATIVE(C, getVersionColumnsnative, &IGXDBDatabaseMetaData::GetVersionColumns, (Str, Str, Str, Out), Wrap<"com/tavoware/data2/JDBCResultSet">) \
  GX_NATIVE(C, getPrimaryKeysnative, &IGXDBDatabaseMetaData::GetPrimaryKeys, (Str, Str, Str, Out), Wrap<"com/tavoware/data2/JDBCResultSet">) \
  GX_NATIVE(C, getImportedKeysnative, &IGXDBDatabaseMetaData::GetImportedKeys, (Str, Str, Str, Out), Wrap<"com/tavoware/data2/JDBCResultSet">) \
  GX_NATIVE(C, getExportedKeysnative, &IGXDBDatabaseMetaData::GetExportedKeys, (Str, Str, Str, Out), Wrap<"com/tavoware/data2/JDBCResultSet">) \
  GX_NATIVE(C, getCrossReferencenative, &IGXDBDatabaseMetaData::GetCrossReference, (Str, Str, Str, Str, Str, Str, Out), Wrap<"com/tavoware/data2/JDBCResultSet">) \
  GX_NATIVE(C, getTypeInfonative, &IGXDBDatabaseMetaData::GetTypeInfo, (Out), Wrap<"com/tavoware/data2/JDBCResultSet">) \
  GX_NATIVE(C, getIndexInfonative, &IGXDBDatabaseMetaData::GetIndexInfo, (Str, Str, Str, Bool, Bool, Out), Wrap<"com/tavoware/data2/JDBCResultSet">) \
  GX_NATIVE(C, supportsResultSetTypenative, &IGXDBDatabaseMetaData::SupportsResultSetType, (Int, Out), Flag) \
  GX_NATIVE(C, supportsResultSetConcurrencynative, &IGXDBDatabaseMetaData::SupportsResultSetConcurrency, (Int, Int, Out), Flag) \
  GX_NATIVE(C, ownUpdatesAreVisiblenative, &IGXDBDatabaseMetaData::OwnUpdatesAreVisible, (Int, Out), Flag) \
  GX_NATIVE(C, ownDeletesAreVisiblenative, &IGXDBDatabaseMetaData::OwnDeletesAreVisible, (Int, Out), Flag) \
  GX_NATIVE(C, ownInsertsAreVisiblenative, &IGXDBDatabaseMetaData::OwnInsertsAreVisible, (Int, Out), Flag) \
  GX_NATIVE(C, othersUpdatesAreVisiblenative, &IGXDBDatabaseMetaData::OthersUpdatesAreVisible, (Int, Out), Flag) \
  GX_NATIVE(C, othersDeletesAreVisiblenative, &IGXDBDatabaseMetaData::OthersDeletesAreVisible, (Int, Out), Flag) \
  GX_NATIVE(C, othersInsertsAreVisiblenative, &IGXDBDatabaseMetaData::OthersInsertsAreVisible, (Int, Out), Flag) \
  GX_NATIVE(C, updatesAreDetectednative, &IGXDBDatabaseMetaData::UpdatesAreDetected, (Int, Out), Flag) \
  GX_NATIVE(C, deletesAreDetectednative, &IGXDBDatabaseMetaData::DeletesAreDetected, (Int, Out), Flag) \
  GX_NATIVE(C, insertsAreDetectednative, &IGXDBDatabaseMetaData::InsertsAreDetected, (Int, Out), Flag) \
  GX_NATIVE(C, supportsBatchUpdatesnative, &IGXDBDatabaseMetaData::SupportsBatchUpdates, (Out), Flag) \
  GX_NATIVE(C, getUDTsnative, &IGXDBDatabaseMetaData::GetUDTs, (Str, Str, Str, Out), Wrap<"com/tavoware/data2/JDBCResultSet">) \
  GX_NATIVE(C, getConnectionnative, &IGXDBDatabaseMetaData::GetConnection, (Out), Wrap<"com/tavoware/data2/JDBCConnection">)
