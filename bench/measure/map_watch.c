/* Starts a command and reports, each on its own, how long it takes until
 * the wallpaper is applied (_XROOTPMAP_ID set and, with --pixel, the root's
 * centre pixel showing that colour) and until a top-level window of it is
 * mapped. Waits on the server's events; the centre pixel is asked for after
 * the property changes, and again each millisecond until it is right.
 * Prints "APPLIED_MS MAPPED_MS", "-" for what was not asked for; the older
 * --map-only and --map (both, the later time) print one figure. With
 * --peak FILE, the command's peak resident set (VmHWM, KiB) when the wait
 * ended goes into FILE.
 *
 *   bench_map_watch [--applied] [--mapped] [--pixel 0xRRGGBB] [--timeout SECONDS]
 *                   [--peak FILE] -- COMMAND ARGS...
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

/* The child's VmHWM line, its figure alone, into the file. */
static void write_peak(pid_t child, const char* file)
{
    char path[64], line[256];
    snprintf(path, sizeof path, "/proc/%d/status", (int)child);
    FILE* status = fopen(path, "r");
    FILE* out = fopen(file, "w");
    while (status && out && fgets(line, sizeof line, status))
        if (strncmp(line, "VmHWM:", 6) == 0)
            fprintf(out, "%ld\n", strtol(line + 6, NULL, 10));
    if (status)
        fclose(status);
    if (out)
        fclose(out);
}

static void usage(void)
{
    fprintf(stderr,
            "usage: bench_map_watch [--applied] [--mapped] [--pixel 0xRRGGBB] [--timeout S] "
            "[--peak FILE] -- "
            "COMMAND ARGS...\n");
    exit(2);
}

int main(int argc, char** argv)
{
    int want_map = 0, want_pixmap = 0, check_pixel = 0, one_time = 0;
    const char* peak_file = NULL;
    unsigned long pixel = 0;
    double timeout_s = 30;
    int i = 1;
    for (; i < argc && strcmp(argv[i], "--") != 0; ++i) {
        if (strcmp(argv[i], "--mapped") == 0)
            want_map = 1;
        else if (strcmp(argv[i], "--applied") == 0)
            want_pixmap = 1;
        else if (strcmp(argv[i], "--map-only") == 0)
            want_map = 1, one_time = 1; /* the older form: one figure */
        else if (strcmp(argv[i], "--map") == 0)
            want_map = want_pixmap = one_time = 1;
        else if (strcmp(argv[i], "--pixel") == 0 && i + 1 < argc)
            check_pixel = 1, pixel = strtoul(argv[++i], NULL, 16);
        else if (strcmp(argv[i], "--timeout") == 0 && i + 1 < argc)
            timeout_s = atof(argv[++i]);
        else if (strcmp(argv[i], "--peak") == 0 && i + 1 < argc)
            peak_file = argv[++i];
        else
            usage();
    }
    if (i + 1 >= argc || (!want_map && !want_pixmap))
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

    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    double mapped_at = want_map ? -1 : 0, applied_at = want_pixmap ? -1 : 0;
    int property_seen = 0;
    struct pollfd fd = {xcb_get_file_descriptor(c), POLLIN, 0};
    while (mapped_at < 0 || applied_at < 0) {
        xcb_generic_event_t* event;
        while ((event = xcb_poll_for_event(c)) != NULL) {
            const int type = event->response_type & 0x7f;
            if (type == XCB_MAP_NOTIFY) {
                const xcb_map_notify_event_t* map = (const xcb_map_notify_event_t*)event;
                if (!map->override_redirect && mapped_at < 0)
                    mapped_at = now_ms();
            } else if (type == XCB_PROPERTY_NOTIFY) {
                const xcb_property_notify_event_t* p = (const xcb_property_notify_event_t*)event;
                if (p->atom == pixmap_atom && p->state == XCB_PROPERTY_NEW_VALUE)
                    property_seen = 1;
            }
            free(event);
        }
        if (property_seen && applied_at < 0) {
            const double seen = now_ms();
            int right = !check_pixel;
            if (check_pixel) {
                xcb_get_image_reply_t* image = xcb_get_image_reply(
                    c,
                    xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, root,
                                  (int16_t)(screen->width_in_pixels / 2),
                                  (int16_t)(screen->height_in_pixels / 2), 1, 1, ~0u),
                    NULL);
                if (image && xcb_get_image_data_length(image) >= 4) {
                    const uint8_t* d = xcb_get_image_data(image);
                    right = ((unsigned long)d[0] | (unsigned long)d[1] << 8 |
                             (unsigned long)d[2] << 16) == pixel;
                }
                free(image);
            }
            if (right)
                applied_at = seen;
        }
        if ((mapped_at >= 0 && applied_at >= 0) || xcb_connection_has_error(c))
            break;
        /* Sleeps in the kernel until the server sends something, or a
         * millisecond while the root is not painted yet. */
        const double left = start + timeout_s * 1e3 - now_ms();
        if (left <= 0)
            break;
        const int wait = property_seen && applied_at < 0 ? 1 : (int)left + 1;
        if (poll(&fd, 1, wait) == 0 && !(property_seen && applied_at < 0))
            break;
    }

    if (peak_file)
        write_peak(child, peak_file);
    int status = 0;
    if (waitpid(child, &status, WNOHANG) == 0) {
        kill(child, SIGTERM);
        waitpid(child, &status, 0);
    }
    if (mapped_at < 0 || applied_at < 0) {
        fprintf(stderr, "bench_map_watch: not done within %.0f s (mapped %d, applied %d)\n",
                timeout_s, mapped_at >= 0, applied_at >= 0);
        return 1;
    }
    if (one_time) {
        printf("%.2f\n", (applied_at > mapped_at ? applied_at : mapped_at) - start);
        return 0;
    }
    if (want_pixmap)
        printf("%.2f ", applied_at - start);
    else
        printf("- ");
    if (want_map)
        printf("%.2f\n", mapped_at - start);
    else
        printf("-\n");
    return 0;
}
