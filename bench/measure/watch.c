/* watch: fork+exec a command; report ms from fork until (a) _XROOTPMAP_ID gets a
 * new value AND the root window's pixel at the screen centre has the expected
 * colour (within tol per channel), or with --map-only until a top-level
 * (non-override-redirect) window is mapped; --wait-map also waits for the
 * map after the apply. Prints "applied_ms property_ms map_ms fork_time_ms"
 * (-1 for what was not seen). After done: waits up to --linger ms for the
 * child to exit, then SIGTERM to its process group.
 *
 *   bench_watch --expect RRGGBB [--tol N] [--map-only | --wait-map]
 *               [--linger MS] [--timeout MS] -- COMMAND ARGS... */
#define _GNU_SOURCE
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
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

static int pixel_ok(xcb_connection_t* c, xcb_window_t root, int x, int y, unsigned want, int tol)
{
    xcb_get_image_reply_t* r = xcb_get_image_reply(
        c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, root, x, y, 1, 1, ~0u), NULL);
    if (!r)
        return 0;
    unsigned px = *(unsigned*)xcb_get_image_data(r);
    free(r);
    int ok = 1;
    for (int s = 0; s < 24; s += 8) {
        int a = (px >> s) & 255, b = (want >> s) & 255;
        if (abs(a - b) > tol)
            ok = 0;
    }
    return ok;
}

int main(int argc, char** argv)
{
    unsigned want = 0;
    int tol = 6, map_only = 0, wait_map = 0;
    double timeout = 20000, linger = 3000;
    int i = 1;
    for (; i < argc && strcmp(argv[i], "--"); i++) {
        if (!strcmp(argv[i], "--expect"))
            want = strtoul(argv[++i], 0, 16);
        else if (!strcmp(argv[i], "--tol"))
            tol = atoi(argv[++i]);
        else if (!strcmp(argv[i], "--map-only"))
            map_only = 1;
        else if (!strcmp(argv[i], "--wait-map"))
            wait_map = 1;
        else if (!strcmp(argv[i], "--linger"))
            linger = atof(argv[++i]);
        else if (!strcmp(argv[i], "--timeout"))
            timeout = atof(argv[++i]);
        else {
            fprintf(stderr, "bad arg %s\n", argv[i]);
            return 2;
        }
    }
    char** cmd = argv + i + 1;
    xcb_connection_t* c = xcb_connect(NULL, NULL);
    if (xcb_connection_has_error(c))
        return 1;
    xcb_screen_t* s = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    xcb_window_t root = s->root;
    int cx = s->width_in_pixels / 2, cy = s->height_in_pixels / 2;
    xcb_intern_atom_reply_t* a =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, 13, "_XROOTPMAP_ID"), NULL);
    xcb_atom_t atom = a->atom;
    free(a);
    uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_request_check(c, xcb_change_window_attributes_checked(c, root, XCB_CW_EVENT_MASK, &mask));
    if (!map_only && pixel_ok(c, root, cx, cy, want, tol)) {
        fprintf(stderr, "watch: root already has the colour\n");
        return 3;
    }
    double t0 = now_ms();
    pid_t pid = fork();
    if (pid == 0) {
        setpgid(0, 0);
        close(xcb_get_file_descriptor(c));
        int fd = dup(2);
        dup2(fd, 1);
        execvp(cmd[0], cmd);
        _exit(127);
    }
    double prop = -1, done = -1, map = -1;
    struct pollfd pf = {xcb_get_file_descriptor(c), POLLIN, 0};
    while (done < 0) {
        xcb_generic_event_t* e;
        while ((e = xcb_poll_for_event(c))) {
            int t = e->response_type & 0x7f;
            if (t == XCB_MAP_NOTIFY && !((xcb_map_notify_event_t*)e)->override_redirect && map < 0)
                map = now_ms() - t0;
            if (t == XCB_PROPERTY_NOTIFY && ((xcb_property_notify_event_t*)e)->atom == atom &&
                ((xcb_property_notify_event_t*)e)->state == XCB_PROPERTY_NEW_VALUE && prop < 0)
                prop = now_ms() - t0;
            free(e);
        }
        if (map_only && map >= 0) {
            done = map;
            break;
        }
        if (!map_only && prop >= 0) {
            /* the property is set; now the pixel (poll until it shows) */
            while (!pixel_ok(c, root, cx, cy, want, tol)) {
                if (now_ms() - t0 > timeout)
                    break;
                usleep(200);
            }
            done = now_ms() - t0;
            double until = now_ms() + 5000;
            while (wait_map && map < 0 && now_ms() < until && !xcb_connection_has_error(c)) {
                xcb_generic_event_t* e2;
                while ((e2 = xcb_poll_for_event(c))) {
                    if ((e2->response_type & 0x7f) == XCB_MAP_NOTIFY &&
                        !((xcb_map_notify_event_t*)e2)->override_redirect && map < 0)
                        map = now_ms() - t0;
                    free(e2);
                }
                if (map >= 0)
                    break;
                poll(&pf, 1, 50);
            }
            if (wait_map && map < 0)
                fprintf(stderr, "watch: no map within 5 s of the apply\n");
            break;
        }
        double left = timeout - (now_ms() - t0);
        if (left <= 0 || xcb_connection_has_error(c))
            break;
        poll(&pf, 1, (int)left + 1);
    }
    int st;
    double end = now_ms() + linger;
    while (waitpid(pid, &st, WNOHANG) == 0) {
        if (now_ms() > end) {
            kill(-pid, SIGTERM);
            waitpid(pid, &st, 0);
            break;
        }
        usleep(2000);
    }
    if (done < 0 || done > timeout) {
        fprintf(stderr, "watch: timeout (prop %.1f map %.1f)\n", prop, map);
        return 1;
    }
    printf("%.2f %.2f %.2f %.3f\n", done, prop, map, t0);
    return 0;
}
