/* Starts a command and reports how long it takes until the X server has
 * seen a new root pixmap (_XROOTPMAP_ID set) and, with --map, a top-level
 * window of it mapped; with --map-only, the window alone. Events only:
 * nothing is polled. Prints milliseconds.
 *
 *   bench_map_watch [--map | --map-only] [--timeout SECONDS] -- COMMAND ARGS...
 */
#define _POSIX_C_SOURCE 200809L
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <xcb/xcb.h>

static double now_ms(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec * 1e3 + (double)t.tv_nsec / 1e6;
}

static void usage(void)
{
    fprintf(stderr,
            "usage: bench_map_watch [--map | --map-only] [--timeout SECONDS] -- COMMAND ARGS...\n");
    exit(2);
}

int main(int argc, char** argv)
{
    int want_map = 0, want_pixmap = 1;
    double timeout_s = 30;
    int i = 1;
    for (; i < argc && strcmp(argv[i], "--") != 0; ++i) {
        if (strcmp(argv[i], "--map") == 0)
            want_map = 1;
        else if (strcmp(argv[i], "--map-only") == 0)
            want_map = 1, want_pixmap = 0;
        else if (strcmp(argv[i], "--timeout") == 0 && i + 1 < argc)
            timeout_s = atof(argv[++i]);
        else
            usage();
    }
    if (i + 1 >= argc)
        usage();
    char** command = argv + i + 1;

    xcb_connection_t* c = xcb_connect(NULL, NULL);
    if (xcb_connection_has_error(c)) {
        fprintf(stderr, "bench_map_watch: cannot open the display\n");
        return 1;
    }
    xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, 13, "_XROOTPMAP_ID"), NULL);
    if (!atom)
        return 1;
    const xcb_atom_t pixmap_atom = atom->atom;
    free(atom);

    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_void_cookie_t selected =
        xcb_change_window_attributes_checked(c, root, XCB_CW_EVENT_MASK, &mask);
    xcb_generic_error_t* error = xcb_request_check(c, selected);
    if (error) {
        fprintf(stderr, "bench_map_watch: cannot listen on the root window\n");
        return 1;
    }

    const double start = now_ms();
    const pid_t child = fork();
    if (child < 0)
        return 1;
    if (child == 0) {
        close(xcb_get_file_descriptor(c));
        /* Our standard output carries the result alone. */
        dup2(STDERR_FILENO, STDOUT_FILENO);
        execvp(command[0], command);
        perror(command[0]);
        _exit(127);
    }

    int mapped = !want_map, pixmap = !want_pixmap;
    double done = -1;
    struct pollfd fd = {xcb_get_file_descriptor(c), POLLIN, 0};
    while (done < 0) {
        xcb_generic_event_t* event;
        while ((event = xcb_poll_for_event(c)) != NULL) {
            const int type = event->response_type & 0x7f;
            if (type == XCB_MAP_NOTIFY) {
                const xcb_map_notify_event_t* map = (const xcb_map_notify_event_t*)event;
                if (!map->override_redirect)
                    mapped = 1;
            } else if (type == XCB_PROPERTY_NOTIFY) {
                const xcb_property_notify_event_t* p = (const xcb_property_notify_event_t*)event;
                if (p->atom == pixmap_atom && p->state == XCB_PROPERTY_NEW_VALUE)
                    pixmap = 1;
            }
            free(event);
            if (mapped && pixmap && done < 0)
                done = now_ms();
        }
        if (done >= 0 || xcb_connection_has_error(c))
            break;
        /* Sleeps in the kernel until the server sends something. */
        const double left = start + timeout_s * 1e3 - now_ms();
        if (left <= 0 || poll(&fd, 1, (int)left) == 0)
            break;
    }

    int status = 0;
    if (waitpid(child, &status, WNOHANG) == 0) {
        kill(child, SIGTERM);
        waitpid(child, &status, 0);
    }
    if (done < 0) {
        fprintf(stderr, "bench_map_watch: %s within %.0f s (mapped %d, root pixmap %d)\n",
                "not done", timeout_s, mapped, pixmap);
        return 1;
    }
    printf("%.2f\n", done - start);
    return 0;
}
