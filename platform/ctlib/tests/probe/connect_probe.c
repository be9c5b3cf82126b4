/* One program built twice, against libgxct and against FreeTDS's libct:
 * the calls up to ct_connect succeed in both, and a connect that cannot
 * succeed (a closed loopback port for FreeTDS, a server this library does
 * not know) fails with exactly one client message read through ct_diag.
 * Prints one line per call with its result. */
#include <arpa/inet.h>
#include <ctpublic.h>
#include <netinet/in.h>
#include <stdio.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

/* A loopback port nothing listens on: bound, read and closed again. */
static int ClosedPort(void) {
  struct sockaddr_in a;
  socklen_t len = sizeof a;
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  memset(&a, 0, sizeof a);
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd < 0 || bind(fd, (struct sockaddr*)&a, sizeof a) != 0 || getsockname(fd, (struct sockaddr*)&a, &len) != 0) {
    return 1;
  }
  close(fd);
  return ntohs(a.sin_port);
}

int main(void) {
  CS_CONTEXT* ctx = NULL;
  CS_CONNECTION* con = NULL;
  CS_INT port = ClosedPort(), version = CS_TDS_50, count = -1, sync = CS_SYNC_IO, max = 32;
  CS_CLIENTMSG msg;
  printf("cs_ctx_alloc %d\n", cs_ctx_alloc(CS_VERSION_100, &ctx));
  printf("ct_init %d\n", ct_init(ctx, CS_VERSION_100));
  printf("ct_config max_connect %d\n", ct_config(ctx, CS_SET, CS_MAX_CONNECT, &max, CS_UNUSED, NULL));
  printf("ct_config netio %d\n", ct_config(ctx, CS_SET, CS_NETIO, &sync, CS_UNUSED, NULL));
  printf("ct_con_alloc %d\n", ct_con_alloc(ctx, &con));
  printf("ct_con_props password %d\n", ct_con_props(con, CS_SET, CS_PASSWORD, "secret", CS_NULLTERM, NULL));
  printf("ct_diag init %d\n", ct_diag(con, CS_INIT, CS_UNUSED, CS_UNUSED, NULL));
  printf("ct_con_props username %d\n", ct_con_props(con, CS_SET, CS_USERNAME, "sa", CS_NULLTERM, NULL));
  printf("ct_con_props port %d\n", ct_con_props(con, CS_SET, CS_PORT, &port, CS_UNUSED, NULL));
  printf("ct_con_props tds version %d\n", ct_con_props(con, CS_SET, CS_TDS_VERSION, &version, CS_UNUSED, NULL));
  printf("ct_connect %d\n", ct_connect(con, "127.0.0.1", CS_NULLTERM));
  printf("ct_diag status %d\n", ct_diag(con, CS_STATUS, CS_CLIENTMSG_TYPE, CS_UNUSED, &count));
  printf("client messages %d\n", count);
  memset(&msg, 0, sizeof msg);
  printf("ct_diag get %d\n", ct_diag(con, CS_GET, CS_CLIENTMSG_TYPE, 1, &msg));
  printf("message text %s\n", msg.msgstringlen > 0 ? "present" : "missing");
  printf("ct_diag clear %d\n", ct_diag(con, CS_CLEAR, CS_ALLMSG_TYPE, CS_UNUSED, NULL));
  printf("ct_con_drop %d\n", ct_con_drop(con));
  printf("ct_exit %d\n", ct_exit(ctx, CS_UNUSED));
  printf("cs_ctx_drop %d\n", cs_ctx_drop(ctx));
  return 0;
}
