// libmicrohttpd as greetcard-web would use it, reduced to /healthz: one
// polling thread (epoll), request bodies read and thrown away up to 8 KiB,
// a second Host refused by the handler. Run once to choose the HTTP library
// (see docs/performance.md); tests/web/fault_table_test.py --port P is the table.
#include <microhttpd.h>

#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

MHD_Result countHost(void* cls, MHD_ValueKind, const char* key, const char*) {
    if (strcasecmp(key, "Host") == 0) ++*static_cast<int*>(cls);
    return MHD_YES;
}

MHD_Result reply(MHD_Connection* c, unsigned status, const char* text) {
    MHD_Response* r = MHD_create_response_from_buffer(strlen(text), const_cast<char*>(text), MHD_RESPMEM_PERSISTENT);
    MHD_add_response_header(r, "Content-Type", "text/plain; charset=utf-8");
    const MHD_Result ret = MHD_queue_response(c, status, r);
    MHD_destroy_response(r);
    return ret;
}

MHD_Result handle(void*, MHD_Connection* c, const char* url, const char* method, const char*,
                  const char*, size_t* uploadSize, void** state) {
    static int bodySeen;
    if (*state == nullptr) {  // headers read; the body (if any) comes next
        *state = &bodySeen;
        return MHD_YES;
    }
    if (*uploadSize != 0) {  // thrown away
        *uploadSize = 0;
        return MHD_YES;
    }
    if (strcmp(method, "GET") != 0 && strcmp(method, "HEAD") != 0) {
        const bool known = !strcmp(method, "POST") || !strcmp(method, "PUT") || !strcmp(method, "DELETE");
        return reply(c, known ? 405 : 501, "no\n");
    }
    int hosts = 0;
    MHD_get_connection_values(c, MHD_HEADER_KIND, countHost, &hosts);
    if (hosts > 1) return reply(c, 400, "two hosts\n");
    if (strcmp(url, "/healthz") == 0) return reply(c, 200, "ok");
    return reply(c, 404, "not found\n");
}

}  // namespace

int main() {
    MHD_Daemon* d = MHD_start_daemon(MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_EPOLL | MHD_USE_SUSPEND_RESUME, 0,
                                     nullptr, nullptr, &handle, nullptr,
                                     MHD_OPTION_CONNECTION_MEMORY_LIMIT, size_t(16 * 1024),
                                     MHD_OPTION_CONNECTION_TIMEOUT, 5u, MHD_OPTION_END);
    if (!d) return 1;
    std::printf("listening on http://127.0.0.1:%u/\n", MHD_get_daemon_info(d, MHD_DAEMON_INFO_BIND_PORT)->port);
    std::fflush(stdout);
    pause();
}
