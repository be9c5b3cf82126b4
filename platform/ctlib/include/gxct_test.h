/* Test control of libgxct: logins, scripted answers and failures, a log of
 * the texts sent, and procedures written in C that RPC and "exec" call.
 * For tests only; programs that use the client library never include it. */
#ifndef GXCT_TEST_H
#define GXCT_TEST_H

#include <ctpublic.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Adds or replaces a login in the server directory's master database
 * (created when missing). The password is kept as a salted hash. */
CS_RETCODE gxct_add_login(const char* server_directory, const char* user, const char* password,
                          const char* default_database);

/* The next `times` logins of `user` on `server` get this answer. */
#define GXCT_LOGIN_REFUSED 1 /* server message 4002, CS_FAIL */
#define GXCT_LOGIN_BUSY 2    /* client message, CS_FAIL */
void gxct_script_login(const char* server, const char* user, int answer, int times);

/* A server message delivered with the next command sent on any connection. */
void gxct_script_server_message(CS_INT number, CS_INT severity, const char* text);

/* From the next command on, every connection of `user` to `server` fails
 * as lost: CS_FAIL with client message 167 (until gxct_reset). */
void gxct_script_disconnect(const char* server, const char* user);

/* Records a grant in a database of the server directory, which the
 * catalogue procedures sp_table_privileges (no column) and
 * sp_column_privileges (a column) list; an empty grantor is "dbo". */
CS_RETCODE gxct_grant(const char* server_directory, const char* database, const char* table,
                      const char* privilege, const char* grantee, const char* column, CS_BOOL grantable,
                      const char* grantor);
/* Sets the status a database shows in sysdatabases (kept in master.db). */
CS_RETCODE gxct_set_database_status(const char* server_directory, const char* database, CS_INT status);

/* The next call of the named function (ct_cmd_alloc, ct_connect, ct_cursor,
 * ct_fetch, ct_results, ct_send or ct_send_data) answers CS_FAIL with a
 * client message. */
void gxct_fail_next(const char* call);

/* The texts sent, oldest first: language commands, prepared statements,
 * procedure names. The text is copied into buffer (always terminated);
 * the answer is its full length, or -1 for an index out of range. */
CS_INT gxct_sent_count(void);
CS_INT gxct_sent_text(CS_INT index, char* buffer, CS_INT size);

/* Forgets every script, pending failure and the log of sent texts. */
void gxct_reset(void);

/* Procedures. The function runs when the procedure is called; its answer is
 * the return status. Rows, statements and messages it asks for reach the
 * caller in that order, then the output parameters, then the status. */
typedef struct gxct_call gxct_call;
typedef CS_INT (*gxct_procedure)(gxct_call* call, void* user);
CS_RETCODE gxct_register_procedure(const char* name, gxct_procedure procedure, void* user);
void gxct_unregister_procedure(const char* name);

/* Parameters by position from 1. gxct_param_get converts the value into
 * the format given (as cs_convert does); a NULL value sets *indicator to -1. */
CS_INT gxct_param_count(gxct_call* call);
CS_BOOL gxct_param_is_return(gxct_call* call, CS_INT index);
CS_RETCODE gxct_param_get(gxct_call* call, CS_INT index, CS_DATAFMT* format, CS_VOID* buffer,
                          CS_INT* outlen, CS_SMALLINT* indicator);
/* Sets an output parameter's value, converted to the parameter's type. */
CS_RETCODE gxct_param_set(gxct_call* call, CS_INT index, CS_DATAFMT* format, CS_VOID* data,
                          CS_INT datalen);
/* Runs a SELECT on the caller's database; its rows become a row result. */
CS_RETCODE gxct_call_rows(gxct_call* call, const char* select);
/* Runs a statement on the caller's database; its row count is reported. */
CS_RETCODE gxct_call_exec(gxct_call* call, const char* statement);
/* A server message from the procedure. */
void gxct_call_message(gxct_call* call, CS_INT number, CS_INT severity, const char* text);

#ifdef __cplusplus
}
#endif

#endif
