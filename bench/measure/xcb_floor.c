/* The least a program must do to put a bitmap on the root window: read the
 * file, turn its rows into the server's pixel layout, upload them into a
 * root-sized pixmap (centred on black), make it the root's background and
 * publish it as _XROOTPMAP_ID / ESETROOT_PMAP_ID. Plain XCB, no toolkit:
 * the start-up benchmark's floor for "applied".
 *
 *   bench_xcb_floor FILE.bmp      (uncompressed 24 or 32 bits per pixel)
 */
#define _POSIX_C_SOURCE 200809L
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xcb/xcb.h>

static uint32_t u32(const unsigned char* p)
{
    return p[0] | p[1] << 8 | p[2] << 16 | (uint32_t)p[3] << 24;
}

static uint16_t u16(const unsigned char* p)
{
    return (uint16_t)(p[0] | p[1] << 8);
}

static int fail(const char* what)
{
    fprintf(stderr, "bench_xcb_floor: %s\n", what);
    return 1;
}

static xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* r =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, (uint16_t)strlen(name), name), NULL);
    xcb_atom_t a = r ? r->atom : XCB_ATOM_NONE;
    free(r);
    return a;
}

int main(int argc, char** argv)
{
    if (argc != 2)
        return fail("usage: bench_xcb_floor FILE.bmp");
    const int fd = open(argv[1], O_RDONLY | O_CLOEXEC);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0)
        return fail("cannot open the picture");
    unsigned char* file = malloc((size_t)st.st_size);
    if (!file || read(fd, file, (size_t)st.st_size) != st.st_size)
        return fail("cannot read the picture");
    close(fd);
    if (st.st_size < 54 || file[0] != 'B' || file[1] != 'M' || u32(file + 30) != 0)
        return fail("not an uncompressed bitmap");
    const uint32_t offset = u32(file + 10);
    const int32_t width = (int32_t)u32(file + 18), height = (int32_t)u32(file + 22);
    const int bpp = u16(file + 28);
    const int rows = height < 0 ? -height : height;
    const size_t stride = (((size_t)width * (size_t)bpp + 31) / 32) * 4;
    if ((bpp != 24 && bpp != 32) || width <= 0 ||
        offset + stride * (size_t)rows > (size_t)st.st_size)
        return fail("unsupported bitmap");

    xcb_connection_t* c = xcb_connect(NULL, NULL);
    if (xcb_connection_has_error(c))
        return fail("cannot open the display");
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (screen->root_depth != 24)
        return fail("root depth is not 24");
    const xcb_window_t root = screen->root;
    const int sw = screen->width_in_pixels, sh = screen->height_in_pixels;

    const xcb_pixmap_t pixmap = xcb_generate_id(c);
    xcb_create_pixmap(c, 24, pixmap, root, (uint16_t)sw, (uint16_t)sh);
    const xcb_gcontext_t gc = xcb_generate_id(c);
    const uint32_t black = screen->black_pixel;
    xcb_create_gc(c, gc, pixmap, XCB_GC_FOREGROUND, &black);
    const xcb_rectangle_t all = {0, 0, (uint16_t)sw, (uint16_t)sh};
    xcb_poly_fill_rectangle(c, pixmap, gc, 1, &all);

    /* The part of the picture that lies on the screen, centred. */
    const int dx = (sw - width) / 2, dy = (sh - rows) / 2;
    const int x0 = dx < 0 ? -dx : 0, y0 = dy < 0 ? -dy : 0;
    const int w = width - 2 * x0 < sw ? width - 2 * x0 : sw;
    const int h = rows - 2 * y0 < sh ? rows - 2 * y0 : sh;
    /* Strips that fit a request, one buffer for all of them. */
    const size_t max_bytes = (size_t)xcb_get_maximum_request_length(c) * 4 - 64;
    int strip = (int)(max_bytes / ((size_t)w * 4));
    if (strip > h)
        strip = h;
    uint32_t* buffer = malloc((size_t)w * 4 * (size_t)strip);
    if (!buffer)
        return fail("out of memory");
    const int step = bpp / 8;
    for (int top = 0; top < h; top += strip) {
        const int n = top + strip <= h ? strip : h - top;
        for (int r = 0; r < n; ++r) {
            const int y = y0 + top + r; /* row of the picture, top down */
            const int file_row = height < 0 ? y : rows - 1 - y;
            const unsigned char* src =
                file + offset + stride * (size_t)file_row + (size_t)x0 * step;
            uint32_t* dst = buffer + (size_t)r * (size_t)w;
            for (int x = 0; x < w; ++x, src += step)
                dst[x] = (uint32_t)src[0] | (uint32_t)src[1] << 8 | (uint32_t)src[2] << 16;
        }
        xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, (uint16_t)w, (uint16_t)n,
                      (int16_t)(dx > 0 ? dx : 0), (int16_t)((dy > 0 ? dy : 0) + top), 0, 24,
                      (uint32_t)((size_t)w * 4 * (size_t)n), (const uint8_t*)buffer);
    }
    free(buffer);
    free(file);

    xcb_change_window_attributes(c, root, XCB_CW_BACK_PIXMAP, &pixmap);
    xcb_clear_area(c, 0, root, 0, 0, 0, 0);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, root, atom(c, "_XROOTPMAP_ID"), XCB_ATOM_PIXMAP,
                        32, 1, &pixmap);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, root, atom(c, "ESETROOT_PMAP_ID"),
                        XCB_ATOM_PIXMAP, 32, 1, &pixmap);
    xcb_set_close_down_mode(c, XCB_CLOSE_DOWN_RETAIN_PERMANENT);
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), NULL));
    xcb_disconnect(c);
    return 0;
}
