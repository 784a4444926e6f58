/* Physical-limit setter: --bmp FILE (24-bit bottom-up BMP, same size as the
 * root, decoded strip by strip) or --raw FILE (pixels already in the server's
 * 32-bit layout) -> root pixmap, _XROOTPMAP_ID/ESETROOT_PMAP_ID, clear.
 * The start-up benchmark's floor for "applied" (bench_xcb_floor). */
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xcb/xcb.h>
/* Fills a server-side pixmap the size of the root window, then publishes it as the wallpaper. The
   pixels come from a constant colour, a raw file sent as it is, or a BMP converted on the way, and
   each route uploads them in horizontal strips. Both atom requests go out before the upload and
   their replies are collected after it, so waiting for them overlaps the drawing. */
static xcb_atom_t A(xcb_connection_t* c, xcb_intern_atom_cookie_t k)
{
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c, k, 0);
    xcb_atom_t a = r->atom;
    free(r);
    return a;
}
int main(int argc, char** argv)
{
    if (argc < 2 || (strcmp(argv[1], "--fill") && argc < 3)) {
        fprintf(stderr, "usage: bench_xcb_floor --bmp FILE | --raw FILE | --fill\n");
        return 2;
    }
    int raw = !strcmp(argv[1], "--raw"), fill = !strcmp(argv[1], "--fill");
    uint8_t* file = 0;
    if (!fill) {
        int fd = open(argv[2], O_RDONLY);
        struct stat st;
        fstat(fd, &st);
        file = malloc(st.st_size);
        if (read(fd, file, st.st_size) != st.st_size)
            return 1;
        close(fd);
    }
    xcb_connection_t* c = xcb_connect(0, 0);
    if (xcb_connection_has_error(c))
        return 1;
    xcb_screen_t* s = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    xcb_intern_atom_cookie_t k1 = xcb_intern_atom(c, 0, 13, "_XROOTPMAP_ID"),
                             k2 = xcb_intern_atom(c, 0, 16, "ESETROOT_PMAP_ID");
    int W = s->width_in_pixels, H = s->height_in_pixels;
    xcb_pixmap_t pm = xcb_generate_id(c);
    xcb_create_pixmap(c, s->root_depth, pm, s->root, W, H);
    xcb_gcontext_t gc = xcb_generate_id(c);
    xcb_create_gc(c, gc, pm, 0, 0);
    /* Rows per strip, so that one upload carries at most 512 KiB of pixels: a width of 1920 gives
       524288 / 7680 = 68 rows. */
    const int rows = (1 << 19) / (W * 4);
    if (fill) {
        uint32_t* strip = malloc((size_t)rows * W * 4);
        for (size_t i = 0; i < (size_t)rows * W; i++)
            strip[i] = 0xc83c78;
        for (int y = 0; y < H; y += rows) {
            /* The last strip may be shorter: with 1080 rows in strips of 68, it has 60. */
            int n = H - y < rows ? H - y : rows;
            xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, pm, gc, W, n, 0, y, 0, s->root_depth,
                          n * W * 4, (uint8_t*)strip);
        }
    } else if (raw) {
        for (int y = 0; y < H; y += rows) {
            int n = H - y < rows ? H - y : rows;
            xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, pm, gc, W, n, 0, y, 0, s->root_depth,
                          n * W * 4, file + (size_t)y * W * 4);
        }
    } else {
        uint32_t off = *(uint32_t*)(file + 10);
        int bw = *(int32_t*)(file + 18), bh = *(int32_t*)(file + 22);
        /* A top-down BMP stores a negative height, so it is refused here as well. */
        if (bw != W || bh != H)
            return 2;
        /* BMP rows are padded to a multiple of four bytes: 1366 pixels take 4098 bytes, stored as
           4100. */
        size_t rb = ((size_t)W * 3 + 3) & ~3u;
        uint32_t* strip = malloc((size_t)rows * W * 4);
        for (int y = 0; y < H; y += rows) {
            int n = H - y < rows ? H - y : rows;
            for (int r = 0; r < n; r++) {
                /* The file's first row is the bottom one, so screen row 0 of 1080 is read from
                   stored row 1079. */
                const uint8_t* in = file + off + (size_t)(H - 1 - (y + r)) * rb;
                uint32_t* o = strip + (size_t)r * W;
                for (int x = 0; x < W; x++, in += 3)
                    o[x] = (uint32_t)in[2] << 16 | in[1] << 8 | in[0];
            }
            xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, pm, gc, W, n, 0, y, 0, s->root_depth,
                          n * W * 4, (uint8_t*)strip);
        }
    }
    xcb_free_gc(c, gc);
    xcb_atom_t a1 = A(c, k1), a2 = A(c, k2);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, s->root, a1, XCB_ATOM_PIXMAP, 32, 1, &pm);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, s->root, a2, XCB_ATOM_PIXMAP, 32, 1, &pm);
    xcb_change_window_attributes(c, s->root, XCB_CW_BACK_PIXMAP, &pm);
    /* Changing the background repaints nothing by itself; zero width and height clear the whole
       window to it. */
    xcb_clear_area(c, 0, s->root, 0, 0, 0, 0);
    /* Without this the server would free the pixmap at disconnect, leaving both properties naming
       a dead ID. */
    xcb_set_close_down_mode(c, XCB_CLOSE_DOWN_RETAIN_PERMANENT);
    /* Waiting for any reply flushes the queue and proves the server has handled every earlier
       request. */
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), 0));
    xcb_disconnect(c);
    return 0;
}
