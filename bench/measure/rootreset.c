/* Back to a login-like root: kill the retained previous setter, delete
 * _XROOTPMAP_ID / ESETROOT_PMAP_ID, black background. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <xcb/xcb.h>
/* Looks up the two atoms, reads the pixmap id each root property holds, and only then deletes the
   properties, since those ids are what main passes to the kill requests. */
static xcb_atom_t A(xcb_connection_t* c, const char* n)
{
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, strlen(n), n), 0);
    xcb_atom_t a = r->atom;
    free(r);
    return a;
}
static xcb_pixmap_t P(xcb_connection_t* c, xcb_window_t w, xcb_atom_t a)
{
    xcb_get_property_reply_t* r =
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, a, XCB_ATOM_PIXMAP, 0, 1), 0);
    xcb_pixmap_t p = 0;
    /* An absent property comes back with type None, so the result stays 0 and main skips that
       kill. */
    if (r && r->type == XCB_ATOM_PIXMAP && xcb_get_property_value_length(r) == 4)
        p = *(xcb_pixmap_t*)xcb_get_property_value(r);
    free(r);
    return p;
}
int main(void)
{
    xcb_connection_t* c = xcb_connect(0, 0);
    if (xcb_connection_has_error(c))
        return 1;
    xcb_screen_t* s = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    xcb_atom_t r = A(c, "_XROOTPMAP_ID"), e = A(c, "ESETROOT_PMAP_ID");
    xcb_pixmap_t pr = P(c, s->root, r), pe = P(c, s->root, e);
    uint32_t black = s->black_pixel;
    xcb_change_window_attributes(c, s->root, XCB_CW_BACK_PIXEL, &black);
    /* A new background pixel repaints nothing by itself; zero width and height clear the whole
       root. */
    xcb_clear_area(c, 0, s->root, 0, 0, 0, 0);
    xcb_delete_property(c, s->root, r);
    xcb_delete_property(c, s->root, e);
    if (pr)
        xcb_request_check(c, xcb_kill_client_checked(c, pr));
    /* When both properties name the same pixmap, its client is killed just once. */
    if (pe && pe != pr)
        xcb_request_check(c, xcb_kill_client_checked(c, pe));
    /* Waiting for this reply sends the buffered requests and has the server process them before
       the disconnect. */
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), 0));
    xcb_disconnect(c);
    return 0;
}
